// The application windows' road to the host engine, and their record of audio starts.
//
// The windows that engine code builds in-process call engineOpcode through one function
// pointer, engineOpcode itself unless replaced (a test puts a recording stand-in there);
// every integer argument not named is 0 and the float argument 0.0.
//
// The modal dialogs stop audio while they run and start it again when they close; the
// result of every start they make is kept, so that a dialog knows whether the last start
// failed (it then starts audio when it closes although audio was not running when it
// opened: the dialog is the way back from a failed start). Until a window has started
// audio, the last start is the program's own at start-up, whose result the windows do
// not see: it counts as failed, since the program runs audio whenever it can and only a
// failed start leaves it stopped.
//
// Application thread only.
#pragma once

#include <cstdint>

#include <KorvexEngine.h>

namespace korvex::samplerapp {

int32_t engineCall(int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0,
                   intptr_t a5 = 0);
// A pointer as an opcode argument.
template <typename T>
intptr_t engineArgument(T* pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}

// Puts function in engineOpcode's place (null puts engineOpcode back); returns the one
// it replaced.
EngineOpcodeFunction replaceEngineFunction(EngineOpcodeFunction function);

// KE_ENGINE_AUDIO_START, its result kept.
int32_t startAudio();
// What a dialog tells the user when the audio it had stopped cannot be started again.
inline constexpr const wchar_t* kAudioStartFailed = L"Audio could not be started with these settings.\n"
                                                    L"Please choose other settings in the preferences.";
// Whether the last start failed (see above).
bool lastAudioStartFailed();

}  // namespace korvex::samplerapp
