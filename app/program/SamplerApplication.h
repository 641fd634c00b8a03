// The program's application object: it starts the host engine, chooses the audio and MIDI
// devices from the preferences stored under the current user's registry key, starts
// audio, puts the instrument into graph slot 0, adds the controller-configuration module
// and shows the instrument's main window; at exit it writes the engine's device choice
// back and shuts the engine down. It also offers preset operations of its own on the
// instrument in slot 0.
//
// Everything it asks of the engine goes through engineOpcode. Application thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <KorvexEngine.h>

#include "gui/Application.h"

namespace korvex::samplerapp {

class SamplerApplication : public KVX::Application {
public:
    SamplerApplication();
    ~SamplerApplication() override;

    // The start sequence. True when the instrument's main window was shown: without it
    // there is nothing whose closing ends the message loop, so the entry does not run it.
    bool init() override;
    // Writes the device choice back, stops audio, shuts the engine down and unregisters
    // the window classes. Always true.
    bool exit() override;

    // Audio start, instrument, controller module and main window, as the last part of
    // the start sequence. Always true.
    bool startAudioAndInstrument();

    // Look-ups over the device lists made by init. Each writes its output only when it
    // finds a record; the bool ones are false at once for an empty list.
    // The first audio record of that host API whose name is exactly name.
    bool findAudioDevice(const std::wstring& name, int32_t hostApi, int32_t& id) const;
    bool findAudioDeviceByName(const std::wstring& name, int32_t& id) const;
    bool findMidiDevice(const std::wstring& name, int32_t& id) const;
    bool audioDeviceName(std::wstring& name, int32_t id) const;
    bool midiDeviceName(std::wstring& name, int32_t id) const;
    // The host-API index of the first audio record with that id; -1 without one.
    int32_t audioDeviceApi(int32_t id) const;

    // Presets of the instrument in slot 0: a ".zuna" file holds exactly the bytes of its
    // state chunk. A load takes a regular file of 1 byte up to kMaxPresetSize; a save
    // replaces the file only once the whole chunk is written, so a failed save leaves the
    // old preset as it was. Failures are logged.
    static constexpr size_t kMaxPresetSize = 16u << 20;
    // True when the file was read whole and the instrument accepted it.
    bool loadChunkFile(const std::wstring& path);
    // The open dialog, then loadChunkFile; false when it was cancelled.
    bool loadZunaFile();
    // The save dialog, then the chunk written; true when it was written whole. False
    // when the dialog was cancelled or the instrument gave no chunk.
    bool saveZunaFile();
    // The chunk written to the user's default preset; true when it was written whole.
    bool saveDefault();
    // The user's default preset loaded when it exists; true when it was read whole and
    // the instrument accepted it.
    bool loadDefault();

    // The user's default preset: the product's application-data folder + "/default.zuna";
    // empty when the system gives no such folder.
    static std::wstring defaultPresetPath();
    // The registry key of the preferences, below the current user.
    const std::wstring& preferencesKey() const { return _keyPath; }

private:
    void checkListingGuard(const wchar_t* guard, const char* warning, const wchar_t* text);
    void listAudioDevices();
    void chooseAudioDevice();
    int32_t storedBufferSize(uint32_t stored) const;
    void listMidiDevices();
    void chooseMidiDevices();
    void enableProductMidiDevices();
    void storeDeviceChoice();
    bool saveChunkTo(const std::wstring& path);

    std::vector<AudioDeviceRecord> _audioDevices;
    std::vector<MIDIDeviceRecord> _midiDevices;
    std::wstring _keyPath;
};

// The registry value of the stored MIDI device at index: "mididevice0" + i below 10,
// "mididevice" + i from 10.
std::wstring midiDeviceValueName(int32_t index);

}  // namespace korvex::samplerapp
