// The base of the media files the engine reads.
#pragma once

#include <cstdint>

namespace korvex {

class MediaFile {
public:
    // Asks the file about something; what depends on the kind of file.
    virtual bool query(intptr_t what) = 0;
    virtual ~MediaFile() = default;
    // The kind of file: 1 for a Standard MIDI File.
    virtual int32_t getType() = 0;
};

}  // namespace korvex
