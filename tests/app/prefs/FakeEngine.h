// A recording stand-in for engineOpcode: the audio and MIDI devices a test lays out, the
// engine's answers to the opcodes the preferences dialog sends (refusals included, as the
// opcode tables give them), and every call it received, in order.
//
// Installed for the life of the object (replaceEngineFunction); one at a time.
// Application thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <KorvexEngine.h>

namespace prefstest {

struct FakeAudioDevice {
    int32_t id;
    int32_t hostApi;
    std::string name;
    int32_t outputs;
    std::vector<int32_t> rates;
    std::vector<int32_t> bufferSizes;
};

struct FakeMidiDevice {
    int32_t id;
    std::string name;
    bool input;
};

// One call: the opcode and its third and fourth argument.
struct EngineCall {
    int32_t opcode;
    intptr_t a3;
    intptr_t a4;
    bool operator==(const EngineCall&) const = default;
};
std::string describe(const std::vector<EngineCall>& calls);

class FakeEngine {
public:
    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    std::vector<FakeAudioDevice> audio;
    std::vector<FakeMidiDevice> midi;
    // The engine's state.
    int32_t device = -1;
    int32_t rate = 44100;
    int32_t bufferSize = 512;
    int32_t pair = 0;
    bool playing = false;
    bool recording = false;
    std::set<int32_t> used;
    // Answers to refuse with: an audio device id that 281 refuses, MIDI ids that 511
    // refuses with their result, and the result of 300.
    std::set<int32_t> refusedAudio;
    std::map<int32_t, int32_t> refusedMidi;
    int32_t startResult = KE_RESULT_DONE;

    std::vector<EngineCall> calls;
    // Called with each call before it is answered.
    std::function<void(const EngineCall&)> observer;
    // The calls that change the engine: device, settings, pair, transport, MIDI devices,
    // recording stop.
    std::vector<EngineCall> changes() const;
    void forget() { calls.clear(); }

private:
    static int32_t entry(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, float f);
    int32_t answer(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    const FakeAudioDevice* current() const;
    template <typename T>
    int32_t list(const std::vector<T>& items, intptr_t a1, intptr_t a2, intptr_t a3);

    EngineOpcodeFunction _previous;
};

}  // namespace prefstest
