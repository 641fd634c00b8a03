// The notes a player has started and not yet ended, so that it can end them all.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <KorvexEngine.h>

namespace korvex {

// A set of (pitch, value) pairs per MIDI channel, or one set for all channels, each held
// at most once and ordered by pitch, then value. Used on the block thread: the sets have
// room for every pitch of their channel from the start, so tracking a file's notes (whose
// value is always 0) never allocates.
class NoteTracker {
public:
    explicit NoteTracker(bool perChannel);

    // Note-ons (velocity above 0) enter their pair; note-offs and note-ons of velocity 0
    // remove exactly their pair; other events are ignored. Data bytes count with 7 bits.
    void track(const std::vector<MIDIEvent>& events);
    // Appends a note-on of velocity 0 at frameOffset for every held pair, set by set in
    // ascending order (status 0x90 + set number), and forgets them all.
    void releaseAll(std::vector<MIDIEvent>& events, uint32_t frameOffset);

    // The number of held pairs.
    size_t size() const;

private:
    using Note = std::pair<uint8_t, float>;

    std::vector<std::vector<Note>> _sets;
};

}  // namespace korvex
