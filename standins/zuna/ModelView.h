// The model view: a view wired to a host's model (<zuna/ZunaModel.h>) instead of an
// engine. Its controls, displays and buttons name the model's parameters by number (a
// whole number from 0 to 65535, what a ParameterRef carries); it shows the values the
// model hands it and reports the user's edits, button presses and file choices to the
// model's parameter and command operations.
//
// A model view belongs to the model it was made with: registering (KSE_VIEW_REGISTER
// with that model's handle) adds it to the model's views and asks the model to notify
// them, so it shows the model's values at once; each idle tick asks again, since the
// model never pushes on its own. Unregistering, and destroying the view, remove it from
// the model first. A view that is not registered keeps what it showed last; its
// gestures change what it shows only, and its buttons do nothing.
//
// Application thread only, like every view (ZunaView); the model's notifications reach
// it from inside the calls it makes to the model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <zuna/ZunaModel.h>

#include "ZunaView.h"

namespace korvex {
namespace Zuna {

class ModelView : public ZunaView, public View {
public:
    // Binds the description to the model's parameter numbers; null, with the reason in
    // error, when it does not fit a model view (a parameter that is no number, a meter
    // or note display, which a model does not feed).
    static std::unique_ptr<ModelView> create(ViewDescription description, ModelInterface* model, std::string& error);
    ~ModelView() override;

    Kind kind() const override { return Kind::Model; }
    // handle must be the view's own model.
    int32_t registerWith(intptr_t handle) override;
    int32_t unregisterFrom(intptr_t handle) override;
    void leave() override;

    // From the model. Values: values[n] is parameter n, for the n of range (its last
    // field's low 16 bits 0xFFFF: up to count - 1); values that are not finite are not
    // taken. The single values and messages carry nothing this view shows.
    void onModelValue(int32_t value) override;
    void onModelParameters(const ParameterRange& range, const float* values, int32_t count) override;
    void onModelMessage(int32_t a, int32_t b, int32_t c) override;

protected:
    void readState(ShownState& state) override;
    double writeValue(size_t control, double value) override;
    // A parameter button sends its value; a file button asks for the file in an open or
    // save dialog (the user's folder choice and the type *.<extension>) and sends its
    // command with the path chosen. Cancelled: nothing.
    void press(size_t button) override;

private:
    ModelView(ViewDescription description, ModelInterface* model, std::vector<uint16_t> controlParams,
              std::vector<uint16_t> buttonParams);
    void chooseFile(size_t button);

    ModelInterface* _model;
    bool _registered = false;
    std::vector<uint16_t> _controlParams;  // per control
    std::vector<uint16_t> _buttonParams;   // per button; unused for file buttons
    std::vector<double> _reported;         // per control: the model's last value
};

}  // namespace Zuna
}  // namespace korvex
