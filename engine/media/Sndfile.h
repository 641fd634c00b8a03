// The audio-file library, loaded at run time.
//
// The engine's initialisation loads it from the engine's own folder ("libsndfile_x86.dll",
// which the platform layer resolves to the shared library beside the engine) and keeps
// every entry point below. Without it the engine runs and records nothing: the recording
// opcodes answer 11 while isLoaded() is false.
//
// Made and loaded on the application thread during the engine's initialisation, deleted
// at its shutdown after the disk streamer has ended. Between the two the entry points
// may be called from any thread, each on its own file handle.
#pragma once

#include <sndfile.h>

#include <string>

#include <win32/WinTypes.h>

#include "runtime/Singleton.h"

namespace korvex {

class Sndfile : public Singleton<Sndfile> {
public:
    Sndfile();
    ~Sndfile() override;

    // Only the first call loads; a later call answers whether that first load succeeded.
    bool load(const std::string& path);
    bool isLoaded() const { return _loaded; }

    // The library's entry points, null until loaded. The types are those of the
    // library's own declarations; nothing of the library is linked.
#define KX_SNDFILE_ENTRY(name) decltype(&::name) name = nullptr;
#include "engine/media/SndfileEntryPoints.h"
#undef KX_SNDFILE_ENTRY

private:
    // Writes the library's own version text to the log.
    void logVersion();

    bool _firstCall;
    bool _loaded;
    HMODULE _module;
};

}  // namespace korvex
