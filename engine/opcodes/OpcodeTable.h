// The opcode table behind engineOpcode: which opcodes exist, their names and handlers.
//
// Each opcode group lives in a file of its own and lists its opcodes in one array of
// OpcodeEntry; OpcodeTable.cpp names every group once. A new group adds its file, its
// function below and one line in OpcodeTable.cpp, and nothing else changes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

class EngineManager;

// One call of engineOpcode.
struct OpcodeCall {
    int32_t opcode;
    intptr_t a1;
    intptr_t a2;
    intptr_t a3;
    intptr_t a4;
    intptr_t a5;
    float f;
};

// Runs one opcode after the dispatcher has written its name line; examines the
// arguments and answers the opcode's result. Application thread.
using OpcodeHandler = int32_t (*)(EngineManager& engine, const OpcodeCall& call);

struct OpcodeEntry {
    int32_t opcode;
    const char* name;      // the opcode's name, also the message of its log line
    bool silent;           // writes no name line (status poll, MIDI position query)
    OpcodeHandler handler;
};

struct OpcodeGroup {
    const OpcodeEntry* entries;
    size_t count;
};

// The groups.
OpcodeGroup engineOpcodes();     // 260-263, 533, 534: EngineOpcodes.cpp
OpcodeGroup audioOpcodes();      // 265, 280-290, 300-302: AudioOpcodes.cpp
OpcodeGroup gainOpcodes();       // 506-508: GainOpcodes.cpp
OpcodeGroup midiOpcodes();       // 509-512: MIDIOpcodes.cpp
OpcodeGroup recordingOpcodes();  // 530-532: RecordingOpcodes.cpp
OpcodeGroup instrumentOpcodes(); // 330-334, 337, 338, 354-356: InstrumentOpcodes.cpp
OpcodeGroup playerOpcodes();     // 303-307: PlayerOpcodes.cpp
OpcodeGroup customModuleOpcodes(); // 320: CustomModuleOpcodes.cpp

class OpcodeTable {
public:
    // One opcode against the engine: a handled one writes its name line (unless silent),
    // then its handler examines the arguments; every other number answers
    // KE_RESULT_UNHANDLED at once. The thread that calls engineOpcode.
    static int32_t dispatch(EngineManager& engine, const OpcodeCall& call);

private:
    // The entry of a handled opcode; null for every other number.
    static const OpcodeEntry* find(int32_t opcode);
};

}  // namespace korvex
