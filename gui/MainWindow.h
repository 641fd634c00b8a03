// The instrument's main window: a Window that holds the panels shown below the
// instrument's view and ends the program's message loop when it goes. Its owner (the
// instrument module) is opaque to the toolkit; the panels are owned and deleted with the
// window. The owner installs its own window procedure, which on WM_DESTROY detaches the
// object (user data 0) and hands it to NativeOwned::destroyFromWindow.
//
// Application thread only.
#pragma once

#include "gui/Window.h"
#include "gui/WindowPart.h"

namespace korvex::KVX {

class MainWindow : public Window {
public:
    MainWindow(Point position, Size size, int exFlags, int styleFlags, const std::wstring& title,
               const std::wstring& name, void* owner, WindowPart* playerPanel = nullptr,
               WindowPart* recorderPanel = nullptr);
    // Deletes the recorder panel, then the player panel (each when set), posts the quit
    // message (exit code 0), then leaves the rest to the Window destructor.
    ~MainWindow() override;

    void* getOwner() const { return _owner; }
    WindowPart* getPlayerPanel() const { return _playerPanel; }
    WindowPart* getRecorderPanel() const { return _recorderPanel; }
    // Takes ownership; a panel already held is not deleted (the caller sets each once).
    void setPlayerPanel(WindowPart* panel) { _playerPanel = panel; }
    void setRecorderPanel(WindowPart* panel) { _recorderPanel = panel; }

private:
    void* _owner;
    WindowPart* _playerPanel;
    WindowPart* _recorderPanel;
};

}  // namespace korvex::KVX
