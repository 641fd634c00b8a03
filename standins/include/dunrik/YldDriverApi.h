// The entry points of the controller's MIDI driver library, "Dunrikxp.so".
//
// The library lists the controller's MIDI inputs and reads them: ALSA raw MIDI devices
// whose card name contains "Zef USB", then one input per path in the environment
// variable KX_DUNRIK_FIFOS (colon-separated; named pipes or any other files that
// deliver a MIDI byte stream, for tests). The list is taken by the first call after
// the library is loaded and kept until it is unloaded, so an index always means the
// same input. The controller's outputs are reached through the platform's multimedia
// MIDI, so the library lists none.
//
// An open input calls its callback like a multimedia MIDI input (MIDIINPROC): handle
// = the value YldDriverInOpen returned, instance = the caller's value, and
//   MIM_OPEN / MIM_CLOSE   on the thread that opens / closes the input;
//   MIM_DATA               dwParam1 the packed short message, dwParam2 the
//                          milliseconds (timeGetTime clock) since YldDriverInStart;
//   MIM_LONGDATA           dwParam1 a MIDIHDR of the library's own (lpData,
//                          dwBytesRecorded, MHDR_DONE) holding one System Exclusive
//                          block, or the next part of a long one; dwParam2 the stamp;
//   MIM_LONGERROR          the same for a block that a status byte cut short.
// Data callbacks come from the input's own reader thread, only between
// YldDriverInStart and YldDriverInStop/YldDriverInReset, and never after those calls
// have returned. The header belongs to the library: the callback copies the bytes and
// must not queue, unprepare or keep it. A callback must not stop, reset or close its own
// input.
//
// Results are multimedia results (MMSYSERR_NOERROR on success). Handles are small
// non-zero numbers; 0 means the open failed.
#pragma once

#include <windows.h>

KXAPI UINT YldDriverInGetNumDevs(void);
KXAPI UINT YldDriverOutGetNumDevs(void);
// MIDIINCAPSA / MIDIOUTCAPSA layout, cb bytes of it filled.
KXAPI UINT YldDriverInGetDevCaps(UINT_PTR uDeviceID, LPMIDIINCAPSA pmic, UINT cbmic);
KXAPI UINT YldDriverOutGetDevCaps(UINT_PTR uDeviceID, LPMIDIOUTCAPSA pmoc, UINT cbmoc);
// dwCallback: a MIDIINPROC. The input delivers nothing until started.
KXAPI DWORD_PTR YldDriverInOpen(UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance);
KXAPI DWORD_PTR YldDriverOutOpen(UINT uDeviceID);
KXAPI UINT YldDriverInClose(DWORD_PTR handle);
KXAPI UINT YldDriverOutClose(DWORD_PTR handle);
KXAPI UINT YldDriverInStart(DWORD_PTR handle);
KXAPI UINT YldDriverInStop(DWORD_PTR handle);
// Stops input and forgets a message in progress.
KXAPI UINT YldDriverInReset(DWORD_PTR handle);
KXAPI UINT YldDriverOutReset(DWORD_PTR handle);
KXAPI UINT YldDriverOutShortMsg(DWORD_PTR handle, DWORD dwMsg);
// Pairs an input with an output of the same unit.
KXAPI UINT YldDriverSetIoPair(UINT uInput, UINT uOutput);
// The input paired with the output, or YldDriverInGetNumDevs() when there is none.
KXAPI UINT YldDriverGetIoPairInput(UINT uOutput);
// Driver messages of the multimedia driver interface; none is supported.
KXAPI UINT YldDriverMidMessage(UINT uDeviceID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dwParam1,
                               DWORD_PTR dwParam2);
KXAPI UINT YldDriverModMessage(UINT uDeviceID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dwParam1,
                               DWORD_PTR dwParam2);
