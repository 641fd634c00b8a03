#include "engine/EngineManager.h"

#include <dlfcn.h>
#include <stdlib.h>  // realpath

#include <cstdlib>
#include <iostream>

#include <KorvexProduct.h>

#include "app/windows/ZefView.h"
#include "engine/DSPInfo.h"
#include "engine/Instance.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/Factory.h"
#include "engine/devices/MIDIDriver.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/ZefModule.h"
#include "engine/media/Sndfile.h"
#include "engine/media/Streamer.h"
#include "runtime/LogLine.h"
#include "runtime/PathUtils.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

const char* gEngineVersion = "v1.027";

}  // namespace

EngineManager::EngineManager()
    : _hostCallback(nullptr), _hostUserData(nullptr), _logger(nullptr), _instance(nullptr)
{
    _appSupportPath = getAppDataFolder(toWide(kFirmName), toWide(kProductName));
    std::wstring logPath;
    if (!_appSupportPath.empty()) {
        logPath = _appSupportPath + L"/" + toWide(kProductName) + L" Standalone.log";
    } else {
        std::cout << "can't get app support path" << std::endl;
        logPath = toWide(kProductName) + L" Standalone.log";
    }
    _logger = new ConsoleLogger();
    _logger->open(logPath);
}

EngineManager::~EngineManager()
{
    delete _logger;
    _logger = nullptr;
}

const char* EngineManager::getVersionText() { return gEngineVersion; }

std::string EngineManager::getEngineFolder()
{
    // The object that holds this code: the engine library when a host loaded it, the
    // program when the engine is linked into it.
    Dl_info info{};
    std::string file;
    if (dladdr(reinterpret_cast<void*>(&EngineManager::getEngineFolder), &info) != 0 &&
        info.dli_fname != nullptr) {
        // The full name, also when the program was started by a relative path.
        char* full = realpath(info.dli_fname, nullptr);
        file = full != nullptr ? full : info.dli_fname;
        std::free(full);
    }
    if (file.size() > 258)
        file.resize(258);
    const size_t separator = file.rfind('/');
    return separator == std::string::npos ? file : file.substr(0, separator);
}

bool EngineManager::initialize(EngineHostCallback callback, void* userData)
{
    // A second initialisation would leak the instance and enumerate the devices again,
    // so it is refused whether or not the first one stored a callback.
    if (_hostCallback != nullptr || _hostUserData != nullptr || _instance != nullptr) {
        KX_LOG_E << "KE_ENGINE_VERSION : ALREADY INIT??";
        return false;
    }
    _hostCallback = callback;
    _hostUserData = userData;

    // The audio-file library lies in the engine's own folder; without it the engine runs
    // and the recording opcodes answer for it.
    Sndfile::getInstance()->load(getEngineFolder() + "/libsndfile_x86.dll");

    _instance = new Instance();
    _instance->init();

    // Its answer is not examined: a machine without audio or MIDI devices lists none.
    DeviceManager::getInstance()->init();
    DeviceManager::getInstance()->addContext(_instance);
    Factory::getInstance();

    GraphManager::getInstance()->init(_instance, _instance->getDSPInfo());
    // The controller configuration module's window is the application's, built into the
    // engine like the instrument's main window.
    ZefModule::setViewMaker(&samplerapp::ZefView::make);

    Streamer::getInstance();

    KX_LOG_I << "KE_ENGINE_INITIALIZE OK";
    return true;
}

void EngineManager::shutdown()
{
    _hostCallback = nullptr;
    _hostUserData = nullptr;
    GraphManager::destroyInstance();
    // After the graph, which closes every MIDI port: unloading the controller driver
    // library under an open input would pull its code from under the input's thread.
    MIDIDriver::releaseAll();
    if (_instance != nullptr) {
        DeviceManager::getInstance()->removeContext(_instance);
        DeviceManager::destroyInstance();
        // Finishes every queued write and close; the thread deletes the streamer.
        int done = 0;
        Streamer::getInstance()->die(&done);
        Streamer::forgetInstance();
    }
    Sndfile::destroyInstance();
    delete _instance;
    _instance = nullptr;
}

GraphManager* EngineManager::getGraph() const
{
    return _instance != nullptr ? GraphManager::getInstance() : nullptr;
}

void EngineManager::statusPoll()
{
    if (_instance == nullptr)
        return;  // nothing to report or tick before initialisation
    // A device that went away while playing is noticed (and logged) here, not only when
    // audio is stopped.
    DeviceManager::getInstance()->checkAudioDevices();
    GraphManager* graph = getGraph();
    if (_hostCallback != nullptr && graph != nullptr) {
        _hostCallback(KE_HOST_CPU_LOAD, 0, 0, 0, 0, 0, DeviceManager::getInstance()->getCpuLoad(_instance),
                      _hostUserData);
        if (graph->isRecording()) {
            _hostCallback(KE_HOST_DISK_LOAD, 0, 0, 0, 0, 0,
                          static_cast<float>(Streamer::getInstance()->getLoad()), _hostUserData);
            uint32_t kilobytes = 0;
            uint32_t seconds = 0;
            graph->getRecordingPosition(kilobytes, seconds);
            _hostCallback(KE_HOST_RECORDING_POSITION, 0, 0, kilobytes, seconds, 0, 0.0f,
                          _hostUserData);
        } else {
            _hostCallback(KE_HOST_DISK_LOAD, 0, 0, 0, 0, 0, 0.0f, _hostUserData);
        }
    }
    _instance->tickGUIIdle();
    _instance->tickNonGUIIdle();
}

void EngineManager::notifyHost(int32_t i1, int32_t i2, float value)
{
    if (_hostCallback != nullptr)
        _hostCallback(KE_HOST_NOTIFY, i1, i2, 0, 0, 0, value, _hostUserData);
}

void EngineManager::setAppArguments(const EngineArgumentList& arguments) { _appArguments = arguments; }

void EngineManager::getAppArguments(EngineArgumentList& arguments) const { arguments = _appArguments; }

}  // namespace korvex
