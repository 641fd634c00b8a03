// The engine's recording singletons as the engine's initialisation makes them: the
// audio-file library loaded from the program's folder and the disk streamer running.
#pragma once

#include <gtest/gtest.h>

#include "engine/media/Sndfile.h"
#include "engine/media/Streamer.h"
#include "RecordingTestSupport.h"

namespace recording_test {

// Ends the running streamer (every queued request is carried out first); the next
// Streamer::getInstance starts a new one.
inline void endStreamer()
{
    int done = 0;
    korvex::Streamer::getInstance()->die(&done);
    korvex::Streamer::forgetInstance();
}

class RecordingEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        captureLog();
        ASSERT_TRUE(korvex::Sndfile::getInstance()->load(binFolder() + "/libsndfile_x86.dll"));
        korvex::Streamer::getInstance();
    }
    void TearDown() override
    {
        endStreamer();
        korvex::Sndfile::destroyInstance();
        // Kept for a look after a failure.
        const char* home = std::getenv("KX_TEST_HOME");
        std::ofstream(std::string(home != nullptr ? home : "/tmp") + "/captured.log")
            << logBuffer().textFrom(0);
    }
};

}  // namespace recording_test
