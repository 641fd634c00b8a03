// The headless presenter: windows paint into their surfaces and nothing is shown.
// Input comes only from the test API (kx/WindowTestAPI.h).
#pragma once

#include "window/Presenter.h"

namespace korvex::win {

class HeadlessPresenter : public Presenter {
public:
    const char* name() const override { return "headless"; }
    void screenSize(int& width, int& height) override;
    void createNative(Window* top) override;
    void destroyNative(Window* top) override;
    void showNative(Window*, bool) override {}
    void placeNative(Window*) override {}
    void setTitle(Window*) override {}
    void raise(Window*, bool) override {}
    void setCursorShape(Window*, int) override {}
    void present(Window*, const cairo_region_t*) override {}
    int eventFd() override { return -1; }
    void pumpLocked() override {}
    bool settleLocked(int) override { return true; }
};

}  // namespace korvex::win
