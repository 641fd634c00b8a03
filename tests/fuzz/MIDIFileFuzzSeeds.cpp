// Writes the fuzzer's seed corpus: the MIDI test files of our own, good and damaged, into
// the folder given as the first argument; empties the folder given as the second (the
// corpus the fuzzer grows in its run).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "DamagedFiles.h"
#include "SmfWriter.h"
#include "TempoFile.h"

namespace fs = std::filesystem;
using namespace midifile_test;

namespace {

void write(const fs::path& folder, const std::string& name, const smf::Bytes& bytes)
{
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

smf::Bytes richFile()
{
    smf::Track conductor;
    conductor.tempo(0, 90).timeSignature(0, 6, 3).text(0, 3, "conductor").tempo(960, 140).timeSignature(1440, 2, 2);
    conductor.endOfTrack(960);
    smf::Track voices;
    voices.control(0, 0, 7, 100).raw(0, {0xC1, 0x10}).noteOn(0, 0, 60, 80).noteOn(0, 1, 64, 70);
    voices.raw(120, {0xE0, 0x00, 0x50}).raw(0, {0xD1, 0x40}).raw(0, {0xA0, 60, 30});
    voices.raw(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}).meta(0, 0x7F, {0x00, 0x01}).meta(0, 0x01, {'x'});
    voices.noteOff(240, 0, 60).raw(0, {64, 0}).noteOff(0, 1, 64).endOfTrack(1200);
    return smf::file(1, 480, {conductor, voices});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: midifile_fuzz_seeds SEED_FOLDER WORK_FOLDER\n";
        return 2;
    }
    const fs::path seeds = argv[1];
    const fs::path work = argv[2];
    fs::remove_all(seeds);
    fs::remove_all(work);
    fs::create_directories(seeds);
    fs::create_directories(work);
    write(seeds, "tempo-format0.mid", tempoFile(0));
    write(seeds, "tempo-format1.mid", tempoFile(1));
    write(seeds, "rich.mid", richFile());
    for (const DamagedCase& c : damagedCases())
        write(seeds, std::string(c.name) + ".mid", c.bytes);
    return 0;
}
