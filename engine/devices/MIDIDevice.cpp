#include "engine/devices/MIDIDevice.h"

#include <cstring>
#include <exception>

#include "engine/DSPInfo.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/MIDIDriver.h"
#include "runtime/LogLine.h"

#include <windows.h>

namespace korvex {

namespace {

// Messages per second of audio that a block may take from its port.
constexpr double kMessagesPerSecond = 1042.0;
constexpr uint32_t kLeastMaxEvents = 32;
// Blocks at least this long (seconds) place their events by time stamp.
constexpr double kJitterBlockDuration = 0.012;

bool reducesJitterFor(const DSPInfo* dspInfo)
{
    return dspInfo != nullptr && dspInfo->bufferDuration >= kJitterBlockDuration;
}

}  // namespace

MIDIDevice::MIDIDevice(const std::string& name, int32_t id, int32_t isInput, int32_t isOutput,
                       int32_t direction, const std::string& label)
    : _id(id), _isInput(isInput), _isOutput(isOutput), _name(name), _label(label), _direction(direction),
      _maxEvents(kLeastMaxEvents), _driver(nullptr), _reduceJitter(true), _lastTime(0), _sysexOffset(0)
{
    if (_direction == 1)
        _sysexOut.reset(new uint8_t[kSysexOutSize]());
    KX_LOG_I << "MIDIDevice: " << " id:" << _id << " ins:" << _isInput << " outs:" << _isOutput
             << " name:" << _label << " allocated!";
}

MIDIDevice::~MIDIDevice()
{
    try {
        delete _driver;
    } catch (const std::exception& e) {
        KX_LOG_E << "MIDIDevice:" << e.what();
    } catch (...) {
        KX_LOG_E << "unknown exception on MIDIDevice dtor " << _label;
    }
    _driver = nullptr;
    // A device may outlive the device manager (a graph destroyed after it).
    if (DeviceManager* devices = DeviceManager::getExisting())
        devices->releaseMIDIDevice(getContext(), _id);
}

bool MIDIDevice::initialize(Context* context, DSPInfo* dspInfo)
{
    setContext(context);
    _dspInfo = dspInfo;

    HANDLE process = GetCurrentProcess();
    const DWORD priorityClass = GetPriorityClass(process);
    try {
        _driver = new MIDIDriver(_id);
    } catch (const std::exception& e) {
        KX_LOG_E << "MIDIDevice::init()" << e.what();
        return false;
    } catch (...) {
        KX_LOG_E << "ERROR: init Of MIDIDevice " << _label;
        return false;
    }
    if (GetPriorityClass(process) != priorityClass) {
        KX_LOG_E << "Stupid MIDI driver has changed the WHOLE app priority!! Trying to fix this!!!";
        if (SetPriorityClass(process, priorityClass) == FALSE)
            KX_LOG_E << "Can't change prio back to what it was!!";
        else
            KX_LOG_I << "Stupid MIDI driver FIXED!";
    }

    _maxEvents = kLeastMaxEvents;
    if (dspInfo != nullptr && dspInfo->bufferSize > 0) {
        const double blocksPerSecond = dspInfo->sampleRate / static_cast<double>(dspInfo->bufferSize);
        const double most = kMessagesPerSecond / blocksPerSecond;
        if (most >= kLeastMaxEvents)
            _maxEvents = static_cast<uint32_t>(most);
    }
    _reduceJitter = reducesJitterFor(dspInfo);
    KX_LOG_I << "MIDI Dev:" << _id << " init reduceJitter:" << (_reduceJitter ? 1 : 0);
    return true;
}

void MIDIDevice::setDSPInfo(DSPInfo* dspInfo)
{
    Module::setDSPInfo(dspInfo);
    _reduceJitter = reducesJitterFor(dspInfo);
    KX_LOG_I << "MIDI Dev:" << _id << " setDSPInfo reduceJitter:" << (_reduceJitter ? 1 : 0);
}

void MIDIDevice::start()
{
    KX_LOG_I << "MIDIDevice::start()";
    try {
        if (_driver != nullptr)
            _driver->start(getContext());
    } catch (...) {
        KX_LOG_E << "MidiDevice: " << _name << " unknown exception in start";
    }
    _lastTime = 0;
}

void MIDIDevice::stop()
{
    KX_LOG_I << "MIDIDevice::stop()";
    try {
        if (_driver != nullptr)
            _driver->stop();
    } catch (...) {
        KX_LOG_E << "MidiDevice: " << _name << " unknown exception in stop";
    }
}

void MIDIDevice::getEvents(std::vector<MIDIEvent>& events)
{
    if (_isInput != 1 || _driver == nullptr)
        return;
    const uint32_t now = timeGetTime();
    const uint32_t elapsed = now - _lastTime;
    if (_dspInfo != nullptr && _dspInfo->offline.load(std::memory_order_relaxed)) {
        // Live input has no place in an offline render; and a message that arrives after
        // the clear must not slip into this block either, so nothing is taken.
        _driver->clearMessages();
        _lastTime = timeGetTime();
        _driver->rearmDropReport();
        return;
    }

    const uint32_t bufferSize = _dspInfo != nullptr && _dspInfo->bufferSize > 0 ? _dspInfo->bufferSize : 1;
    MIDIShortMessage message;
    for (uint32_t i = 0; i < _maxEvents && _driver->popMessage(message); ++i) {
        MIDIEvent event{};
        event.status = message.status;
        event.data1 = message.data1;
        event.data2 = message.data2;
        event.spare = 0;
        event.timeStamp = message.timeStamp;
        event.value = 0.0f;
        event.frameOffset = _reduceJitter ? placeInBlock(message.timeStamp, _lastTime, elapsed, bufferSize)
                                          : (i < bufferSize ? i : bufferSize - 1);
        events.push_back(event);
    }
    _lastTime = timeGetTime();
    _driver->rearmDropReport();
}

uint32_t MIDIDevice::placeInBlock(uint32_t stamp, uint32_t lastTime, uint32_t elapsed, uint32_t bufferSize)
{
    // A stamp before the previous block's end goes first. The comparison follows the
    // wrapping clock, so that the wrap every 49.7 days does not pile a block's messages
    // onto its first frame.
    const uint32_t since = stamp - lastTime;
    if (static_cast<int32_t>(since) < 0 || elapsed == 0 || bufferSize == 0)
        return 0;
    const double place = static_cast<double>(since) / static_cast<double>(elapsed) * bufferSize;
    return place >= bufferSize ? bufferSize - 1 : static_cast<uint32_t>(place);
}

void MIDIDevice::putEvents(const std::vector<MIDIEvent>& events)
{
    if (_isOutput != 1 || _driver == nullptr)
        return;
    for (const MIDIEvent& event : events)
        if (!_driver->putShortMessage(event.status, event.data1, event.data2, event.timeStamp))
            break;
}

bool MIDIDevice::putSysex(const uint8_t* bytes, uint32_t length)
{
    if (_direction != 1 || _driver == nullptr || _sysexOut == nullptr)
        return false;
    // A block must fit the buffer that holds it while it is sent.
    if (bytes == nullptr || length == 0 || length >= kSysexOutSize)
        return false;
    if (_sysexOffset + length >= kSysexOutSize) {
        KX_LOG_I << "resetting MIDIDevice sysex offset";
        _sysexOffset = 0;
    }
    uint8_t* copy = _sysexOut.get() + _sysexOffset;
    std::memcpy(copy, bytes, length);
    _sysexOffset += length;
    return _driver->putSysex(copy, length);
}

bool MIDIDevice::takeSysex(uint8_t* destination, uint32_t capacity, uint32_t& length)
{
    if (_direction != 0 || _driver == nullptr)
        return false;
    return _driver->takeSysex(destination, capacity, length);
}

void MIDIDevice::acquire()
{
    DeviceManager::getInstance()->markMIDIDeviceInUse(getContext(), _id);
    KX_LOG_I << "MIDIDevice: " << _name << " is acquired";
}

void MIDIDevice::release()
{
    DeviceManager::getInstance()->releaseMIDIDevice(getContext(), _id);
    KX_LOG_I << "MIDIDevice: " << _name << " is released";
}

uint64_t MIDIDevice::getDroppedMessages() const { return _driver != nullptr ? _driver->getDroppedMessages() : 0; }

}  // namespace korvex
