#include "engine/graph/SMPLModule.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <KorvexProduct.h>
#include <kx/Utf8Prefix.h>

#include "engine/graph/InstallationFault.h"
#include "engine/DSPInfo.h"
#include "runtime/LogLine.h"
#include "runtime/MessageBoxes.h"
#include "runtime/PathUtils.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

namespace korvex {

static_assert(sizeof(MIDIEvent) == sizeof(KSE_MIDI_EVENT), "the engine takes the host's event record");
static_assert(offsetof(MIDIEvent, frameOffset) == offsetof(KSE_MIDI_EVENT, frameOffset));
static_assert(offsetof(MIDIEvent, timeStamp) == offsetof(KSE_MIDI_EVENT, timeStamp));
static_assert(offsetof(MIDIEvent, value) == offsetof(KSE_MIDI_EVENT, value));

namespace {

const wchar_t* const kEngineKey = L"Software\\Korvexia\\Zuna";
constexpr RegistryScope kMachineScope = 1;

[[noreturn]] void missingInstallation(const char* text)
{
    MessageBoxA(nullptr, text, productCaption().c_str(), MB_OK);
    endProcessForInstallation();
}

[[noreturn]] void missingEngine()
{
    messageBox(nullptr, toWide(productCaption()), L"Cannot find ZUNA engine component, please re-install");
    endProcessForInstallation();
}

}  // namespace

SMPLModule::SMPLModule()
    : _engine(0), _view(0), _zunaOpcode(nullptr), _createRecord{}, _compatibility(false),
      _offline(false), _library(nullptr), _mainWindow(nullptr), _timerTicks(0)
{
    std::memset(&_eventBlock, 0, sizeof(_eventBlock));
    std::memset(_dataPath, 0, sizeof(_dataPath));
    _numOutputs = 2;
    _productKey = L"Software\\" + toWide(kFirmName) + L"\\" + toWide(kProductName);
}

SMPLModule::~SMPLModule()
{
    detachMainWindow();
    if (_zunaOpcode != nullptr && _view != 0) {
        callEngine(KSE_VIEW_UNREGISTER, _view);
        _zunaOpcode(_view, KSE_VIEW_DESTROY, 0, 0, 0, 0, 0, 0, 0.0f);
        _view = 0;
    }
    if (_zunaOpcode != nullptr && _engine != 0) {
        callEngine(KSE_DESTROY);
        _engine = 0;
        _zunaOpcode = nullptr;
    }
    if (_library != nullptr) {
        FreeLibrary(_library);
        _library = nullptr;
    }
}

int32_t SMPLModule::callEngine(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a4, intptr_t a5)
{
    return _zunaOpcode(_engine, opcode, a1, a2, 0, a4, a5, 0, 0.0f);
}

void SMPLModule::setFormat()
{
    callEngine(KSE_SET_FORMAT, 0, 0, static_cast<intptr_t>(_dspInfo->sampleRate),
               static_cast<intptr_t>(_dspInfo->bufferSize));
}

void SMPLModule::setDataPath(const std::string& text)
{
    // Never leave half a UTF-8 character at the end.
    const size_t length = kxUtf8PrefixLength(text.data(), text.size(), kDataPathSize - 1);
    std::memcpy(_dataPath, text.data(), length);
    _dataPath[length] = '\0';
}

bool SMPLModule::initialize(Context* context, DSPInfo* dspInfo)
{
    setContext(context);
    _dspInfo = dspInfo;
    _dataFolder.clear();
    KX_LOG_I << "SMPLModule::initialize()";

    if (!readRegistryString(_productKey, L"base_dir", _dataFolder, kMachineScope)) {
        KX_LOG_E << "Can't get base_dir adffdasfgdsafg from registry";
        missingInstallation("Cannot find data installation, please re-install");
    }
    if (!readRegistryString(kEngineKey, L"path_x86", _libraryPath, kMachineScope)) {
        KX_LOG_E << "Can't get path_x86 from registry";
        missingInstallation("Cannot find engine installation, please re-install");
    }

    _library = LoadLibraryW(_libraryPath.c_str());
    if (_library == nullptr) {
        KX_LOG_E << "Can't load engine from : " << toNarrow(_libraryPath);
        missingEngine();
    }
    _zunaOpcode = reinterpret_cast<ZunaOpcodeProc>(GetProcAddress(_library, "zunaOpcode"));
    if (_zunaOpcode == nullptr) {
        KX_LOG_E << "GetProcAddress failed for zunaOpcode";
        missingEngine();
    }

    // The library writes its text into this buffer; whatever it leaves there, only the
    // buffer's bytes before the last are read.
    _compatibility = false;
    char version[KSE_VERSION_TEXT_SIZE] = {};
    _zunaOpcode(0, KSE_VERSION, reinterpret_cast<intptr_t>(version), 0, 0, 0, 0, 0, 0.0f);
    version[sizeof(version) - 1] = '\0';
    KX_LOG_I << "fetched ZunaVersion:" << version;
    if (std::strcmp(version, "1025") == 0) {
        KX_LOG_I << "Turned on Zuna 1.025 compatibility slots";
        _compatibility = true;
    }

    setDataPath(toNarrow(_dataFolder));

    if (_engine == 0) {
        _createRecord.reserved = 0;
        _createRecord.interfaceLevel = 2;
        _createRecord.compatibility = _compatibility ? 1 : 0;
        _createRecord.dataPath = _dataPath;
        _zunaOpcode(0, KSE_CREATE, reinterpret_cast<intptr_t>(&_createRecord),
                    reinterpret_cast<intptr_t>(&_engine), 0, 0, 0, 0, 0.0f);
        if (_engine == 0) {
            KX_LOG_E << "Engine creation failed!";
            setDataPath(toNarrow(getFolder(getModuleFileName(GetModuleHandleW(nullptr)))));
            _zunaOpcode(0, KSE_CREATE, reinterpret_cast<intptr_t>(&_createRecord),
                        reinterpret_cast<intptr_t>(&_engine), 0, 0, 0, 0, 0.0f);
            if (_engine == 0)
                endProcessForInstallation();
            KX_LOG_I << "found the file in the current directory : " << _dataPath;
        }
    }

    setFormat();
    return true;
}

void SMPLModule::setDSPInfo(DSPInfo* dspInfo)
{
    Module::setDSPInfo(dspInfo);
    if (_zunaOpcode != nullptr && _engine != 0)
        setFormat();
    setOffline(dspInfo->offline.load());
}


void SMPLModule::start()
{
    if (_zunaOpcode == nullptr)
        return;
    const bool offline = _dspInfo != nullptr && _dspInfo->offline.load();
    callEngine(KSE_START, 0, 0, offline ? 1 : 0);
}

void SMPLModule::stop()
{
    if (_zunaOpcode != nullptr)
        callEngine(KSE_STOP);
}

bool SMPLModule::saveChunk(void** data, uint32_t* size)
{
    if (_zunaOpcode == nullptr)
        return false;
    return callEngine(KSE_CHUNK_SAVE, reinterpret_cast<intptr_t>(data),
                      reinterpret_cast<intptr_t>(size)) == KSE_RESULT_OK;
}

bool SMPLModule::saveChunkEnd() { return false; }

bool SMPLModule::loadChunk(const void* data, uint32_t size)
{
    if (_zunaOpcode == nullptr)
        return false;
    return callEngine(KSE_CHUNK_LOAD, reinterpret_cast<intptr_t>(data), 0,
                      static_cast<intptr_t>(size)) == KSE_RESULT_OK;
}

void SMPLModule::processMidi(std::vector<MIDIEvent>* events, float**, float** outputs,
                             uint32_t frames, int32_t)
{
    uint32_t count = 0;
    if (events != nullptr) {
        count = static_cast<uint32_t>(events->size() < KSE_MAX_EVENTS ? events->size() : KSE_MAX_EVENTS);
        std::memcpy(_eventBlock.events, events->data(), sizeof(KSE_MIDI_EVENT) * count);
    }
    _eventBlock.count = count;
    if (_compatibility) {
        // The older engine reads channel messages without their channel; system messages
        // (0xF0 and above) carry no channel and pass as they are.
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t& status = _eventBlock.events[i].status;
            if (status >= 0x80 && status < 0xF0)
                status &= 0xF0;
        }
    }
    if (_zunaOpcode != nullptr && _engine != 0)
        callEngine(KSE_PROCESS, reinterpret_cast<intptr_t>(&_eventBlock),
                   reinterpret_cast<intptr_t>(outputs), static_cast<intptr_t>(frames));
}

}  // namespace korvex
