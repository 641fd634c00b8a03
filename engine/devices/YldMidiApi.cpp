#include "engine/devices/YldMidiApi.h"

#include <dunrik/YldDriverApi.h>

namespace {

// The library's entry points, in the order they are looked up. The types are those of
// the library's own declarations; nothing of it is linked.
#define KX_YLD_DRIVER_ENTRIES(ENTRY) \
    ENTRY(YldDriverOutGetNumDevs)    \
    ENTRY(YldDriverInGetNumDevs)     \
    ENTRY(YldDriverOutGetDevCaps)    \
    ENTRY(YldDriverInGetDevCaps)     \
    ENTRY(YldDriverInOpen)           \
    ENTRY(YldDriverOutOpen)          \
    ENTRY(YldDriverInClose)          \
    ENTRY(YldDriverOutClose)         \
    ENTRY(YldDriverInReset)          \
    ENTRY(YldDriverInStart)          \
    ENTRY(YldDriverInStop)           \
    ENTRY(YldDriverOutReset)         \
    ENTRY(YldDriverOutShortMsg)      \
    ENTRY(YldDriverSetIoPair)        \
    ENTRY(YldDriverGetIoPairInput)   \
    ENTRY(YldDriverMidMessage)       \
    ENTRY(YldDriverModMessage)

// Null while unresolved.
struct YldDriverTable {
#define KX_YLD_DRIVER_MEMBER(name) decltype(&::name) name = nullptr;
    KX_YLD_DRIVER_ENTRIES(KX_YLD_DRIVER_MEMBER)
#undef KX_YLD_DRIVER_MEMBER
};

HMODULE gLibrary = nullptr;
YldDriverTable gTable{};

void resolveAll()
{
#define KX_YLD_DRIVER_RESOLVE(name) \
    gTable.name = reinterpret_cast<decltype(gTable.name)>(GetProcAddress(gLibrary, #name));
    KX_YLD_DRIVER_ENTRIES(KX_YLD_DRIVER_RESOLVE)
#undef KX_YLD_DRIVER_RESOLVE
}

}  // namespace

namespace korvex {

bool isWindowsNT()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) != FALSE && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace korvex

KXAPI UINT InitAPI(void)
{
    HMODULE library = LoadLibraryA(korvex::isWindowsNT() ? "Dunrikxp.dll" : "Dunrik95.dll");
    if (library == nullptr)
        return 0;
    // Loading again while loaded takes one more reference to the same library; the
    // earlier one is given back so that one FreeAPI still unloads it.
    if (gLibrary != nullptr)
        FreeLibrary(gLibrary);
    gLibrary = library;
    resolveAll();
    return 1;
}

KXAPI UINT FreeAPI(void)
{
    if (gLibrary != nullptr)
        FreeLibrary(gLibrary);
    gLibrary = nullptr;
    gTable = YldDriverTable{};
    return 1;
}

KXAPI UINT YldMidiOutGetNumDevs(void)
{
    return gTable.YldDriverOutGetNumDevs ? gTable.YldDriverOutGetNumDevs() : 0;
}

KXAPI UINT YldMidiInGetNumDevs(void)
{
    return gTable.YldDriverInGetNumDevs ? gTable.YldDriverInGetNumDevs() : 0;
}

KXAPI UINT YldMidiOutGetDevCaps(UINT_PTR id, LPMIDIOUTCAPSA caps, UINT size)
{
    return gTable.YldDriverOutGetDevCaps ? gTable.YldDriverOutGetDevCaps(id, caps, size) : 1;
}

KXAPI UINT YldMidiInGetDevCaps(UINT_PTR id, LPMIDIINCAPSA caps, UINT size)
{
    return gTable.YldDriverInGetDevCaps ? gTable.YldDriverInGetDevCaps(id, caps, size) : 1;
}

KXAPI DWORD_PTR YldMidiInOpen(UINT id, DWORD_PTR callback, DWORD_PTR instance)
{
    return gTable.YldDriverInOpen ? gTable.YldDriverInOpen(id, callback, instance) : 0;
}

KXAPI DWORD_PTR YldMidiOutOpen(UINT id)
{
    return gTable.YldDriverOutOpen ? gTable.YldDriverOutOpen(id) : 0;
}

KXAPI UINT YldMidiInClose(DWORD_PTR handle)
{
    return gTable.YldDriverInClose ? gTable.YldDriverInClose(handle) : 1;
}

KXAPI UINT YldMidiOutClose(DWORD_PTR handle)
{
    return gTable.YldDriverOutClose ? gTable.YldDriverOutClose(handle) : 1;
}

KXAPI UINT YldMidiInReset(DWORD_PTR handle)
{
    return gTable.YldDriverInReset ? gTable.YldDriverInReset(handle) : 1;
}

KXAPI UINT YldMidiInStart(DWORD_PTR handle)
{
    return gTable.YldDriverInStart ? gTable.YldDriverInStart(handle) : 1;
}

KXAPI UINT YldMidiInStop(DWORD_PTR handle)
{
    return gTable.YldDriverInStop ? gTable.YldDriverInStop(handle) : 1;
}

KXAPI UINT YldMidiOutReset(DWORD_PTR handle)
{
    return gTable.YldDriverOutReset ? gTable.YldDriverOutReset(handle) : 1;
}

KXAPI UINT YldMidiOutShortMsg(DWORD_PTR handle, DWORD message)
{
    return gTable.YldDriverOutShortMsg ? gTable.YldDriverOutShortMsg(handle, message) : 1;
}

KXAPI UINT YldMidiSetIoPair(UINT input, UINT output)
{
    return gTable.YldDriverSetIoPair ? gTable.YldDriverSetIoPair(input, output) : 0;
}

KXAPI UINT YldMidiGetIoPairInput(UINT output)
{
    if (gTable.YldDriverGetIoPairInput)
        return gTable.YldDriverGetIoPairInput(output);
    return YldMidiInGetNumDevs();
}

KXAPI UINT YldMidiMidMessage(UINT id, UINT message, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2)
{
    return gTable.YldDriverMidMessage ? gTable.YldDriverMidMessage(id, message, user, param1, param2) : 1;
}

KXAPI UINT YldMidiModMessage(UINT id, UINT message, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2)
{
    return gTable.YldDriverModMessage ? gTable.YldDriverModMessage(id, message, user, param1, param2) : 1;
}

KXAPI UINT YldMidiGetAPIVersion(void)
{
    return 351;
}
