// The Win32 registry functions over the two scope files.
#include "RegistryStore.h"

#include "posix/HandleTable.h"
#include "posix/KernelObject.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

using namespace korvex::platform;

namespace {

#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000u
#endif

// An open key: its scope, its path from the scope's root and the access it was opened
// with. Keys are found again by path at every call, so a key deleted meanwhile (by this
// or another process) gives ERROR_KEY_DELETED.
class RegistryKeyObject : public KernelObject {
public:
    RegistryKeyObject(RegistryScope scope, std::vector<std::wstring> path, REGSAM access)
        : KernelObject(ObjectKind::RegistryKey), scope(scope), path(std::move(path)), access(access)
    {
    }
    const RegistryScope scope;
    const std::vector<std::wstring> path;
    const REGSAM access;
};

struct OpenKey {
    RegistryScope scope = RegistryScope::CurrentUser;
    std::vector<std::wstring> path;
    REGSAM access = KEY_ALL_ACCESS;
    bool isRoot = true;
};

LONG resolve(HKEY key, OpenKey& out)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        out.scope = key == HKEY_LOCAL_MACHINE ? RegistryScope::LocalMachine : RegistryScope::CurrentUser;
        out.path.clear();
        out.access = KEY_ALL_ACCESS;
        out.isRoot = true;
        return ERROR_SUCCESS;
    }
    auto object = HandleTable::instance().find<RegistryKeyObject>(key, ObjectKind::RegistryKey);
    if (!object)
        return ERROR_INVALID_HANDLE;
    out.scope = object->scope;
    out.path = object->path;
    out.access = object->access;
    out.isRoot = false;
    return ERROR_SUCCESS;
}

REGSAM effectiveAccess(REGSAM sam)
{
    REGSAM access = sam & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    if (sam & GENERIC_READ)
        access |= KEY_READ;
    if (sam & GENERIC_WRITE)
        access |= KEY_WRITE;
    if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED))
        access |= KEY_ALL_ACCESS;
    return access;
}

// Splits a subkey path at "\"; a trailing "\" is allowed, a leading one or an empty level
// is not.
LONG splitPath(LPCWSTR subKey, std::vector<std::wstring>& parts)
{
    parts.clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    if (subKey[0] == L'\\')
        return ERROR_BAD_PATHNAME;
    std::wstring part;
    for (const wchar_t* p = subKey;; ++p) {
        if (*p == L'\\' || *p == 0) {
            if (part.empty()) {
                if (*p == 0 && p > subKey && p[-1] == L'\\')
                    break;   // trailing separator
                return ERROR_BAD_PATHNAME;
            }
            if (part.size() > 255)
                return ERROR_INVALID_PARAMETER;
            parts.push_back(part);
            part.clear();
            if (*p == 0)
                break;
            continue;
        }
        part.push_back(*p);
    }
    return ERROR_SUCCESS;
}

// The key itself, or an error that tells whether the key or only a subkey is missing.
RegistryKey* findKey(const RegistryTree& tree, const OpenKey& key, LONG& status)
{
    RegistryKey* found = tree.find(key.path);
    status = found ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    return found;
}

HKEY newHandle(RegistryScope scope, std::vector<std::wstring> path, REGSAM access)
{
    auto object = std::make_shared<RegistryKeyObject>(scope, std::move(path), access);
    return static_cast<HKEY>(HandleTable::instance().insert(object));
}

std::wstring valueName(LPCWSTR name)
{
    return name ? std::wstring(name) : std::wstring();
}

