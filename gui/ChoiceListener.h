// What a choice box tells the objects that listen to it. Called on the application
// thread, synchronously, from the user's selection or from the choice's own select,
// add and remove operations. A listener may add or remove listeners (itself included)
// and may destroy the window that holds the choice.
#pragma once

#include <string>

namespace korvex::KVX {

class ChoiceListener {
public:
    virtual ~ChoiceListener() = default;
    // The choice with this control id now shows item `index` with text `text`.
    virtual void choiceChanged(int /*controlId*/, int /*index*/, const std::wstring& /*text*/) {}
};

}  // namespace korvex::KVX
