#include "ModuleFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "LogLines.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

namespace korvex::test {

namespace {

std::ostringstream* capturedLog = nullptr;
std::streambuf* savedLogBuffer = nullptr;

// Each test gets a folder of its own below the program's home.
std::string testFolder()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* home = std::getenv("KX_TEST_HOME");
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return std::string(home != nullptr ? home : "/tmp") + "/" + name;
}

}  // namespace

FlagView::~FlagView() { ++flagViews().deleted; }

FlagViews& flagViews()
{
    static FlagViews views;
    return views;
}

ConfigurationView* makeFlagView(const std::wstring& descriptionFile, Zuna::Model* model)
{
    auto* view = new FlagView(descriptionFile, model);
    flagViews().made.push_back(view);
    return view;
}

std::string testPath(const std::string& name) { return testFolder() + "/" + name; }

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

LogCapture::LogCapture() : _active(capturedLog == nullptr)
{
    if (_active) {
        capturedLog = new std::ostringstream();
        savedLogBuffer = std::cout.rdbuf(capturedLog->rdbuf());
    }
}

LogCapture::~LogCapture()
{
    if (_active) {
        std::cout.rdbuf(savedLogBuffer);
        // Shown with the test's output, as the log would hold it.
        std::cout << capturedLog->str();
        delete capturedLog;
        capturedLog = nullptr;
    }
}

std::vector<std::string> LogCapture::messages()
{
    return messagesOf(linesOf(capturedLog != nullptr ? capturedLog->str() : std::string()));
}

int LogCapture::count(const std::string& message) { return countMessage(messages(), message); }

int LogCapture::countPrefix(const std::string& prefix) { return korvex::test::countPrefix(messages(), prefix); }

void ControllerModule::SetUp()
{
    const std::string folder = testFolder();
    std::filesystem::remove_all(folder);
    dataFolder = folder + "/data";
    std::filesystem::create_directories(dataFolder + "/GUI");
    std::filesystem::create_directories(folder + "/registry");
    setenv("KX_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    ASSERT_TRUE(writeRegistryString(L"Software\\Ovak\\Zef USB", L"base_dir", toWide(dataFolder), 1));

    ZefModule::setViewMaker(makeFlagView);
    module = std::make_unique<ZefModule>();
    module->initialize(nullptr, nullptr);
    input = makeFakeInput(1);
    output = makeFakeOutput(0);
    inputs = {input.get()};
    outputs = {output.get()};
    module->addView(&view);
}

void ControllerModule::TearDown()
{
    module.reset();
    ZefModule::setViewMaker(nullptr);
}

void ControllerModule::service() { module->serviceDevices(inputs, outputs); }

std::vector<float> ControllerModule::table()
{
    module->notifyViews();
    return view.values;
}

void ControllerModule::command(const char* name, const std::string& value)
{
    module->onCTRLCommand(0, name, toWide(value).c_str(), 0);
}

void ControllerModule::showAndRefresh()
{
    ASSERT_TRUE(module->showUI(nullptr));
    ASSERT_TRUE(module->isUIShown());
    service();
    out().sent.clear();
    out().frameOffsets.clear();
}

std::vector<Bytes> nrpn(int32_t number, uint8_t value, uint8_t channel)
{
    const uint8_t status = static_cast<uint8_t>(0xB0 | channel);
    return {{status, 0x63, static_cast<uint8_t>(number >> 4)},
            {status, 0x62, static_cast<uint8_t>(number & 0x0F)},
            {status, 0x06, value}};
}

}  // namespace korvex::test
