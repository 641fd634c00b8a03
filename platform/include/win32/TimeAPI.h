// The multimedia timer of the platform layer: milliseconds of CLOCK_MONOTONIC,
// wrapping at 2^32 (about 49.7 days), the same clock for every thread and for the
// time stamps of MIDI input. Callable from any thread, the audio thread included
// (no lock, no allocation).
#pragma once

#include "WinTypes.h"

#ifndef KX_MMRESULT_DEFINED
#define KX_MMRESULT_DEFINED
typedef UINT MMRESULT;
#endif

#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u

KXAPI DWORD timeGetTime();
// The clock's resolution is always below one millisecond here: both succeed and change
// nothing.
KXAPI MMRESULT timeBeginPeriod(UINT uPeriod);
KXAPI MMRESULT timeEndPeriod(UINT uPeriod);
