#pragma once
// A scripted phrase: notes with breath, at given times.
//
// Script text, one event per line; "#" starts a comment; times are milliseconds
// from the start of the phrase:
//   <ms> on <note> [<velocity>]                    note on (velocity 1..127, default 100)
//   <ms> off <note>                                note off (velocity 0)
//   <ms> breath <value>                            one breath message (controller 2)
//   <ms> breath <from> <to> <duration> [<step>]    a straight breath curve: a message
//                                                  every <step> ms (default 10) from
//                                                  <ms> to <ms> + <duration>
// Events are played in time order; events at the same time keep the script's order.
//
// Threads: control thread only.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace korvex::zefsim {

struct ScriptEvent {
    uint32_t timeMs = 0;
    uint8_t bytes[3] = {0, 0, 0}; // status without channel, then its data bytes
    uint8_t size = 0;
};

class PhraseScript {
public:
    // Reads a whole script; on failure returns false with "line N: ..." in error.
    bool parse(std::istream& in, std::string& error);
    bool load(const std::string& path, std::string& error);

    const std::vector<ScriptEvent>& events() const { return _events; }

private:
    bool parseLine(const std::string& line, std::string& error);
    void add(uint32_t timeMs, uint8_t status, uint8_t data1, uint8_t data2);

    std::vector<ScriptEvent> _events;
};

} // namespace korvex::zefsim
