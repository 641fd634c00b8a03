// The registry inside one process: values, sizes, names, enumeration, deletion, access,
// the text file and its locations.
#include "RegistryTestSupport.h"

#include <cstring>
#include <vector>

namespace {

using Registry = RegistryFolder;

TEST_F(Registry, DwordAndStringRoundTripWithWindowsSizes)
{
    HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\Ovak\\Zef USBSA");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(setDword(key, L"SampleRate", 48000), ERROR_SUCCESS);
    EXPECT_EQ(setString(key, L"Device", L"JACK: système"), ERROR_SUCCESS);

    DWORD type = 0, size = 0, value = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"SampleRate", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExW(key, L"SampleRate", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 48000u);

    // REG_SZ: (characters + 1) * sizeof(wchar_t) bytes.
    const size_t expected = (std::wcslen(L"JACK: système") + 1) * sizeof(wchar_t);
    size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Device", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, expected);
    RegCloseKey(key);

    std::wstring text;
    EXPECT_EQ(readString(HKEY_CURRENT_USER, L"Software\\Ovak\\Zef USBSA", L"Device", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"JACK: système");
}

TEST_F(Registry, TooSmallBufferFailsWithMoreDataAndLeavesItAlone)
{
    HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\KxTest");
    std::wstring long259(259, L'x'), long260(260, L'y');
    setString(key, L"Fits", long259);
    setString(key, L"TooLong", long260);
    wchar_t buffer[260];
    for (auto [name, result] : {std::pair{L"Fits", ERROR_SUCCESS}, std::pair{L"TooLong", ERROR_MORE_DATA}}) {
        std::wmemset(buffer, L'#', 260);
        DWORD size = sizeof buffer;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), result);
        if (result == ERROR_MORE_DATA) {
            EXPECT_EQ(size, 261 * sizeof(wchar_t));
            EXPECT_EQ(buffer[0], L'#');
        } else {
            EXPECT_EQ(size, 260 * sizeof(wchar_t));
            EXPECT_EQ(std::wstring(buffer), long259);
        }
    }
    // A DWORD into 2 bytes: too small as well.
    setDword(key, L"Number", 5);
    WORD small = 0;
    DWORD size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, L"Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    // Data without a size to fill: refused.
    EXPECT_EQ(RegQueryValueExW(key, L"Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&small), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\MixedCase\\Inner");
    setDword(key, L"ValueName", 1);
    setDword(key, L"VALUENAME", 2);   // the same value
    RegCloseKey(key);

    DWORD value = 0;
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"SOFTWARE\\mixedcase\\INNER", L"valuename", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, KEY_READ, &parent), ERROR_SUCCESS);
    wchar_t name[64];
    DWORD length = 64;
    EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"MixedCase");
    EXPECT_EQ(length, 9u);
    RegCloseKey(parent);

    HKEY inner = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\MixedCase\\Inner", 0, KEY_READ, &inner), ERROR_SUCCESS);
    length = 64;
    EXPECT_EQ(RegEnumValueW(inner, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"ValueName");
    length = 64;
    EXPECT_EQ(RegEnumValueW(inner, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(inner);
}

TEST_F(Registry, EnumerationListsSubkeysByNameAndValuesInWriteOrder)
{
    HKEY base = createKey(HKEY_CURRENT_USER, L"Software\\List");
    for (const wchar_t* sub : {L"zeta", L"Alpha", L"mid"})
        RegCloseKey(createKey(base, sub));
    for (const wchar_t* value : {L"second", L"first", L"A"})
        setDword(base, value, 0);

    std::vector<std::wstring> keys, values;
    wchar_t name[260];
    for (DWORD i = 0;; ++i) {
        DWORD length = 260;
        LONG status = RegEnumKeyExW(base, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {
            EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
            break;
        }
        keys.push_back(name);
    }
    for (DWORD i = 0;; ++i) {
        DWORD length = 260, type = 0, data = 0, size = sizeof data;
        LONG status = RegEnumValueW(base, i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
        if (status != ERROR_SUCCESS) {
            EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
            break;
        }
        EXPECT_EQ(type, REG_DWORD);
        values.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Alpha", L"mid", L"zeta"}));
    EXPECT_EQ(values, (std::vector<std::wstring>{L"second", L"first", L"A"}));

    // A name buffer too small for the name: ERROR_MORE_DATA.
    DWORD length = 4;
    EXPECT_EQ(RegEnumKeyExW(base, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = 6;   // "Alpha" and its null
    EXPECT_EQ(RegEnumKeyExW(base, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    DWORD subkeys = 0, valueCount = 0, longest = 0;
    EXPECT_EQ(RegQueryInfoKeyW(base, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, &valueCount, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 3u);
    EXPECT_EQ(valueCount, 3u);
    EXPECT_EQ(longest, 5u);

    // A key without subkeys lists nothing.
    HKEY leaf = createKey(base, L"mid");
    length = 260;
    EXPECT_EQ(RegEnumKeyExW(leaf, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(leaf);
    RegCloseKey(base);
}

TEST_F(Registry, MissingKeysValuesAndDeletion)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);

    HKEY base = createKey(HKEY_CURRENT_USER, L"Software\\Del");
    DWORD disposition = 0;
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(base, L"Child\\Grandchild", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(child);
    EXPECT_EQ(RegCreateKeyExW(base, L"CHILD", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    DWORD value = 0;
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"Software\\Del", L"missing", value), ERROR_FILE_NOT_FOUND);
    setDword(base, L"v", 3);
    EXPECT_EQ(RegDeleteValueW(base, L"V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(base, L"v"), ERROR_FILE_NOT_FOUND);

    // A key with subkeys is not deleted; its leaf is, and open handles to it then fail.
    EXPECT_EQ(RegDeleteKeyW(base, L"Child"), ERROR_ACCESS_DENIED);
    HKEY grandchild = createKey(base, L"Child\\Grandchild");
    EXPECT_EQ(RegDeleteKeyW(base, L"Child\\Grandchild"), ERROR_SUCCESS);
    EXPECT_EQ(setDword(grandchild, L"x", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(base, L"Child\\Grandchild"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(child, L""), ERROR_SUCCESS);   // the key itself
    EXPECT_EQ(RegOpenKeyExW(base, L"Child", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    RegCloseKey(grandchild);
    RegCloseKey(child);
    RegCloseKey(base);
}

TEST_F(Registry, HandlesAreCheckedForKindStateAndAccess)
{
    HKEY readOnly = nullptr;
    RegCloseKey(createKey(HKEY_CURRENT_USER, L"Software\\Acc"));
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Acc", 0, KEY_READ | KEY_WOW64_64KEY, &readOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(setDword(readOnly, L"x", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(readOnly, L"x"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(readOnly, L"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    HKEY writeOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Acc", 0, KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
    EXPECT_EQ(setDword(writeOnly, L"x", 1), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writeOnly, L"x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(writeOnly);

    EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);   // stale
    EXPECT_EQ(RegQueryValueExW(readOnly, L"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);   // a handle of another kind
    EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(event), L"x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    CloseHandle(event);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(Registry, EveryTypeAndAwkwardNamesSurviveTheFile)
{
    const std::wstring keyName = L"Software\\Odd [100%] key\\ünïcödé";
    const std::wstring valueName = L"quote \" back \\ eq = new\nline";
    const std::wstring text = L"tab\there \"quoted\" \u00e9\u4e2d\U0001F3B5 ctrl\x01 end";
    const BYTE blob[] = {0, 1, 2, 0xff, 0x80};
    const uint64_t big = 0x0123456789abcdefull;
    const wchar_t unterminated[] = {L'a', L'b'};

    HKEY key = createKey(HKEY_CURRENT_USER, keyName.c_str());
    EXPECT_EQ(setString(key, valueName.c_str(), text), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"big", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&big), 8), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), sizeof unterminated),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(setString(key, nullptr, L"default"), ERROR_SUCCESS);
    RegCloseKey(key);

    // A copy of the file in another folder is parsed from scratch.
    std::filesystem::path copy = _folder / "copy";
    std::filesystem::create_directories(copy);
    std::filesystem::copy_file(userFile(), copy / "registry-user.txt");
    useFolder(copy);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE data[512];
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, valueName.c_str(), nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(data)), text);
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, L"blob", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), std::vector<BYTE>(blob, blob + sizeof blob));
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, L"big", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_QWORD);
    EXPECT_EQ(std::memcmp(data, &big, 8), 0);
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, L"raw", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof unterminated);
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, L"empty", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, L"", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(data)), L"default");
    RegCloseKey(key);

    // The file is text a person can read.
    std::string file = readText(copy / "registry-user.txt");
    EXPECT_NE(file.find("[Software\\Odd [100%u{25}] key\\ünïcödé]"), std::string::npos) << file;
    EXPECT_NE(file.find("\"big\"=qword:0123456789abcdef"), std::string::npos) << file;
}

TEST_F(Registry, HandEditedFileWithABadLineKeepsTheRest)
{
    {
        std::ofstream out(userFile());
        out << "; written by hand\n"
               "[Software\\Hand]\n"
               "\"good\"=dword:0000002a\n"
               "\"broken\"=dword:zz\n"
               "this line means nothing\n"
               "\"text\"=\"fine\"\n";
    }
    DWORD value = 0;
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"Software\\Hand", L"good", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"Software\\Hand", L"broken", value), ERROR_FILE_NOT_FOUND);
    std::wstring text;
    EXPECT_EQ(readString(HKEY_CURRENT_USER, L"Software\\Hand", L"text", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"fine");
}

TEST_F(Registry, ScopesAreSeparateFiles)
{
    HKEY user = createKey(HKEY_CURRENT_USER, L"Software\\Scope");
    HKEY machine = createKey(HKEY_LOCAL_MACHINE, L"Software\\Scope");
    setString(user, L"where", L"user");
    setString(machine, L"where", L"machine");
    RegCloseKey(user);
    RegCloseKey(machine);
    std::wstring text;
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, L"Software\\Scope", L"where", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"machine");
    EXPECT_NE(readText(userFile()).find("\"where\"=\"user\""), std::string::npos);
    EXPECT_NE(readText(machineFile()).find("\"where\"=\"machine\""), std::string::npos);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"x", 0, KEY_READ, &other), ERROR_INVALID_HANDLE);
}

// Without KX_REGISTRY_DIR: the user file under $XDG_CONFIG_HOME, the machine file that
// the build wrote beside the program's folder.
TEST(RegistryLocation, DefaultFilesOfTheUserAndTheBuild)
{
    unsetenv("KX_REGISTRY_DIR");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* bin = std::getenv("KX_BIN_DIR");
    const char* data = std::getenv("KX_DATA_DIR");
    ASSERT_TRUE(config && bin && data) << "run through ctest";

    HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\KxLocation");
    EXPECT_EQ(setDword(key, L"x", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(config) / "Korvex" / "registry-user.txt"));

    std::wstring path, base;
    ASSERT_EQ(readString(HKEY_LOCAL_MACHINE, L"Software\\Korvexia\\Zuna", L"path_x86", path), ERROR_SUCCESS);
    EXPECT_EQ(path, std::filesystem::path(std::string(bin) + "/Zuna.so").wstring());
    ASSERT_EQ(readString(HKEY_LOCAL_MACHINE, L"Software\\Ovak\\Zef USB", L"base_dir", base), ERROR_SUCCESS);
    EXPECT_EQ(base, std::filesystem::path(data).wstring());
}

} // namespace
