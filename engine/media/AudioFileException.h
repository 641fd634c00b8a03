// The failure of an audio file that cannot be created.
//
// Thrown only by the audio-file classes; the recorder that asked for the file catches it,
// shows its message and refuses the recording.
#pragma once

#include <exception>
#include <string>

namespace korvex {

class AudioFileException : public std::exception {
public:
    explicit AudioFileException(const std::string& message) : _message(message) {}

    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

}  // namespace korvex
