#include "headless/HeadlessPresenter.h"

#include "window/Window.h"

namespace korvex::win {

namespace {
// A stand-in for the native window, so that "has a native window" means the same
// with both presenters.
char nativeMarker;
}  // namespace

void HeadlessPresenter::screenSize(int& width, int& height)
{
    width = 1280;
    height = 1024;
}

void HeadlessPresenter::createNative(Window* top)
{
    top->native = &nativeMarker;
}

void HeadlessPresenter::destroyNative(Window* top)
{
    top->native = nullptr;
}

Presenter* createHeadlessPresenter()
{
    return new HeadlessPresenter();
}

}  // namespace korvex::win
