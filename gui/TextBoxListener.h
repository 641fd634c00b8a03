// What a text box tells the objects that listen to it: its text has changed, by typing
// or by the box's setText. Called on the application thread, synchronously. A listener
// may add or remove listeners (itself included) and may destroy the window that holds
// the text box.
#pragma once

#include <string>

namespace korvex::KVX {

class TextBoxListener {
public:
    virtual ~TextBoxListener() = default;
    virtual void textChanged(int /*controlId*/, const std::wstring& /*text*/) {}
};

}  // namespace korvex::KVX
