#include "PhraseScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace korvex::zefsim {

namespace {
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kBreathController = 2;
constexpr long kMaxTimeMs = 3600L * 1000L;

// A whole decimal number within [low, high]; anything else fails.
bool readNumber(std::istringstream& words, long low, long high, long& value)
{
    std::string word;
    if (!(words >> word))
        return false;
    size_t used = 0;
    try {
        value = std::stol(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && value >= low && value <= high;
}

bool atEnd(std::istringstream& words)
{
    std::string rest;
    return !(words >> rest);
}
} // namespace

void PhraseScript::add(uint32_t timeMs, uint8_t status, uint8_t data1, uint8_t data2)
{
    ScriptEvent event;
    event.timeMs = timeMs;
    event.bytes[0] = status;
    event.bytes[1] = data1;
    event.bytes[2] = data2;
    event.size = 3;
    _events.push_back(event);
}

bool PhraseScript::parseLine(const std::string& text, std::string& error)
{
    const std::string line = text.substr(0, text.find('#'));
    std::istringstream words(line);
    std::string first;
    if (!(words >> first))
        return true; // blank or comment
    std::istringstream timeWord(first);
    long time = 0;
    if (!readNumber(timeWord, 0, kMaxTimeMs, time)) {
        error = "time must be a number of milliseconds from 0 to 3600000";
        return false;
    }
    std::string kind;
    words >> kind;
    if (kind == "on") {
        long note = 0, velocity = 100;
        if (!readNumber(words, 0, 127, note)) {
            error = "note must be 0 to 127";
            return false;
        }
        std::string rest;
        if (words >> rest) {
            std::istringstream velocityWord(rest);
            if (!readNumber(velocityWord, 1, 127, velocity) || !atEnd(words)) {
                error = "velocity must be 1 to 127";
                return false;
            }
        }
        add(uint32_t(time), kNoteOn, uint8_t(note), uint8_t(velocity));
        return true;
    }
    if (kind == "off") {
        long note = 0;
        if (!readNumber(words, 0, 127, note) || !atEnd(words)) {
            error = "note must be 0 to 127";
            return false;
        }
        add(uint32_t(time), kNoteOff, uint8_t(note), 0);
        return true;
    }
    if (kind == "breath") {
        long from = 0;
        if (!readNumber(words, 0, 127, from)) {
            error = "breath value must be 0 to 127";
            return false;
        }
        std::string rest;
        if (!(words >> rest)) {
            add(uint32_t(time), kControlChange, kBreathController, uint8_t(from));
            return true;
        }
        std::istringstream toWord(rest);
        long to = 0, duration = 0, step = 10;
        if (!readNumber(toWord, 0, 127, to) || !readNumber(words, 0, kMaxTimeMs, duration)) {
            error = "breath curve needs <from> <to> <duration> [<step>]";
            return false;
        }
        if (words >> rest) {
            std::istringstream stepWord(rest);
            if (!readNumber(stepWord, 1, kMaxTimeMs, step) || !atEnd(words)) {
                error = "breath curve step must be 1 ms or more";
                return false;
            }
        }
        if (duration == 0) {
            add(uint32_t(time), kControlChange, kBreathController, uint8_t(to));
            return true;
        }
        const long steps = std::max(1L, duration / step);
        for (long k = 0; k <= steps; ++k) {
            const double share = double(k) / double(steps);
            const long value = std::lround(double(from) + double(to - from) * share);
            const long at = time + std::lround(double(duration) * share);
            add(uint32_t(at), kControlChange, kBreathController, uint8_t(value));
        }
        return true;
    }
    error = kind.empty() ? "missing event after the time" : "unknown event \"" + kind + "\"";
    return false;
}

bool PhraseScript::parse(std::istream& in, std::string& error)
{
    _events.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string lineError;
        if (!parseLine(line, lineError)) {
            error = "line " + std::to_string(number) + ": " + lineError;
            _events.clear();
            return false;
        }
    }
    if (_events.empty()) {
        error = "the script has no events";
        return false;
    }
    std::stable_sort(_events.begin(), _events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.timeMs < b.timeMs; });
    return true;
}

bool PhraseScript::load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return parse(in, error);
}

} // namespace korvex::zefsim
