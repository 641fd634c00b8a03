// Standard MIDI Files made by the tests: tracks of timed events written byte by byte, so
// that a test can make a good file as well as a precisely damaged one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace smf {

using Bytes = std::vector<uint8_t>;

inline void appendVariable(Bytes& out, uint32_t value)
{
    uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0 && count < 5);
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
}

inline void appendBig(Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One track's events; every event starts with its delta time in ticks.
class Track {
public:
    Track& raw(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        appendVariable(_bytes, delta);
        _bytes.insert(_bytes.end(), bytes);
        return *this;
    }
    Track& noteOn(uint32_t delta, int channel, int key, int velocity)
    {
        return raw(delta, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key),
                           static_cast<uint8_t>(velocity)});
    }
    Track& noteOff(uint32_t delta, int channel, int key)
    {
        return raw(delta, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0});
    }
    Track& control(uint32_t delta, int channel, int controller, int value)
    {
        return raw(delta, {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller),
                           static_cast<uint8_t>(value)});
    }
    Track& meta(uint32_t delta, uint8_t type, const Bytes& data)
    {
        appendVariable(_bytes, delta);
        _bytes.push_back(0xFF);
        _bytes.push_back(type);
        appendVariable(_bytes, static_cast<uint32_t>(data.size()));
        _bytes.insert(_bytes.end(), data.begin(), data.end());
        return *this;
    }
    Track& tempo(uint32_t delta, double bpm)
    {
        const uint32_t microseconds = static_cast<uint32_t>(60000000.0 / bpm + 0.5);
        return meta(delta, 0x51, {static_cast<uint8_t>(microseconds >> 16),
                                  static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)});
    }
    // denominator as the power of two the file stores.
    Track& timeSignature(uint32_t delta, int numerator, int power)
    {
        return meta(delta, 0x58, {static_cast<uint8_t>(numerator), static_cast<uint8_t>(power), 24, 8});
    }
    Track& text(uint32_t delta, uint8_t type, const std::string& text)
    {
        return meta(delta, type, Bytes(text.begin(), text.end()));
    }
    Track& endOfTrack(uint32_t delta = 0) { return meta(delta, 0x2F, {}); }

    const Bytes& bytes() const { return _bytes; }

private:
    Bytes _bytes;
};

inline Bytes chunk(const char* id, const Bytes& body)
{
    Bytes out(id, id + 4);
    appendBig(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A whole file; trackCount < 0 writes the number of tracks given.
inline Bytes file(int format, int division, const std::vector<Track>& tracks, int trackCount = -1)
{
    Bytes header;
    appendBig(header, static_cast<uint32_t>(format), 2);
    appendBig(header, static_cast<uint32_t>(trackCount >= 0 ? trackCount : static_cast<int>(tracks.size())), 2);
    appendBig(header, static_cast<uint32_t>(division), 2);
    Bytes out = chunk("MThd", header);
    for (const Track& track : tracks) {
        const Bytes body = chunk("MTrk", track.bytes());
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// A folder of the test's own (its HOME), or /tmp.
inline std::string testFolder()
{
    const char* home = std::getenv("KX_TEST_HOME");
    return home != nullptr ? home : "/tmp";
}

inline std::string writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Into the test's folder.
inline std::string write(const std::string& name, const Bytes& bytes)
{
    return writeFile(testFolder() + "/" + name, bytes);
}

}  // namespace smf
