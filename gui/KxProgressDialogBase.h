// The interface of a progress window that long work on the application thread reports
// to. Each report returns false once the user has asked to cancel; the work stops
// then and deletes the window.
//
// Application thread only.
#pragma once

#include <string>

namespace korvex {

class KxProgressDialogBase {
public:
    // Advances by one step and shows the text. False once cancelled.
    virtual bool step(const std::wstring& text) = 0;
    // Moves to the position. False once cancelled.
    virtual bool setPosition(int position) = 0;
    virtual ~KxProgressDialogBase() = default;
};

}  // namespace korvex
