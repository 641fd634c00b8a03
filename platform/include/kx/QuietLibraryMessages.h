// While one lives, the ALSA and JACK libraries' messages of the current thread are
// dropped (kxQuietSoundLibraryMessages); on its end the thread's earlier setting is back,
// so scopes nest. For code that probes for a sound backend that may be missing.
#pragma once

#include <windows.h>

namespace korvex::midi {

class QuietLibraryMessages {
public:
    QuietLibraryMessages() : _previous(kxQuietSoundLibraryMessages(TRUE)) {}
    ~QuietLibraryMessages() { kxQuietSoundLibraryMessages(_previous); }
    QuietLibraryMessages(const QuietLibraryMessages&) = delete;
    QuietLibraryMessages& operator=(const QuietLibraryMessages&) = delete;

private:
    BOOL _previous;
};

}  // namespace korvex::midi
