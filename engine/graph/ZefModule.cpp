// The controller configuration module: its life, the view's requests and the per-block
// service of the MIDI devices. The messages and files are in ZefModuleProtocol.cpp.
#include "engine/graph/ZefModule.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <KorvexProduct.h>

#include "engine/graph/InstallationFault.h"
#include "engine/devices/MIDIDevice.h"
#include "runtime/KxMutexLocker.h"
#include "runtime/LogLine.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

constexpr RegistryScope kMachineScope = 1;
// Parameter table entries are single floats that both threads read and write.
using TableEntry = std::atomic_ref<float>;

}  // namespace

ConfigurationViewMaker ZefModule::_viewMaker = nullptr;

ZefModule::ZefModule()
    : _view(nullptr), _nrpnChannel(0), _lastSendSucceeded(false), _refreshRequested(false),
      _nrpnEvents(3), _resetMutex("resetRequests Mutex"), _nrpnMutex("nrpnRequests Mutex"),
      _fileMutex("loadFileRequest Mutex")
{
    std::memset(_parameters, 0, sizeof(_parameters));
    std::memset(_viewValues, 0, sizeof(_viewValues));
    std::memset(_inputBuffer, 0, sizeof(_inputBuffer));
    std::memset(_sysexFileBuffer, 0, sizeof(_sysexFileBuffer));
    std::memset(&_resetRequest.sensorSetup, 0, sizeof(SysExBlock));
    std::memset(&_resetRequest.controllerSetup, 0, sizeof(SysExBlock));
    std::memset(&_fileRequest.file, 0, sizeof(SysExBlock));
    _productKey = L"Software\\" + toWide(kFirmName) + L"\\" + toWide(kProductName);
}

ZefModule::~ZefModule()
{
    KX_LOG_I << "ZefModule dtor in";
    delete _view.exchange(nullptr);
    KX_LOG_I << "ZefModule dtor out";
}

void ZefModule::setViewMaker(ConfigurationViewMaker maker) { _viewMaker = maker; }

void ZefModule::onInitialize()
{
    _dataFolder.clear();
    // The registry hands out at most 259 characters: the folder is bounded by the read.
    if (!readRegistryString(_productKey, L"base_dir", _dataFolder, kMachineScope)) {
        KX_LOG_E << "Can't get base_dir adffdasfgdsafg from registry";
        const std::string caption = productCaption();
        MessageBoxA(nullptr, "Cannot find data installation, please re-install", caption.c_str(), MB_OK);
        endProcessForInstallation();
    }
}

float ZefModule::getParameter(int32_t number)
{
    return TableEntry(_parameters[number]).load(std::memory_order_relaxed);
}

void ZefModule::storeParameter(int32_t number, float value)
{
    TableEntry(_parameters[number]).store(value, std::memory_order_relaxed);
}

bool ZefModule::showUI(HWND)
{
    KX_LOG_I << "ZefModule::showUI in";
    ConfigurationView* view = _view.load(std::memory_order_acquire);
    if (view == nullptr) {
        if (_viewMaker != nullptr) {
            view = _viewMaker(_dataFolder + L"/GUI/ZefConfiguration.xml", static_cast<Zuna::Model*>(this));
            _view.store(view, std::memory_order_release);
        } else {
            KX_LOG_W << "ZefModule::showUI: no configuration window to make";
        }
    } else {
        view->show(true);
    }
    _refreshRequested = true;
    KX_LOG_I << "ZefModule::showUI out";
    return true;
}

bool ZefModule::isUIShown()
{
    ConfigurationView* view = _view.load(std::memory_order_acquire);
    return view != nullptr && view->isShown();
}

void ZefModule::notifyView(Zuna::View* view, const Zuna::ParameterRange& range)
{
    if (view == nullptr)
        return;
    Zuna::ParameterRange copy = range;
    copy.last = static_cast<int32_t>(static_cast<uint32_t>(copy.last) | 0xFFFFu);
    // A snapshot: the block thread may store answers meanwhile.
    for (int32_t i = 0; i < kParameterCount; ++i)
        _viewValues[i] = getParameter(i);
    view->onModelParameters(copy, _viewValues, kParameterCount);
}

void ZefModule::initView(Zuna::View* view) { notifyView(view, Zuna::ParameterRange{0, 0}); }

void ZefModule::updateView(Zuna::View* view) { notifyView(view, Zuna::ParameterRange{0, 0}); }

void ZefModule::setParameter(const Zuna::ParameterRef& parameter, float value)
{
    const int32_t number = parameter.number;
    if (number >= kParameterCount)
        return;
    if ((number & 0x0F) != 0x0F) {
        storeParameter(number, value);
        KxMutexLocker lock(_nrpnMutex);
        _parameterRequest.pending = true;
        _parameterRequest.numbers.push_back(static_cast<uint16_t>(number));
        return;
    }
    // A reset. The default files are read here, on the application thread, so that the
    // block thread only sends bytes.
    SysExBlock sensorSetup{};
    SysExBlock controllerSetup{};
    const bool knownReset = number == kSensorReset || number == kControllerReset;
    if (knownReset) {
        sensorSetup = readDefaultSetup(L"SensorSetupDefaults.syx", kSensorBlock);
        controllerSetup = readDefaultSetup(L"ControllerSetupDefaults.syx", kControllerBlock);
    }
    KxMutexLocker lock(_resetMutex);
    _resetRequest.pending = true;
    _resetRequest.numbers.push_back(static_cast<uint16_t>(number));
    if (knownReset) {
        _resetRequest.sensorSetup = sensorSetup;
        _resetRequest.controllerSetup = controllerSetup;
    }
    storeParameter(number, value);
}

