#include "engine/media/NoteTracker.h"

#include <algorithm>

namespace korvex {

namespace {

constexpr size_t kPitches = 128;

}  // namespace

NoteTracker::NoteTracker(bool perChannel) : _sets(perChannel ? 16 : 1)
{
    for (auto& set : _sets)
        set.reserve(perChannel ? kPitches : kPitches * 16);
}

void NoteTracker::track(const std::vector<MIDIEvent>& events)
{
    for (const MIDIEvent& event : events) {
        const uint8_t type = event.status & 0xF0;
        if (type != 0x90 && type != 0x80)
            continue;
        std::vector<Note>& set = _sets.size() == 1 ? _sets[0] : _sets[event.status & 0x0F];
        const Note note(event.data1 & 0x7F, event.value);
        const auto at = std::lower_bound(set.begin(), set.end(), note);
        const bool held = at != set.end() && *at == note;
        if (type == 0x90 && (event.data2 & 0x7F) > 0) {
            if (!held)
                set.insert(at, note);
        } else if (held) {
            set.erase(at);
        }
    }
}

void NoteTracker::releaseAll(std::vector<MIDIEvent>& events, uint32_t frameOffset)
{
    for (size_t c = 0; c < _sets.size(); ++c) {
        for (const Note& note : _sets[c]) {
            MIDIEvent end{};
            end.status = static_cast<uint8_t>(0x90 + c);
            end.data1 = note.first;
            end.data2 = 0;
            end.frameOffset = frameOffset;
            end.value = note.second;
            events.push_back(end);
        }
        _sets[c].clear();
    }
}

size_t NoteTracker::size() const
{
    size_t count = 0;
    for (const auto& set : _sets)
        count += set.size();
    return count;
}

}  // namespace korvex
