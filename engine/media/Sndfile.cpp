#include "engine/media/Sndfile.h"

#include <windows.h>

#include "runtime/LogLine.h"

namespace korvex {

Sndfile::Sndfile() : _firstCall(true), _loaded(false), _module(nullptr) {}

Sndfile::~Sndfile()
{
    if (_module != nullptr)
        FreeLibrary(_module);
}

bool Sndfile::load(const std::string& path)
{
    // A failed first load is not tried again, and is not turned into success either.
    if (!_firstCall)
        return _loaded;
    _firstCall = false;

    _module = LoadLibraryA(path.c_str());
    if (_module == nullptr) {
        KX_LOG_E << "LoadLibrary(" << path << ") failed!, error=" << GetLastError();
        return false;
    }

    char moduleName[512] = {};
    GetModuleFileNameA(_module, moduleName, sizeof(moduleName));
    KX_LOG_I << "sndfile path:" << moduleName;

#define KX_SNDFILE_ENTRY(name)                                                   \
    name = reinterpret_cast<decltype(name)>(GetProcAddress(_module, #name));     \
    if (name == nullptr) {                                                       \
        KX_LOG_E << "GetProcAddr failed for " << #name;                          \
        return false;                                                            \
    }
#include "engine/media/SndfileEntryPoints.h"
#undef KX_SNDFILE_ENTRY

    _loaded = true;
    logVersion();
    return true;
}

void Sndfile::logVersion()
{
    char version[1024] = {};
    sf_command(nullptr, SFC_GET_LIB_VERSION, version, sizeof(version));
    KX_LOG_I << "Success attaching to " << version;
}

}  // namespace korvex
