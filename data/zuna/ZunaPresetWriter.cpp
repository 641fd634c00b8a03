// Build tool: writes the default preset of the data installation, the state chunk of
// a newly created Zuna engine, exactly as the engine saves it.
//
// Usage: zuna_preset_writer <path of Zuna.so> <output file>
// The file is written beside its final name and then renamed, so an interrupted
// build never leaves half a preset.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include <zuna/ZunaAPI.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Zuna.so> <output.zuna>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto zuna = reinterpret_cast<ZunaOpcodeProc>(dlsym(library, "zunaOpcode"));
    if (zuna == nullptr) {
        std::fprintf(stderr, "%s has no zunaOpcode\n", argv[1]);
        return 1;
    }

    KSE_CREATE_RECORD record{0, 2, 0, ""};
    intptr_t engine = 0;
    if (zuna(0, KSE_CREATE, reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&engine),
             0, 0, 0, 0, 0.0f) != KSE_RESULT_OK ||
        engine == 0) {
        std::fprintf(stderr, "engine creation failed\n");
        return 1;
    }
    const void* data = nullptr;
    uint32_t size = 0;
    int result = 1;
    if (zuna(engine, KSE_CHUNK_SAVE, reinterpret_cast<intptr_t>(&data), reinterpret_cast<intptr_t>(&size),
             0, 0, 0, 0, 0.0f) == KSE_RESULT_OK &&
        data != nullptr && size > 0) {
        const std::string temporary = std::string(argv[2]) + ".tmp";
        FILE* file = std::fopen(temporary.c_str(), "wb");
        if (file != nullptr) {
            const bool written = std::fwrite(data, 1, size, file) == size;
            if (std::fclose(file) == 0 && written && std::rename(temporary.c_str(), argv[2]) == 0) {
                result = 0;
            } else {
                std::remove(temporary.c_str());
            }
        }
        if (result != 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
        }
    } else {
        std::fprintf(stderr, "the engine saved no chunk\n");
    }
    zuna(engine, KSE_DESTROY, 0, 0, 0, 0, 0, 0, 0.0f);
    return result;
}
