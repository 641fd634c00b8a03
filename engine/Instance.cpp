#include "engine/Instance.h"

#include <iomanip>

#include "engine/Clock.h"
#include "engine/DSPInfo.h"
#include "engine/GUIIdleGenerator.h"
#include "engine/NonGUIIdleGenerator.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

// The instance's address as its lines show it: hexadecimal, pointer-wide.
struct AddressText {
    const void* address;
};

LogLine& operator<<(LogLine& line, AddressText text)
{
    line.stream() << std::hex << std::setw(sizeof(void*) * 2) << std::setfill('0')
                  << reinterpret_cast<uintptr_t>(text.address) << std::dec << std::setfill(' ');
    return line;
}

}  // namespace

Instance::Instance() : _guiIdle(nullptr), _nonGuiIdle(nullptr), _clock(nullptr), _dspInfo(nullptr)
{
}

Instance::~Instance()
{
    KX_LOG_I << "Instance::dtor() 0x" << AddressText{this} << " in";
    delete _dspInfo;
    _dspInfo = nullptr;
    delete _guiIdle;
    _guiIdle = nullptr;
    delete _nonGuiIdle;
    _nonGuiIdle = nullptr;
    delete _clock;
    _clock = nullptr;
    KX_LOG_I << "Instance::dtor() 0x" << AddressText{this} << " out";
}

void Instance::init()
{
    KX_LOG_I << "Instance::init() 0x" << AddressText{this} << " in";
    _dspInfo = new DSPInfo(44100, 512);
    _guiIdle = new GUIIdleGenerator(60.0);
    _nonGuiIdle = new NonGUIIdleGenerator();
    _clock = new Clock();
    KX_LOG_I << "Instance::init() 0x" << AddressText{this} << " out";
}

bool Instance::resetStaticDSP(int32_t sampleRate, int32_t bufferSize)
{
    KX_LOG_I << "Instance::resetStaticDSP() 0x" << AddressText{this} << " in";
    KX_LOG_I << "with " << sampleRate << ", " << bufferSize;
    const bool accepted = DSPInfo::acceptsBufferSize(bufferSize);
    if (accepted) {
        delete _dspInfo;
        _dspInfo = new DSPInfo(sampleRate, static_cast<uint32_t>(bufferSize));
    } else {
        KX_LOG_E << "Instance::resetStaticDSP() refused buffer size " << bufferSize
                 << ", settings unchanged";
    }
    KX_LOG_I << "Instance::resetStaticDSP() 0x" << AddressText{this} << " out";
    return accepted;
}

void Instance::setOffline(bool offline) { _dspInfo->offline = offline; }

void Instance::notifyClockPre(uint64_t samplePosition) { _clock->notifyPre(samplePosition); }

void Instance::notifyClockPost(uint64_t samplePosition) { _clock->notifyPost(samplePosition); }

void Instance::tickGUIIdle() { _guiIdle->tick(); }

void Instance::tickNonGUIIdle() { _nonGuiIdle->tick(); }

void Instance::addGUIIdleListener(GUIIdleListener* listener) { _guiIdle->addListener(listener); }

void Instance::addNonGUIIdleListener(NonGUIIdleListener* listener)
{
    _nonGuiIdle->addListener(listener);
}

void Instance::addClockPreListener(ClockListener* listener) { _clock->addPreListener(listener); }

void Instance::addClockPostListener(ClockListener* listener) { _clock->addPostListener(listener); }

bool Instance::removeGUIIdleListener(GUIIdleListener* listener)
{
    return _guiIdle->removeListener(listener);
}

bool Instance::removeNonGUIIdleListener(NonGUIIdleListener* listener)
{
    return _nonGuiIdle->removeListener(listener);
}

bool Instance::removeClockPreListener(ClockListener* listener)
{
    return _clock->removePreListener(listener);
}

bool Instance::removeClockPostListener(ClockListener* listener)
{
    return _clock->removePostListener(listener);
}

DSPInfo* Instance::getDSPInfo() { return _dspInfo; }

void Instance::onIdle(double) {}

}  // namespace korvex
