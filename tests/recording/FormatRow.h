// A row of the recording opcodes' format tables: a format as the file-set opcode takes it
// and what the file then holds; a take started in it through the engine, and the check
// of the take read back.
#pragma once

#include <cstdint>
#include <string>

#include <KorvexEngine.h>
#include <gtest/gtest.h>

#include "EngineSession.h"
#include "RecordingTestSupport.h"

namespace recording_test {

struct FormatRow {
    int container;
    int bits;
    int extensible;
    int format;  // what the file holds
};

// The row as a trace names it.
inline std::string describe(const FormatRow& row)
{
    return "container " + std::to_string(row.container) + " bits " + std::to_string(row.bits) + " extensible " +
           std::to_string(row.extensible);
}

// Sets path as the recording file in the row's format and starts recording.
inline ::testing::AssertionResult startTake(const std::string& path, const FormatRow& row)
{
    if (const int32_t set = EngineSession::setFile(path, row.container, row.bits, row.extensible);
        set != KE_RESULT_DONE)
        return ::testing::AssertionFailure() << "the file set answered " << set;
    if (const int32_t started = op(KE_ENGINE_RECORDING_START); started != KE_RESULT_DONE)
        return ::testing::AssertionFailure() << "the start answered " << started;
    return ::testing::AssertionSuccess();
}

// A take read back holds the row's format, two channels at the rate and the counter
// unbroken.
inline ::testing::AssertionResult holdsTake(const ReadBack& back, const FormatRow& row, int rate)
{
    std::string faults;
    auto fault = [&](const std::string& what) { faults += (faults.empty() ? "" : "; ") + what; };
    if (back.info.format != row.format)
        fault("format " + std::to_string(back.info.format) + ", not " + std::to_string(row.format));
    if (back.info.samplerate != rate)
        fault("rate " + std::to_string(back.info.samplerate));
    if (back.info.channels != 2)
        fault(std::to_string(back.info.channels) + " channels");
    if (const std::string broken = counterBreak(counterValues(back)); !broken.empty())
        fault("the counter: " + broken);
    if (faults.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults;
}

}  // namespace recording_test
