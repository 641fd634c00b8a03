// libFuzzer target for the Standard MIDI File reader: any bytes are read as a file and, when
// the reader takes them, the file is initialised (length, merged track, bars) and walked as
// the player walks it. Built with clang's -fsanitize=fuzzer,address,undefined.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "engine/media/MIDIFile.h"
#include "engine/media/MIDIFileReader.h"

namespace {

// The log lines go nowhere: they would only slow the fuzzer down.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static NullBuffer null;
    std::cout.rdbuf(&null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
    if (file == nullptr)
        return 0;
    korvex::MIDIFile midi("fuzz.mid");
    if (korvex::readStandardMIDIFile(midi, file) && midi.init()) {
        // What a player asks of a loaded file.
        uint8_t status = 0, data1 = 0, data2 = 0;
        unsigned sum = 0;
        for (const auto& [time, event] : midi.getMergedTrack().events) {
            event->getBytes(status, data1, data2);
            sum += status + data1 + data2;
        }
        uint32_t cursor = 0;
        korvex::MIDIMeasure measure;
        for (double t = 0.0; t < midi.getLength() && midi.findMeasure(cursor, t, measure, false);)
            t = measure.end;
        if (midi.getNumBars() > korvex::MIDIFile::kMaxBars || midi.getLength() <= 0.0 || sum == 1u << 31)
            __builtin_trap();
    }
    std::fclose(file);
    return 0;
}
