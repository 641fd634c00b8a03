// The engine's audio devices as the tests that play on a JACK server choose them: the
// server's own device ("system"; another client with audio ports is listed as a device
// too, so the first or last JACK device may be someone else's), at 48000 Hz and a block
// size of the test's choice. Called on the test's thread, with the engine initialised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <KorvexEngine.h>

#include "EngineOp.h"

namespace korvex::test {

// What the device list gives (its two calls: the count, then the records).
inline std::vector<AudioDeviceRecord> audioDevices()
{
    int32_t count = -1;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, 0, reinterpret_cast<intptr_t>(&count)), KE_RESULT_DONE);
    std::vector<AudioDeviceRecord> records(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0) {
        int32_t written = -1;
        EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, reinterpret_cast<intptr_t>(records.data()),
                     reinterpret_cast<intptr_t>(&written), count),
                  KE_RESULT_DONE);
        records.resize(written > 0 ? static_cast<size_t>(written) : 0);
    }
    return records;
}

// The id of the JACK server's own device; -1 when it is not listed.
inline int32_t jackSystemDevice()
{
    for (const AudioDeviceRecord& record : audioDevices())
        if (record.hostApi == KE_HOSTAPI_JACK && std::string(record.name) == "system")
            return record.id;
    return -1;
}

// The JACK server's own device chosen at 48000 Hz and bufferSize frames; false when it is
// not listed or the engine refuses it.
inline bool chooseJackSystemDevice(uint32_t bufferSize = 256)
{
    const int32_t id = jackSystemDevice();
    return id >= 0 && op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id) == KE_RESULT_DONE &&
           op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, bufferSize) == KE_RESULT_DONE;
}

}  // namespace korvex::test
