// The library's single entry point: checks the handle and arguments of each opcode and
// passes the call to the engine or view it names.
//
// Engine handles are checked against the table of live engines (EngineTable), view
// handles against the table of live views (ViewTable), before anything is read through
// them, so a stale or foreign handle fails safely.
#include <windows.h>
#include <zuna/ZunaAPI.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "EngineTable.h"
#include "InstrumentView.h"
#include "ModelView.h"
#include "ViewDescription.h"
#include "ViewTable.h"
#include "ZunaEngine.h"

using korvex::Zuna::EngineTable;
using korvex::Zuna::InstrumentView;
using korvex::Zuna::ModelInterface;
using korvex::Zuna::ModelView;
using korvex::Zuna::ViewDescription;
using korvex::Zuna::ViewTable;
using korvex::Zuna::ZunaEngine;
using korvex::Zuna::ZunaView;

namespace {

// The text KSE_VERSION reports: interface 1.100 (events keep their MIDI channel).
constexpr char kVersionText[] = "1100";
static_assert(sizeof(kVersionText) <= KSE_VERSION_TEXT_SIZE, "version text fits the host's buffer");

constexpr intptr_t kInstrumentView = 0;
constexpr intptr_t kModelView = 1;

// A model view of the host's model (the handle): neither 0 nor any handle of this
// library, and no engine to show.
int32_t createModelView(intptr_t handle, const char* path, intptr_t* viewOut, intptr_t engineHandle)
{
    if (handle == 0 || EngineTable::find(handle) != nullptr || ViewTable::find(handle) != nullptr ||
        engineHandle != 0 || path == nullptr) {
        return KSE_RESULT_FAILED;
    }
    ViewDescription description;
    std::string error;
    std::unique_ptr<ModelView> view;
    if (ViewDescription::load(path, description, error)) {
        view = ModelView::create(std::move(description), reinterpret_cast<ModelInterface*>(handle), error);
    }
    if (!view) {
        std::fprintf(stderr, "Zuna: no model view: %s\n", error.c_str());
        return KSE_RESULT_BAD_DESCRIPTION;
    }
    const intptr_t made = ViewTable::add(std::move(view));
    if (made == 0) {
        return KSE_RESULT_FAILED;
    }
    *viewOut = made;
    return KSE_RESULT_OK;
}

int32_t createView(intptr_t handle, const char* path, intptr_t* viewOut, intptr_t engineHandle, intptr_t kind)
{
    if (viewOut == nullptr) {
        return KSE_RESULT_FAILED;
    }
    *viewOut = 0;
    if (kind == kModelView) {
        return createModelView(handle, path, viewOut, engineHandle);
    }
    if (kind != kInstrumentView || handle != 0 || path == nullptr) {
        return KSE_RESULT_FAILED;
    }
    ZunaEngine* engine = nullptr;
    if (engineHandle != 0 && (engine = EngineTable::find(engineHandle)) == nullptr) {
        return KSE_RESULT_FAILED;
    }
    ViewDescription description;
    std::string error;
    std::unique_ptr<InstrumentView> view;
    if (ViewDescription::load(path, description, error)) {
        view = InstrumentView::create(std::move(description), error);
    }
    if (!view) {
        // The host's log is out of reach; standard error says why the view is missing.
        std::fprintf(stderr, "Zuna: no instrument view: %s\n", error.c_str());
        return KSE_RESULT_BAD_DESCRIPTION;
    }
    view->setEngine(engine);
    const intptr_t made = ViewTable::add(std::move(view));
    if (made == 0) {
        return KSE_RESULT_FAILED;
    }
    *viewOut = made;
    return KSE_RESULT_OK;
}

int32_t viewOpcode(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    if (opcode == KSE_VIEW_CREATE) {
        return createView(handle, reinterpret_cast<const char*>(a1), reinterpret_cast<intptr_t*>(a2), a3, a4);
    }
    // Registration names the engine (or model) in the handle and the view in argument 1.
    const bool registration = opcode == KSE_VIEW_REGISTER || opcode == KSE_VIEW_UNREGISTER;
    ZunaView* view = ViewTable::find(registration ? a1 : handle);
    if (view == nullptr) {
        return KSE_RESULT_FAILED;
    }
    switch (opcode) {
    case KSE_VIEW_REGISTER:
        return view->registerWith(handle);
    case KSE_VIEW_UNREGISTER:
        return view->unregisterFrom(handle);
    case KSE_VIEW_DESTROY:
        return ViewTable::destroy(handle) ? KSE_RESULT_OK : KSE_RESULT_FAILED;
    case KSE_VIEW_ATTACH:
        return view->attach(reinterpret_cast<HWND>(a1));
    case KSE_VIEW_IDLE:
        return view->idle();
    case KSE_VIEW_GET_SIZE:
        return view->size(reinterpret_cast<int*>(a1), reinterpret_cast<int*>(a2));
    default:
        return KSE_RESULT_UNKNOWN_OPCODE;
    }
}

}  // namespace

KXAPI int32_t zunaOpcode(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3,
                         intptr_t a4, intptr_t a5, intptr_t a6, float f)
{
    (void)a6;
    (void)f;
    switch (opcode) {
    case KSE_VERSION:
        if (a1 == 0) {
            return KSE_RESULT_FAILED;
        }
        std::memcpy(reinterpret_cast<char*>(a1), kVersionText, sizeof(kVersionText));
        return KSE_RESULT_OK;
    case KSE_CREATE:
        return EngineTable::create(reinterpret_cast<const KSE_CREATE_RECORD*>(a1),
                                   reinterpret_cast<intptr_t*>(a2));
    case KSE_DESTROY:
        return EngineTable::destroy(handle);
    case KSE_VIEW_REGISTER:
    case KSE_VIEW_UNREGISTER:
    case KSE_VIEW_CREATE:
    case KSE_VIEW_DESTROY:
    case KSE_VIEW_ATTACH:
    case KSE_VIEW_IDLE:
    case KSE_VIEW_GET_SIZE:
        return viewOpcode(handle, opcode, a1, a2, a3, a4);
    case KSE_SET_FORMAT:
    case KSE_STOP:
    case KSE_START:
    case KSE_PROCESS:
    case KSE_CHUNK_SAVE:
    case KSE_CHUNK_LOAD:
        break;
    default:
        return KSE_RESULT_UNKNOWN_OPCODE;
    }

    ZunaEngine* engine = EngineTable::find(handle);
    if (engine == nullptr) {
        return KSE_RESULT_FAILED;
    }
    switch (opcode) {
    case KSE_SET_FORMAT:
        return engine->setFormat(a4, a5);
    case KSE_STOP:
        return engine->stop();
    case KSE_START:
        return engine->start(a4 != 0);
    case KSE_PROCESS:
        return engine->process(reinterpret_cast<const KSE_EVENT_BLOCK*>(a1),
                               reinterpret_cast<float* const*>(a2), a4);
    case KSE_CHUNK_SAVE:
        return engine->saveChunk(reinterpret_cast<const void**>(a1),
                                 reinterpret_cast<uint32_t*>(a2));
    case KSE_CHUNK_LOAD:
        return engine->loadChunk(reinterpret_cast<const void*>(a1), a4);
    default:
        return KSE_RESULT_UNKNOWN_OPCODE;
    }
}
