// What the choice, slider and text box share: listener ids from 1 in the order added,
// a listener removing another or adding one during a call, a listener destroying the
// window during a call (the loop stops, the object goes exactly once when the outermost
// call returns), and the object deleted exactly once when its window goes.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlParent.h"
#include "gui/NativeChoice.h"
#include "gui/NativeSlider.h"
#include "gui/NativeTextBox.h"

using korvex::KVX::kNoListenerSkipped;
using korvex::KVX::NativeChoice;
using korvex::KVX::NativeControl;
using korvex::KVX::NativeSlider;
using korvex::KVX::NativeTextBox;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

int controlsDeleted = 0;

template <typename Control>
class Counted : public Control {
public:
    using Control::Control;
    ~Counted() override { ++controlsDeleted; }
};

// One control kind: how to make it, add and remove listeners, and change it.
struct Kind {
    const char* name;
    std::function<NativeControl*(HWND)> make;
    std::function<int(NativeControl*, Recorder*)> add;
    std::function<bool(NativeControl*, int)> remove;
    // A change the user makes: the native control changes and its parent is notified.
    std::function<void(NativeControl*, int step)> byUser;
    // The same through the control's own setter, leaving nobody out.
    std::function<void(NativeControl*, int step)> bySetter;
};

NativeChoice* asChoice(NativeControl* c) { return static_cast<NativeChoice*>(c); }
NativeSlider* asSlider(NativeControl* c) { return static_cast<NativeSlider*>(c); }
NativeTextBox* asTextBox(NativeControl* c) { return static_cast<NativeTextBox*>(c); }

std::vector<Kind> kinds()
{
    return {
        {"choice",
         [](HWND parent) -> NativeControl* {
             return new Counted<NativeChoice>(nullptr, parent, Point{10, 10}, Size{150, 24},
                                              std::vector<std::wstring>{L"a", L"b", L"c", L"d"}, L"choice", 7);
         },
         [](NativeControl* c, Recorder* r) { return asChoice(c)->addListener(r); },
         [](NativeControl* c, int id) { return asChoice(c)->removeListener(id); },
         [](NativeControl* c, int step) {
             SendMessageW(c->getHWND(), CB_SETCURSEL, static_cast<WPARAM>(1 + step % 3), 0);
             SendMessageW(GetParent(c->getHWND()), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(c->getHWND()));
         },
         [](NativeControl* c, int step) { asChoice(c)->select(1 + step % 3, kNoListenerSkipped); }},
        {"slider",
         [](HWND parent) -> NativeControl* {
             return new Counted<NativeSlider>(nullptr, parent, Point{10, 10}, Size{200, 30}, 0, 100, 50, L"slider", 7);
         },
         [](NativeControl* c, Recorder* r) { return asSlider(c)->addListener(r); },
         [](NativeControl* c, int id) { return asSlider(c)->removeListener(id); },
         [](NativeControl* c, int step) {
             SendMessageW(c->getHWND(), TBM_SETPOS, TRUE, 10 + step);
             SendMessageW(GetParent(c->getHWND()), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                          reinterpret_cast<LPARAM>(c->getHWND()));
         },
         [](NativeControl* c, int step) { asSlider(c)->setValue(10 + step, kNoListenerSkipped); }},
        {"text box",
         [](HWND parent) -> NativeControl* {
             return new Counted<NativeTextBox>(nullptr, parent, Point{10, 10}, Size{150, 24}, L"", L"text", 7);
         },
         [](NativeControl* c, Recorder* r) { return asTextBox(c)->addListener(r); },
         [](NativeControl* c, int id) { return asTextBox(c)->removeListener(id); },
         // WM_SETTEXT of the native box sends EN_CHANGE to the parent.
         [](NativeControl* c, int step) { SetWindowTextW(c->getHWND(), std::to_wstring(step).c_str()); },
         [](NativeControl* c, int step) { asTextBox(c)->setText(std::to_wstring(step), kNoListenerSkipped); }},
    };
}

std::vector<int> tags(const std::vector<Call>& calls)
{
    std::vector<int> out;
    for (const Call& c : calls)
        out.push_back(c.listener);
    return out;
}

}  // namespace

TEST(ControlListeners, IdsCountFromOneAndAreNeverReused)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        ControlParent parent;
        NativeControl* control = k.make(parent.hwnd());
        std::vector<Call> log;
        Recorder r(log, 1);
        EXPECT_EQ(k.add(control, &r), 1);
        EXPECT_EQ(k.add(control, &r), 2);
        EXPECT_TRUE(k.remove(control, 2));
        EXPECT_FALSE(k.remove(control, 2));
        EXPECT_FALSE(k.remove(control, 99));
        EXPECT_EQ(k.add(control, &r), 3);
        // A listener added twice is called twice.
        k.bySetter(control, 0);
        EXPECT_EQ(tags(log), std::vector<int>({1, 1}));
    }
}

TEST(ControlListeners, ListenersChangedDuringACallTakeEffectAtOnce)
{
    for (const Kind& k : kinds()) {
        for (bool user : {true, false}) {
            SCOPED_TRACE(testing::Message() << k.name << (user ? " by the user" : " by the setter"));
            ControlParent parent;
            NativeControl* control = k.make(parent.hwnd());
            std::vector<Call> log;
            Recorder first(log, 1), second(log, 2), third(log, 3), late(log, 4);
            k.add(control, &first);
            const int secondId = k.add(control, &second);
            k.add(control, &third);
            // The first removes the second and adds a fourth, which waits for the next call.
            first.then = [&] {
                k.remove(control, secondId);
                k.add(control, &late);
                first.then = nullptr;
            };
            const auto change = user ? k.byUser : k.bySetter;
            change(control, 1);
            EXPECT_EQ(tags(log), std::vector<int>({1, 3}));
            log.clear();
            change(control, 2);
            EXPECT_EQ(tags(log), std::vector<int>({1, 3, 4}));
        }
    }
}

TEST(ControlListeners, ListenerDestroyingTheWindowEndsTheCallAndTheObjectGoesOnce)
{
    for (const Kind& k : kinds()) {
        for (bool user : {true, false}) {
            SCOPED_TRACE(testing::Message() << k.name << (user ? " by the user" : " by the setter"));
            controlsDeleted = 0;
            ControlParent parent;
            NativeControl* control = k.make(parent.hwnd());
            HWND controlWindow = control->getHWND();
            std::vector<Call> log;
            Recorder closing(log, 1), after(log, 2);
            closing.then = [&] {
                parent.destroy();
                // The object outlives the call that is running.
                EXPECT_EQ(controlsDeleted, 0);
            };
            k.add(control, &closing);
            k.add(control, &after);
            (user ? k.byUser : k.bySetter)(control, 1);
            EXPECT_FALSE(IsWindow(controlWindow));
            EXPECT_EQ(tags(log), std::vector<int>({1}));
            EXPECT_EQ(controlsDeleted, 1);
        }
    }
}

TEST(ControlListeners, ObjectIsDeletedOnceWhenItsWindowGoes)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        controlsDeleted = 0;
        {
            ControlParent parent;
            NativeControl* control = k.make(parent.hwnd());
            ASSERT_EQ(NativeControl::fromHWND(control->getHWND()), control);
        }
        EXPECT_EQ(controlsDeleted, 1);
    }
}
