// Multimedia MIDI of our own platform layer: the port functions, capability records,
// System Exclusive headers and callback messages the system calls, written from their
// documented values.
//
// Ports come from the backends in platform/midi (the ALSA sequencer, JACK MIDI). A
// backend that cannot be reached lists no ports; it never makes a count or a query fail.
//
// Port ids. The port list is a snapshot. The first MIDI call of the process takes it,
// and it is taken again only by kxMidiRefreshPorts(); midiInGetNumDevs and
// midiOutGetNumDevs only read it. So an id read from a count stays the id of the same
// port until the next refresh, whatever is plugged in or out meanwhile: opening the id
// of a port that has vanished fails with MMSYSERR_NODRIVER and never opens another
// port. Handles already open keep their port across a refresh.
//
// Threads. Every function may be called from any thread. midiOutShortMsg and
// midiOutLongMsg never block: they copy the message into the port's queue and return
// (MIDIERR_NOTREADY when that queue is full or another thread is sending on the same
// handle at that instant), so the audio thread may call them. The other functions may
// wait for the backend and belong on ordinary threads.
//
// Callbacks (CALLBACK_FUNCTION). MIM_OPEN/MOM_OPEN arrive on the thread that opens the
// port, before the open call returns, and MIM_CLOSE/MOM_CLOSE on the thread that closes
// it. MIM_DATA, MIM_LONGDATA, MIM_LONGERROR and MOM_DONE arrive on the port's own
// delivery thread, one message at a time, in order of arrival; headers that
// midiInReset hands back arrive on the thread calling midiInReset. A callback may call
// midiInPrepareHeader, midiInUnprepareHeader, midiInAddBuffer and the midiOut sending
// functions; it must not close its own port. No callback arrives for a handle after its
// close call has returned.
//
// Time stamps: dwParam2 of MIM_DATA, MIM_LONGDATA and MIM_LONGERROR is the arrival time
// in milliseconds since midiInStart, on the clock of timeGetTime (CLOCK_MONOTONIC in
// milliseconds, wrapping at 2^32). Input that arrives while a port is not started is
// discarded.
#pragma once

#include "TimeAPI.h"
#include "WinTypes.h"

#ifndef KX_MMRESULT_DEFINED
#define KX_MMRESULT_DEFINED
typedef UINT MMRESULT;
#endif
typedef UINT MMVERSION;

#define MAXPNAMELEN 32

// Results.
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_BADERRNUM 9
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MMSYSERR_HANDLEBUSY 12

#define MIDIERR_BASE 64
#define MIDIERR_UNPREPARED (MIDIERR_BASE + 0)
#define MIDIERR_STILLPLAYING (MIDIERR_BASE + 1)
#define MIDIERR_NOMAP (MIDIERR_BASE + 2)
#define MIDIERR_NOTREADY (MIDIERR_BASE + 3)
#define MIDIERR_NODEVICE (MIDIERR_BASE + 4)
#define MIDIERR_INVALIDSETUP (MIDIERR_BASE + 5)
#define MIDIERR_BADOPENMODE (MIDIERR_BASE + 6)
#define MIDIERR_DONT_CONTINUE (MIDIERR_BASE + 7)

// Open flags. Only CALLBACK_NULL and CALLBACK_FUNCTION are served; the other kinds
// answer MMSYSERR_INVALFLAG.
#define CALLBACK_TYPEMASK 0x00070000L
#define CALLBACK_NULL 0x00000000L
#define CALLBACK_WINDOW 0x00010000L
#define CALLBACK_TASK 0x00020000L
#define CALLBACK_THREAD CALLBACK_TASK
#define CALLBACK_FUNCTION 0x00030000L
#define CALLBACK_EVENT 0x00050000L
#define MIDI_IO_STATUS 0x00000020L

// Callback messages.
#define MIM_OPEN 0x3C1
#define MIM_CLOSE 0x3C2
#define MIM_DATA 0x3C3
#define MIM_LONGDATA 0x3C4
#define MIM_ERROR 0x3C5
#define MIM_LONGERROR 0x3C6
#define MOM_OPEN 0x3C7
#define MOM_CLOSE 0x3C8
#define MOM_DONE 0x3C9
#define MOM_POSITIONCB 0x3CA
#define MIM_MOREDATA 0x3CC

// MIDIHDR.dwFlags.
#define MHDR_DONE 0x00000001
#define MHDR_PREPARED 0x00000002
#define MHDR_INQUEUE 0x00000004
#define MHDR_ISSTRM 0x00000008

// MIDIOUTCAPS.wTechnology and dwSupport.
#define MOD_MIDIPORT 1
#define MOD_SYNTH 2
#define MOD_SQSYNTH 3
#define MOD_FMSYNTH 4
#define MOD_MAPPER 5
#define MOD_WAVETABLE 6
#define MOD_SWSYNTH 7
#define MIDICAPS_VOLUME 0x0001
#define MIDICAPS_LRVOLUME 0x0002
#define MIDICAPS_CACHE 0x0004
#define MIDICAPS_STREAM 0x0008

#define MIDI_MAPPER ((UINT)-1)

// Capabilities of an input port: 44 bytes, the name at byte 8.
struct MIDIINCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD dwSupport;
};
typedef MIDIINCAPSA* LPMIDIINCAPSA;
static_assert(sizeof(MIDIINCAPSA) == 44, "MIDIINCAPSA layout");
static_assert(offsetof(MIDIINCAPSA, szPname) == 8, "MIDIINCAPSA layout");

