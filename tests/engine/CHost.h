/* The C host of the engine's library test. */
#ifndef KX_TEST_CHOST_H
#define KX_TEST_CHOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the library loaded and exports engineOpcode. */
int cHostLoad(const char* libraryPath);
const char* cHostLoadError(void);
int32_t cHostCall(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3);
int32_t cHostVersion(char* buffer);
/* KE_ENGINE_INITIALIZE with the C host's callback and user data. */
int32_t cHostInitializeWithCallback(void);
int cHostCallbackCalls(int32_t code);
float cHostLastValue(int32_t code);
/* How many opcodes from first to last answered answer. */
int cHostCountAnswers(int32_t first, int32_t last, int32_t answer);
void* cHostSymbol(const char* name);

#ifdef __cplusplus
}
#endif

#endif
