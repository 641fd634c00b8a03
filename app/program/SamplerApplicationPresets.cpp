// The application object's preset operations on the instrument in graph slot 0, through
// the engine's chunk opcodes.
#include <sys/stat.h>
#include <unistd.h>

#include <KorvexProduct.h>

#include "app/program/EngineCall.h"
#include "app/program/SamplerApplication.h"
#include "gui/FileSelect.h"
#include "runtime/LogLine.h"
#include "runtime/PathUtils.h"
#include "runtime/TextConversion.h"
#include "runtime/WholeFile.h"

namespace korvex::samplerapp {

namespace {

constexpr intptr_t kInstrumentSlot = 0;

// Hands the bytes to the instrument; true when it accepted them.
bool loadChunk(const std::vector<uint8_t>& bytes)
{
    return callEngine(KE_ENGINE_INSTRUMENT_CHUNK_LOAD, argument(bytes.data()), 0, kInstrumentSlot, 0,
                      static_cast<intptr_t>(bytes.size())) == KE_RESULT_DONE;
}

// A regular file: a folder, a pipe or a device is no preset that could be opened.
bool isRegularFile(const std::wstring& path)
{
    struct stat status {};
    return ::stat(toNarrow(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether a new file can be made where path is to be written: the folder takes new files
// and path names nothing or a regular file. What a failed write is reported as.
bool canCreate(const std::wstring& path)
{
    const std::wstring folder = getFolder(path);
    if (::access(toNarrow(folder.empty() ? L"/" : folder).c_str(), W_OK) != 0)
        return false;
    return isRegularFile(path) || ::access(toNarrow(path).c_str(), F_OK) != 0;
}

}  // namespace

std::wstring SamplerApplication::defaultPresetPath()
{
    const std::wstring folder = getAppDataFolder(kFirmName, kProductName);
    return folder.empty() ? std::wstring() : folder + L"/default.zuna";
}

bool SamplerApplication::loadChunkFile(const std::wstring& path)
{
    if (!isRegularFile(path)) {
        KX_LOG_E << "load chunk cannot open file : " << path;
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, kMaxPresetSize, bytes)) {
        KX_LOG_E << "load chunk cannot read file : " << path;
        return false;
    }
    if (!loadChunk(bytes)) {
        KX_LOG_E << "load chunk failed for file : " << path;
        return false;
    }
    return true;
}

bool SamplerApplication::loadZunaFile()
{
    const std::wstring path = selectFileOfType(L"Load zuna file", L"zuna", true);
    return !path.empty() && loadChunkFile(path);
}

bool SamplerApplication::saveZunaFile()
{
    const std::wstring path = selectFileOfType(L"Save zuna file", L"zuna", false);
    return !path.empty() && saveChunkTo(path);
}

bool SamplerApplication::saveDefault()
{
    const std::wstring path = defaultPresetPath();
    return !path.empty() && saveChunkTo(path);
}

bool SamplerApplication::loadDefault()
{
    const std::wstring path = defaultPresetPath();
    std::vector<uint8_t> bytes;
    return !path.empty() && pathExists(path, true) && readRegularFile(path, kMaxPresetSize, bytes) &&
           loadChunk(bytes);
}

bool SamplerApplication::saveChunkTo(const std::wstring& path)
{
    void* data = nullptr;
    uint32_t size = 0;
    if (callEngine(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, argument(&data), argument(&size), kInstrumentSlot) !=
        KE_RESULT_DONE)
        return false;
    // Nothing to write is no preset: the file it would replace stays.
    const bool written = data != nullptr && size > 0 && replaceFile(path, data, size);
    if (!written) {
        if (!canCreate(path))
            KX_LOG_E << "failed to create file : " << path;
        else
            KX_LOG_E << "failed to save chunk to : " << path;
    }
    callEngine(KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END, 0, 0, kInstrumentSlot);
    return written;
}

}  // namespace korvex::samplerapp
