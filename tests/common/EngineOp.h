// One call of engineOpcode as every test folder makes it: the five integer arguments keep
// their places (none is skipped, so a value given third is always the engine's third
// argument), each 0 when not given, and the float argument comes last.
#pragma once

#include <cstdint>

#include <KorvexEngine.h>

namespace korvex::test {

inline int32_t op(int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0, intptr_t a5 = 0,
                  float f = 0.0f)
{
    return engineOpcode(opcode, a1, a2, a3, a4, a5, f);
}

// A pointer as one of op's integer arguments.
template <typename T>
intptr_t arg(T* pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}

}  // namespace korvex::test
