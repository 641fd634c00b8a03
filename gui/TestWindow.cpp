#include "gui/TestWindow.h"

namespace korvex::KVX {

TestWindow::TestWindow(Point position, Size size, int exFlags, int styleFlags, const std::wstring& title,
                       const std::wstring& name, void* owner, WNDPROC ownerProc)
    : Window(position, size, exFlags, styleFlags, title, name), _owner(owner)
{
    SetWindowLongPtrW(getHWND(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(getHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ownerProc));
}

TestWindow::~TestWindow() = default;

}  // namespace korvex::KVX
