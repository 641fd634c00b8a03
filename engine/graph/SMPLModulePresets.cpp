// The instrument module's presets: ".zuna" files that hold exactly the engine's state
// chunk, chosen in the file dialogs or found as the default preset at start.
#include "engine/graph/SMPLModule.h"

#include <string>
#include <vector>

#include <KorvexEngine.h>
#include <KorvexProduct.h>

#include "gui/FileSelect.h"
#include "gui/MainWindow.h"
#include "runtime/LogLine.h"
#include "runtime/MessageBoxes.h"
#include "runtime/PathUtils.h"
#include "runtime/TextConversion.h"
#include "runtime/WholeFile.h"

namespace korvex {

namespace {

const wchar_t* const kPresetExtension = L"zuna";
const wchar_t* const kDefaultPreset = L"/default.zuna";

// The user's own default preset, or empty when the system gives no application-data
// folder.
std::wstring userDefaultPreset()
{
    const std::wstring folder = getAppDataFolder(kFirmName, kProductName);
    return folder.empty() ? std::wstring() : folder + kDefaultPreset;
}

// The preset named as the program's first argument: an existing regular file whose
// extension is exactly "zuna". Empty otherwise.
std::wstring presetArgument()
{
    EngineArgumentList arguments;
    if (engineOpcode(KE_ENGINE_APP_ARGUMENTS_GET, reinterpret_cast<intptr_t>(&arguments), 0, 0, 0, 0, 0.0f) !=
            KE_RESULT_DONE ||
        arguments.size() < 2)
        return {};
    const std::wstring path = toWide(arguments[1]);
    if (path.empty() || !pathExists(path, true))
        return {};
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || path.compare(dot + 1, std::wstring::npos, kPresetExtension) != 0)
        return {};
    return path;
}

}  // namespace

void SMPLModule::reportFailedSave(const std::wstring& path) const
{
    // The save dialog closes the same way whether or not the file was written, so a
    // failure would otherwise look like a saved preset.
    messageBox(_mainWindow != nullptr ? _mainWindow->getHWND() : nullptr,
               toWide(productCaption()),
               L"The preset could not be saved into " + (path.empty() ? std::wstring(L"default.zuna") : path) + L".");
}

bool SMPLModule::saveChunkFile(const std::wstring& path)
{
    void* data = nullptr;
    uint32_t size = 0;
    // An empty chunk would make a preset that no load takes.
    if (!saveChunk(&data, &size) || data == nullptr || size == 0)
        return false;
    return replaceFile(path, data, size);
}

bool SMPLModule::loadChunkFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, kMaxPresetSize, bytes))
        return false;
    return loadChunk(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool SMPLModule::saveZunaFile()
{
    const std::wstring path = selectFileOfType(L"Save zuna file", kPresetExtension, false);
    if (path.empty())
        return false;
    if (!saveChunkFile(path)) {
        reportFailedSave(path);
        return false;
    }
    return true;
}

bool SMPLModule::loadZunaFile()
{
    const std::wstring path = selectFileOfType(L"Load zuna file", kPresetExtension, true);
    return !path.empty() && loadChunkFile(path);
}

bool SMPLModule::saveDefault()
{
    const std::wstring path = userDefaultPreset();
    if (path.empty() || !saveChunkFile(path)) {
        reportFailedSave(path);
        return false;
    }
    return true;
}

bool SMPLModule::loadDefault()
{
    std::wstring candidate = userDefaultPreset();
    const std::wstring argument = presetArgument();
    if (!argument.empty())
        candidate = argument;
    if (candidate.empty() || !pathExists(candidate, true)) {
        KX_LOG_I << "no user default.zuna found, check in app dataPath";
        candidate = _dataFolder + kDefaultPreset;
    }
    return pathExists(candidate, true) && loadChunkFile(candidate);
}

}  // namespace korvex
