// A Zuna engine library for the instrument tests: it records every call the host makes
// through zunaOpcode and lets a test choose its version text and refuse engine creation.
//
// Configuration, read from the environment at each call:
// - KX_PROBE_VERSION: the version text (default "1100"); "@overlong" fills the whole
//   KSE_VERSION_TEXT_SIZE bytes with 'Z' and writes no terminator.
// - KX_PROBE_REFUSE_PATH: "*" refuses every KSE_CREATE; any other text refuses a
//   KSE_CREATE whose data path equals it.
//
// The test reaches the record through probeZunaState (dlopen of the loaded library with
// RTLD_NOLOAD, then dlsym). Calls come from the application thread and, for KSE_PROCESS,
// from the block thread; the test reads the record while no block runs.
#pragma once

#include <cstdint>

#include <zuna/ZunaAPI.h>

namespace probezuna {

inline constexpr int kMaxCalls = 256;
inline constexpr int kMaxCreates = 4;
inline constexpr int kPathSize = 2048;

struct State {
    int32_t opcodes[kMaxCalls];  // in call order (KSE_PROCESS not listed)
    int opcodeCount;
    int creates;                 // successful ones
    int createAttempts;
    KSE_CREATE_RECORD lastRecord;  // its dataPath is not kept valid
    char createPaths[kMaxCreates][kPathSize];
    int32_t formatRate;
    int32_t formatBlock;
    int formats;
    int starts;
    intptr_t lastStartOffline;
    int stops;
    int destroys;
    int processes;
    uint32_t lastCount;
    uint32_t lastFrames;
    KSE_MIDI_EVENT lastEvents[KSE_MAX_EVENTS];
};

using StateFunction = State* (*)();
using ResetFunction = void (*)();

}  // namespace probezuna
