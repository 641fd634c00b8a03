#include "gui/MainWindow.h"

namespace korvex::KVX {

MainWindow::MainWindow(Point position, Size size, int exFlags, int styleFlags, const std::wstring& title,
                       const std::wstring& name, void* owner, WindowPart* playerPanel, WindowPart* recorderPanel)
    : Window(position, size, exFlags, styleFlags, title, name),
      _owner(owner),
      _playerPanel(playerPanel),
      _recorderPanel(recorderPanel)
{
}

MainWindow::~MainWindow()
{
    delete _recorderPanel;
    _recorderPanel = nullptr;
    delete _playerPanel;
    _playerPanel = nullptr;
    // Closing the main window ends the program's message loop.
    PostQuitMessage(0);
}

}  // namespace korvex::KVX
