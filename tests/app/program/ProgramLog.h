// The engine's log as the program's tests read it: the log of a data home, its messages,
// and the opcodes whose name lines it holds, in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "LogLines.h"

namespace apptest {

// Number of every named opcode, by the name its log line carries.
inline const std::map<std::string, int>& opcodeNumbers()
{
    // Built on the first call and then shared, so iterators from separate calls can be compared,
    // as opcodesOf does with find and end. A name missing here is dropped from the sequences
    // opcodesOf returns, so adding an entry can lengthen sequences that tests compare in full.
    static const std::map<std::string, int> numbers = {
        {"KE_ENGINE_VERSION", 260},
        {"KE_ENGINE_INITIALIZE", 261},
        {"KE_ENGINE_SHUTDOWN", 262},
        {"KE_ENGINE_STATUS_POLL", 263},
        {"KE_ENGINE_OFFLINE_SET", 265},
        {"KE_ENGINE_AUDIODEVICE_LIST", 280},
        {"KE_ENGINE_AUDIODEVICE_SET", 281},
        {"KE_ENGINE_AUDIODEVICE_GET", 282},
        {"KE_ENGINE_AUDIODEVICE_SHOWPANEL", 283},
        {"KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST", 284},
        {"KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST", 285},
        {"KE_ENGINE_AUDIODEVICE_SETTINGS", 286},
        {"KE_ENGINE_AUDIODEVICE_SETTINGS_GET", 287},
        {"KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET", 288},
        {"KE_ENGINE_AUDIODEVICE_LATENCY_GET", 289},
        {"KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET", 290},
        {"KE_ENGINE_AUDIO_START", 300},
        {"KE_ENGINE_AUDIO_STOP", 301},
        {"KE_ENGINE_AUDIO_ISPLAYING", 302},
        {"KE_ENGINE_MIDI_PLAY", 303},
        {"KE_ENGINE_MIDI_STOP", 304},
        {"KE_ENGINE_MIDI_SEEK", 305},
        {"KE_ENGINE_MIDI_POSITION_GET", 306},
        {"KE_ENGINE_MIDI_LOAD", 307},
        {"KE_ENGINE_CUSTOM_MODULE_ADD", 320},
        {"KE_ENGINE_INSTRUMENT_ADD", 330},
        {"KE_ENGINE_INSTRUMENT_REMOVE", 331},
        {"KE_ENGINE_INSTRUMENT_GUI_SHOW", 332},
        {"KE_ENGINE_INSTRUMENT_GUI_CLOSE", 333},
        {"KE_ENGINE_INSTRUMENT_GUI_ISSHOWN", 334},
        {"KE_ENGINE_INSTRUMENT_GAINDRY_SET", 337},
        {"KE_ENGINE_INSTRUMENT_GAINDRY_GET", 338},
        {"KE_ENGINE_INSTRUMENT_CHUNK_SAVE", 354},
        {"KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END", 355},
        {"KE_ENGINE_INSTRUMENT_CHUNK_LOAD", 356},
        {"KE_ENGINE_MASTER_GAIN_SET", 506},
        {"KE_ENGINE_MASTER_GAIN_GET", 507},
        {"KE_ENGINE_AUDIOSTAT_GET", 508},
        {"KE_ENGINE_MIDIDEVICE_LIST", 509},
        {"KE_ENGINE_MIDIDEVICE_GET", 510},
        {"KE_ENGINE_MIDIDEVICE_ENABLE", 511},
        {"KE_ENGINE_MIDIDEVICE_GETUSED", 512},
        {"KE_ENGINE_RECORDING_FILE_SET", 530},
        {"KE_ENGINE_RECORDING_START", 531},
        {"KE_ENGINE_RECORDING_STOP", 532},
        {"KE_ENGINE_APP_ARGUMENTS_SET", 533},
        {"KE_ENGINE_APP_ARGUMENTS_GET", 534}};
    return numbers;
}

// Keeps nothing between calls: each one goes back to the log file, which lets startProgram poll it
// while the program is still writing.
inline std::vector<std::string> logMessages(const std::string& dataHome)
{
    return korvex::test::messagesOf(korvex::test::fileLines(korvex::test::engineLogPathIn(dataHome)));
}

// The opcode of each message that is an opcode's name line, in log order.
inline std::vector<int> opcodesOf(const std::vector<std::string>& messages)
{
    // Repeats are kept: a log that names the device listing twice gives 280, 280.
    std::vector<int> opcodes;
    for (const std::string& message : messages) {
        // The whole message has to equal a name. "KE_ENGINE_AUDIODEVICE_SETTINGS" gives 286, but
        // the longer line "KE_ENGINE_AUDIODEVICE_SETTINGS, current device does NOT support
        // 44100Hz, reverting to 48000" finds nothing, so the fallback does not count as a second
        // 286.
        const auto found = opcodeNumbers().find(message);
        if (found != opcodeNumbers().end())
            opcodes.push_back(found->second);
    }
    return opcodes;
}

// Compares whole messages, unlike a prefix count: "KE_ENGINE_INITIALIZE OK" does not satisfy a
// search for "KE_ENGINE_INITIALIZE", so a test can tell a step that began from one that finished.
// An empty list gives false, so a poll simply goes on.
inline bool holds(const std::vector<std::string>& messages, const std::string& message)
{
    for (const std::string& m : messages)
        if (m == message)
            return true;
    return false;
}

using korvex::test::countPrefix;

}  // namespace apptest
