// Keeps the ALSA and JACK libraries' own printing out of the raw standard streams
// (which the log file takes over): their messages become log lines ("W:" prefix, the
// log's head, then "ALSA: " or "JACK: " and the text), and while a thread probes for a
// backend that may be missing they are dropped, since an absent backend is expected
// and reported by its empty port list.
#pragma once

namespace korvex::midi {

// Installs the handlers once per process; any thread.
void routeAlsaMessages();
void routeJackMessages();

// While one lives, library messages of the current thread are dropped.
class QuietLibraryMessages {
public:
    QuietLibraryMessages();
    ~QuietLibraryMessages();
    QuietLibraryMessages(const QuietLibraryMessages&) = delete;
    QuietLibraryMessages& operator=(const QuietLibraryMessages&) = delete;

private:
    bool _previous;
};

}  // namespace korvex::midi
