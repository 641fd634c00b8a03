// Base of every object that a HANDLE (or HMODULE, HKEY) of the platform layer reaches.
#pragma once

namespace korvex::platform {

enum class ObjectKind { Mutex, Event, Semaphore, Thread, Process, File, FindSearch, Module, RegistryKey };

class KernelObject {
public:
    explicit KernelObject(ObjectKind kind) : _kind(kind) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    ObjectKind kind() const { return _kind; }

private:
    ObjectKind _kind;
};

} // namespace korvex::platform
