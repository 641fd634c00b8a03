#include "NamedObjects.h"

namespace korvex::platform {

NamedObjects& NamedObjects::instance()
{
    static NamedObjects* objects = new NamedObjects;
    return *objects;
}

std::shared_ptr<KernelObject> NamedObjects::find(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _objects.find(name);
    if (it == _objects.end())
        return nullptr;
    std::shared_ptr<KernelObject> object = it->second.lock();
    if (!object)
        _objects.erase(it);
    return object;
}

void NamedObjects::add(const std::wstring& name, const std::shared_ptr<KernelObject>& object)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _objects[name] = object;
}

} // namespace korvex::platform
