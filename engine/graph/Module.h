// The base of every element of the audio graph.
#pragma once

#include <cstdint>
#include <vector>

#include <KorvexEngine.h>
#include <win32/WinTypes.h>

#include "engine/Contextual.h"

namespace korvex {

class Context;
class DSPInfo;

// A module is made without a context; initialize gives it the context and the current
// DSP settings, setDSPInfo follows each change of rate or buffer size, start and stop
// bracket processing, and its owner (normally the graph) deletes it.
//
// process, processMidi and timeInfo run on the block thread (the audio callback or the
// offline render thread) inside the graph's block, under the graph's lock; they must not
// allocate, wait for a lock or write log lines. Every other operation runs on the
// application thread. Every default does nothing and answers false where it answers.
//
// Audio buffers are arrays of per-channel pointers to 32-bit float samples.
class Module : public Contextual {
public:
    Module();
    ~Module() override = default;

    // Stores the context and the settings, runs onInitialize; true.
    virtual bool initialize(Context* context, DSPInfo* dspInfo);
    // Where a subclass allocates what depends on the DSP settings.
    virtual void onInitialize();
    // Stores the pointer; a subclass calls this default and then adapts.
    virtual void setDSPInfo(DSPInfo* dspInfo);
    virtual void start();
    virtual void stop();
    virtual bool showUI(HWND parent);
    // flag: the graph always passes 1.
    virtual bool closeUI(int32_t flag);
    virtual bool isUIShown();
    // Hands out a block that the module keeps owning until saveChunkEnd.
    virtual bool saveChunk(void** data, uint32_t* size);
    virtual bool saveChunkEnd();
    virtual bool loadChunk(const void* data, uint32_t size);
    // timeBlock: a 64-byte block of transport information.
    virtual void timeInfo(void* timeBlock, double time);
    // accumulate: add into the outputs instead of overwriting them. A module without
    // outputs is handed null outputs.
    virtual void process(float** inputs, float** outputs, uint32_t frames, bool accumulate);
    virtual void processMidi(std::vector<MIDIEvent>* events, float** inputs, float** outputs,
                             uint32_t frames, int32_t flag);

    DSPInfo* getDSPInfo() const { return _dspInfo; }
    uint32_t getNumInputs() const { return _numInputs; }
    uint32_t getNumOutputs() const { return _numOutputs; }

protected:
    DSPInfo* _dspInfo;
    uint32_t _numInputs;
    uint32_t _numOutputs;
};

// For hosts that keep a musical transport. tempo in beats per minute; position and
// barStart in quarter notes; numerator and denominator of the time signature (a bar
// length that is not a positive finite number of quarter notes counts as 4). The frame
// count is never negative; an answer beyond the 32-bit range is the largest count, and
// any input that is not a number gives 0.
int32_t samplesToNextBar(double tempo, double position, double barStart, double numerator,
                         double denominator, double sampleRate);
// Frames until the next whole quarter note, or until the end of the bar when that is
// nearer.
int32_t samplesToNextBeat(double tempo, double position, double barStart, double numerator,
                          double denominator, double sampleRate);

}  // namespace korvex
