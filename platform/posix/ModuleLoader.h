// Loaded modules behind HMODULE values: the names the Windows design uses mapped onto
// shared objects ("x.dll" -> "x.so", bare names from the program's folder first, the
// system libraries this layer supplies -> the platform library itself), with Windows
// reference counting (one FreeLibrary per LoadLibrary; the same module gives the same
// handle). Thread-safe.
#pragma once

#include "KernelObject.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvex::platform {

class ModuleObject : public KernelObject {
public:
    ModuleObject(void* library, std::string path)
        : KernelObject(ObjectKind::Module), library(library), path(std::move(path))
    {
    }
    void* const library;      // dlopen handle
    const std::string path;   // full file name
    int loads = 0;            // LoadLibrary calls not yet freed
    bool pinned = false;      // reached by GetModuleHandle, or the program / platform itself
    HMODULE handle = nullptr;
};

class ModuleLoader {
public:
    static ModuleLoader& instance();

    HMODULE load(const std::string& name);        // sets the last error on failure
    HMODULE findLoaded(const std::string& name);  // null name: the program
    bool free(HMODULE module);
    std::shared_ptr<ModuleObject> find(HMODULE module);

    // The candidate files for a name, in search order; empty with isSelf set for the
    // platform's own names.
    static std::vector<std::string> candidates(const std::string& name, bool& isSelf);

private:
    std::shared_ptr<ModuleObject> entryFor(void* library, const std::string& path);
    std::shared_ptr<ModuleObject> selfEntry();

    std::recursive_mutex _mutex;   // a library's constructors may load libraries in turn
    std::map<void*, std::shared_ptr<ModuleObject>> _byLibrary;
};

} // namespace korvex::platform
