// Keeps the ALSA and JACK libraries' own printing out of the raw standard streams
// (which the log file takes over): their messages become log lines ("W:" prefix, the
// log's head, then "ALSA: " or "JACK: " and the text), and while a thread probes for a
// backend that may be missing they are dropped, since an absent backend is expected
// and reported by its empty port list. The layer's own warnings take the same form.
#pragma once

#include <kx/QuietLibraryMessages.h>

namespace korvex::midi {

// Installs the handlers once per process; any thread.
void routeAlsaMessages();
void routeJackMessages();

// Writes a warning of this layer's own as one log line of the same form (source such
// as "midiIn: "); any ordinary thread, never a real-time one. Not silenced while a
// QuietLibraryMessages lives.
void writeWarningLine(const char* source, const char* text);

}  // namespace korvex::midi
