/* A host written in C that knows the engine only by its library file and its public
 * header: it loads KorvexEngine.so with dlopen and finds engineOpcode with dlsym. */
#include "CHost.h"

#include <dlfcn.h>
#include <stddef.h>

#include <KorvexEngine.h>

static void* gLibrary = NULL;
static EngineOpcodeFunction gEngineOpcode = NULL;
static int gCallbackCalls[8];
static float gLastValue[8];
static int gUserData;

static int32_t hostCallback(int32_t code, intptr_t i1, intptr_t i2, intptr_t i3, intptr_t i4,
                            intptr_t i5, float value, void* userData)
{
    (void)i1;
    (void)i2;
    (void)i3;
    (void)i4;
    (void)i5;
    if (userData == &gUserData && code >= 0 && code < 8) {
        ++gCallbackCalls[code];
        gLastValue[code] = value;
    }
    return 0;
}

int cHostLoad(const char* libraryPath)
{
    gLibrary = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (gLibrary == NULL)
        return 1;
    gEngineOpcode = (EngineOpcodeFunction)dlsym(gLibrary, "engineOpcode");
    return gEngineOpcode != NULL ? 0 : 2;
}

const char* cHostLoadError(void) { return dlerror(); }

int32_t cHostCall(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3)
{
    return gEngineOpcode(opcode, a1, a2, a3, 0, 0, 0.0f);
}

int32_t cHostVersion(char* buffer) { return cHostCall(KE_ENGINE_VERSION, (intptr_t)buffer, 0, 0); }

int32_t cHostInitializeWithCallback(void)
{
    return gEngineOpcode(KE_ENGINE_INITIALIZE, (intptr_t)&hostCallback, (intptr_t)&gUserData, 0, 0,
                         0, 0.0f);
}

int cHostCallbackCalls(int32_t code) { return code >= 0 && code < 8 ? gCallbackCalls[code] : 0; }

float cHostLastValue(int32_t code) { return code >= 0 && code < 8 ? gLastValue[code] : -1.0f; }

int cHostCountAnswers(int32_t first, int32_t last, int32_t answer)
{
    int count = 0;
    int32_t opcode;
    for (opcode = first; opcode <= last; ++opcode)
        count += cHostCall(opcode, 1, 1, 1) == answer ? 1 : 0;
    return count;
}

void* cHostSymbol(const char* name) { return dlsym(gLibrary, name); }
