// The controller configuration module: the graph's custom module, and the model of the
// controller's configuration window.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <KorvexEngine.h>
#include <win32/WinTypes.h>
#include <zuna/ZunaModel.h>

#include "engine/ZunaModel.h"
#include "engine/graph/ConfigurationView.h"
#include "engine/graph/Module.h"
#include "runtime/Mutex.h"

namespace korvex {

class MIDIDevice;

// Keeps the wind controller's set-up parameters and exchanges them with the controller.
//
// The configuration window's view reports the user's edits (setParameter) and file
// commands (onCTRLCommand) on the application thread; the module queues them. Once per
// block while the window is shown, the graph calls serviceDevices on the block thread:
// the module reads the controller's System Exclusive answers from every MIDI input into
// its parameter table and sends what is queued to every MIDI output. While the window is
// hidden, requests wait.
//
// Parameter numbers index a table of 2048 values: 0 to 5 the sensor set-up (block 0), 32
// to 42 the controller set-up (block 2: 32 to 34 its first part, 32 also the controller's
// channel, 35 to 42 its second part), 20 the controller's mode, 48 its firmware version; a
// number whose low four bits are 15 (15, 47, ...) asks for a reset of its block.
//
// Messages: a parameter is set with three controller messages on the module's channel
// (99: number >> 4, 98: number & 15, 6: the encoded value); blocks travel as System
// Exclusive dumps F0 47 dev 6D block 00 count values... F7 of manufacturer 0x47; the
// controller answers the universal identity request with its firmware version. A ".syx"
// file holds one dump exactly as it is sent.
//
// Threads. Application thread: construction, onInitialize, setParameter, onCTRLCommand,
// showUI, notifyView (from the views' notifications), saving files, the destructor. Block
// thread (inside the graph's block, under the graph's lock): serviceDevices and everything
// it calls (parseSysEx, the send operations). The two meet only through the three request
// mutexes ("resetRequests Mutex", "nrpnRequests Mutex", "loadFileRequest Mutex"), which
// the application thread takes waiting and the block thread only tries, and through single
// table values and flags that either writes atomically. Files are read only on the
// application thread: the block thread sends bytes read before. The block thread never
// waits for a lock and allocates nothing; it writes the log lines of failed sends and of
// the answers it parses.
class ZefModule : public Module, public Zuna::Model {
public:
    static constexpr int32_t kParameterCount = 2048;
    static constexpr int32_t kModeParameter = 20;
    static constexpr int32_t kChannelParameter = 32;
    static constexpr int32_t kFirmwareParameter = 48;
    static constexpr int32_t kSensorReset = 15;
    static constexpr int32_t kControllerReset = 47;
    static constexpr uint8_t kSensorBlock = 0;
    static constexpr uint8_t kControllerBlock = 2;
    // Bytes taken from one input per block.
    static constexpr uint32_t kInputBufferSize = 512;
    // The largest ".syx" file read.
    static constexpr uint32_t kSysExFileSize = 64;

    // What a "load:" command loads.
    enum FileType : uint8_t {
        kSensorSetupFile = 0,       // "load:sen": the sensor set-up
        kControllerFirstPart = 1,   // "load:per": parameters 32 to 34 from the file
        kControllerSecondPart = 2,  // "load:con": parameters 35 to 42 from the file
    };

    ZefModule();
    // Deletes the configuration window.
    ~ZefModule() override;

    ZefModule(const ZefModule&) = delete;
    ZefModule& operator=(const ZefModule&) = delete;

    // Application thread, before the module is first shown. The maker of the
    // configuration window; without one, showUI makes no window.
    static void setViewMaker(ConfigurationViewMaker maker);

    // Reads the data folder (base_dir) from the machine registry. Without it: an error
    // line, the message box "Cannot find data installation, please re-install", and the
    // process ends with exit code 1.
    void onInitialize() override;

    // Makes the configuration window on the first call, shows it again on later ones, and
    // asks the controller for its identity and set-ups at the next block. True.
    bool showUI(HWND parent) override;
    // The window exists and is shown. Also asked by the block thread.
    bool isUIShown() override;

    // Hands the view the whole parameter table: a copy of range whose last field's low 16
    // bits are 0xFFFF, the values, 2048.
    void notifyView(Zuna::View* view, const Zuna::ParameterRange& range);

    // A parameter number below 2048 (bytes 2 and 3 of the reference): stores the value and
    // queues the number, whole, for a parameter message, or for a reset when its low four
    // bits are 15. A reset of block 0 (15) or block 2 (47) reads the default set-up files
    // now, so the block thread only sends them. Other numbers are ignored.
    void setParameter(const Zuna::ParameterRef& parameter, float value) override;
    // "save:sen" saves the sensor set-up to the file value names, "save:per" and
    // "save:con" the controller set-up, at once; "load:sen", "load:per" and "load:con"
    // read and check the file now and queue it for sending. Every command is logged.
    void onCTRLCommand(int32_t tag, const char* name, const wchar_t* value, int32_t extra) override;

    // Block thread, once per block while isUIShown answers true. In this order: the
    // answers waiting in every input (only while the last System Exclusive send
    // succeeded); a requested refresh (mode, identity request, mode, dump request of
    // block 2, mode, dump request of block 0, to every output); queued resets; queued
    // parameters; a queued file. A request whose mutex is busy waits for the next block.
    virtual void serviceDevices(const std::vector<MIDIDevice*>& inputs,
                                const std::vector<MIDIDevice*>& outputs);

