// The application's calls of engineOpcode: every integer argument not named is 0 and the
// float argument 0.0.
#pragma once

#include <cstdint>

#include <KorvexEngine.h>

namespace korvex::samplerapp {

inline int32_t callEngine(int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0,
                          intptr_t a5 = 0)
{
    return engineOpcode(opcode, a1, a2, a3, a4, a5, 0.0f);
}

// A pointer as an opcode argument.
template <typename T>
intptr_t argument(T* pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}

}  // namespace korvex::samplerapp