// Capabilities of an output port: 52 bytes, the name at byte 8.
struct MIDIOUTCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};
typedef MIDIOUTCAPSA* LPMIDIOUTCAPSA;
static_assert(sizeof(MIDIOUTCAPSA) == 52, "MIDIOUTCAPSA layout");
static_assert(offsetof(MIDIOUTCAPSA, szPname) == 8, "MIDIOUTCAPSA layout");

// A System Exclusive buffer. The pointer-sized fields make it 120 bytes here.
struct MIDIHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};
typedef MIDIHDR* LPMIDIHDR;
static_assert(sizeof(MIDIHDR) == 120, "MIDIHDR layout");
static_assert(offsetof(MIDIHDR, dwFlags) == 24, "MIDIHDR layout");

typedef HMIDIIN* LPHMIDIIN;
typedef HMIDIOUT* LPHMIDIOUT;

// Callback functions given to midiInOpen / midiOutOpen as dwCallback.
typedef void(CALLBACK* MIDIINPROC)(HMIDIIN hMidiIn, UINT wMsg, DWORD_PTR dwInstance,
                                   DWORD_PTR dwParam1, DWORD_PTR dwParam2);
typedef void(CALLBACK* MIDIOUTPROC)(HMIDIOUT hMidiOut, UINT wMsg, DWORD_PTR dwInstance,
                                    DWORD_PTR dwParam1, DWORD_PTR dwParam2);

// Inputs. MIM_DATA: dwParam1 is the short message (status in the low byte, first data
// byte in bits 8-15, second in bits 16-23; real-time and system messages with fewer
// bytes leave the rest 0). MIM_LONGDATA: dwParam1 is the header, filled up to
// dwBytesRecorded, flagged MHDR_DONE and out of the queue; a System Exclusive message
// longer than one header continues in the next one. MIM_LONGERROR: the same for a
// message that a status byte cut short.
KXAPI UINT WINAPI midiInGetNumDevs(void);
KXAPI MMRESULT WINAPI midiInGetDevCapsA(UINT_PTR uDeviceID, LPMIDIINCAPSA pmic, UINT cbmic);
KXAPI MMRESULT WINAPI midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback,
                                 DWORD_PTR dwInstance, DWORD fdwOpen);
// MIDIERR_STILLPLAYING while headers are still queued (midiInReset returns them).
KXAPI MMRESULT WINAPI midiInClose(HMIDIIN hmi);
KXAPI MMRESULT WINAPI midiInPrepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
// MIDIERR_STILLPLAYING while the header is queued.
KXAPI MMRESULT WINAPI midiInUnprepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
KXAPI MMRESULT WINAPI midiInAddBuffer(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
KXAPI MMRESULT WINAPI midiInStart(HMIDIIN hmi);
// Stops input; a header that holds part of a message is handed back with what it has.
KXAPI MMRESULT WINAPI midiInStop(HMIDIIN hmi);
// Stops input and hands every queued header back (MIM_LONGDATA, possibly empty).
KXAPI MMRESULT WINAPI midiInReset(HMIDIIN hmi);

// Outputs. midiOutLongMsg takes one whole System Exclusive message (or any other
// complete messages) from a prepared header; the header is done (MHDR_DONE, then
// MOM_DONE with dwParam1 the header) once its bytes are queued for the port.
KXAPI UINT WINAPI midiOutGetNumDevs(void);
KXAPI MMRESULT WINAPI midiOutGetDevCapsA(UINT_PTR uDeviceID, LPMIDIOUTCAPSA pmoc, UINT cbmoc);
KXAPI MMRESULT WINAPI midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback,
                                  DWORD_PTR dwInstance, DWORD fdwOpen);
KXAPI MMRESULT WINAPI midiOutClose(HMIDIOUT hmo);
KXAPI MMRESULT WINAPI midiOutPrepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
KXAPI MMRESULT WINAPI midiOutUnprepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
KXAPI MMRESULT WINAPI midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg);
KXAPI MMRESULT WINAPI midiOutLongMsg(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
// Sends sustain-off and all-notes-off on every channel; may wait for room in the
// queue, so not for the audio thread.
KXAPI MMRESULT WINAPI midiOutReset(HMIDIOUT hmo);

// Platform extension: takes a new snapshot of the ports of every backend. Code that
// lists MIDI ports calls it before reading the counts; ids then index the new snapshot.
// Call it on an ordinary thread: it asks each backend for its ports.
KXAPI void kxMidiRefreshPorts(void);

// Platform extension: from now on the ALSA and JACK libraries' own messages become log
// lines ("W:" head, then "ALSA: " or "JACK: " and the text) instead of raw text on the
// standard streams. The MIDI functions do this themselves before they first reach a
// backend; audio code that initialises PortAudio calls it first. Any thread.
KXAPI void kxRouteSoundLibraryMessages(void);

// Platform extension: while quiet is TRUE, the ALSA and JACK libraries' messages on the
// calling thread are dropped (a probe for a backend that may be missing expects them, and
// reports the absence its own way); the layer's own warnings still come. Answers the
// thread's previous setting, for giving it back; <kx/QuietLibraryMessages.h> does both.
// Any thread.
KXAPI BOOL kxQuietSoundLibraryMessages(BOOL quiet);
