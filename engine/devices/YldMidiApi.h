// The engine's thin API over the controller's own MIDI driver library ("Dunrikxp.dll",
// "Dunrik95.dll" on systems outside the NT line), exported from the engine library with
// plain C names beside engineOpcode so that other programs can reach the controller
// through it too.
//
// InitAPI loads the library and looks up its entry points; FreeAPI unloads it. Each
// YldMidi function forwards to its entry point with the same arguments, or answers a
// fixed default while the library or that entry point is missing (the default of each is
// given below). The engine's MIDI driver uses the input side to list and open the
// controller's inputs (see <dunrik/YldDriverApi.h> for what the inputs deliver).
//
// Threads: InitAPI and FreeAPI change process-wide state without a lock; call them on
// the application thread while no other thread uses the API (the engine loads the library
// when it lists its MIDI ports and unloads it at shutdown). The forwarding functions may be
// called from any thread while the library stays loaded; the input callback runs on the
// driver's reader thread.
#pragma once

#include <windows.h>

// 1 when the library was loaded (missing entry points stay unresolved), 0 when it could
// not be. A call while it is loaded already keeps one reference to it, so that one
// FreeAPI unloads it and the next load starts the driver afresh.
KXAPI UINT InitAPI(void);
// Unloads the library when it is loaded and forgets every entry point; 1.
KXAPI UINT FreeAPI(void);

KXAPI UINT YldMidiOutGetNumDevs(void);   // default 0
KXAPI UINT YldMidiInGetNumDevs(void);    // default 0
// Capability records in the MIDIOUTCAPSA / MIDIINCAPSA layout; default 1.
KXAPI UINT YldMidiOutGetDevCaps(UINT_PTR id, LPMIDIOUTCAPSA caps, UINT size);
KXAPI UINT YldMidiInGetDevCaps(UINT_PTR id, LPMIDIINCAPSA caps, UINT size);
// callback: a MIDIINPROC, called with instance; the handle for the calls below, 0 when
// the input cannot be opened (default 0).
KXAPI DWORD_PTR YldMidiInOpen(UINT id, DWORD_PTR callback, DWORD_PTR instance);
KXAPI DWORD_PTR YldMidiOutOpen(UINT id);  // default 0
// Default 1 for each.
KXAPI UINT YldMidiInClose(DWORD_PTR handle);
KXAPI UINT YldMidiOutClose(DWORD_PTR handle);
KXAPI UINT YldMidiInReset(DWORD_PTR handle);
KXAPI UINT YldMidiInStart(DWORD_PTR handle);
KXAPI UINT YldMidiInStop(DWORD_PTR handle);
KXAPI UINT YldMidiOutReset(DWORD_PTR handle);
KXAPI UINT YldMidiOutShortMsg(DWORD_PTR handle, DWORD message);
KXAPI UINT YldMidiSetIoPair(UINT input, UINT output);  // default 0
// Default: the library's input count when that entry point is resolved, else 0.
KXAPI UINT YldMidiGetIoPairInput(UINT output);
// Default 1 for each.
KXAPI UINT YldMidiMidMessage(UINT id, UINT message, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2);
KXAPI UINT YldMidiModMessage(UINT id, UINT message, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2);
// Always 351.
KXAPI UINT YldMidiGetAPIVersion(void);

namespace korvex {

// True on the NT line of systems (platform identifier 2), which this platform reports.
bool isWindowsNT();

}  // namespace korvex
