// Win32 module functions over dlopen, dlsym and dladdr.
#include "ModuleLoader.h"
#include "PlatformSelf.h"
#include "PlatformText.h"

#include <cstring>
#include <dlfcn.h>

using namespace korvex::platform;

namespace {

template <class Char>
DWORD copyModuleName(const std::basic_string<Char>& name, Char* buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() + 1 > size) {
        std::memcpy(buffer, name.data(), (size - 1) * sizeof(Char));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(Char));
    buffer[name.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(name.size());
}

bool moduleFileName(HMODULE module, std::string& path)
{
    if (!module) {
        path = PlatformSelf::programPath();
        return true;
    }
    auto entry = ModuleLoader::instance().find(module);
    if (!entry) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    path = entry->path;
    return true;
}

} // namespace

KXAPI HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return ModuleLoader::instance().load(toUtf8(lpLibFileName));
}

KXAPI HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return ModuleLoader::instance().load(lpLibFileName);
}

KXAPI BOOL FreeLibrary(HMODULE hLibModule)
{
    return ModuleLoader::instance().free(hLibModule) ? TRUE : FALSE;
}

KXAPI FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    auto entry = ModuleLoader::instance().find(hModule);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A value below 65536 is an ordinal, which shared objects do not have.
    if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* address = dlsym(entry->library, lpProcName);
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

KXAPI HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    return ModuleLoader::instance().findLoaded(lpModuleName ? toUtf8(lpModuleName) : std::string());
}

KXAPI HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    return ModuleLoader::instance().findLoaded(lpModuleName ? std::string(lpModuleName) : std::string());
}

KXAPI DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (!moduleFileName(hModule, path))
        return 0;
    return copyModuleName(fromUtf8(path), lpFilename, nSize);
}

KXAPI DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (!moduleFileName(hModule, path))
        return 0;
    return copyModuleName(path, lpFilename, nSize);
}
