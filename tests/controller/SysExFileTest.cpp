// ".syx" files: saving the set-ups, loading them with the table merged in, and the
// refusal of malformed files before anything is merged or sent.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModuleFixture.h"

using namespace korvex;
using namespace korvex::test;

namespace {

const Bytes kSensorDump = {0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 0x10, 0x20, 0x30, 0x40, 0x07, 0x7F, 0xF7};
const Bytes kControllerDump = {0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x0B, 0x03, 0x01, 0x40, 0x78,
                               0x02, 0x7F, 0x00, 0x77, 0x00, 0x7F, 0x7F, 0xF7};
// Another controller set-up, for the parts a file gives.
const Bytes kOtherControllerDump = {0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x0B, 0x0A, 0x0B, 0x0C, 0x0D,
                                    0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0xF7};

class ControllerFiles : public ControllerModule {
protected:
    void SetUp() override
    {
        ControllerModule::SetUp();
        // The table holds both set-ups, as the controller reported them.
        module->parseSysEx(kSensorDump.data(), uint32_t(kSensorDump.size()));
        module->parseSysEx(kControllerDump.data(), uint32_t(kControllerDump.size()));
        showAndRefresh();
    }

    std::string fileWith(const std::string& name, const Bytes& bytes)
    {
        const std::string path = testPath(name);
        writeFile(path, bytes);
        return path;
    }
};

TEST_F(ControllerFiles, SavedSetupsHoldTheDumpLayout)
{
    command("save:sen", testPath("sensor"));
    command("save:per", testPath("first.syx"));
    command("save:con", testPath("second.SYX"));

    EXPECT_EQ(readFile(testPath("sensor.syx")), kSensorDump);
    EXPECT_EQ(readFile(testPath("first.syx")), kControllerDump);
    EXPECT_EQ(readFile(testPath("second.SYX.syx")), kControllerDump);
    EXPECT_FALSE(std::filesystem::exists(testPath("first.syx.syx")));
}

TEST_F(ControllerFiles, SavingClampsEveryValueToADataByte)
{
    set(1, 3.0f);
    set(35, -2.0f);
    set(36, 400.0f);
    command("save:sen", testPath("sensor.syx"));
    command("save:con", testPath("controller.syx"));
    Bytes sensor = kSensorDump;
    sensor[7 + 1] = 0x7F;
    Bytes controller = kControllerDump;
    controller[7 + 3] = 0x00;
    controller[7 + 4] = 0x7F;
    EXPECT_EQ(readFile(testPath("sensor.syx")), sensor);
    EXPECT_EQ(readFile(testPath("controller.syx")), controller);
}

TEST_F(ControllerFiles, SavingToAMissingFolderIsLogged)
{
    LogCapture log;
    command("save:sen", testPath("no such folder/sensor"));
    EXPECT_EQ(log.count("_sysexFileBuffer write error2"), 1);
    EXPECT_EQ(log.count("onCTRLCommand name=save:sen value=" + testPath("no such folder/sensor")), 1);
}

TEST_F(ControllerFiles, LoadingASensorFileSendsItThenAsksAgain)
{
    Bytes file = kSensorDump;
    file[7] = 0x55;
    command("load:sen", fileWith("sensor.syx", file));
    EXPECT_TRUE(out().sent.empty()) << "nothing is sent before the next block";
    service();
    EXPECT_EQ(out().sent, std::vector<Bytes>{file});
    service();
    EXPECT_EQ(sysexBlocks(out()).size(), 4u) << "the file, then identity and both dump requests";
}

TEST_F(ControllerFiles, LoadingTheFirstPartTakesTheRestFromTheTable)
{
    command("load:per", fileWith("first.syx", kOtherControllerDump));
    service();
    Bytes expected = kControllerDump;
    std::copy(kOtherControllerDump.begin() + 7, kOtherControllerDump.begin() + 10, expected.begin() + 7);
    EXPECT_EQ(out().sent, std::vector<Bytes>{expected});
}

TEST_F(ControllerFiles, LoadingTheSecondPartTakesTheFirstFromTheTable)
{
    command("load:con", fileWith("second.syx", kOtherControllerDump));
    service();
    Bytes expected = kOtherControllerDump;
    std::copy(kControllerDump.begin() + 7, kControllerDump.begin() + 10, expected.begin() + 7);
    EXPECT_EQ(out().sent, std::vector<Bytes>{expected});
}

TEST_F(ControllerFiles, APartialFileKeepsItsLengthAndItsEnd)
{
    const Bytes partial = {0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x02, 0x21, 0x22, 0xF7};
    command("load:con", fileWith("partial.syx", partial));
    service();
    const Bytes merged = {0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x02, 0x03, 0x01, 0xF7};
    ASSERT_EQ(out().sent, std::vector<Bytes>{merged});
    service();  // the refresh that follows a load

    out().sent.clear();
    command("load:per", fileWith("partial.syx", partial));
    service();
    EXPECT_EQ(out().sent, std::vector<Bytes>{partial});
}

struct BadFile {
    const char* what;
    const char* command;
    Bytes bytes;
    const char* line;
};

TEST_F(ControllerFiles, MalformedFilesAreRefusedBeforeAnythingIsSent)
{
    Bytes countFF = kSensorDump;
    countFF[6] = 0xFF;
    Bytes overlong(64, 0x00);
    std::copy(kControllerDump.begin(), kControllerDump.begin() + 7, overlong.begin());
    overlong[6] = 0xFF;
    overlong.back() = 0xF7;
    Bytes twelve = {0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xF7};
    Bytes otherMaker = kControllerDump;
    otherMaker[1] = 0x43;
    Bytes noF7 = kSensorDump;
    noF7.back() = 0x00;
    Bytes noF0 = kSensorDump;
    noF0.front() = 0x00;
    Bytes request = {0xF0, 0x47, 0x7F, 0x6D, 0x42, 0x00, 0x00, 0xF7};
    Bytes padded = kSensorDump;
    padded.push_back(0x00);

    const char* sensor = "bad SENSOR_SETUP_PARAMETERS file";
    const char* controller = "bad CONTROLLER_SETUP_PARAMETERS file";
    const char* unread = "getSysExBufferFromFile returned 0 with: ";
    const BadFile cases[] = {
        {"empty", "load:sen", {}, unread},
        {"65 bytes", "load:con", Bytes(65, 0xF0), unread},
        {"count byte FF", "load:sen", countFF, sensor},
        {"count FF in 64 bytes", "load:per", overlong, controller},
        {"twelve values", "load:per", twelve, controller},
        {"sensor file as controller set-up", "load:con", kSensorDump, controller},
        {"controller file as sensor set-up", "load:sen", kControllerDump, sensor},
        {"wrong manufacturer", "load:per", otherMaker, controller},
        {"missing F7", "load:sen", noF7, sensor},
        {"missing F0", "load:sen", noF0, sensor},
        {"a dump request", "load:con", request, controller},
        {"a byte after F7", "load:sen", padded, sensor},
    };
    for (const BadFile& c : cases) {
        const std::string path = fileWith("bad.syx", c.bytes);
        LogCapture log;
        command(c.command, path);
        service();
        EXPECT_TRUE(out().sent.empty()) << c.what;
        const std::string line = c.line == unread ? std::string(unread) + path : std::string(c.line);
        EXPECT_EQ(log.count(line), 1) << c.what;
    }

    // Neither a missing file nor a folder is read.
    LogCapture log;
    command("load:sen", testPath("missing.syx"));
    command("load:sen", testPath(""));
    service();
    EXPECT_TRUE(out().sent.empty());
    EXPECT_EQ(log.countPrefix(unread), 2);

    // The last good file is not sent again by a bad one that follows it.
    command("load:sen", fileWith("good.syx", kSensorDump));
    command("load:sen", fileWith("bad.syx", countFF));
    service();
    EXPECT_EQ(out().sent, std::vector<Bytes>{kSensorDump});
}

TEST_F(ControllerFiles, FileTypeAndCommandAreLogged)
{
    LogCapture log;
    const std::string path = fileWith("sensor.syx", kSensorDump);
    command("load:per", path);
    command("whatever", "x");
    EXPECT_EQ(log.count("FileType : 1"), 1);
    EXPECT_EQ(log.count("onCTRLCommand name=load:per value=" + path), 1);
    EXPECT_EQ(log.count("onCTRLCommand name=whatever value=x"), 1);
}

}  // namespace
