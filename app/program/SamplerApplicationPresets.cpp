// The application object's preset operations on the instrument in graph slot 0, through
// the engine's chunk opcodes.
#include <KorvexProduct.h>

#include "app/program/ChunkFile.h"
#include "app/program/EngineCall.h"
#include "app/program/SamplerApplication.h"
#include "gui/FileSelect.h"
#include "runtime/LogLine.h"
#include "runtime/PathUtils.h"

namespace korvex::samplerapp {

namespace {

constexpr intptr_t kInstrumentSlot = 0;

// Hands what was read to the instrument; true when it accepted it.
bool loadChunk(const ChunkFileContents& file)
{
    return callEngine(KE_ENGINE_INSTRUMENT_CHUNK_LOAD, argument(file.bytes.data()), 0, kInstrumentSlot, 0,
                      static_cast<intptr_t>(file.bytes.size())) == KE_RESULT_DONE;
}

}  // namespace

std::wstring SamplerApplication::defaultPresetPath()
{
    const std::wstring folder = getAppDataFolder(kFirmName, kProductName);
    return folder.empty() ? std::wstring() : folder + L"/default.zuna";
}

bool SamplerApplication::loadChunkFile(const std::wstring& path)
{
    const ChunkFileContents file = readChunkFile(path);
    if (!file.opened) {
        KX_LOG_E << "load chunk cannot open file : " << path;
        return false;
    }
    if (file.bytes.empty()) {
        KX_LOG_E << "load chunk cannot read file : " << path;
        return false;
    }
    if (!loadChunk(file)) {
        KX_LOG_E << "load chunk failed for file : " << path;
        return false;
    }
    return file.whole();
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
    if (path.empty() || !pathExists(path, true))
        return false;
    const ChunkFileContents file = readChunkFile(path);
    return !file.bytes.empty() && loadChunk(file) && file.whole();
}

bool SamplerApplication::saveChunkTo(const std::wstring& path)
{
    void* data = nullptr;
    uint32_t size = 0;
    if (callEngine(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, argument(&data), argument(&size), kInstrumentSlot) !=
        KE_RESULT_DONE)
        return false;
    const ChunkFileWrite written = writeChunkFile(path, data, size);
    if (written == ChunkFileWrite::CannotCreate)
        KX_LOG_E << "failed to create file : " << path;
    else if (written == ChunkFileWrite::CannotWrite)
        KX_LOG_E << "failed to save chunk to : " << path;
    callEngine(KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END, 0, 0, kInstrumentSlot);
    return written == ChunkFileWrite::Done;
}

}  // namespace korvex::samplerapp
