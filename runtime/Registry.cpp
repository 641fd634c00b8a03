#include "Registry.h"

#include <cstring>
#include <mutex>

#include <windows.h>

namespace korvex {

namespace {

constexpr DWORD kStringUnits = 260;
constexpr DWORD kNameUnits = 260;

HKEY rootOf(RegistryScope scope) { return scope == 1 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

DWORD accessWithView(DWORD rights)
{
    uint32_t access = rights;
    addWow64ViewFlag(access);
    return access;
}

// Opens an existing key; the key is closed when the holder goes.
struct OpenKey {
    HKEY key = nullptr;
    OpenKey(RegistryScope scope, const std::wstring& path, DWORD rights)
    {
        if (RegOpenKeyExW(rootOf(scope), path.c_str(), 0, accessWithView(rights), &key) != ERROR_SUCCESS)
            key = nullptr;
    }
    ~OpenKey()
    {
        if (key != nullptr)
            RegCloseKey(key);
    }
    explicit operator bool() const { return key != nullptr; }
};

// Creates the key when it is missing, else opens it.
struct CreatedKey {
    HKEY key = nullptr;
    CreatedKey(RegistryScope scope, const std::wstring& path)
    {
        if (RegCreateKeyExW(rootOf(scope), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            accessWithView(KEY_WRITE), nullptr, &key, nullptr) != ERROR_SUCCESS)
            key = nullptr;
    }
    ~CreatedKey()
    {
        if (key != nullptr)
            RegCloseKey(key);
    }
    explicit operator bool() const { return key != nullptr; }
};

// The key path and value name that path parts stand for: base\p1\...\p(n-1), value pn.
bool splitParts(const std::wstring& basePath, const std::vector<std::wstring>& parts, std::wstring& keyPath,
                std::wstring& valueName)
{
    if (parts.empty())
        return false;
    keyPath = basePath;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        keyPath += L"\\" + parts[i];
    valueName = parts.back();
    return true;
}

std::wstring withSubPath(const std::wstring& basePath, const std::wstring& subPath)
{
    return subPath.empty() ? basePath : basePath + L"\\" + subPath;
}

template <typename Enumerate>
bool listNames(RegistryScope scope, const std::wstring& keyPath, std::vector<std::wstring>& names,
               Enumerate enumerate)
{
    OpenKey key(scope, keyPath, KEY_READ);
    if (!key)
        return false;
    bool found = false;
    for (DWORD index = 0;; ++index) {
        WCHAR name[kNameUnits];
        std::memset(name, 0, sizeof name);
        DWORD length = kNameUnits;
        if (enumerate(key.key, index, name, &length) != ERROR_SUCCESS)
            break;
        names.push_back(std::wstring(name, length < kNameUnits ? length : kNameUnits - 1));
        if (index == 0)
            found = true;
    }
    return found;
}

}  // namespace

void addWow64ViewFlag(uint32_t& access)
{
    static bool viewApplies = false;
    static BOOL underWow64 = FALSE;
    static std::once_flag firstUse;
    std::call_once(firstUse, [] {
        OSVERSIONINFOA version;
        std::memset(&version, 0, sizeof version);
        version.dwOSVersionInfoSize = sizeof version;
        if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT)
            viewApplies = version.dwMajorVersion >= 6 || (version.dwMajorVersion == 5 && version.dwMinorVersion > 0);
        if (!viewApplies)
            return;
        typedef BOOL (*IsWow64ProcessFunction)(HANDLE, PBOOL);
        HMODULE kernel = GetModuleHandleA("kernel32");
        auto isWow64 = reinterpret_cast<IsWow64ProcessFunction>(
            kernel != nullptr ? GetProcAddress(kernel, "IsWow64Process") : nullptr);
        if (isWow64 != nullptr && !isWow64(GetCurrentProcess(), &underWow64))
            underWow64 = FALSE;
    });
    if (viewApplies && underWow64)
        access |= KEY_WOW64_64KEY;
}

bool readRegistryDWORD(const std::wstring& keyPath, const std::wstring& valueName, uint32_t& value,
                       RegistryScope scope)
{
    OpenKey key(scope, keyPath, KEY_READ);
    if (!key)
        return false;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExW(key.key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&data), &size) !=
        ERROR_SUCCESS)
        return false;
    // A value shorter than four bytes fills the low bytes only.
    uint32_t result = 0;
    std::memcpy(&result, &data, size < sizeof data ? size : sizeof data);
    value = result;
    return true;
}