void ZefModule::onCTRLCommand(int32_t, const char* name, const wchar_t* value, int32_t)
{
    const std::string command = name != nullptr ? name : "";
    const std::wstring path = value != nullptr ? value : L"";
    if (command == "save:sen")
        saveSysExFile(path, 0);
    else if (command == "save:per" || command == "save:con")
        saveSysExFile(path, 32);
    else if (command == "load:sen")
        requestFileLoad(path, kSensorSetupFile);
    else if (command == "load:per")
        requestFileLoad(path, kControllerFirstPart);
    else if (command == "load:con")
        requestFileLoad(path, kControllerSecondPart);
    KX_LOG_I << "onCTRLCommand name=" << command << " value=" << toNarrow(path);
}

void ZefModule::requestFileLoad(const std::wstring& path, uint8_t type)
{
    SysExBlock file{};
    file.size = getSysExBufferFromFile(path, file.bytes, kSysExFileSize);
    KX_LOG_I << "FileType : " << static_cast<int>(type);
    if (file.size == 0) {
        KX_LOG_E << "getSysExBufferFromFile returned 0 with: " << toNarrow(path);
        return;
    }
    if (!isParameterDump(file.bytes, file.size, type == kSensorSetupFile ? kSensorBlock : kControllerBlock)) {
        KX_LOG_I << (type == kSensorSetupFile ? "bad SENSOR_SETUP_PARAMETERS file"
                                              : "bad CONTROLLER_SETUP_PARAMETERS file");
        return;
    }
    KxMutexLocker lock(_fileMutex);
    _fileRequest.file = file;
    _fileRequest.type = type;
    _fileRequest.pending = true;
}

void ZefModule::serviceDevices(const std::vector<MIDIDevice*>& inputs,
                               const std::vector<MIDIDevice*>& outputs)
{
    // 1. The controller's answers, only while it can hear us.
    if (_lastSendSucceeded) {
        bool arrived = false;
        for (size_t i = 0; i < inputs.size(); ++i) {
            MIDIDevice* input = inputs[i];
            if (input == nullptr)
                continue;
            std::memset(_inputBuffer, 0, sizeof(_inputBuffer));
            uint32_t written = 0;
            const bool taken = input->takeSysex(_inputBuffer, kInputBufferSize, written);
            if (!taken && written > 0) {
                KX_LOG_E << "getSysEx on vec[" << i << "] returned false and writtenSize = " << written;
            } else if (taken && written > 0) {
                parseSysEx(_inputBuffer, written < kInputBufferSize ? written : kInputBufferSize);
                arrived = true;
            }
        }
        if (arrived)
            for (MIDIDevice* output : outputs)
                if (output != nullptr)
                    sendNRPN(output, kModeParameter, 0.4f);
    }

    // 2. Ask for the identity and both set-ups.
    if (_refreshRequested.exchange(false)) {
        for (MIDIDevice* output : outputs) {
            if (output == nullptr)
                continue;
            sendIdentityRequest(output);
            sendDumpRequest(output, kControllerBlock << 4);
            sendDumpRequest(output, kSensorBlock << 4);
        }
    }

    // 3. Resets: the default set-ups, then a refresh at the next block.
    if (_resetMutex.tryLock()) {
        if (_resetRequest.pending) {
            for (MIDIDevice* output : outputs)
                if (output != nullptr)
                    for (uint16_t number : _resetRequest.numbers)
                        sendDefaultSetup(output, number);
            _resetRequest.numbers.clear();
            _resetRequest.pending = false;
            _refreshRequested = true;
        }
        _resetMutex.unlock();
    }

    // 4. Single parameters.
    if (_nrpnMutex.tryLock()) {
        if (_parameterRequest.pending) {
            for (MIDIDevice* output : outputs)
                if (output != nullptr)
                    for (uint16_t number : _parameterRequest.numbers)
                        sendNRPN(output, number, getParameter(number));
            _parameterRequest.numbers.clear();
            _parameterRequest.pending = false;
        }
        _nrpnMutex.unlock();
    }

    // 5. A loaded file, then a refresh at the next block.
    if (_fileMutex.tryLock()) {
        if (_fileRequest.pending) {
            for (MIDIDevice* output : outputs)
                if (output != nullptr)
                    loadSysExFile(output);
            _fileRequest.pending = false;
            _refreshRequested = true;
        }
        _fileMutex.unlock();
    }
}

}  // namespace korvex
