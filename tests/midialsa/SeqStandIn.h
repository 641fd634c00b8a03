// A stand-in for the ALSA sequencer, for tests on machines without /dev/snd/seq.
//
// libkx_alsa_seq_standin.so is preloaded (LD_PRELOAD) ahead of alsa-lib and puts its own
// snd_seq_* functions in front of the library's: the ones the platform's sequencer
// backend and the tests' peer clients call (opening a client, ports, subscriptions, the
// client and port listing, event input and output, poll descriptors, pools). Behind
// them it plays the kernel's part, in this process:
//   - client 0 "System" (port 0 "Timer", port 1 "Announce"), which announces clients
//     and ports that start, change and exit and the subscriptions made and removed;
//     client 14 "Midi Through" (port 0 "Midi Through Port-0") passes on what it gets;
//   - user clients numbered from 128 up, the lowest free number first (a number is
//     handed out again once its client is gone), ports numbered from 0 the same way;
//   - subscriptions with the kernel's permission rules: a client that owns neither port
//     may connect none marked NO_EXPORT; a subscriber that does not own the sender needs
//     READ and SUBS_READ there, one that does not own the destination WRITE and
//     SUBS_WRITE there; an exclusive connection keeps the port from any other (-EBUSY);
//   - direct delivery into each receiver's input pool (200 cells unless changed, at
//     most 2000; an event takes one cell, a variable-length one one more per 28 bytes
//     of data). A receiver without room refuses the event (-EAGAIN, or -ENOMEM when it
//     can never hold it) and is marked overflowed; its next read answers -ENOSPC and
//     clears its pool. A read takes as many events as the read buffer holds (14 000
//     bytes unless changed); an event larger than the whole buffer is lost the same way.
//   - kernel clients for hardware, made by the functions below: a card's port with a
//     raw MIDI output buffer that drains at MIDI's wire rate (3125 bytes a second) and
//     drops what does not fit, and that plays bytes in as a device does, encoded into
//     events of at most 256 bytes.
// The poll descriptors are eventfds, readable while the client has events waiting.
// poll() itself is also put in front of the C library's, only so that a test can make
// it fail for one client's descriptor; otherwise it forwards.
//
// The control functions below exist only where the stand-in is loaded; tests look them
// up at run time (dlsym) and skip what needs them on a real sequencer.
#pragma once

#include <cstddef>

extern "C" {

// A kernel client like a sound card's: one hardware port (type MIDI_GENERIC, HARDWARE,
// PORT) with these capabilities, whose raw MIDI output buffer holds wireBytes. number:
// the client number to take, or 0 for the lowest free one from 20 up. The new number, or
// a negative error code.
int kxSeqAddHardwareClient(const char* clientName, const char* portName, unsigned caps, size_t wireBytes,
                           int number);
// Unplugs a kernel client made above: its ports exit, then the client, all announced.
int kxSeqRemoveClient(int client);
// The device plays these bytes in: they go to the port's subscribers in events of at
// most 256 bytes.
int kxSeqHardwarePlay(int client, int port, const unsigned char* bytes, size_t count);
// Takes up to size bytes of what reached the device over its wire; how many.
size_t kxSeqHardwareWire(int client, int port, unsigned char* bytes, size_t size);
// Bytes the port's raw MIDI buffer dropped because it was full.
unsigned long kxSeqHardwareDropped(int client, int port);

// While held, the client's reads find nothing and its poll descriptor stays quiet; its
// pool still fills.
int kxSeqHoldInput(int client, int hold);
// The client's input pool, in cells; negative when there is no such client.
int kxSeqInputPool(int client);

// From now on the function answers result: "snd_seq_open" and
// "snd_seq_poll_descriptors_count" return it.
void kxSeqFail(const char* function, int result);
// From now on poll() returns -1 with errno = error for any call that waits on the
// client's descriptor.
void kxSeqFailPoll(int client, int error);
// Ends all such failures.
void kxSeqHeal(void);
}
