// The exported multimedia MIDI functions: argument checks, the port snapshot and the
// handle tables, in front of MidiInDevice and MidiOutDevice.
#include <windows.h>

#include "MidiHandleTable.h"
#include "MidiHeaderFlags.h"
#include "MidiInDevice.h"
#include "MidiOutDevice.h"
#include "MidiPortSnapshot.h"

#include <cstring>

using namespace korvex::midi;

namespace {

MidiHandleTable<MidiInDevice, 1>& inputs()
{
    static MidiHandleTable<MidiInDevice, 1> table;
    return table;
}

MidiHandleTable<MidiOutDevice, 2>& outputs()
{
    static MidiHandleTable<MidiOutDevice, 2> table;
    return table;
}

uintptr_t value(HMIDIIN handle) { return reinterpret_cast<uintptr_t>(handle); }
uintptr_t value(HMIDIOUT handle) { return reinterpret_cast<uintptr_t>(handle); }

MMRESULT checkOpenFlags(DWORD_PTR callback, DWORD flags)
{
    DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    if (kind == CALLBACK_FUNCTION && callback == 0) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MMRESULT prepare(MIDIHDR* header, UINT size)
{
    if (!headerUsable(header, size)) return MMSYSERR_INVALPARAM;
    setHeaderFlags(header, MHDR_PREPARED, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT unprepare(MIDIHDR* header, UINT size)
{
    if (!header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    DWORD flags = headerFlags(header);
    if (flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    setHeaderFlags(header, 0, MHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

}  // namespace

KXAPI void kxMidiRefreshPorts(void) { MidiPortSnapshot::instance().refresh(); }

KXAPI UINT WINAPI midiInGetNumDevs(void) { return MidiPortSnapshot::instance().inputCount(); }

KXAPI UINT WINAPI midiOutGetNumDevs(void) { return MidiPortSnapshot::instance().outputCount(); }

KXAPI MMRESULT WINAPI midiInGetDevCapsA(UINT_PTR uDeviceID, LPMIDIINCAPSA pmic, UINT cbmic)
{
    if (!pmic || cbmic == 0) return MMSYSERR_INVALPARAM;
    if (uDeviceID > 0xFFFFFFFFu) return MMSYSERR_BADDEVICEID;
    auto port = MidiPortSnapshot::instance().input(unsigned(uDeviceID));
    if (!port) return MMSYSERR_BADDEVICEID;
    MIDIINCAPSA caps{};
    caps.vDriverVersion = 0x0100;
    std::memcpy(caps.szPname, port->name, sizeof caps.szPname);
    std::memcpy(pmic, &caps, cbmic < sizeof caps ? cbmic : sizeof caps);
    return MMSYSERR_NOERROR;
}

KXAPI MMRESULT WINAPI midiOutGetDevCapsA(UINT_PTR uDeviceID, LPMIDIOUTCAPSA pmoc, UINT cbmoc)
{
    if (!pmoc || cbmoc == 0) return MMSYSERR_INVALPARAM;
    if (uDeviceID > 0xFFFFFFFFu) return MMSYSERR_BADDEVICEID;
    auto port = MidiPortSnapshot::instance().output(unsigned(uDeviceID));
    if (!port) return MMSYSERR_BADDEVICEID;
    MIDIOUTCAPSA caps{};
    caps.vDriverVersion = 0x0100;
    std::memcpy(caps.szPname, port->name, sizeof caps.szPname);
    caps.wTechnology = MOD_MIDIPORT;
    caps.wChannelMask = 0xFFFF;
    std::memcpy(pmoc, &caps, cbmoc < sizeof caps ? cbmoc : sizeof caps);
    return MMSYSERR_NOERROR;
}

KXAPI MMRESULT WINAPI midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback,
                                 DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (!phmi) return MMSYSERR_INVALPARAM;
    *phmi = nullptr;
    if (MMRESULT r = checkOpenFlags(dwCallback, fdwOpen)) return r;
    auto port = MidiPortSnapshot::instance().input(uDeviceID);
    if (!port) return MMSYSERR_BADDEVICEID;
    MIDIINPROC callback = (fdwOpen & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION
                              ? reinterpret_cast<MIDIINPROC>(dwCallback) : nullptr;
    auto device = std::make_unique<MidiInDevice>(callback, dwInstance);
    if (MMRESULT r = device->connect(*port->backend, port->entry)) return r;
    uintptr_t handle = inputs().insert(device.get());
    if (handle == 0) return MMSYSERR_NOMEM;
    MidiInDevice* open = device.release();
    open->begin(handle);
    *phmi = reinterpret_cast<HMIDIIN>(handle);
    open->notify(MIM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

KXAPI MMRESULT WINAPI midiInClose(HMIDIIN hmi)
{
    {
        auto device = inputs().find(value(hmi));
        if (!device) return MMSYSERR_INVALHANDLE;
        if (MMRESULT r = device->closable()) return r;
    }
    MidiInDevice* device = inputs().remove(value(hmi));
    if (!device) return MMSYSERR_INVALHANDLE;
    device->finish();
    device->notify(MIM_CLOSE, 0, 0);
    delete device;
    return MMSYSERR_NOERROR;
}

KXAPI MMRESULT WINAPI midiInPrepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh)
{
    if (!inputs().find(value(hmi))) return MMSYSERR_INVALHANDLE;
    return prepare(pmh, cbmh);
}

KXAPI MMRESULT WINAPI midiInUnprepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh)
{
    if (!inputs().find(value(hmi))) return MMSYSERR_INVALHANDLE;
    return unprepare(pmh, cbmh);
}

KXAPI MMRESULT WINAPI midiInAddBuffer(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh)
{
    auto device = inputs().find(value(hmi));
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!headerUsable(pmh, cbmh)) return MMSYSERR_INVALPARAM;
    return device->addBuffer(pmh);
}

KXAPI MMRESULT WINAPI midiInStart(HMIDIIN hmi)
{
    auto device = inputs().find(value(hmi));
    return device ? device->start() : MMSYSERR_INVALHANDLE;
}

KXAPI MMRESULT WINAPI midiInStop(HMIDIIN hmi)
{
    auto device = inputs().find(value(hmi));
    return device ? device->stop() : MMSYSERR_INVALHANDLE;
}

KXAPI MMRESULT WINAPI midiInReset(HMIDIIN hmi)
{
    auto device = inputs().find(value(hmi));
    return device ? device->reset() : MMSYSERR_INVALHANDLE;
}

KXAPI MMRESULT WINAPI midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback,
                                  DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (!phmo) return MMSYSERR_INVALPARAM;
    *phmo = nullptr;
    if (MMRESULT r = checkOpenFlags(dwCallback, fdwOpen)) return r;
    auto port = MidiPortSnapshot::instance().output(uDeviceID);
    if (!port) return MMSYSERR_BADDEVICEID;
    MIDIOUTPROC callback = (fdwOpen & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION
                               ? reinterpret_cast<MIDIOUTPROC>(dwCallback) : nullptr;
    auto device = std::make_unique<MidiOutDevice>(callback, dwInstance);
    if (MMRESULT r = device->connect(*port->backend, port->entry)) return r;
    uintptr_t handle = outputs().insert(device.get());
    if (handle == 0) return MMSYSERR_NOMEM;
    MidiOutDevice* open = device.release();
    open->begin(handle);
    *phmo = reinterpret_cast<HMIDIOUT>(handle);
    open->notify(MOM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

KXAPI MMRESULT WINAPI midiOutClose(HMIDIOUT hmo)
{
    {
        auto device = outputs().find(value(hmo));
        if (!device) return MMSYSERR_INVALHANDLE;
        if (MMRESULT r = device->closable()) return r;
    }
    MidiOutDevice* device = outputs().remove(value(hmo));
    if (!device) return MMSYSERR_INVALHANDLE;
    device->finish();
    device->notify(MOM_CLOSE, 0, 0);
    delete device;
    return MMSYSERR_NOERROR;
}

KXAPI MMRESULT WINAPI midiOutPrepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh)
{
    if (!outputs().find(value(hmo))) return MMSYSERR_INVALHANDLE;
    return prepare(pmh, cbmh);
}

KXAPI MMRESULT WINAPI midiOutUnprepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh)
{
    if (!outputs().find(value(hmo))) return MMSYSERR_INVALHANDLE;
    return unprepare(pmh, cbmh);
}

KXAPI MMRESULT WINAPI midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg)
{
    auto device = outputs().find(value(hmo));
    return device ? device->shortMessage(dwMsg) : MMSYSERR_INVALHANDLE;
}

KXAPI MMRESULT WINAPI midiOutLongMsg(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh)
{
    auto device = outputs().find(value(hmo));
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!headerUsable(pmh, cbmh)) return MMSYSERR_INVALPARAM;
    return device->longMessage(pmh);
}

KXAPI MMRESULT WINAPI midiOutReset(HMIDIOUT hmo)
{
    auto device = outputs().find(value(hmo));
    return device ? device->reset() : MMSYSERR_INVALHANDLE;
}
