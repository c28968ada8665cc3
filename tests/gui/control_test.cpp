// The control base: hit test, the road of a click through a tree, auto-repeat, visibility, scale,
// hover and ownership.
#include <vector>

#include "gui/control.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::Control;
using tzgui::OnControlClicked;

// Records the clicks of a control: who was clicked and where.
struct ClickLog {
    // The listener is keyed by this log and copies each event, so the sender and point can be
    // checked after the call.
    void watch(Control* c) {
        c->onClicked.addListener(this, [this](const OnControlClicked& e) { clicks.push_back(e); });
    }
    std::vector<OnControlClicked> clicks;
};

using ControlTest = StartedGuiTest;

TEST_F(ControlTest, BothEdgesAreInsideAndNothingBeyond) {
    Control* c = addControl(L"C", 10, 20, 40, 30);
    struct Case {
        int x, y;
        bool inside;
    };
    // Points are local: (0, 0) and (40, 30) are both inside, so a width of 40 covers 41 columns.
    for (const Case& k : {Case{0, 0, true}, Case{40, 30, true}, Case{20, 15, true}, Case{-1, 0, false},
                          Case{0, -1, false}, Case{41, 0, false}, Case{0, 31, false}}) {
        SCOPED_TRACE(::testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(c->containsPoint(k.x, k.y), k.inside);
    }
    EXPECT_EQ(c->getWidth(), 40);
}

TEST_F(ControlTest, ClickPointIsLocalAndTruncatedTowardZero) {
    Control* c = addControl(L"C", 100.5f, 10, 40, 30);
    ClickLog log;
    log.watch(c);
    // The screen point (110, 20) minus the position (100.5, 10) gives (9.5, 10), which is
    // truncated to the local point (9, 10).
    EXPECT_TRUE(c->onMouseDown({110, 20, 0}));
    ASSERT_EQ(log.clicks.size(), 1u);
    EXPECT_EQ(log.clicks[0].sender, c);
    EXPECT_EQ(log.clicks[0].x, 9);
    EXPECT_EQ(log.clicks[0].y, 10);
    EXPECT_TRUE(c->isPressed());
    c->onMouseUp({110, 20, 0});
    EXPECT_FALSE(c->isPressed());
    // x 99 lies left of 100.5, so the press is refused and no click is logged.
    EXPECT_FALSE(c->onMouseDown({99, 20, 0}));  // left of the control
    EXPECT_EQ(log.clicks.size(), 1u);
}

TEST_F(ControlTest, ChildFiresBeforeItsParentAndHiddenChildrenAreSkipped) {
    Control* parent = addControl(L"P", 10, 10, 100, 60);
    Control* shown = parent->add(std::make_unique<Control>(L"SHOWN", gui.get()));
    shown->setPosition(5, 5);
    shown->setSize(20, 20);
    Control* hidden = parent->add(std::make_unique<Control>(L"HIDDEN", gui.get()));
    hidden->setPosition(5, 5);
    hidden->setSize(20, 20);
    // The hidden child covers exactly the same rectangle as the shown one, so only visibility
    // tells them apart.
    hidden->visible = false;

    std::vector<Control*> order;
    for (Control* c : {parent, shown, hidden})
        c->onClicked.addListener(&order, [&order](const OnControlClicked& e) { order.push_back(e.sender); });

    // The child fires first, then the parent; the hidden child gets nothing.
    parent->onMouseDown({20, 20, 0});  // inside the child (local 5, 5) and the parent
    EXPECT_EQ(order, (std::vector<Control*>{shown, parent}));
}

TEST_F(ControlTest, HiddenParentPassesNoMouseDownButStillMouseUpAndWheel) {
    // A child that counts what reaches it.
    struct Probe : Control {
        using Control::Control;
        // Each override counts the call and then forwards it, so the base behaviour is unchanged.
        bool onMouseDown(const OnMouseDownEvent& e) override { ++downs; return Control::onMouseDown(e); }
        void onMouseUp(const OnMouseUpEvent& e) override { ++ups; Control::onMouseUp(e); }
        void onMouseWheel(const OnMouseWheelMovedEvent& e) override { ++wheels; Control::onMouseWheel(e); }
        int downs = 0, ups = 0, wheels = 0;
    };
    Control* parent = addControl(L"P", 0, 0, 50, 50);
    Probe* child = parent->add(std::make_unique<Probe>(L"CHILD", gui.get()));
    child->setSize(50, 50);
    // Hiding the parent with setVisible changes its own flag; the child's flag is left alone.
    parent->setVisible(false);

    EXPECT_FALSE(parent->onMouseDown({5, 5, 0}));
    parent->onMouseUp({5, 5, 0});
    parent->onMouseWheel({5, 5, -1, 120.0f});
    // The hidden parent blocks the press but still forwards the release and the wheel.
    EXPECT_EQ(child->downs, 0);
    EXPECT_EQ(child->ups, 1);
    EXPECT_EQ(child->wheels, 1);
}

TEST_F(ControlTest, AutoRepeatStartsAfterOneSecondThenEveryIntervalUntilReleased) {
    Control* c = addControl(L"C", 0, 0, 20, 20);
    // The repeat interval is 0.15 s.
    c->setAutoRepeat(0.15f);
    ClickLog log;
    log.watch(c);
    c->onMouseDown({5, 5, 0});
    // The press itself fires one click before any frame is drawn.
    ASSERT_EQ(log.clicks.size(), 1u);

    // 1/8 s steps are exact: the press passes 1 s in the ninth frame, then every interval of
    // 0.15 s takes two frames.
    std::vector<int> repeatFrames;
    // After eight frames the press has lasted 1.0 s; the ninth brings it to 1.125 s and fires.
    // Each later repeat needs 0.15 s, which is two frames, so repeats fire in frames 11, 13 and
    // 15.
    for (int frame = 1; frame <= 16; ++frame) {
        const std::size_t before = log.clicks.size();
        drawFrame(0.125f);
        if (log.clicks.size() > before) repeatFrames.push_back(frame);
    }
    EXPECT_EQ(repeatFrames, (std::vector<int>{9, 11, 13, 15}));
    // Repeated clicks carry (0, 0), not the point of the press.
    EXPECT_EQ(log.clicks.back().x, 0);
    EXPECT_EQ(log.clicks.back().y, 0);

    c->onMouseUp({5, 5, 0});
    drawFrame(0.125f);
    // One frame after the release, both the timer and the repeating flag are cleared.
    EXPECT_EQ(c->autoRepeatTimer, 0.0f);
    EXPECT_FALSE(c->autoRepeating);
    // That makes five clicks: the press plus four repeats.
    EXPECT_EQ(log.clicks.size(), 5u);
}

TEST_F(ControlTest, OnlyAChangeOfVisibilityIsPassedOnToTheChildren) {
    struct Probe : Control {
        using Control::Control;
        void onVisibilityChanged(bool v) override { calls.push_back(v); Control::onVisibilityChanged(v); }
        std::vector<bool> calls;
    };
    Control* parent = addControl(L"P", 0, 0, 10, 10);
    Probe* child = parent->add(std::make_unique<Probe>(L"CHILD", gui.get()));
    // Showing a control that is already shown passes nothing to the children.
    parent->setVisible(true);
    EXPECT_TRUE(child->calls.empty());
    parent->setVisible(false);
    // A second hide is not a change, so the child is told only once.
    parent->setVisible(false);
    parent->setVisible(true);
    EXPECT_EQ(child->calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(child->visible);  // the child's own flag stays
}

TEST_F(ControlTest, ScaleResizesInPlaceMovesChildrenAndScaleOneRestores) {
    Control* parent = addControl(L"P", 10, 20, 100, 30);
    Control* inner = parent->add(std::make_unique<Control>(L"INNER", gui.get()));
    inner->setPosition(5, 6);
    inner->setSize(20, 10);
    Control* corner = parent->add(std::make_unique<Control>(L"CORNER", gui.get()));
    corner->setPosition(0, 0);
    corner->setSize(8, 4);

    auto expectRect = [](const Control* c, float l, float t, float w, float h) {
        SCOPED_TRACE(::testing::Message() << std::string(c->name.begin(), c->name.end()));
        EXPECT_FLOAT_EQ(c->rect.left, l);
        EXPECT_FLOAT_EQ(c->rect.top, t);
        EXPECT_FLOAT_EQ(c->rect.getWidth(), w);
        EXPECT_FLOAT_EQ(c->rect.getHeight(), h);
    };
    // At scale 2 the parent keeps its position and doubles its size to 200 x 60. The inner child
    // moves from (5, 6) to (10, 12) and grows to 40 x 20, and the text scale is passed on.
    parent->setScale(2);
    expectRect(parent, 10, 20, 200, 60);
    expectRect(inner, 10, 12, 40, 20);
    expectRect(corner, 0, 0, 16, 8);
    EXPECT_EQ(inner->textScale, 2.0f);

    // Scale 1 brings back the layout the control had before any scaling.
    parent->setScale(1);
    expectRect(parent, 10, 20, 100, 30);
    expectRect(inner, 5, 6, 20, 10);
    expectRect(corner, 0, 0, 8, 4);  // a child at the origin keeps its layout too
    // Applying the scale again at 1 does not compound, so the corner child stays 8 x 4.
    parent->reapplyScale();
    expectRect(corner, 0, 0, 8, 4);
}

TEST_F(ControlTest, HoverIsTrackedOnlyWithHighlightOn) {
    Control* c = addControl(L"C", 10, 10, 20, 20);
    // With the highlight off, a move inside leaves `hovered` false.
    c->onMouseMove({15, 15, -1});
    EXPECT_FALSE(c->hovered);
    c->hoverHighlight = true;
    c->onMouseMove({15, 15, -1});
    EXPECT_TRUE(c->hovered);
    c->onMouseMove({40, 15, -1});
    EXPECT_FALSE(c->hovered);
}

TEST_F(ControlTest, ParentDeletesItsChildrenFirstAndTheRootItsControls) {
    std::vector<std::wstring> deleted;
    struct Tracked : Control {
        // Each destructor appends its name to the shared log that the test owns.
        Tracked(const std::wstring& n, tzgui::GUI* g, std::vector<std::wstring>& log) : Control(n, g), log(log) {}
        ~Tracked() override { log.push_back(name); }
        std::vector<std::wstring>& log;
    };
    auto* a = gui->add(std::make_unique<Tracked>(L"A", gui.get(), deleted));
    auto* a1 = a->add(std::make_unique<Tracked>(L"A1", gui.get(), deleted));
    a1->add(std::make_unique<Tracked>(L"A1x", gui.get(), deleted));
    a->add(std::make_unique<Tracked>(L"A2", gui.get(), deleted));
    gui->add(std::make_unique<Tracked>(L"B", gui.get(), deleted));
    // Adding a control sets its parent pointer.
    EXPECT_EQ(a1->parent, a);

    // Resetting the root destroys every control. B comes after A's whole subtree, so the root
    // deletes its controls in the order they were added.
    gui.reset();
    // Each destructor body runs before its children go, so the order is pre-order.
    EXPECT_EQ(deleted, (std::vector<std::wstring>{L"A", L"A1", L"A1x", L"A2", L"B"}));
}

}  // namespace
}  // namespace guitest