bool writeRegistryDWORD(const std::wstring& keyPath, const std::wstring& valueName, uint32_t value,
                        RegistryScope scope)
{
    CreatedKey key(scope, keyPath);
    if (!key)
        return false;
    const DWORD data = value;
    return RegSetValueExW(key.key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

bool readRegistryString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& value,
                        RegistryScope scope)
{
    OpenKey key(scope, keyPath, KEY_READ);
    if (!key)
        return false;
    WCHAR buffer[kStringUnits];
    std::memset(buffer, 0, sizeof buffer);
    DWORD size = sizeof buffer;
    if (RegQueryValueExW(key.key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) !=
        ERROR_SUCCESS)
        return false;
    const size_t units = size / sizeof(WCHAR);
    size_t length = 0;
    while (length < units && buffer[length] != L'\0')
        ++length;
    value.assign(buffer, length);
    return true;
}

bool writeRegistryString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& value,
                         RegistryScope scope)
{
    CreatedKey key(scope, keyPath);
    if (!key)
        return false;
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
    return RegSetValueExW(key.key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          bytes) == ERROR_SUCCESS;
}

bool deleteRegistryValue(const std::wstring& keyPath, const std::wstring& valueName, RegistryScope scope)
{
    OpenKey key(scope, keyPath, KEY_SET_VALUE);
    if (!key)
        return true;
    return RegDeleteValueW(key.key, valueName.c_str()) == ERROR_SUCCESS;
}

bool deleteRegistryKey(const std::wstring& keyPath, const std::wstring& subkeyName, RegistryScope scope)
{
    OpenKey key(scope, keyPath, KEY_SET_VALUE);
    if (!key)
        return true;
    return RegDeleteKeyW(key.key, subkeyName.c_str()) == ERROR_SUCCESS;
}

bool readRegistryStringPath(const std::wstring& basePath, const std::vector<std::wstring>& parts,
                            std::wstring& value, RegistryScope scope)
{
    std::wstring keyPath, valueName;
    if (!splitParts(basePath, parts, keyPath, valueName))
        return false;
    return readRegistryString(keyPath, valueName, value, scope);
}

bool writeRegistryStringPath(const std::wstring& basePath, const std::vector<std::wstring>& parts,
                             const std::wstring& value, RegistryScope scope)
{
    std::wstring keyPath, valueName;
    if (!splitParts(basePath, parts, keyPath, valueName))
        return false;
    return writeRegistryString(keyPath, valueName, value, scope);
}

bool listRegistrySubkeys(const std::wstring& basePath, const std::wstring& subPath,
                         std::vector<std::wstring>& names, RegistryScope scope)
{
    return listNames(scope, withSubPath(basePath, subPath), names, [](HKEY key, DWORD index, LPWSTR name, LPDWORD length) {
        return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

bool listRegistrySubkeys(const std::wstring& basePath, const std::wstring& subPath,
                         std::vector<std::wstring>& names)
{
    return listRegistrySubkeys(basePath, subPath, names, 0);
}

bool listRegistryValues(const std::wstring& basePath, const std::wstring& subPath,
                        std::vector<std::wstring>& names, RegistryScope scope)
{
    return listNames(scope, withSubPath(basePath, subPath), names, [](HKEY key, DWORD index, LPWSTR name, LPDWORD length) {
        return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

bool listRegistrySubkeysPath(const std::wstring& basePath, const std::vector<std::wstring>& parts,
                             std::vector<std::wstring>& names, RegistryScope scope)
{
    if (parts.empty())
        return false;
    std::wstring keyPath = basePath;
    for (const std::wstring& part : parts)
        keyPath += L"\\" + part;
    return listNames(scope, keyPath, names, [](HKEY key, DWORD index, LPWSTR name, LPDWORD length) {
        return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

}  // namespace korvex
