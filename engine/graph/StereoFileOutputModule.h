// The graph's recorder: records the two device output channels into a sound file.
//
// While recording, every block is clamped to -1..1 (a sample that is not a number
// becomes 0), interleaved into a preallocated buffer and handed to the file: through the
// disk streamer while the engine plays in real time, or written at once while the graph
// renders offline. A recording keeps the way it began: one begun in real time stays on
// the streamer even if the graph turns to offline rendering before it is stopped, so its
// frames stay in order.
//
// Threads: process runs on the audio thread (or the offline render thread) inside the
// graph's block; every other operation runs on the application thread. The block never
// waits: starting, stopping and opening are kept off a block in progress by a handshake
// in which only the application thread waits, at most for the end of that one block.
// A block that finds no request in the file (closing, no buffer) is not recorded.
//
// Lifecycle: no file -> openFile -> file open -> startRecording -> recording ->
// stopRecording -> no file (the streamer closes and deletes the file). A write to disk
// that fails, or a file that reaches the largest size its format can describe, ends the
// recording by itself; the file, complete up to that point, is closed the next time the
// application thread asks the recorder anything. A file still
// open when the module is deleted (engine shutdown) is closed then, its header complete.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/graph/Module.h"

namespace korvex {

class StreamedAudioFileWrite;

class StereoFileOutputModule : public Module {
public:
    StereoFileOutputModule();
    ~StereoFileOutputModule() override;

    // Allocates the interleave buffer for the DSP settings' buffer size.
    void onInitialize() override;
    // Reallocates the buffer for the new buffer size; audio is stopped. A new sample rate
    // ends the recording (warning line) and closes its file, also one opened but not yet
    // started: the file's header holds the rate it was made with.
    void setDSPInfo(DSPInfo* dspInfo) override;
    // inputs: left and right. outputs, accumulate: not used.
    void process(float** inputs, float** outputs, uint32_t frames, bool accumulate) override;

    // Creates the file for the next recording: container 0 WAV (extensible 1: with the
    // extensible header), 1 AIFF; bits 16, 24 or 32 (float). False while recording, while
    // a file is open, or when the file can't be created (a "File Recording" message box
    // tells the user why).
    bool openFile(const std::string& path, int container, int extensible, int bits);
    // False while recording or without a file.
    bool startRecording();
    // Closes the file: before returning while rendering offline, otherwise through the
    // streamer after its last samples. False when not recording.
    bool stopRecording();
    bool isRecording();
    // The recorded whole seconds and the file's size in KiB; the size is read from the
    // file at most once per recorded second.
    void getPosition(uint32_t& kilobytes, uint32_t& seconds);

private:
    void allocateBuffer();
    void record(float** inputs, uint32_t frames);
    // Block thread: the file failed; nothing of the block touches the file afterwards.
    void endByFailure();
    // Application thread: returns once no block is inside process.
    void waitForBlock();
    // Application thread, no block writing: closes the file and forgets it.
    void closeFile();
    // Application thread: closes a file whose recording ended by a failed write.
    void reapFailedRecording();
    // Application thread, audio stopped: closes a file made at another rate than the
    // settings' one.
    void endFileOfAnotherRate();

    float* _buffer;
    uint32_t _bufferFrames;
    StreamedAudioFileWrite* _file;
    std::atomic<bool> _recording;
    std::atomic<uint64_t> _recordedFrames;
    uint32_t _cachedSeconds;
    uint32_t _cachedKilobytes;
    // Set by the block thread while it is inside process.
    std::atomic<bool> _inBlock;
    std::atomic<bool> _endedByFailure;
    // Written before a recording starts, then only by the block thread.
    bool _direct;
};

}  // namespace korvex
