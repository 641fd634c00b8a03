// Faults of PortAudio and of the C heap for the audio device tests, injected from outside
// the engine: libkx_portaudio_faults.so is preloaded (LD_PRELOAD) ahead of PortAudio and
// the C library, and puts its own Pa_OpenStream, Pa_StartStream, Pa_CloseStream and
// posix_memalign in front of theirs. With no variable set, each forwards to the real
// function and changes nothing.
//
// The variables are read on the test's main thread, at each call of the function they
// concern, so a test sets them (setenv) between two engine calls:
//   KX_PA_FAIL_OPEN=<PaError>          Pa_OpenStream answers that error and opens nothing.
//   KX_PA_FAIL_START=<PaError>         Pa_StartStream answers that error and starts nothing.
//   KX_PA_FAIL_START_LATE=<PaError>    Pa_StartStream starts the stream, lets its first
//                                      callback reach the engine, then answers the error.
//   KX_PA_WITHHOLD_CALLBACKS_MS=<ms>   a stream started now reaches the engine's callback
//                                      only after that many ms (-1: never); until then its
//                                      output is silence.
//   KX_FAIL_ALIGNED_ALLOC_BYTES=<n>    posix_memalign of exactly n bytes fails (main
//                                      thread only).
#pragma once

#include <cstdint>

extern "C" {

// Streams opened and not yet closed.
int kxPaOpenStreams();
// Streams opened since the library was loaded.
int kxPaStreamsOpened();
// Callbacks that reached the engine for the stream started last.
int kxPaDeliveredCallbacks();
}
