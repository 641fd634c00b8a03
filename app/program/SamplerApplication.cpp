/*
 * Runs the program's start and exit as fixed sequences of engine calls. The start initializes the
 * engine, lists and chooses audio devices, then MIDI devices, and only then starts audio and adds
 * the instrument. The registry key built in the constructor serves both the listing guards and the
 * stored device choice.
 */
#include "app/program/SamplerApplication.h"

#include <sstream>

#include <KorvexProduct.h>

#include "app/program/EngineCall.h"
#include "runtime/MessageBoxes.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

constexpr RegistryScope kCurrentUser = 0;

}  // namespace

SamplerApplication::SamplerApplication()
{
    // The key is relative to the current user, whose scope is passed separately; "SA" follows the
    // product name without a separator.
    std::wostringstream key;
    key << L"Software\\" << toWide(kFirmName) << L"\\" << toWide(kProductName) << L"SA";
    _keyPath = key.str();
}

SamplerApplication::~SamplerApplication() = default;

bool SamplerApplication::init()
{
    KVX::Application::init();
    // The engine enumerates the machine's audio and MIDI devices inside
    // KE_ENGINE_INITIALIZE, so both guards are written before it: a driver that crashes or
    // hangs there leaves them behind for the next start to report.
    checkListingGuard(L"listingaudiodevices", "Last audio devices listing failed or is not finished yet!",
                      L"Last audio devices listing failed or is not finished yet.\n"
                      L"Please update your drivers or try removing some audio devices.");
    checkListingGuard(L"listingmididevices", "Last MIDI devices listing failed or is not finished yet!",
                      L"Last MIDI devices listing failed or is not finished yet.\n"
                      L"Please update your drivers or try removing some MIDI devices.");
    callEngine(KE_ENGINE_INITIALIZE);

    listAudioDevices();
    // Choosing falls back to the first listed device, so it needs a list that is not empty.
    if (!_audioDevices.empty())
        chooseAudioDevice();
    // Cleared only after the choice too: a crash while choosing the audio device leaves both
    // guards, one while choosing MIDI devices leaves just the MIDI guard.
    deleteRegistryValue(_keyPath, L"listingaudiodevices", kCurrentUser);

    listMidiDevices();
    if (!_midiDevices.empty())
        chooseMidiDevices();
    deleteRegistryValue(_keyPath, L"listingmididevices", kCurrentUser);

    // Failed audio is reported but does not end the start; only the window call decides the
    // result.
    if (callEngine(KE_ENGINE_AUDIO_START) != KE_RESULT_DONE)
        messageBox(nullptr, L"init: Audio Engine Start Error",
                   L"Check Preferences. Maybe the current driver doesn't support this sample rate");
    callEngine(KE_ENGINE_INSTRUMENT_ADD);
    callEngine(KE_ENGINE_CUSTOM_MODULE_ADD);
    return callEngine(KE_ENGINE_INSTRUMENT_GUI_SHOW) == KE_RESULT_DONE;
}

bool SamplerApplication::startAudioAndInstrument()
{
    if (callEngine(KE_ENGINE_AUDIO_START) != KE_RESULT_DONE)
        messageBox(nullptr, L"init: Audio Engine Start Error", L"Please check sample rate");
    callEngine(KE_ENGINE_INSTRUMENT_ADD);
    callEngine(KE_ENGINE_CUSTOM_MODULE_ADD);
    callEngine(KE_ENGINE_INSTRUMENT_GUI_SHOW);
    return true;
}

bool SamplerApplication::exit()
{
    // Must come before the shutdown, because it asks the running engine for its current devices
    // and settings.
    storeDeviceChoice();
    callEngine(KE_ENGINE_AUDIO_STOP);
    callEngine(KE_ENGINE_SHUTDOWN);
    KVX::Application::exit();
    return true;
}

}  // namespace korvex::samplerapp
