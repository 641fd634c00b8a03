// Names of mutexes, events and semaphores, shared inside this process.
#pragma once

#include "KernelObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace korvex::platform {

class NamedObjects {
public:
    static NamedObjects& instance();
    // The live object of that name, or null.
    std::shared_ptr<KernelObject> find(const std::wstring& name);
    void add(const std::wstring& name, const std::shared_ptr<KernelObject>& object);

private:
    std::mutex _mutex;
    std::map<std::wstring, std::weak_ptr<KernelObject>> _objects;
};

} // namespace korvex::platform
