// The recording opcodes when the audio-file library is not beside the engine: the engine
// runs, and recording answers 11.
#include <string>

#include <gtest/gtest.h>

#include "EngineSession.h"
#include "RecordingTestSupport.h"

using namespace recording_test;

namespace {

TEST(EngineWithoutAudioFileLibrary, RecordingOpcodesAnswerEleven)
{
    EngineSession session;
    ASSERT_EQ(session.result, KE_RESULT_DONE);
    const std::string path = freshFolder() + "/never.wav";
    EXPECT_EQ(EngineSession::setFile(path, 0, 16, 0), KE_RESULT_NO_AUDIOFILE_LIBRARY);
    EXPECT_EQ(op(KE_ENGINE_RECORDING_START), KE_RESULT_NO_AUDIOFILE_LIBRARY);
    EXPECT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_NO_AUDIOFILE_LIBRARY);
    EXPECT_EQ(fileSize(path), -1);
    // The engine itself goes on.
    session.startBlocks();
    const std::vector<HostReport> reports = session.poll();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].code, KE_HOST_DISK_LOAD);
}

}  // namespace
