#include "engine/devices/YldMidiApi.h"

namespace {

// The library's entry points, null while unresolved.
struct YldDriverTable {
    UINT (*outGetNumDevs)(void);
    UINT (*inGetNumDevs)(void);
    UINT (*outGetDevCaps)(UINT_PTR, LPMIDIOUTCAPSA, UINT);
    UINT (*inGetDevCaps)(UINT_PTR, LPMIDIINCAPSA, UINT);
    DWORD_PTR (*inOpen)(UINT, DWORD_PTR, DWORD_PTR);
    DWORD_PTR (*outOpen)(UINT);
    UINT (*inClose)(DWORD_PTR);
    UINT (*outClose)(DWORD_PTR);
    UINT (*inReset)(DWORD_PTR);
    UINT (*inStart)(DWORD_PTR);
    UINT (*inStop)(DWORD_PTR);
    UINT (*outReset)(DWORD_PTR);
    UINT (*outShortMsg)(DWORD_PTR, DWORD);
    UINT (*setIoPair)(UINT, UINT);
    UINT (*getIoPairInput)(UINT);
    UINT (*midMessage)(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
    UINT (*modMessage)(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
};

HMODULE gLibrary = nullptr;
YldDriverTable gTable{};

template <typename Function>
void resolve(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(GetProcAddress(gLibrary, name));
}

void resolveAll()
{
    resolve(gTable.outGetNumDevs, "YldDriverOutGetNumDevs");
    resolve(gTable.inGetNumDevs, "YldDriverInGetNumDevs");
    resolve(gTable.outGetDevCaps, "YldDriverOutGetDevCaps");
    resolve(gTable.inGetDevCaps, "YldDriverInGetDevCaps");
    resolve(gTable.inOpen, "YldDriverInOpen");
    resolve(gTable.outOpen, "YldDriverOutOpen");
    resolve(gTable.inClose, "YldDriverInClose");
    resolve(gTable.outClose, "YldDriverOutClose");
    resolve(gTable.inReset, "YldDriverInReset");
    resolve(gTable.inStart, "YldDriverInStart");
    resolve(gTable.inStop, "YldDriverInStop");
    resolve(gTable.outReset, "YldDriverOutReset");
    resolve(gTable.outShortMsg, "YldDriverOutShortMsg");
    resolve(gTable.setIoPair, "YldDriverSetIoPair");
    resolve(gTable.getIoPairInput, "YldDriverGetIoPairInput");
    resolve(gTable.midMessage, "YldDriverMidMessage");
    resolve(gTable.modMessage, "YldDriverModMessage");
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

KXAPI UINT YldMidiOutGetNumDevs(void) { return gTable.outGetNumDevs ? gTable.outGetNumDevs() : 0; }

KXAPI UINT YldMidiInGetNumDevs(void) { return gTable.inGetNumDevs ? gTable.inGetNumDevs() : 0; }

KXAPI UINT YldMidiOutGetDevCaps(UINT_PTR id, LPMIDIOUTCAPSA caps, UINT size)
{
    return gTable.outGetDevCaps ? gTable.outGetDevCaps(id, caps, size) : 1;
}

KXAPI UINT YldMidiInGetDevCaps(UINT_PTR id, LPMIDIINCAPSA caps, UINT size)
{
    return gTable.inGetDevCaps ? gTable.inGetDevCaps(id, caps, size) : 1;
}

KXAPI DWORD_PTR YldMidiInOpen(UINT id, DWORD_PTR callback, DWORD_PTR instance)
{
    return gTable.inOpen ? gTable.inOpen(id, callback, instance) : 0;
}

KXAPI DWORD_PTR YldMidiOutOpen(UINT id) { return gTable.outOpen ? gTable.outOpen(id) : 0; }

KXAPI UINT YldMidiInClose(DWORD_PTR handle) { return gTable.inClose ? gTable.inClose(handle) : 1; }

KXAPI UINT YldMidiOutClose(DWORD_PTR handle) { return gTable.outClose ? gTable.outClose(handle) : 1; }

KXAPI UINT YldMidiInReset(DWORD_PTR handle) { return gTable.inReset ? gTable.inReset(handle) : 1; }

KXAPI UINT YldMidiInStart(DWORD_PTR handle) { return gTable.inStart ? gTable.inStart(handle) : 1; }

KXAPI UINT YldMidiInStop(DWORD_PTR handle) { return gTable.inStop ? gTable.inStop(handle) : 1; }

KXAPI UINT YldMidiOutReset(DWORD_PTR handle) { return gTable.outReset ? gTable.outReset(handle) : 1; }

KXAPI UINT YldMidiOutShortMsg(DWORD_PTR handle, DWORD message)
{
    return gTable.outShortMsg ? gTable.outShortMsg(handle, message) : 1;
}

KXAPI UINT YldMidiSetIoPair(UINT input, UINT output)
{
    return gTable.setIoPair ? gTable.setIoPair(input, output) : 0;
}

KXAPI UINT YldMidiGetIoPairInput(UINT output)
{
    if (gTable.getIoPairInput)
        return gTable.getIoPairInput(output);
    return gTable.inGetNumDevs ? gTable.inGetNumDevs() : 0;
}

KXAPI UINT YldMidiMidMessage(UINT id, UINT message, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2)
{
    return gTable.midMessage ? gTable.midMessage(id, message, user, param1, param2) : 1;
}

KXAPI UINT YldMidiModMessage(UINT id, UINT message, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2)
{
    return gTable.modMessage ? gTable.modMessage(id, message, user, param1, param2) : 1;
}

KXAPI UINT YldMidiGetAPIVersion(void) { return 351; }
