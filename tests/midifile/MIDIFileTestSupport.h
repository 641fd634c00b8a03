// What the MIDI file tests share: the log's messages and a file read as the player reads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "LogLines.h"
#include "SmfWriter.h"
#include "engine/media/MIDIFile.h"

namespace midifile_test {

// The text after the head "L:0xWORD:TID:MS:" of every captured line, with its level
// letter in front: "I:message". The head is found as every test folder finds it
// (LogLines.h); a line without one stays as it is.
inline std::vector<std::string> messages(const LogCapture& log)
{
    std::vector<std::string> result;
    for (const std::string& line : log.lines()) {
        const size_t at = korvex::test::headEnd(line);
        result.push_back(at == std::string::npos ? line : line.substr(0, 1) + ":" + line.substr(at + 1));
    }
    return result;
}

inline bool hasMessage(const LogCapture& log, const std::string& message)
{
    for (const std::string& m : messages(log))
        if (m == message)
            return true;
    return false;
}

inline bool hasMessageContaining(const LogCapture& log, const std::string& piece)
{
    for (const std::string& m : messages(log))
        if (m.find(piece) != std::string::npos)
            return true;
    return false;
}

struct Loaded {
    std::unique_ptr<korvex::MIDIFile> file;
    bool read = false;
    bool initialised = false;
};

// Read and, when that worked, initialised, as the player's load does.
inline Loaded readFile(const std::string& path)
{
    Loaded loaded;
    loaded.file = std::make_unique<korvex::MIDIFile>(path);
    loaded.read = loaded.file->read();
    if (loaded.read)
        loaded.initialised = loaded.file->init();
    return loaded;
}

inline Loaded readBytes(const std::string& name, const smf::Bytes& bytes)
{
    return readFile(smf::write(name, bytes));
}

}  // namespace midifile_test
