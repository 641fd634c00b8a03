// The keys and values of one registry scope in memory. Names compare without regard to
// case and keep the case they were created with; subkeys are kept in the order of their
// folded names, values in the order they were first written.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvex::platform {

struct RegistryValue {
    std::wstring name;
    std::wstring foldedName;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

class RegistryKey {
public:
    explicit RegistryKey(std::wstring name);

    const std::wstring& name() const { return _name; }

    RegistryKey* child(const std::wstring& name) const;
    // The existing child of that name, or a new one (created tells which).
    RegistryKey* addChild(const std::wstring& name, bool* created = nullptr);
    void removeChild(const std::wstring& name);
    size_t childCount() const { return _children.size(); }
    // Children in order; index below childCount().
    const RegistryKey* childAt(size_t index) const;

    const RegistryValue* value(const std::wstring& name) const;
    // Returns false when the value was already exactly that.
    bool setValue(const std::wstring& name, DWORD type, const uint8_t* data, size_t size);
    bool removeValue(const std::wstring& name);
    const std::vector<RegistryValue>& values() const { return _values; }

private:
    std::wstring _name;
    std::map<std::wstring, std::unique_ptr<RegistryKey>> _children;   // by folded name
    std::vector<RegistryValue> _values;
};

class RegistryTree {
public:
    RegistryTree() : _root(L"") {}
    RegistryKey& root() { return _root; }
    const RegistryKey& root() const { return _root; }
    // The key at path (each element one level), or null.
    RegistryKey* find(const std::vector<std::wstring>& path) const;
    void clear() { _root = RegistryKey(L""); }

private:
    RegistryKey _root;
};

} // namespace korvex::platform
