/*
 * Connects a view description to a host model through numbered parameters and named commands.
 * Values come in one way: readState calls notifyViews, the model answers through
 * onModelParameters, and that fills _reported, which readState then copies out. Edits go the other
 * way, through writeValue and press. _registered gates the traffic to the model, so registerWith
 * has to succeed before a press has an effect. The model pointer is borrowed and must outlive the
 * registration.
 */
#include "ModelView.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <zuna/ZunaAPI.h>

#include "ViewTable.h"

namespace korvex {
namespace Zuna {

namespace {

// Room for the path a file dialog gives back, in characters.
constexpr size_t kPathChars = 1024;
// The group every parameter this view reports belongs to.
constexpr uint16_t kParameterGroup = 0;

// A parameter named by its number.
bool parameterNumber(const std::string& text, uint16_t& number)
{
    // from_chars for an unsigned type takes digits alone, so "-1", "+1" and " 1" fail. "12a" stops
    // at the a and fails the end test, and "70000" is above 65535. number is untouched on failure.
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
        return false;
    }
    number = static_cast<uint16_t>(value);
    return true;
}

std::wstring wide(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures. Because the size is given explicitly, the count includes no
    // terminating null; a failed conversion gives 0 and so an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    }
    return out;
}

}  // namespace

std::unique_ptr<ModelView> ModelView::create(ViewDescription description, ModelInterface* model, std::string& error)
{
    if (model == nullptr) {
        error = "no model";
        return nullptr;
    }
    if (!description.meters.empty() || !description.notes.empty()) {
        error = "a model view shows no meters and no notes";
        return nullptr;
    }
    std::vector<uint16_t> controlParams;
    for (const ViewControl& control : description.controls) {
        uint16_t number = 0;
        if (!parameterNumber(control.param, number)) {
            error = "\"" + control.param + "\" is not a parameter number";
            return nullptr;
        }
        controlParams.push_back(number);
    }
    std::vector<uint16_t> buttonParams;
    for (const ViewButton& button : description.buttons) {
        uint16_t number = 0;
        // File buttons have a command and no parameter number. They still get an entry, 0, so that
        // _buttonParams keeps the same index as the buttons.
        if (button.command.empty() && !parameterNumber(button.param, number)) {
            error = "\"" + button.param + "\" is not a parameter number";
            return nullptr;
        }
        buttonParams.push_back(number);
    }
    return std::unique_ptr<ModelView>(
        new ModelView(std::move(description), model, std::move(controlParams), std::move(buttonParams)));
}

ModelView::ModelView(ViewDescription description, ModelInterface* model, std::vector<uint16_t> controlParams,
                     std::vector<uint16_t> buttonParams)
    : ZunaView(std::move(description)), _model(model), _controlParams(std::move(controlParams)),
      _buttonParams(std::move(buttonParams))
{
    // The constructor's parameter has been moved from and hides the method of the same name, hence
    // this->. Until the model reports, a control shows its default.
    for (const ViewControl& control : this->description().controls) {
        _reported.push_back(control.initial);
    }
}

ModelView::~ModelView()
{
    // The model holds a pointer to a registered view, which must be gone before the object is.
    leave();
}

int32_t ModelView::registerWith(intptr_t handle)
{
    if (handle != reinterpret_cast<intptr_t>(_model)) {
        return KSE_RESULT_FAILED;
    }
    _model->addView(this);
    // Set before refreshAll, because readState asks the model for values only when the flag is
    // set.
    _registered = true;
    // Asks the model for its values and shows them.
    refreshAll();
    return KSE_RESULT_OK;
}

int32_t ModelView::unregisterFrom(intptr_t handle)
{
    if (!_registered || handle != reinterpret_cast<intptr_t>(_model)) {
        return KSE_RESULT_FAILED;
    }
    leave();
    return KSE_RESULT_OK;
}

void ModelView::leave()
{
    if (_registered) {
        // The cleared flag makes a second call do nothing, as when a view is unregistered and then
        // destroyed.
        _registered = false;
        _model->removeView(this);
    }
}

void ModelView::onModelValue(int32_t) {}

void ModelView::onModelMessage(int32_t, int32_t, int32_t) {}

void ModelView::onModelParameters(const ParameterRange& range, const float* values, int32_t count)
{
    if (values == nullptr || count <= 0) {
        return;
    }
    const int32_t first = std::max<int32_t>(range.first, 0);
    const int32_t lastField = range.last & 0xFFFF;
    // With count 10, a last field of 0xFFFF gives 9. With count 5 and a range of 3 to 8, last
    // becomes 4, so values is not read past its end.
    const int32_t last = lastField == 0xFFFF ? count - 1 : std::min(lastField, count - 1);
    for (size_t i = 0; i < _controlParams.size(); ++i) {
        const int32_t number = _controlParams[i];
        if (number >= first && number <= last && std::isfinite(values[number])) {
            _reported[i] = values[number];
        }
    }
}

void ModelView::readState(ShownState& state)
{
    if (_registered) {
        // The model hands its values to its views from inside this call.
        _model->notifyViews();
    }
    for (size_t i = 0; i < _reported.size(); ++i) {
        state.values[i] = _reported[i];
    }
}

double ModelView::writeValue(size_t control, double value)
{
    if (!_registered) {
        _reported[control] = value;
        return value;
    }
    const float sent = static_cast<float>(value);
    _model->setParameter(ParameterRef{kParameterGroup, _controlParams[control]}, sent);
    // Kept as the float that was sent, so 0.1 is shown with the rounding the model received.
    // Assigned after the call, it replaces anything the model reports during it.
    _reported[control] = sent;
    return sent;
}

void ModelView::press(size_t button)
{
    if (!_registered) {
        return;
    }
    const ViewButton& b = description().buttons[button];
    if (b.command.empty()) {
        _model->setParameter(ParameterRef{kParameterGroup, _buttonParams[button]}, static_cast<float>(b.value));
        return;
    }
    chooseFile(button);
}

void ModelView::chooseFile(size_t button)
{
    const ViewButton& b = description().buttons[button];
    const std::wstring extension = wide(b.extension);
    const std::wstring pattern = L"*." + extension;
    std::wstring kind = extension;
    // The extension is letters and digits (ViewDescription).
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](wchar_t ch) { return ch >= L'a' && ch <= L'z' ? static_cast<wchar_t>(ch - L'a' + L'A') : ch; });
    // Pairs of text and pattern, each ending with a null; the string's own null ends the list.
    std::wstring filter = kind + L" files (" + pattern + L")";
    // For the extension wav the filter becomes "WAV files (*.wav)", a null, "*.wav", a null. The
    // nulls are pushed one by one since appending a literal would stop at its null.
    filter.push_back(L'\0');
    filter += pattern;
    filter.push_back(L'\0');
    const std::wstring title = wide(b.title);
    std::vector<wchar_t> path(kPathChars, L'\0');

    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = window() != nullptr ? GetAncestor(window(), GA_ROOT) : nullptr;
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = path.data();
    request.nMaxFile = static_cast<DWORD>(path.size());
    request.lpstrTitle = title.c_str();
    request.lpstrDefExt = extension.c_str();
    request.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                    (b.saves ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);

    // Taken before the dialog opens, since this may no longer exist afterwards. The test below
    // looks the handle up first and reads _registered only when the view is still found.
    const intptr_t self = handle();
    const bool chosen = (b.saves ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request)) != FALSE;
    // The dialog's modal loop runs the host's timers and messages: the view may have been
    // destroyed (or unregistered) meanwhile.
    if (ViewTable::find(self) != this || !chosen || !_registered) {
        return;
    }
    path.back() = L'\0';
    _model->onCTRLCommand(0, b.command.c_str(), path.data(), 0);
}

}  // namespace Zuna
}  // namespace korvex
