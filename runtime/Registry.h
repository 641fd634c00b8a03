// Registry access: every read and write of the system's configuration.
//
// Key paths are relative to the root the scope chooses (1 HKEY_LOCAL_MACHINE, any other
// value HKEY_CURRENT_USER), with "\" between levels. The functions keep no state (except
// the first-use state of addWow64ViewFlag), write no log lines and report only by their
// result; a failed read leaves its out argument unchanged. Application thread and engine
// initialisation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvex {

typedef uint32_t RegistryScope;

// ORs KEY_WOW64_64KEY into the access mask when a 32-bit process runs on 64-bit Windows.
void addWow64ViewFlag(uint32_t& access);

bool readRegistryDWORD(const std::wstring& keyPath, const std::wstring& valueName,
                       uint32_t& value, RegistryScope scope);
bool writeRegistryDWORD(const std::wstring& keyPath, const std::wstring& valueName,
                        uint32_t value, RegistryScope scope);
// Strings of at most 259 characters.
bool readRegistryString(const std::wstring& keyPath, const std::wstring& valueName,
                        std::wstring& value, RegistryScope scope);
bool writeRegistryString(const std::wstring& keyPath, const std::wstring& valueName,
                         const std::wstring& value, RegistryScope scope);
// True also when the key is missing.
bool deleteRegistryValue(const std::wstring& keyPath, const std::wstring& valueName,
                         RegistryScope scope);
// Deletes subkeyName below keyPath (only if it has no subkeys); true when keyPath is missing.
bool deleteRegistryKey(const std::wstring& keyPath, const std::wstring& subkeyName,
                       RegistryScope scope);
// The value named by the last part, in the key basePath\part1\...\part(n-1).
bool readRegistryStringPath(const std::wstring& basePath, const std::vector<std::wstring>& parts,
                            std::wstring& value, RegistryScope scope);
bool writeRegistryStringPath(const std::wstring& basePath, const std::vector<std::wstring>& parts,
                             const std::wstring& value, RegistryScope scope);
// Listing: names are appended to the vector; true if at least one was found.
bool listRegistrySubkeys(const std::wstring& basePath, const std::wstring& subPath,
                         std::vector<std::wstring>& names, RegistryScope scope);
bool listRegistrySubkeys(const std::wstring& basePath, const std::wstring& subPath,
                         std::vector<std::wstring>& names);
bool listRegistryValues(const std::wstring& basePath, const std::wstring& subPath,
                        std::vector<std::wstring>& names, RegistryScope scope);
bool listRegistrySubkeysPath(const std::wstring& basePath, const std::vector<std::wstring>& parts,
                             std::vector<std::wstring>& names, RegistryScope scope);

}  // namespace korvex
