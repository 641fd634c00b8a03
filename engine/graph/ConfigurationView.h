// What the controller configuration module needs of its configuration window.
#pragma once

#include <string>

namespace korvex {

namespace Zuna {
class Model;
}

// The window in which the user edits the controller's set-up. The application provides
// it: its view of the Zuna engine library reports edits and commands to the model it was
// made with, and closing the window only hides it.
//
// Threads: made, shown and deleted on the application thread. isShown is also asked by
// the block thread once per block (through ZefModule::isUIShown): it must answer without
// waiting for a lock or allocating.
class ConfigurationView {
public:
    virtual ~ConfigurationView() = default;

    // Shows (true) or hides (false) the window and, when shown, makes it the active one.
    virtual void show(bool visible) = 0;
    // The window exists and is visible.
    virtual bool isShown() = 0;
};

// Makes the configuration window, shown, from the full path of its description file and
// the model its view reports to. The application installs one with
// ZefModule::setViewMaker before the first ZefModule::showUI; the module owns the result.
using ConfigurationViewMaker = ConfigurationView* (*)(const std::wstring& descriptionFile,
                                                      Zuna::Model* model);

}  // namespace korvex
