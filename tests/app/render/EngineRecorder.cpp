/*
 * Puts a static function in front of the engine's entry point and finds the live recorder again
 * through a file-level pointer, because a plain function pointer carries no object. A call is
 * written down first and then answered from position, from answers, or by the function that was
 * installed before. The destructor puts that function back before it clears the pointer, so entry
 * is not reached without a recorder.
 */
#include "EngineRecorder.h"

#include "app/windows/EngineAccess.h"

namespace windowtest {

namespace {

EngineRecorder* g_recorder = nullptr;

}  // namespace

std::string describe(const std::vector<Call>& calls)
{
    std::string out;
    for (const Call& call : calls) {
        out += std::to_string(call.opcode) + "(" + std::to_string(call.a3);
        if (!call.path.empty())
            out += ", " + call.path;
        out += ") ";
    }
    return out;
}

EngineRecorder::EngineRecorder()
{
    g_recorder = this;
    _previous = korvex::samplerapp::replaceEngineFunction(&EngineRecorder::entry);
}

EngineRecorder::~EngineRecorder()
{
    korvex::samplerapp::replaceEngineFunction(_previous);
    g_recorder = nullptr;
}

std::vector<int32_t> EngineRecorder::opcodes() const
{
    std::vector<int32_t> out;
    for (const Call& call : calls)
        out.push_back(call.opcode);
    return out;
}

std::vector<Call> EngineRecorder::of(int32_t opcode) const
{
    std::vector<Call> out;
    for (const Call& call : calls)
        if (call.opcode == opcode)
            out.push_back(call);
    return out;
}

int32_t EngineRecorder::entry(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                              float f)
{
    EngineRecorder& self = *g_recorder;
    Call call{opcode, a3, {}};
    // The text is copied, so the record does not depend on the caller's buffer once the call has
    // returned.
    if ((opcode == KE_ENGINE_MIDI_LOAD || opcode == KE_ENGINE_RECORDING_FILE_SET) && a1 != 0)
        call.path = reinterpret_cast<const char*>(a1);
    self.calls.push_back(call);
    if (opcode == KE_ENGINE_MIDI_POSITION_GET && self.position && a1 != 0) {
        *reinterpret_cast<double*>(a1) = *self.position;
        return KE_RESULT_DONE;
    }
    // Looked up after position, which therefore wins when both would answer the same opcode.
    const auto answer = self.answers.find(opcode);
    if (answer == self.answers.end())
        return self._previous(opcode, a1, a2, a3, a4, a5, f);
    if (opcode == KE_ENGINE_AUDIO_ISPLAYING && a1 != 0)
        *reinterpret_cast<uint8_t*>(a1) = 1;
    return answer->second;
}

}  // namespace windowtest
