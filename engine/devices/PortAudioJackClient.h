// Whether PortAudio's own client of a JACK server is still known to a running server.
#pragma once

namespace korvex {

// PortAudio joins the JACK server once, when it starts, under one client. When that
// server goes away (stopped or killed), PortAudio's JACK host can neither close a stream
// of it (it waits ten minutes for a process cycle that never comes) nor be terminated
// (it asserts that its gone client deactivates, which aborts the program).
//
// Application thread, between Pa_Initialize and Pa_Terminate. Joins the server briefly
// under a client of its own to look for PortAudio's client.
class PortAudioJackClient {
public:
    // True when PortAudio holds a JACK client that no running server knows; false when
    // it holds none or its server still has it.
    static bool isGone();
};

}  // namespace korvex