    // Block thread. The three controller messages of one parameter, at frame offsets 0, 1
    // and 2, on the module's channel.
    void sendNRPN(MIDIDevice* output, int32_t number, float value);
    // Block thread. The mode parameter with 0.6, then the request; the send's result
    // becomes the last-send flag and is returned. blockParameter 0x00 or 0x20.
    bool sendIdentityRequest(MIDIDevice* output);
    bool sendDumpRequest(MIDIDevice* output, uint8_t blockParameter);
    // Block thread, under the reset mutex. 15: the sensor and then the controller default
    // set-up; 47: the controller default set-up; any other number: nothing.
    void sendDefaultSetup(MIDIDevice* output, int32_t number);

    // Block thread. Every message of the size received bytes: parameter dumps of blocks
    // 0 and 2 go into the table, identity replies set the firmware version; anything else
    // is logged and skipped. Never reads beyond size.
    void parseSysEx(const uint8_t* bytes, uint32_t size);
    // A dump of length bytes (count + 8). Taken only when it is a whole, well-formed dump
    // of block 0 or 2 with 1 to the block's number of values; it also sets the module's
    // channel from its device byte.
    void parseParameterDump(const uint8_t* message, uint32_t length);
    // A universal message starting at message with available bytes up to the end of the
    // buffer. Returns its length (up to its F7); a reply of exactly 35 bytes sets the
    // firmware version (parameter 48) from bytes 9 to 12.
    uint32_t parseIdentityReply(const uint8_t* message, uint32_t available);

    // Application thread. The block's dump (blockParameter 0 or 32; anything else does
    // nothing and answers false) into path, with ".syx" appended unless path ends so.
    bool saveSysExFile(const std::wstring& path, int32_t blockParameter);

    // The value coding of the messages: every result is a data byte (0 to 127).
    static uint8_t encodeParameter(int32_t number, float value);
    static float decodeParameter(int32_t number, uint8_t byte);
    static uint8_t encodeScaled(float value);
    static float decodeScaled(uint8_t byte);
    static uint32_t countSysExStarts(const uint8_t* bytes, uint32_t size);
    // The index of the first F0, size when there is none.
    static uint32_t findSysExStart(const uint8_t* bytes, uint32_t size);
    // size bytes form one parameter dump of the block as a file or a reset sends it: F0
    // 47, device byte, 6D, the block, a count of 1 to the block's values (two bytes,
    // high first) that matches the size, data bytes only, F7.
    static bool isParameterDump(const uint8_t* bytes, uint32_t size, uint8_t block);

protected:
    // Both hand the view the whole table (notifyView with range {0, 0}).
    void initView(Zuna::View* view) override;
    void updateView(Zuna::View* view) override;

private:
    struct SysExBlock {
        uint8_t bytes[kSysExFileSize];
        uint32_t size;
    };

    struct ResetRequest {
        bool pending = false;
        std::vector<uint16_t> numbers;
        // What the resets send: the default files, or the built-in defaults.
        SysExBlock sensorSetup;
        SysExBlock controllerSetup;
    };

    struct ParameterRequest {
        bool pending = false;
        std::vector<uint16_t> numbers;
    };

    struct FileRequest {
        bool pending = false;
        uint8_t type = kSensorSetupFile;
        SysExBlock file;  // read and checked already
    };

    float getParameter(int32_t number);
    void storeParameter(int32_t number, float value);
    // encodeParameter; parameter 32's result also becomes the module's channel.
    uint8_t encodeAndFollow(int32_t number, float value);
    // Application thread: the default set-up file of the block below the data folder,
    // or the built-in default when the file is missing or is not the block's dump.
    SysExBlock readDefaultSetup(const wchar_t* fileName, uint8_t block);
    // Application thread: reads and checks the file of a "load:" command and queues it.
    void requestFileLoad(const std::wstring& path, uint8_t type);
    // Block thread, under the file mutex: the queued file with the table merged in.
    void loadSysExFile(MIDIDevice* output);

    static ConfigurationViewMaker _viewMaker;

    std::atomic<ConfigurationView*> _view;
    float _parameters[kParameterCount];
    std::wstring _productKey;
    std::wstring _dataFolder;
    std::atomic<uint8_t> _nrpnChannel;
    std::atomic<bool> _lastSendSucceeded;
    std::atomic<bool> _refreshRequested;

    // Block thread only.
    uint8_t _inputBuffer[kInputBufferSize];
    uint8_t _sysexFileBuffer[kSysExFileSize];
    std::vector<MIDIEvent> _nrpnEvents;

    // Application thread only: the table as the views are handed it.
    float _viewValues[kParameterCount];

    Mutex _resetMutex;
    ResetRequest _resetRequest;
    Mutex _nrpnMutex;
    ParameterRequest _parameterRequest;
    Mutex _fileMutex;
    FileRequest _fileRequest;
};

// Reads the whole file at path into buffer when it holds 1 to maximum bytes and returns
// its size; 0 (nothing read) for an empty, missing or unreadable file or one of more than
// maximum bytes. Application thread.
uint32_t getSysExBufferFromFile(const std::wstring& path, uint8_t* buffer, uint32_t maximum);

}  // namespace korvex
