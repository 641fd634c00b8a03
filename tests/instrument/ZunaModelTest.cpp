// The host's model of Zuna views: the list of registered views, their first
// initialisation and later updates, and the values pushed to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ZunaModel.h"

using namespace korvex::Zuna;

namespace {

// Every call a view or the model sees, in one shared order.
using Trace = std::vector<std::string>;

class RecordingView : public View {
public:
    RecordingView(std::string name, Trace& trace) : _name(std::move(name)), _trace(trace) {}
    void onModelValue(int32_t value) override { _trace.push_back(_name + " value " + std::to_string(value)); }
    void onModelParameters(const ParameterRange&, const float*, int32_t) override {}
    void onModelMessage(int32_t a, int32_t b, int32_t c) override
    {
        _trace.push_back(_name + " message " + std::to_string(a) + "," + std::to_string(b) + "," +
                         std::to_string(c));
    }
    const std::string& name() const { return _name; }

private:
    std::string _name;
    Trace& _trace;
};

class RecordingModel : public Model {
public:
    explicit RecordingModel(Trace& trace) : _trace(trace) {}
    void setParameter(const ParameterRef&, float) override {}
    void onCTRLCommand(int32_t, const char*, const wchar_t*, int32_t) override {}

    // A view that leaves from inside its own update.
    RecordingView* leavesOnUpdate = nullptr;

protected:
    void initView(View* view) override { _trace.push_back("init " + static_cast<RecordingView*>(view)->name()); }
    void updateView(View* view) override
    {
        _trace.push_back("update " + static_cast<RecordingView*>(view)->name());
        if (view == leavesOnUpdate)
            removeView(view);
    }

private:
    Trace& _trace;
};

class ZunaModel : public ::testing::Test {
protected:
    Trace trace;
    RecordingModel model{trace};
    RecordingView a{"a", trace};
    RecordingView b{"b", trace};
    RecordingView c{"c", trace};

    Trace take()
    {
        Trace taken;
        taken.swap(trace);
        return taken;
    }
};

TEST_F(ZunaModel, AViewAddedTwiceIsListedOnceAndInitialisedOnlyFirst)
{
    ModelInterface& library = model;  // as the library sees it
    library.addView(&a);
    library.addView(&a);
    library.notifyViews();
    EXPECT_EQ(take(), (Trace{"init a"}));
    library.addView(&b);
    library.notifyViews();
    EXPECT_EQ(take(), (Trace{"update a", "init b"}));
    library.notifyViews();
    EXPECT_EQ(take(), (Trace{"update a", "update b"}));
}

TEST_F(ZunaModel, RemovalKeepsTheOrderOfTheOthersAndIgnoresUnknownViews)
{
    model.addView(&a);
    model.addView(&b);
    model.addView(&c);
    model.removeView(&b);
    model.removeView(&b);
    RecordingView stranger{"x", trace};
    model.removeView(&stranger);
    model.notifyViews();
    EXPECT_EQ(take(), (Trace{"init a", "init c"}));
    // A view that comes back is new again.
    model.addView(&b);
    model.notifyViews();
    EXPECT_EQ(take(), (Trace{"update a", "update c", "init b"}));
}

TEST_F(ZunaModel, AViewLeavingDuringTheWalkEndsItsTurnOnly)
{
    model.addView(&a);
    model.addView(&b);
    model.notifyViews();
    take();
    model.leavesOnUpdate = &a;
    model.notifyViews();
    model.notifyViews();
    EXPECT_EQ(take(), (Trace{"update a", "update b", "update b"}));
}

TEST_F(ZunaModel, BroadcastsReachEveryViewInOrder)
{
    model.broadcast(1);
    EXPECT_TRUE(take().empty()) << "no views, nothing to reach";
    model.addView(&a);
    model.addView(&b);
    model.broadcast(7);
    model.broadcastUnlocked(1, 2, 3);
    EXPECT_EQ(take(), (Trace{"a value 7", "b value 7", "a message 1,2,3", "b message 1,2,3"}));
}

}  // namespace
