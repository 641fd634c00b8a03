/*
 * Binds the controls of a parsed view description to parameters of an engine, then reads and
 * writes that engine through them. create checks the description and builds _params, one entry per
 * control in the same order, so a control's index also picks its parameter. The engine pointer is
 * borrowed: it comes from EngineTable or setEngine, is not deleted here, and has to be cleared
 * with forgetEngine before the engine goes away.
 */
#include "InstrumentView.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <zuna/ZunaAPI.h>

#include "EngineTable.h"
#include "ZunaEngine.h"

namespace korvex {
namespace Zuna {

namespace {

// NaN compares unequal to itself and so counts as not whole.
bool whole(double x)
{
    return x == std::round(x);
}

}  // namespace

std::unique_ptr<InstrumentView> InstrumentView::create(ViewDescription description, std::string& error)
{
    if (!description.buttons.empty()) {
        error = "the instrument view has no buttons";
        return nullptr;
    }
    std::vector<Preset::Param> params;
    for (const ViewControl& control : description.controls) {
        if (control.kind == ViewControl::Kind::Display) {
            error = "the instrument view has no value displays";
            return nullptr;
        }
        int found = -1;
        for (int p = 0; p < Preset::kParamCount; ++p) {
            if (control.param == Preset::kParams[p].name) {
                found = p;
            }
        }
        if (found < 0) {
            error = "\"" + control.param + "\" is not a parameter of the engine";
            return nullptr;
        }
        const Preset::ParamInfo& info = Preset::kParams[found];
        // The engine keeps 32-bit floats: the range must fit once rounded to them.
        if (static_cast<float>(control.minimum) < info.minimum || static_cast<float>(control.maximum) > info.maximum) {
            error = "the range of \"" + control.param + "\" reaches outside the engine's";
            return nullptr;
        }
        // A step of 0 stands for a continuous control and is refused here. With minimum 0 and step
        // 1 the positions are 0, 1, 2; a step of 0.5 would land on 1.5.
        if (info.whole && !(control.step > 0.0 && whole(control.step) && whole(control.minimum) &&
                            whole(control.initial))) {
            error = "\"" + control.param + "\" takes whole numbers: its control needs whole steps";
            return nullptr;
        }
        params.push_back(static_cast<Preset::Param>(found));
    }
    return std::unique_ptr<InstrumentView>(new InstrumentView(std::move(description), std::move(params)));
}

InstrumentView::InstrumentView(ViewDescription description, std::vector<Preset::Param> params)
    : ZunaView(std::move(description)), _params(std::move(params))
{
}

int32_t InstrumentView::registerWith(intptr_t handle)
{
    ZunaEngine* engine = EngineTable::find(handle);
    if (engine == nullptr) {
        return KSE_RESULT_FAILED;
    }
    setEngine(engine);
    return KSE_RESULT_OK;
}

int32_t InstrumentView::unregisterFrom(intptr_t handle)
{
    // Only the address is compared, so the handle is not read through. The null test is needed
    // because handle 0 would otherwise match a view with no engine.
    if (_engine == nullptr || reinterpret_cast<intptr_t>(_engine) != handle) {
        return KSE_RESULT_FAILED;
    }
    setEngine(nullptr);
    return KSE_RESULT_OK;
}

void InstrumentView::setEngine(ZunaEngine* engine)
{
    _engine = engine;
    refreshAll();
}

void InstrumentView::forgetEngine(const ZunaEngine* engine)
{
    if (_engine == engine) {
        setEngine(nullptr);
    }
}

void InstrumentView::readState(ShownState& state)
{
    // state.values is left as it came, since there is no engine to read the values from.
    if (_engine == nullptr) {
        state.breath = 0;
        state.note = -1;
        state.peakDb = ShownState::kSilentDb;
        return;
    }
    const ParameterSet values = _engine->parameters();
    for (size_t i = 0; i < _params.size(); ++i) {
        state.values[i] = values[_params[i]];
    }
    const EngineActivity activity = _engine->activity();
    state.breath = activity.breath;
    state.note = activity.note;
    state.peakDb = ShownState::decibels(activity.peak);
}

double InstrumentView::writeValue(size_t control, double value)
{
    const float stored = static_cast<float>(value);
    if (_engine == nullptr) {
        return stored;
    }
    // The result is the engine's answer rather than the value asked for, so the two may differ.
    return _engine->setParameter(_params[control], stored);
}

}  // namespace Zuna
}  // namespace korvex
