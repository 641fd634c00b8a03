#include "RegistryTree.h"

#include "posix/CaseFold.h"

#include <algorithm>
#include <cstring>

namespace korvex::platform {

RegistryKey::RegistryKey(std::wstring name) : _name(std::move(name))
{
}

RegistryKey* RegistryKey::child(const std::wstring& name) const
{
    auto it = _children.find(foldCase(name));
    return it == _children.end() ? nullptr : it->second.get();
}

RegistryKey* RegistryKey::addChild(const std::wstring& name, bool* created)
{
    std::unique_ptr<RegistryKey>& slot = _children[foldCase(name)];
    if (created)
        *created = !slot;
    if (!slot)
        slot = std::make_unique<RegistryKey>(name);
    return slot.get();
}

void RegistryKey::removeChild(const std::wstring& name)
{
    _children.erase(foldCase(name));
}

const RegistryKey* RegistryKey::childAt(size_t index) const
{
    auto it = _children.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return it->second.get();
}

const RegistryValue* RegistryKey::value(const std::wstring& name) const
{
    std::wstring folded = foldCase(name);
    for (const RegistryValue& v : _values)
        if (v.foldedName == folded)
            return &v;
    return nullptr;
}

bool RegistryKey::setValue(const std::wstring& name, DWORD type, const uint8_t* data, size_t size)
{
    std::wstring folded = foldCase(name);
    for (RegistryValue& v : _values) {
        if (v.foldedName != folded)
            continue;
        if (v.type == type && v.data.size() == size && (size == 0 || std::memcmp(v.data.data(), data, size) == 0))
            return false;
        v.type = type;
        v.data.assign(data, data + size);
        return true;
    }
    RegistryValue v;
    v.name = name;
    v.foldedName = folded;
    v.type = type;
    v.data.assign(data, data + size);
    _values.push_back(std::move(v));
    return true;
}

bool RegistryKey::removeValue(const std::wstring& name)
{
    std::wstring folded = foldCase(name);
    auto it = std::find_if(_values.begin(), _values.end(), [&](const RegistryValue& v) { return v.foldedName == folded; });
    if (it == _values.end())
        return false;
    _values.erase(it);
    return true;
}

RegistryKey* RegistryTree::find(const std::vector<std::wstring>& path) const
{
    const RegistryKey* key = &_root;
    for (const std::wstring& part : path) {
        key = key->child(part);
        if (!key)
            return nullptr;
    }
    return const_cast<RegistryKey*>(key);
}

} // namespace korvex::platform
