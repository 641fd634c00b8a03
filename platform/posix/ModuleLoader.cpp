#include "ModuleLoader.h"

#include "HandleTable.h"
#include "PlatformSelf.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <sys/stat.h>

namespace korvex::platform {

namespace {

// System libraries whose functions the platform library itself supplies.
const char* const kSelfNames[] = {"kernel32", "user32", "gdi32", "msimg32", "advapi32", "shell32",
                                  "winmm",    "comctl32", "comdlg32", "ole32", "version"};

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The full name of the file as it was reached (symbolic links kept, as Windows names
// the file it loaded).
std::string resolvedPath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

std::string linkMapPath(void* library)
{
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0])
        return resolvedPath(map->l_name);
    return std::string();
}

} // namespace

ModuleLoader& ModuleLoader::instance()
{
    static ModuleLoader* loader = new ModuleLoader;
    return *loader;
}

std::vector<std::string> ModuleLoader::candidates(const std::string& name, bool& isSelf)
{
    isSelf = false;
    std::string file = name;
    for (char& c : file)
        if (c == '\\')
            c = '/';
    bool hasFolder = file.find('/') != std::string::npos;
    std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
    std::string lowered = lower(base);
    if (endsWith(lowered, ".dll"))
        lowered.resize(lowered.size() - 4);
    if (!hasFolder) {
        for (const char* self : kSelfNames) {
            if (lowered == self) {
                isSelf = true;
                return {};
            }
        }
    }
    // The file name: ".dll" becomes ".so"; a name without extension gets ".so" (Windows
    // adds ".dll"); a trailing "." means "no extension" and is dropped.
    if (endsWith(lower(file), ".dll"))
        file = file.substr(0, file.size() - 4) + ".so";
    else if (!base.empty() && base.back() == '.')
        file.pop_back();
    else if (base.find('.') == std::string::npos)
        file += ".so";
    if (hasFolder)
        return {file};
    std::vector<std::string> list;
    list.push_back(PlatformSelf::programFolder() + "/" + file);
    std::string libraryCandidate = PlatformSelf::libraryFolder() + "/" + file;
    if (libraryCandidate != list.front())
        list.push_back(libraryCandidate);
    list.push_back(file);   // the system's own search (rpath, LD_LIBRARY_PATH, ld.so.cache)
    return list;
}

std::shared_ptr<ModuleObject> ModuleLoader::entryFor(void* library, const std::string& path)
{
    auto it = _byLibrary.find(library);
    if (it != _byLibrary.end())
        return it->second;
    auto entry = std::make_shared<ModuleObject>(library, path);
    entry->handle = static_cast<HMODULE>(HandleTable::instance().insert(entry));
    _byLibrary[library] = entry;
    return entry;
}

std::shared_ptr<ModuleObject> ModuleLoader::selfEntry()
{
    const std::string& path = PlatformSelf::libraryPath();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto entry = entryFor(library, path);
    if (entry->pinned)
        dlclose(library);   // keep one reference only
    entry->pinned = true;
    return entry;
}

HMODULE ModuleLoader::load(const std::string& name)
{
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool isSelf;
    std::vector<std::string> files = candidates(name, isSelf);
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (isSelf) {
        auto entry = selfEntry();
        if (!entry) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return entry->handle;
    }
    DWORD error = ERROR_MOD_NOT_FOUND;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        bool bySearch = file.find('/') == std::string::npos;
        if (!bySearch && !isFile(file))
            continue;
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            if (!bySearch) {
                // A file that exists but cannot be loaded: tell the developer why.
                const char* reason = dlerror();
                fprintf(stderr, "LoadLibrary: %s\n", reason ? reason : file.c_str());
                error = ERROR_BAD_EXE_FORMAT;
            }
            continue;
        }
        std::string path = bySearch ? linkMapPath(library) : resolvedPath(file);
        auto entry = entryFor(library, path);
        ++entry->loads;
        return entry->handle;
    }
    SetLastError(error);
    return nullptr;
}

HMODULE ModuleLoader::findLoaded(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (name.empty()) {
        void* program = dlopen(nullptr, RTLD_NOW);
        auto entry = entryFor(program, PlatformSelf::programPath());
        if (entry->pinned)
            dlclose(program);
        entry->pinned = true;
        return entry->handle;
    }
    bool isSelf;
    std::vector<std::string> files = candidates(name, isSelf);
    if (isSelf) {
        auto entry = selfEntry();
        if (entry)
            return entry->handle;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    for (const std::string& file : files) {
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            continue;
        auto known = _byLibrary.find(library);
        if (known != _byLibrary.end()) {
            // Already reached through its own references: add none (as on Windows).
            dlclose(library);
            return known->second->handle;
        }
        // Loaded by other means (linked, or by another loader): this lookup keeps its
        // reference, so the handle can never point at an unloaded module.
        std::string path = file.find('/') == std::string::npos ? linkMapPath(library) : resolvedPath(file);
        auto entry = entryFor(library, path);
        entry->pinned = true;
        return entry->handle;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

std::shared_ptr<ModuleObject> ModuleLoader::find(HMODULE module)
{
    return HandleTable::instance().find<ModuleObject>(module, ObjectKind::Module);
}

bool ModuleLoader::free(HMODULE module)
{
    auto entry = find(module);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::shared_ptr<KernelObject> removed;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (entry->loads == 0)
        return true;   // GetModuleHandle's and the platform's own handles stay valid
    --entry->loads;
    if (entry->loads == 0 && !entry->pinned) {
        removed = HandleTable::instance().remove(module);
        _byLibrary.erase(entry->library);
    }
    dlclose(entry->library);
    return true;
}

} // namespace korvex::platform
