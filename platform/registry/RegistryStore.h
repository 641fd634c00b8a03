// One registry scope and its file. Readers see the file's latest complete version (a
// change by another process is noticed by the file's identity); writers take the scope's
// lock file, re-read the file, change the tree and replace the file atomically.
// Thread-safe; one lock per scope serialises the threads of this process.
#pragma once

#include "RegistryTree.h"

#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace korvex::platform {

enum class RegistryScope { CurrentUser, LocalMachine };

class RegistryStore {
public:
    static RegistryStore& forScope(RegistryScope scope);
    // Where the scope's file lies now (KX_REGISTRY_DIR is read at every call).
    static std::string filePath(RegistryScope scope);

    // Runs reader on the current tree; returns its result, or the error of reading the file.
    LONG read(const std::function<LONG(const RegistryTree&)>& reader);
    // Runs writer under the scope's lock file on a freshly read tree; when the writer
    // reports a change, the file is replaced. Returns the writer's result or the error
    // of reading or writing the file.
    LONG modify(const std::function<LONG(RegistryTree&, bool& changed)>& writer);
    // The last write of the file (zero when there is none).
    FILETIME lastWriteTime();

private:
    struct Identity {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };

    explicit RegistryStore(RegistryScope scope) : _scope(scope) {}
    LONG refresh(const std::string& path, bool force);
    LONG writeFile(const std::string& path);

    RegistryScope _scope;
    std::mutex _mutex;
    std::string _path;
    bool _loaded = false;
    Identity _identity;
    RegistryTree _tree;
};

} // namespace korvex::platform