// The open key a handle names, refused unless it was opened with every right in
// `needed`.
LONG resolveWithAccess(HKEY hKey, REGSAM needed, OpenKey& key)
{
    LONG status = resolve(hKey, key);
    if (status != ERROR_SUCCESS)
        return status;
    return (key.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The open key a handle names and the full path of `subKey` below it; `parts` gets the
// levels `subKey` adds.
LONG resolveSubKey(HKEY hKey, LPCWSTR subKey, OpenKey& base, std::vector<std::wstring>& parts,
                   std::vector<std::wstring>& path)
{
    LONG status = resolve(hKey, base);
    if (status != ERROR_SUCCESS)
        return status;
    if ((status = splitPath(subKey, parts)) != ERROR_SUCCESS)
        return status;
    path = base.path;
    path.insert(path.end(), parts.begin(), parts.end());
    return ERROR_SUCCESS;
}

// Whether the key a subkey path starts from is still there: a scope's root that is
// missing means no file yet, an opened key that is missing was deleted.
LONG baseStatus(const RegistryTree& tree, const OpenKey& base)
{
    if (tree.find(base.path))
        return ERROR_SUCCESS;
    return base.isRoot ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

// Runs `fn` on the open key's node under the store's read lock; a key deleted meanwhile
// gives ERROR_KEY_DELETED without calling `fn`.
template <typename Fn>
LONG readKey(const OpenKey& key, Fn&& fn)
{
    return RegistryStore::forScope(key.scope).read([&](const RegistryTree& tree) -> LONG {
        LONG found;
        RegistryKey* k = findKey(tree, key, found);
        return k ? fn(*k) : found;
    });
}

// As readKey, for a change: `fn(node, changed)` sets `changed` when the store must be
// written.
template <typename Fn>
LONG modifyKey(const OpenKey& key, Fn&& fn)
{
    return RegistryStore::forScope(key.scope).modify([&](RegistryTree& tree, bool& changed) -> LONG {
        LONG found;
        RegistryKey* k = findKey(tree, key, found);
        return k ? fn(*k, changed) : found;
    });
}

// Copies a value's data out the Win32 way: no size pointer asks nothing, no buffer asks
// only the size, a buffer that is too small gets ERROR_MORE_DATA and the size needed.
LONG copyValueData(const RegistryValue& v, LPBYTE data, LPDWORD cbData)
{
    if (!cbData)
        return ERROR_SUCCESS;
    DWORD size = static_cast<DWORD>(v.data.size());
    if (data && *cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (data && size)
        std::memcpy(data, v.data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

// Keys here have no class: an empty class string, where the caller asked for one.
void clearClass(LPWSTR cls, LPDWORD cchClass)
{
    if (cls && cchClass && *cchClass > 0)
        cls[0] = 0;
    if (cchClass)
        *cchClass = 0;
}

} // namespace

KXAPI LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    std::vector<std::wstring> parts, path;
    LONG status = resolveSubKey(hKey, lpSubKey, base, parts, path);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegistryStore::forScope(base.scope).read([&](const RegistryTree& tree) -> LONG {
        if (LONG missing = baseStatus(tree, base))
            return missing;
        return tree.find(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (status != ERROR_SUCCESS)
        return status;
    *phkResult = newHandle(base.scope, std::move(path), effectiveAccess(samDesired));
    return ERROR_SUCCESS;
}

KXAPI LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                              const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    std::vector<std::wstring> parts, path;
    LONG status = resolveSubKey(hKey, lpSubKey, base, parts, path);
    if (status != ERROR_SUCCESS)
        return status;
    if (!parts.empty() && !(base.access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    RegistryStore& store = RegistryStore::forScope(base.scope);

    // Most calls open a key that exists: no need to take the lock file for those.
    bool exists = false;
    status = store.read([&](const RegistryTree& tree) -> LONG {
        exists = tree.find(path) != nullptr;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    bool created = false;
    if (!exists) {
        status = store.modify([&](RegistryTree& tree, bool& changed) -> LONG {
            RegistryKey* key = tree.find(base.path);
            if (!key)
                return ERROR_KEY_DELETED;
            for (const std::wstring& part : parts) {
                bool made = false;
                key = key->addChild(part, &made);
                created = created || made;
            }
            changed = created;
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return status;
    }
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = newHandle(base.scope, std::move(path), effectiveAccess(samDesired));
    return ERROR_SUCCESS;
}

KXAPI LSTATUS RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    HandleTable& table = HandleTable::instance();
    if (!table.find<RegistryKeyObject>(hKey, ObjectKind::RegistryKey) || !table.remove(hKey))
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

KXAPI LSTATUS RegFlushKey(HKEY hKey)
{
    OpenKey key;
    return resolve(hKey, key);
}

KXAPI LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                               LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (LONG status = resolveWithAccess(hKey, KEY_QUERY_VALUE, key))
        return status;
    std::wstring name = valueName(lpValueName);
    return readKey(key, [&](const RegistryKey& k) -> LONG {
        const RegistryValue* v = k.value(name);
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        if (lpType)
            *lpType = v->type;
        return copyValueData(*v, lpData, lpcbData);
    });
}

KXAPI LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData > 0)
        return ERROR_NOACCESS;
    OpenKey key;
    if (LONG status = resolveWithAccess(hKey, KEY_SET_VALUE, key))
        return status;
    std::wstring name = valueName(lpValueName);
    return modifyKey(key, [&](RegistryKey& k, bool& changed) -> LONG {
        changed = k.setValue(name, dwType, lpData, cbData);
        return ERROR_SUCCESS;
    });
}

KXAPI LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    OpenKey key;
    if (LONG status = resolveWithAccess(hKey, KEY_SET_VALUE, key))
        return status;
    std::wstring name = valueName(lpValueName);
    return modifyKey(key, [&](RegistryKey& k, bool& changed) -> LONG {
        changed = k.removeValue(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

KXAPI LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM, DWORD)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    OpenKey base;
    std::vector<std::wstring> parts, path;
    if (LONG status = resolveSubKey(hKey, lpSubKey, base, parts, path))
        return status;
    if (path.empty())
        return ERROR_ACCESS_DENIED;   // a scope's root cannot be deleted
    return RegistryStore::forScope(base.scope).modify([&](RegistryTree& tree, bool& changed) -> LONG {
        if (LONG missing = baseStatus(tree, base))
            return missing;
        RegistryKey* target = tree.find(path);
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (target->childCount() > 0)
            return ERROR_ACCESS_DENIED;   // subkeys of its own: not deleted
        std::vector<std::wstring> parentPath(path.begin(), path.end() - 1);
        tree.find(parentPath)->removeChild(path.back());
        changed = true;
        return ERROR_SUCCESS;
    });
}

KXAPI LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    return RegDeleteKeyExW(hKey, lpSubKey, 0, 0);
}

KXAPI LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                            LPDWORD lpcchClass, FILETIME* lpftLastWriteTime)
{
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    LONG status = resolveWithAccess(hKey, KEY_ENUMERATE_SUB_KEYS, key);
    if (status != ERROR_SUCCESS)
        return status;
    status = readKey(key, [&](const RegistryKey& k) -> LONG {
        if (dwIndex >= k.childCount())
            return ERROR_NO_MORE_ITEMS;
        const std::wstring& name = k.childAt(dwIndex)->name();
        if (name.size() + 1 > *lpcchName)
            return ERROR_MORE_DATA;
        wmemcpy(lpName, name.c_str(), name.size() + 1);
        *lpcchName = static_cast<DWORD>(name.size());
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    clearClass(lpClass, lpcchClass);
    if (lpftLastWriteTime)
        *lpftLastWriteTime = RegistryStore::forScope(key.scope).lastWriteTime();
    return ERROR_SUCCESS;
}

KXAPI LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                            LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (LONG status = resolveWithAccess(hKey, KEY_QUERY_VALUE, key))
        return status;
    return readKey(key, [&](const RegistryKey& k) -> LONG {
        if (dwIndex >= k.values().size())
            return ERROR_NO_MORE_ITEMS;
        const RegistryValue& v = k.values()[dwIndex];
        if (v.name.size() + 1 > *lpcchValueName)
            return ERROR_MORE_DATA;
        wmemcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
        *lpcchValueName = static_cast<DWORD>(v.name.size());
        if (lpType)
            *lpType = v.type;
        return copyValueData(v, lpData, lpcbData);
    });
}

KXAPI LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                               LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                               LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                               FILETIME* lpftLastWriteTime)
{
    OpenKey key;
    LONG status = resolveWithAccess(hKey, KEY_QUERY_VALUE, key);
    if (status != ERROR_SUCCESS)
        return status;
    status = readKey(key, [&](const RegistryKey& k) -> LONG {
        DWORD maxSubKey = 0, maxName = 0, maxData = 0;
        for (size_t i = 0; i < k.childCount(); ++i)
            maxSubKey = std::max<DWORD>(maxSubKey, static_cast<DWORD>(k.childAt(i)->name().size()));
        for (const RegistryValue& v : k.values()) {
            maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
            maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
        }
        if (lpcSubKeys)
            *lpcSubKeys = static_cast<DWORD>(k.childCount());
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = maxSubKey;
        if (lpcValues)
            *lpcValues = static_cast<DWORD>(k.values().size());
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = maxName;
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = maxData;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    clearClass(lpClass, lpcchClass);
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = RegistryStore::forScope(key.scope).lastWriteTime();
    return ERROR_SUCCESS;
}
