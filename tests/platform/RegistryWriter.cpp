// Writes registry values for the cross-process registry tests.
//
//   kx_test_registry_writer <registry folder> cross
//       a few values of every kind in both scopes
//   kx_test_registry_writer <registry folder> many <prefix> <count>
//       count DWORD values "<prefix><i>" = i under Software\KxTest\Many
//   kx_test_registry_writer <registry folder> loop
//       50 filler strings under Software\KxTest\Loop, then "Counter" = 1, 2, 3 ... for ever
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

LONG setString(HKEY key, const std::wstring& name, const std::wstring& text)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG setDword(HKEY key, const std::wstring& name, DWORD value)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

HKEY createKey(HKEY root, const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        fprintf(stderr, "cannot create key\n");
        exit(3);
    }
    return key;
}

void check(LONG status)
{
    if (status != ERROR_SUCCESS) {
        fprintf(stderr, "registry write failed: %ld\n", static_cast<long>(status));
        exit(4);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    setenv("KX_REGISTRY_DIR", argv[1], 1);
    std::string mode = argv[2];
    if (mode == "cross") {
        HKEY user = createKey(HKEY_CURRENT_USER, L"Software\\KxTest\\Cross");
        check(setDword(user, L"Number", 1234));
        check(setString(user, L"Text", L"written by the child, ünïcödé"));
        RegCloseKey(createKey(user, L"Sub"));
        RegCloseKey(user);
        HKEY machine = createKey(HKEY_LOCAL_MACHINE, L"Software\\KxTest");
        check(setString(machine, L"Machine", L"m"));
        RegCloseKey(machine);
        return 0;
    }
    if (mode == "many" && argc == 5) {
        std::wstring prefix(argv[3], argv[3] + strlen(argv[3]));
        int count = atoi(argv[4]);
        HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\KxTest\\Many");
        for (int i = 0; i < count; ++i)
            check(setDword(key, prefix + std::to_wstring(i), static_cast<DWORD>(i)));
        RegCloseKey(key);
        return 0;
    }
    if (mode == "loop") {
        HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\KxTest\\Loop");
        for (int i = 0; i < 50; ++i)
            check(setString(key, L"Filler" + std::to_wstring(i), std::wstring(200, static_cast<wchar_t>(L'a' + i % 26))));
        for (DWORD counter = 1;; ++counter)
            check(setDword(key, L"Counter", counter));
    }
    return 2;
}
