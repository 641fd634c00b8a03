// The multimedia MIDI side of the platform's MIDI tests: ports found by name, the
// callbacks a handle received, System Exclusive headers, and bytes in hexadecimal.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace korvex::test {

// Bytes as lower-case hexadecimal pairs with blanks between ("90 40 7f").
inline std::string hexBytes(const void* bytes, size_t count)
{
    std::string text;
    char one[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(one, sizeof one, i ? " %02x" : "%02x", static_cast<const unsigned char*>(bytes)[i]);
        text += one;
    }
    return text;
}

inline std::string hexBytes(const std::vector<uint8_t>& bytes) { return hexBytes(bytes.data(), bytes.size()); }

// The id of the input or output whose capability name is this one, or -1.
inline int findMidiInput(const std::string& name)
{
    for (UINT i = 0, n = midiInGetNumDevs(); i < n; ++i) {
        MIDIINCAPSA caps;
        if (midiInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname) return int(i);
    }
    return -1;
}

inline int findMidiOutput(const std::string& name)
{
    for (UINT i = 0, n = midiOutGetNumDevs(); i < n; ++i) {
        MIDIOUTCAPSA caps;
        if (midiOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname) return int(i);
    }
    return -1;
}

// What a callback received. System Exclusive bytes are copied at once, as the header may
// be reused right after.
struct MidiCallback {
    UINT message;
    DWORD_PTR param1;
    DWORD_PTR param2;
    std::string bytes;  // hexBytes of a header's recorded bytes
    DWORD flags;        // a header's flags
};

// The callbacks of one handle, in order; any thread adds, the test waits.
class MidiCallbackLog {
public:
    static void CALLBACK input(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2)
    {
        reinterpret_cast<MidiCallbackLog*>(instance)->add(message, p1, p2);
    }
    static void CALLBACK output(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2)
    {
        reinterpret_cast<MidiCallbackLog*>(instance)->add(message, p1, p2);
    }

    // Waits until count callbacks have come; returns them all.
    std::vector<MidiCallback> waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(3))
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, timeout, [&] { return _entries.size() >= count; });
        return _entries;
    }
    std::vector<MidiCallback> all()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _entries;
    }

private:
    void add(UINT message, DWORD_PTR p1, DWORD_PTR p2)
    {
        MidiCallback entry{message, p1, p2, {}, 0};
        if (message == MIM_LONGDATA || message == MIM_LONGERROR || message == MOM_DONE) {
            auto* header = reinterpret_cast<MIDIHDR*>(p1);
            entry.flags = header->dwFlags;
            if (message != MOM_DONE) entry.bytes = hexBytes(header->lpData, header->dwBytesRecorded);
        }
        std::lock_guard<std::mutex> lock(_mutex);
        _entries.push_back(entry);
        _changed.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<MidiCallback> _entries;
};

// A System Exclusive header with a buffer of its own.
struct MidiHeader {
    explicit MidiHeader(size_t size) : data(size)
    {
        header.lpData = data.data();
        header.dwBufferLength = DWORD(size);
    }
    std::vector<char> data;
    MIDIHDR header{};
};

}  // namespace korvex::test
