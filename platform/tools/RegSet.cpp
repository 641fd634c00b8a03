// kx_regset: sets one REG_SZ value in a registry file of the platform layer.
//
//   kx_regset <registry folder> <user|machine> <key path> <value name> <text>
//
// The folder holds registry-user.txt and registry-machine.txt. The build uses this to
// write the machine registry of the build tree (the engine's path, the data folder).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::wstring widen(const char* text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    out.resize(wcslen(out.c_str()));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 || (std::strcmp(argv[2], "user") != 0 && std::strcmp(argv[2], "machine") != 0)) {
        fprintf(stderr, "usage: kx_regset <registry folder> <user|machine> <key path> <value name> <text>\n");
        return 2;
    }
    setenv("KX_REGISTRY_DIR", argv[1], 1);
    HKEY root = std::strcmp(argv[2], "machine") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    std::wstring keyPath = widen(argv[3]);
    std::wstring name = widen(argv[4]);
    std::wstring text = widen(argv[5]);

    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                     &key, nullptr);
    if (status != ERROR_SUCCESS) {
        fprintf(stderr, "kx_regset: cannot create key %s (error %ld)\n", argv[3], static_cast<long>(status));
        return 1;
    }
    status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        fprintf(stderr, "kx_regset: cannot set %s (error %ld)\n", argv[4], static_cast<long>(status));
        return 1;
    }
    return 0;
}
