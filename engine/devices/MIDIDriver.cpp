#include "engine/devices/MIDIDriver.h"

#include <cstring>
#include <stdexcept>

#include "engine/devices/MIDIInputRing.h"
#include "engine/devices/SysexAssembly.h"
#include "engine/devices/YldMidiApi.h"
#include "runtime/LogLine.h"

namespace {

constexpr MMRESULT kStillPlaying = MIDIERR_STILLPLAYING;

// The name of a capability record, which need not be terminated.
std::string portName(const CHAR (&name)[MAXPNAMELEN])
{
    return std::string(name, strnlen(name, MAXPNAMELEN));
}

[[noreturn]] void refuseInput(uint32_t index, MMRESULT result)
{
    KX_LOG_E << "MIDIDriver: Cannot open MIDI input interface " << index << " with result:" << result;
    throw std::runtime_error("Cannot open MIDI input");
}

}  // namespace

std::map<int32_t, std::unique_ptr<MIDIPortInfo>> MIDIDriver::_ports;
bool MIDIDriver::_portsStale = true;

void MIDIDriver::enumeratePorts()
{
    // A new snapshot: the counts and every id below index it until the next enumeration.
    kxMidiRefreshPorts();
    const UINT outputs = midiOutGetNumDevs();
    const UINT inputs = midiInGetNumDevs();
    if (InitAPI() == 0)
        KX_LOG_E << "Yalde API failed to initialize";
    const UINT driverInputs = YldMidiInGetNumDevs();

    _ports.clear();
    auto enter = [](int32_t id, const char* interfaceName, bool input, uint32_t index, bool working,
                    const std::string& name) {
        auto info = std::make_unique<MIDIPortInfo>();
        info->interfaceName = interfaceName;
        info->isInput = input ? 1 : 0;
        info->isOutput = input ? 0 : 1;
        info->id = id;
        info->index = index;
        info->working = working;
        info->name = working ? name : "Non working";
        _ports[id] = std::move(info);
    };
    for (UINT i = 0; i < outputs; ++i) {
        MIDIOUTCAPSA caps{};
        const bool working = midiOutGetDevCapsA(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR;
        enter(static_cast<int32_t>(i), "Windows", false, i, working, portName(caps.szPname));
    }
    for (UINT j = 0; j < inputs; ++j) {
        MIDIINCAPSA caps{};
        const bool working = midiInGetDevCapsA(j, &caps, sizeof(caps)) == MMSYSERR_NOERROR;
        enter(static_cast<int32_t>(outputs + j), "Windows", true, j, working, portName(caps.szPname));
    }
    for (UINT k = 0; k < driverInputs; ++k) {
        MIDIINCAPSA caps{};
        const bool working = YldMidiInGetDevCaps(k, &caps, sizeof(caps)) == MMSYSERR_NOERROR;
        enter(static_cast<int32_t>(outputs + inputs + k), "Yalde", true, k, working, portName(caps.szPname));
    }
}

void MIDIDriver::listPortIds(std::vector<int32_t>& ids)
{
    if (_portsStale) {
        enumeratePorts();
        _portsStale = false;
    }
    for (const auto& [id, info] : _ports)
        ids.push_back(id);
}

MIDIPortInfo* MIDIDriver::getPortInfo(int32_t id)
{
    if (_portsStale) {
        enumeratePorts();
        _portsStale = false;
    }
    auto found = _ports.find(id);
    return found != _ports.end() ? found->second.get() : nullptr;
}

bool MIDIDriver::releaseAll()
{
    _ports.clear();
    _portsStale = true;
    FreeAPI();
    return true;
}

MIDIDriver::MIDIDriver(int32_t portId) : _portId(portId)
{
    const MIDIPortInfo* port = getPortInfo(portId);
    if (port == nullptr)
        refuseInput(static_cast<uint32_t>(portId), MMSYSERR_BADDEVICEID);

    if (port->isOutput != 0) {
        const MMRESULT result = midiOutOpen(&_midiOut, port->index, 0, reinterpret_cast<DWORD_PTR>(this),
                                            CALLBACK_NULL);
        if (result != MMSYSERR_NOERROR) {
            _midiOut = nullptr;
            KX_LOG_E << "MIDIDriver: Cannot open MIDI output interface " << portId << " with result:" << result;
            throw std::runtime_error("Cannot open MIDI output");
        }
        return;
    }

    // The buffers exist before the port can call back.
    _isInput = true;
    _ring = std::make_unique<korvex::MIDIInputRing>();
    _sysexBuffer = std::make_unique<korvex::SysexAssembly>();
    if (port->interfaceName == "Windows") {
        _sysexHeaderData.reset(new char[korvex::SysexAssembly::kSize]);
        _sysexHeader.lpData = _sysexHeaderData.get();
        _sysexHeader.dwBufferLength = korvex::SysexAssembly::kSize;
        _sysexHeader.dwFlags = 0;
        const MMRESULT result = midiInOpen(&_midiIn, port->index, reinterpret_cast<DWORD_PTR>(&inputCallback),
                                           reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
        if (result != MMSYSERR_NOERROR) {
            _midiIn = nullptr;
            refuseInput(port->index, result);
        }
        return;
    }

    _usesDriverApi = true;
    _driverHandle = YldMidiInOpen(port->index, reinterpret_cast<DWORD_PTR>(&inputCallback),
                                  reinterpret_cast<DWORD_PTR>(this));
    // Handle 0: the driver could not open the input (or is not loaded); such a port would
    // deliver nothing while looking open.
    if (_driverHandle == 0)
        refuseInput(port->index, 0);
}

MIDIDriver::~MIDIDriver()
{
    stop();
    if (_usesDriverApi) {
        YldMidiInClose(_driverHandle);
    } else if (_midiIn != nullptr) {
        midiInClose(_midiIn);
    } else if (_midiOut != nullptr) {
        midiOutClose(_midiOut);
    }
}

void MIDIDriver::start(korvex::Context* context)
{
    setContext(context);
    // What the previous run left unread is stale: a note-on kept from then would sound at
    // this start while its note-off, sent while stopped, never comes. The input is not
    // active and no block runs yet, so this thread may empty both buffers.
    if (_ring != nullptr && !_active.load())
        _ring->clear();
    if (_sysexBuffer != nullptr && !_active.load())
        _sysexBuffer->clear();
    if (_usesDriverApi) {
        const uint32_t t1 = timeGetTime();
        // Active (with a provisional base time) before the input starts, so that its first
        // messages are kept.
        _baseTime.store(t1, std::memory_order_relaxed);
        _active.store(true);
        const UINT result = YldMidiInStart(_driverHandle);
        const uint32_t t2 = timeGetTime();
        _baseTime.store(startMidpoint(t1, t2), std::memory_order_relaxed);
        KX_LOG_I << "YaldeMIDI In start " << t1 << ":" << t2 << " m:" << _baseTime.load();
        if (result != 0)
            KX_LOG_E << "ERROR YaldeMidiInStart:" << result;
    } else if (_midiIn != nullptr) {
        _stopping.store(false);
        const uint32_t t1 = timeGetTime();
        MMRESULT result = midiInPrepareHeader(_midiIn, &_sysexHeader, sizeof(MIDIHDR));
        if (result != MMSYSERR_NOERROR)
            KX_LOG_E << "MIDIDriver: Cannot prepare MIDI sysex buffer " << " with result:" << result;
        result = midiInAddBuffer(_midiIn, &_sysexHeader, sizeof(MIDIHDR));
        if (result != MMSYSERR_NOERROR)
            KX_LOG_E << "MIDIDriver: Cannot add MIDI sysex buffer " << " with result:" << result;
        // Active (with a provisional base time) before the input starts, so that its first
        // messages are kept.
        _baseTime.store(t1, std::memory_order_relaxed);
        _active.store(true);
        result = midiInStart(_midiIn);
        const uint32_t t2 = timeGetTime();
        _baseTime.store(startMidpoint(t1, t2), std::memory_order_relaxed);
        KX_LOG_I << "MIDI In start " << t1 << ":" << t2 << " m:" << _baseTime.load();
        if (result != MMSYSERR_NOERROR)
            KX_LOG_E << "ERROR MidiInStart:" << result;
    }
    _active.store(true);
}

void MIDIDriver::stop()
{
    if (!_active.load())
        return;
    _active.store(false);
    if (_midiOut != nullptr) {
        // May wait for room in the output queue: never on the block thread.
        midiOutReset(_midiOut);
    } else if (_usesDriverApi) {
        YldMidiInReset(_driverHandle);
        YldMidiInStop(_driverHandle);
    } else if (_midiIn != nullptr) {
        // The header that the reset hands back is not queued again, so the wait below
        // ends.
        _stopping.store(true);
        midiInReset(_midiIn);
        midiInStop(_midiIn);
        while (midiInUnprepareHeader(_midiIn, &_sysexHeader, sizeof(MIDIHDR)) == kStillPlaying)
            Sleep(1);
    }
    // What was dropped since the previous stop, once.
    const uint64_t ringDrops = getDroppedMessages();
    if (ringDrops != _ringDropsLogged) {
        KX_LOG_W << "MIDIDriver: port " << _portId << " dropped " << (ringDrops - _ringDropsLogged)
                 << " messages of a full input ring";
        _ringDropsLogged = ringDrops;
    }
    const uint64_t sysexDrops = getDroppedSysexMessages();
    if (sysexDrops != _sysexDropsLogged) {
        KX_LOG_W << "MIDIDriver: port " << _portId << " dropped " << (sysexDrops - _sysexDropsLogged)
                 << " System Exclusive messages that a reader could not take";
        _sysexDropsLogged = sysexDrops;
    }
}

void CALLBACK MIDIDriver::inputCallback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                        DWORD_PTR param2)
{
    auto* driver = reinterpret_cast<MIDIDriver*>(instance);
    switch (message) {
    case MIM_OPEN:
        KX_LOG_I << "MIM_OPEN";
        break;
    case MIM_CLOSE:
        KX_LOG_I << "MIM_CLOSE";
        break;
    case MIM_DATA:
        driver->pushMessage(static_cast<uint32_t>(param1),
                            driver->_baseTime.load(std::memory_order_relaxed) + static_cast<uint32_t>(param2));
        break;
    case MIM_LONGDATA: {
        const auto* header = reinterpret_cast<const MIDIHDR*>(param1);
        if (header != nullptr)
            driver->onSysexData(reinterpret_cast<const uint8_t*>(header->lpData), header->dwBytesRecorded);
        break;
    }
    case MIM_ERROR:
        KX_LOG_E << "MIM_ERROR";
        break;
    case MIM_LONGERROR:
        KX_LOG_E << "MIM_LONGERROR";
        // The cut-short bytes are not kept; the header must come back for later messages.
        if (!driver->_usesDriverApi)
            driver->recycleSysexHeader();
        break;
    case MOM_DONE:
        KX_LOG_I << "MOM_DONE";
        break;
    case MOM_POSITIONCB:
        KX_LOG_I << "MOM_POSITIONCB";
        break;
    case MIM_MOREDATA:
        driver->pushMessage(static_cast<uint32_t>(param1),
                            driver->_baseTime.load(std::memory_order_relaxed) + static_cast<uint32_t>(param2));
        KX_LOG_E << "MIM_MOREDATA PLEASE contact us and give us your MIDI device details!";
        break;
    default:
        break;
    }
}

void MIDIDriver::pushMessage(uint32_t message, uint32_t time)
{
    if (!_active.load(std::memory_order_acquire) || _ring == nullptr)
        return;
    if (_ring->push(message, time))
        return;
    if (_dropReportArmed.exchange(false, std::memory_order_relaxed))
        KX_LOG_W << "MIDIDriver: input ring of port " << _portId << " full, newest message dropped ("
                 << _ring->dropped() << " dropped so far)";
}

bool MIDIDriver::popMessage(MIDIShortMessage& message)
{
    korvex::MIDIInputRing::Entry entry;
    if (_ring == nullptr || !_ring->pop(entry))
        return false;
    message.status = static_cast<uint8_t>(entry.message & 0xFF);
    message.data1 = static_cast<uint8_t>((entry.message >> 8) & 0x7F);
    message.data2 = static_cast<uint8_t>((entry.message >> 16) & 0x7F);
    message.timeStamp = entry.time;
    return true;
}

void MIDIDriver::clearMessages()
{
    if (_ring != nullptr)
        _ring->clear();
}

void MIDIDriver::rearmDropReport() { _dropReportArmed.store(true, std::memory_order_relaxed); }

void MIDIDriver::onSysexData(const uint8_t* bytes, uint32_t count)
{
    if (_active.load(std::memory_order_acquire) && _sysexBuffer != nullptr && count != 0 &&
        !_sysexBuffer->append(bytes, count))
        KX_LOG_E << "Major error not enough space in sysex temporary buffer!";
    // A driver input's header belongs to the driver; an empty multimedia header is the
    // one a reset hands back, which stays with the port until the next start.
    if (_usesDriverApi || _midiIn == nullptr)
        return;
    if (count == 0) {
        while (midiInUnprepareHeader(_midiIn, &_sysexHeader, sizeof(MIDIHDR)) == kStillPlaying)
            Sleep(1);
        return;
    }
    recycleSysexHeader();
}

void MIDIDriver::recycleSysexHeader()
{
    if (_midiIn == nullptr)
        return;
    while (midiInUnprepareHeader(_midiIn, &_sysexHeader, sizeof(MIDIHDR)) == kStillPlaying)
        Sleep(1);
    if (_stopping.load())
        return;
    MMRESULT result = midiInPrepareHeader(_midiIn, &_sysexHeader, sizeof(MIDIHDR));
    if (result != MMSYSERR_NOERROR)
        KX_LOG_E << "MIDIDriver: Cannot prepare MIDI sysex buffer " << " with result:" << result;
    result = midiInAddBuffer(_midiIn, &_sysexHeader, sizeof(MIDIHDR));
    if (result != MMSYSERR_NOERROR)
        KX_LOG_E << "MIDIDriver: Cannot add MIDI sysex buffer " << " with result:" << result;
}

bool MIDIDriver::takeSysex(uint8_t* destination, uint32_t capacity, uint32_t& length)
{
    if (_sysexBuffer == nullptr)
        return false;
    return _sysexBuffer->take(destination, capacity, length);
}

bool MIDIDriver::putShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint32_t)
{
    if (_midiOut == nullptr)
        return false;
    const DWORD message = static_cast<DWORD>(status) | static_cast<DWORD>(data1) << 8 |
                          static_cast<DWORD>(data2) << 16;
    return midiOutShortMsg(_midiOut, message) == MMSYSERR_NOERROR;
}

bool MIDIDriver::putSysex(const uint8_t* bytes, uint32_t length)
{
    if (_midiOut == nullptr)
        return false;
    MIDIHDR header{};
    // The platform only reads the bytes of an output header.
    header.lpData = const_cast<LPSTR>(reinterpret_cast<const char*>(bytes));
    header.dwBufferLength = length;
    header.dwFlags = 0;
    if (midiOutPrepareHeader(_midiOut, &header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
        KX_LOG_E << "MIDIDriver::putSysex: error preparing sysex header";
        return false;
    }
    const bool sent = midiOutLongMsg(_midiOut, &header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR;
    if (!sent)
        KX_LOG_E << "MIDIDriver::putSysex: error sending sysex message";
    // The header lives on this stack frame: it must be out of the platform's hands first.
    while (midiOutUnprepareHeader(_midiOut, &header, sizeof(MIDIHDR)) == kStillPlaying)
        Sleep(1);
    return sent;
}

uint64_t MIDIDriver::getDroppedMessages() const { return _ring != nullptr ? _ring->dropped() : 0; }

uint64_t MIDIDriver::getDroppedSysexMessages() const
{
    return _sysexBuffer != nullptr ? _sysexBuffer->droppedMessages() : 0;
}
