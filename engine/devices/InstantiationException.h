// The refusal of a device factory to make a device.
#pragma once

#include <exception>
#include <string>

namespace korvex {

// Thrown by the audio device factory when the context already has an audio device or
// the device has no output channel; the caller catches it and reports a failure.
class InstantiationException : public std::exception {
public:
    explicit InstantiationException(const std::string& message) : _message(message) {}
    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

}  // namespace korvex
