// A controller module as the unit tests use it: initialised from a registry and a data
// folder of the test's own, with a configuration window that is only a flag, one fake
// MIDI input and one fake MIDI output, and a view of the library that copies what the
// module hands it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "FakeMIDIPorts.h"
#include "engine/graph/ZefModule.h"

namespace korvex::test {

// The configuration window: shown or not, no window behind it.
class FlagView : public ConfigurationView {
public:
    FlagView(const std::wstring& descriptionFile, Zuna::Model* model)
        : descriptionFile(descriptionFile), model(model)
    {
    }
    ~FlagView() override;
    void show(bool visible) override { shown = visible; }
    bool isShown() override { return shown; }

    std::wstring descriptionFile;
    Zuna::Model* model;
    std::atomic<bool> shown{true};
};

// The windows made so far (each made shown), and those deleted.
struct FlagViews {
    std::vector<FlagView*> made;
    int deleted = 0;
};
FlagViews& flagViews();
ConfigurationView* makeFlagView(const std::wstring& descriptionFile, Zuna::Model* model);

// A view of the library: keeps the last values the model handed it.
class CopyingView : public Zuna::View {
public:
    void onModelValue(int32_t) override {}
    void onModelParameters(const Zuna::ParameterRange& range, const float* values, int32_t count) override
    {
        ++calls;
        lastRange = range;
        this->values.assign(values, values + count);
    }
    void onModelMessage(int32_t, int32_t, int32_t) override {}

    int calls = 0;
    Zuna::ParameterRange lastRange{-1, -1};
    std::vector<float> values;
};

// A file below the test's folder.
std::string testPath(const std::string& name);
void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

// The log lines written while an object of this class lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // The messages (text after the line head) of the lines written so far.
    std::vector<std::string> messages();
    int count(const std::string& message);
    int countPrefix(const std::string& prefix);

private:
    bool _active;
};

class ControllerModule : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One block's service of the fake input and output.
    void service();
    // The module's table, as a view gets it.
    std::vector<float> table();
    float parameter(int32_t number) { return table().at(static_cast<size_t>(number)); }
    void set(int32_t number, float value) { module->setParameter(Zuna::ParameterRef{0, uint16_t(number)}, value); }
    void command(const char* name, const std::string& value);
    // Shows the window and services one block, then forgets what was sent.
    void showAndRefresh();

    FakePort& in() { return fakePort(input.get()); }
    FakePort& out() { return fakePort(output.get()); }

    std::string dataFolder;
    std::unique_ptr<ZefModule> module;
    std::unique_ptr<MIDIDevice> input;
    std::unique_ptr<MIDIDevice> output;
    std::vector<MIDIDevice*> inputs;
    std::vector<MIDIDevice*> outputs;
    CopyingView view;
};

// The three controller messages of one parameter on a channel.
std::vector<Bytes> nrpn(int32_t number, uint8_t value, uint8_t channel = 0);

}  // namespace korvex::test
