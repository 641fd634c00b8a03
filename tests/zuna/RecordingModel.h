// A host model for the Zuna engine's model views: it keeps a table of 2048 parameter
// values that it hands every registered view when asked, and records what the views
// report and in which order (registration, notifications, edits, commands, removal).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <zuna/ZunaModel.h>

namespace zunatest {

class RecordingModel : public korvex::Zuna::ModelInterface {
public:
    static constexpr int kCount = 2048;

    struct Edit {
        int number;
        float value;
    };
    struct Command {
        std::string name;
        std::wstring value;
    };

    RecordingModel();

    // The interface the library calls.
    void notifyViews() override;
    void setParameter(const korvex::Zuna::ParameterRef& parameter, float value) override;
    void onCTRLCommand(int32_t tag, const char* name, const wchar_t* value, int32_t extra) override;
    void addView(korvex::Zuna::View* view) override;
    void removeView(korvex::Zuna::View* view) override;

    intptr_t handle() { return reinterpret_cast<intptr_t>(static_cast<korvex::Zuna::ModelInterface*>(this)); }

    // The table handed to the views; edits are stored into it, as a model keeps them.
    std::vector<float> values;
    std::vector<korvex::Zuna::View*> views;
    // "add", "notify", "set <n>", "command <name>", "remove", in call order.
    std::vector<std::string> calls;
    std::vector<Edit> edits;
    std::vector<Command> commands;
    int notifications = 0;
    // The window to look at when a view leaves: whether it still existed then.
    HWND watchedWindow = nullptr;
    bool watchedWindowAliveAtRemove = false;
};

}  // namespace zunatest
