// The interfaces through which a view of the Zuna engine library talks to a host
// object (a "model") instead of an engine, and through which the model talks back.
//
// A host passes its model, as a ModelInterface pointer, as the handle of
// KSE_VIEW_CREATE and KSE_VIEW_REGISTER (<zuna/ZunaAPI.h>). The library's view then
// registers itself with addView, reports the user's edits with setParameter and
// onCTRLCommand, asks for fresh values with notifyViews and leaves with removeView.
// The model keeps the registered views (it does not own them) and pushes values back
// through the View operations.
//
// Threads: the library calls the model on the host's application thread (the thread
// that drives the view's idle ticks and user input). A model may call its views from
// any thread, but never while the view is being destroyed: the view unregisters
// (removeView) before it goes, so a model that serialises its view list with its calls
// to the views is safe.
#pragma once

#include <cstdint>

namespace korvex {
namespace Zuna {

// The parameter a view edits: a group and, in the second 16-bit field, the number.
struct ParameterRef {
    uint16_t group;
    uint16_t number;
};
static_assert(sizeof(ParameterRef) == 4, "two 16-bit fields");

// A stretch of parameter numbers: first, and in the low 16 bits of last the final
// number; 0xFFFF there means "up to the end of the values handed over".
struct ParameterRange {
    int32_t first;
    int32_t last;
};
static_assert(sizeof(ParameterRange) == 8, "two 32-bit fields");

// A view of the library as a model sees it. Views are the library's objects; a model
// holds them only between addView and removeView.
class View {
public:
    virtual ~View() = default;
    // A single value pushed by the model; its meaning is agreed with the view's
    // description file.
    virtual void onModelValue(int32_t value) = 0;
    // The model's current parameter values: values[0 .. count-1] indexed by parameter
    // number; range names the stretch that changed.
    virtual void onModelParameters(const ParameterRange& range, const float* values,
                                   int32_t count) = 0;
    // A three-part message pushed by the model without its view-list lock held.
    virtual void onModelMessage(int32_t a, int32_t b, int32_t c) = 0;
};

// What a view reports to whoever it is wired to.
class ControllerListener {
public:
    // The view asks to be brought up to date: the model calls each registered view
    // (first an initialisation for a view that has not had one, then updates).
    virtual void notifyViews() = 0;
    // The user changed a parameter to value.
    virtual void setParameter(const ParameterRef& parameter, float value) = 0;
    // The user chose a command: name is a narrow text ("load:sen", "save:con", ...),
    // value a wide text (a file path); tag and extra are the view's own.
    virtual void onCTRLCommand(int32_t tag, const char* name, const wchar_t* value,
                               int32_t extra) = 0;
    virtual ~ControllerListener() = default;
};

// A model as the library sees it: a listener that also keeps the list of views.
// The host's Zuna::Model implements it (with its "views mutex" and the view list).
class ModelInterface : public ControllerListener {
public:
    // Register a view; registering one that is listed already changes nothing.
    virtual void addView(View* view) = 0;
    // Forget a view; one that is not listed changes nothing.
    virtual void removeView(View* view) = 0;
};

}  // namespace Zuna
}  // namespace korvex
