#include "RecordingModel.h"

#include <algorithm>

namespace zunatest {

RecordingModel::RecordingModel() : values(kCount, 0.0f) {}

void RecordingModel::notifyViews()
{
    calls.push_back("notify");
    ++notifications;
    for (korvex::Zuna::View* view : views)
        view->onModelParameters(korvex::Zuna::ParameterRange{0, 0xFFFF}, values.data(), kCount);
}

void RecordingModel::setParameter(const korvex::Zuna::ParameterRef& parameter, float value)
{
    calls.push_back("set " + std::to_string(parameter.number));
    edits.push_back({parameter.number, value});
    if (parameter.number < kCount)
        values[parameter.number] = value;
}

void RecordingModel::onCTRLCommand(int32_t, const char* name, const wchar_t* value, int32_t)
{
    calls.push_back(std::string("command ") + name);
    commands.push_back({name, value != nullptr ? value : L""});
}

void RecordingModel::addView(korvex::Zuna::View* view)
{
    calls.push_back("add");
    if (std::find(views.begin(), views.end(), view) == views.end())
        views.push_back(view);
}

void RecordingModel::removeView(korvex::Zuna::View* view)
{
    calls.push_back("remove");
    watchedWindowAliveAtRemove = watchedWindow != nullptr && IsWindow(watchedWindow);
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

}  // namespace zunatest
