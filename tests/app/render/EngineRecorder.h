// A recording stand-in for the application windows' engine: every call they make through
// engineCall is written down (opcode, a3, and the path of 307 and 530) and passed on to
// the real engine, except the opcodes a test has given an answer of its own, which the
// engine never sees.
//
// Installed for the life of the object (replaceEngineFunction); one at a time.
// Application thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <KorvexEngine.h>

namespace windowtest {

struct Call {
    int32_t opcode;
    intptr_t a3;
    std::string path;  // 307 and 530
    bool operator==(const Call&) const = default;
};
std::string describe(const std::vector<Call>& calls);

class EngineRecorder {
public:
    EngineRecorder();
    ~EngineRecorder();
    EngineRecorder(const EngineRecorder&) = delete;
    EngineRecorder& operator=(const EngineRecorder&) = delete;

    // Opcodes answered here with that result, not passed on. 302 answered here also
    // reports audio as running.
    std::map<int32_t, int32_t> answers;
    // When set, 306 reports this position here.
    std::optional<double> position;
    std::vector<Call> calls;

    std::vector<int32_t> opcodes() const;
    // The calls of that opcode.
    std::vector<Call> of(int32_t opcode) const;
    void forget() { calls.clear(); }

private:
    static int32_t entry(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, float f);

    EngineOpcodeFunction _previous;
};

}  // namespace windowtest
