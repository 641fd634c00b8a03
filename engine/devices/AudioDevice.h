// The graph module of one audio device stream.
#pragma once

#include <portaudio.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <win32/WinTypes.h>

#include "engine/graph/Module.h"

namespace korvex {

class DeviceManager;
class GraphManager;
class Instance;
class Semaphore;
struct StreamLink;

// Owns one PortAudio callback stream (32-bit float, non-interleaved, dither off) on one
// device of the device manager's list. The audio device factory makes it, bound to a
// context; the graph holds it as the current audio device and deletes it when another is
// chosen or the graph goes away, which closes a running stream and gives the binding
// back. The device manager's play and stop steps call onPlay and onStop.
//
// The stream carries the graph's stereo output on device outputs 2k and 2k+1 for the
// output stereo pair k, and only the output channels that this needs (all the device has
// when it has fewer); a device with one output plays the left channel. A duplex device
// also opens up to two inputs.
//
// Threads: everything but the stream callback runs on the application thread, under the
// context's play lock where the device manager holds it. The callback runs on
// PortAudio's thread: it runs the context's pre step, the graph's block and the post step
// and stores the stream's CPU load; it allocates nothing, takes no blocking lock, and
// writes a log line only on its first call. The callback and onPlay meet only through
// the first-callback flag and the semaphore; buffers, channel counts and the stereo pair
// change only while no stream is open. The callback reaches the device through the
// stream's StreamLink, which a stream left open after its device was lost keeps.
//
// A device lost while playing (its JACK server stopped or killed, a card that failed) is
// noticed by checkStream, which the engine's status poll and onStop run; the take that is
// being recorded keeps what the blocks before the loss brought.
class AudioDevice : public Module {
public:
    // name is not used: the name and the host details come from the device manager's
    // record of id.
    AudioDevice(const std::string& name, int32_t id, uint32_t inputChannels,
                uint32_t outputChannels, int32_t direction);
    ~AudioDevice() override;

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Makes the buffers of the current buffer size and the first-callback semaphore.
    void onInitialize() override;
    // Remakes the buffers for the new buffer size; takes effect at the next onPlay.
    void setDSPInfo(DSPInfo* dspInfo) override;
    void buildStreamParameters();

    // Opens and starts the stream and waits up to 5000 ms for its first callback. True
    // once audio flows; on any failure no stream is left open.
    bool onPlay();
    // Closes the stream. False when the device was not playing. A stream whose host would
    // wait for it while closing (JACK, whose server went away) is left open instead, its
    // callbacks cut off from the device: stop returns at once either way.
    bool onStop();
    // Application thread, while playing: false, with an error line the first time, once
    // the stream has died: PortAudio finished it by itself, it is no longer active, or its
    // callbacks stopped coming. True while it runs, and when nothing plays.
    bool checkStream();
    // Marks the device in use; starts it when the context plays already.
    void acquire();
    // Gives the binding back and stops the device.
    void release();

    // Append the sample rates and buffer sizes the device accepts.
    bool listAvailableSampleRates(std::vector<int32_t>& rates);
    bool listAvailableBufferSizes(std::vector<int32_t>& sizes);
    // Refused while playing and for a pair beyond the device's outputs.
    bool setOutputStereoPair(int32_t pair);
    int32_t getOutputStereoPair() const;
    // The running stream's output latency; false without a stream.
    bool getLatencyMs(double& milliseconds);
    // The control panel of a device whose host API has one; none here: false.
    bool showAsioPanel(HWND window);

    int32_t getId() const;
    Instance* getInstance() const;
    bool isPlaying() const;
    void updateCpuLoad();

private:
    // userData: the stream's StreamLink.
    static int paCallback(const void* input, void* output, unsigned long frameCount,
                          const PaStreamCallbackTimeInfo* timeInfo,
                          PaStreamCallbackFlags statusFlags, void* userData);
    static void paFinished(void* userData);
    int streamCallback(const void* input, void* output, unsigned long frameCount);
    void reportPaError(const char* function, PaError error);
    // Closes the stream after a failed start, so that no callback reaches the device.
    void closeFailedStream();
    // Closes the stream and frees its link.
    void closeStream();
    // Whether closing the stream would wait for a server that is gone.
    bool closingWaitsForServer() const;
    // Leaves the lost stream open, cut off from the device, and forgets it.
    void abandonStream();
    bool makeBuffers();
    void freeBuffers();
    bool hasBuffers() const;
    // The rate at which buffer sizes are tried: the current one when the device takes
    // it, else the device's default rate.
    double bufferSizeTestRate();

    Instance* _instance;
    bool _playing;
    int32_t _id;
    int32_t _direction;
    PaStream* _stream;
    PaStreamParameters _inputParameters;
    PaStreamParameters _outputParameters;
    int32_t _hostKind;
    int32_t _inputDevice;
    int32_t _outputDevice;
    int32_t _outputStereoPair;
    uint32_t _inputChannels;
    uint32_t _outputChannels;
    uint32_t _numStreamInputs;
    uint32_t _numStreamOutputs;
    // The graph's left and right output; the right one is scratch on a one-output device.
    float** _outputBuffers;
    float** _inputBuffers;
    uint32_t _bufferFrames;
    std::atomic<bool> _firstCallback;
    std::string _name;
    Semaphore* _semaphore;
    // The buffer sizes that opened at the last test, answered while a stream is open.
    std::vector<int32_t> _testedBufferSizes;
    // Taken by onPlay before the stream opens; the callback uses only these.
    DeviceManager* _devices;
    GraphManager* _graph;
    // The open stream's user data; null without a stream.
    StreamLink* _link;
    // checkStream found the running stream dead.
    bool _lost;
};

}  // namespace korvex
