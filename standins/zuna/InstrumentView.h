// The instrument view: a view whose controls edit the parameters of the engine it is
// registered with, and which shows that engine's breath, note and output peak.
//
// Its description's controls name engine parameters (the names of the preset format,
// <zuna/ZunaPresetFormat.h>); each control's range and default must lie inside the
// parameter's, and a parameter of whole numbers needs a control with whole steps.
//
// Application thread only, like every view (ZunaView).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <zuna/ZunaPresetFormat.h>

#include "ZunaView.h"

namespace korvex {
namespace Zuna {

class ZunaEngine;

class InstrumentView : public ZunaView {
public:
    // Binds the description to the engine's parameters; null, with the reason in
    // error, when it does not fit them.
    static std::unique_ptr<InstrumentView> create(ViewDescription description, std::string& error);

    Kind kind() const override { return Kind::Instrument; }
    // handle must be a live engine (EngineTable); it becomes the view's engine.
    int32_t registerWith(intptr_t handle) override;
    // handle must be the view's engine.
    int32_t unregisterFrom(intptr_t handle) override;

    // Shows and edits engine (null: none) from now on.
    void setEngine(ZunaEngine* engine);
    // The engine is going: a view registered with it is left with none.
    void forgetEngine(const ZunaEngine* engine);

protected:
    void readState(ShownState& state) override;
    double writeValue(size_t control, double value) override;

private:
    InstrumentView(ViewDescription description, std::vector<Preset::Param> params);

    std::vector<Preset::Param> _params;  // per control
    ZunaEngine* _engine = nullptr;
};

}  // namespace Zuna
}  // namespace korvex
