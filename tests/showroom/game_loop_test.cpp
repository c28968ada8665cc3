// The main loop: the phases of a frame and their listeners, zero steps, the frame-time cap, the
// quit road and the window's resize event.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "gui/gui.h"
#include "platform/gpu/gpu_test.h"
#include "platform/window/native_window.h"
#include "render/graphics_manager.h"
#include "tests/showroom/game_fixture.h"

namespace gametest {
namespace {

using Entries = std::vector<std::string>;

struct FrameCase {
    bool drawHUD;
    bool present;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << "drawHUD " << c.drawHUD << ", present " << c.present; }

// One positive frame of the tree A(B), C(D) with C inactive, as recorded.
Entries expectedFrame(const FrameCase& c) {
    // Every walk visits A and then its child B; C and its child D are skipped because C is
    // inactive.
    Entries e = {"frameStart p0 a0", "update A p0 a0",  "update B p0 a0", "onUpdate p0 a0",
                 "render A p0 a0",   "render B p0 a0", "onHUD p0 a0"};
    if (c.drawHUD) e.insert(e.end(), {"gui p0 a0", "renderHUD A p0 a0", "renderHUD B p0 a0"});
    e.insert(e.end(), {"onPostHUD p0 a0", "renderAudio A p0 a0", "renderAudio B p0 a0"});
    if (c.present) {
        // The present and the audio update both happen after renderAudio, so only frameEnd shows
        // p1 a1.
        e.push_back("frameEnd p1 a1");
    } else {
        // Without a present, the audio update still runs before onNoPresent, so both entries show
        // a1 and p0.
        e.insert(e.end(), {"onNoPresent p0 a1", "frameEnd p0 a1"});
    }
    return e;
}

class FrameOrderTest : public GameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameOrderTest, PhasesRunInOrderWithTheirListenersAndSkipInactiveSubtrees) {
    start();
    game->drawHUD = GetParam().drawHUD;
    game->present = GetParam().present;
    GameObject* a = addObject(game->root, "A");
    addObject(a, "B");
    GameObject* c = addObject(game->root, "C");
    addObject(c, "D");
    c->active = false;
    game->gui->add(std::make_unique<RecordingControl>(game.get(), recorder));
    game->onUpdate.addListener(this, [this](const float&) { recorder.add("onUpdate"); });
    game->onHUD.addListener(this, [this](const float&) { recorder.add("onHUD"); });
    game->onPostHUD.addListener(this, [this](const float&) { recorder.add("onPostHUD"); });
    game->onNoPresent.addListener(this, [this](const float&) { recorder.add("onNoPresent"); });
    std::vector<double> stamps;
    game->onFrameStart.addListener(this, [&](const double& ms) { stamps.push_back(ms); });
    game->onFrameEnd.addListener(this, [&](const double& ms) { stamps.push_back(ms); });

    runPasses(2);

    // The first pass has a zero step: only its frame-start and frame-end listeners run.
    Entries expected = {"frameStart p0 a0", "frameEnd p0 a0"};
    // The second pass is the first frame with a positive step.
    const Entries frame = expectedFrame(GetParam());
    expected.insert(expected.end(), frame.begin(), frame.end());
    // The shutdown walk visits children before their parents, and the inactive C is included.
    expected.insert(expected.end(), {"shutdown B p0 a0", "shutdown A p0 a0", "shutdown D p0 a0", "shutdown C p0 a0"});
    EXPECT_EQ(recorder.entries, expected);

    // Both listeners of a pass get that frame's time stamp; the stamps move on.
    ASSERT_EQ(stamps.size(), 4u);
    // Stamps 0 and 1 come from pass 1, stamps 2 and 3 from pass 2.
    EXPECT_EQ(stamps[0], stamps[1]);
    EXPECT_EQ(stamps[2], stamps[3]);
    EXPECT_LT(stamps[1], stamps[2]);
    EXPECT_EQ(stamps[3], game->time.lastMs);
}

// The parameter names read, for example, "HudNoPresent".
INSTANTIATE_TEST_SUITE_P(HudAndPresent, FrameOrderTest,
                         ::testing::Values(FrameCase{true, true}, FrameCase{false, true}, FrameCase{true, false}),
                         [](const auto& info) {
                             return std::string(info.param.drawHUD ? "Hud" : "NoHud") +
                                    (info.param.present ? "Present" : "NoPresent");
                         });

TEST_F(GameTest, StoppedClockGivesPassesWithOnlyTheFrameListeners) {
    start();
    RecordingObject* a = addObject(game->root, "A");
    // Stopped inside the first positive frame: every later reading repeats the frame's own.
    game->onUpdate.addListener(this, [](const float&) { setClockStep(0); });
    runPasses(5);

    // Only pass 2 has a positive step, so there is one update and one present; passes 3 to 5 see
    // zero steps.
    EXPECT_EQ(a->steps.size(), 1u);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::SwapChainPresent), 1u);
    // Seven entries: three zero-step passes of two entries each, then the shutdown of A.
    const Entries lastPasses(recorder.entries.end() - 7, recorder.entries.end());
    EXPECT_EQ(lastPasses, (Entries{"frameStart p0 a0", "frameEnd p0 a0", "frameStart p0 a0", "frameEnd p0 a0",
                                   "frameStart p0 a0", "frameEnd p0 a0", "shutdown A p0 a0"}));
}

TEST_F(GameTest, FrameTimeCapOfTheVideoSettingsHoldsEveryStep) {
    start(150);
    EXPECT_EQ(game->time.minFrameMs, 150);
    RecordingObject* a = addObject(game->root, "A");
    runPasses(4);
    // Pass 1 has a zero step, so four passes give three updates.
    ASSERT_EQ(a->steps.size(), 3u);
    for (float dt : a->steps) {
        // The cap holds each step at 150 ms or more; 0.2 leaves room for the counter's own
        // movement.
        EXPECT_GE(dt, 0.150f);
        EXPECT_LE(dt, 0.2f);
    }
}

TEST_F(GameTest, WithoutCapTheStepFollowsTheClock) {
    start();
    RecordingObject* a = addObject(game->root, "A");
    runPasses(4);
    ASSERT_EQ(a->steps.size(), 3u);
    for (float dt : a->steps) {
        EXPECT_GT(dt, 0.0f);
        EXPECT_LT(dt, 0.150f);  // the counter moves 1 ms a reading; a frame reads it far fewer times
    }
}

TEST_F(GameTest, QuitListenerMayWithdrawTheRequest) {
    start();
    RecordingObject* a = addObject(game->root, "A");
    std::vector<int> codes;
    game->onQuit.addListener(this, [&](const OnQuitEvent& e) {
        codes.push_back(e.code);
        // Only the first call withdraws the request; the second leaves it standing.
        if (codes.size() == 1) game->quitRequested = false;
    });
    runPasses(3);

    // Asked at the end of pass 3 (withdrawn, pass 4 runs) and of pass 4 (kept).
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    // The fixture's frame-end listener asks for the quit at every pass from 3 on, so pass 4 runs
    // and asks again.
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(a->steps.size(), 3u);
    EXPECT_TRUE(game->quitRequested);
}

TEST_F(GameTest, ClosingTheWindowEndsTheLoopInTheSamePass) {
    start();
    int quits = 0;
    game->onQuit.addListener(this, [&](const OnQuitEvent&) { ++quits; });
    game->onFrameEnd.addListener(this, [this](const double&) {
        // Posted at the end of pass 2; the close is handled before another frame starts.
        if (passes == 2) wnd::postMessage(game->window.handle, wnd::kMsgClose, 0, 0);
    });
    runPasses(100);

    EXPECT_EQ(passes, 2);  // no frame after the close
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(wnd::isWindow(game->window.handle));  // the window layer destroyed it
    // No object was added, so no shutdown entries follow pass 2's frameEnd.
    EXPECT_EQ(recorder.entries.back(), "frameEnd p1 a1");
}

TEST_F(GameTest, QuitMessageEndsTheLoopWithoutQuitListenersAndStillShutsDown) {
    start();
    addObject(game->root, "A");
    int quits = 0;
    game->onQuit.addListener(this, [&](const OnQuitEvent&) { ++quits; });
    game->onFrameEnd.addListener(this, [this](const double&) {
        // The quit message skips the onQuit listeners (quits stays 0), but the shutdown walk and
        // silencing still happen.
        if (passes == 2) wnd::postQuitMessage(0);
    });
    runPasses(100);

    EXPECT_EQ(passes, 2);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(game->quitRequested);
    EXPECT_EQ(recorder.entries.back(), "shutdown A p0 a0");
    EXPECT_FALSE(game->audio->fadeEnabled);  // silenced
}

TEST_F(GameTest, WindowResizeReachesTheGraphicsManager) {
    start();
    std::vector<std::pair<int, int>> sizes;
    game->graphics->resizeListeners.addListener(
        this, [&](const OnWindowResizeEvent& e) { sizes.emplace_back(e.width, e.height); });

    // No pass runs here; the resize reaches the graphics manager during setClientSize itself.
    wnd::setClientSize(game->window.handle, 48, 40);

    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{48, 40}}));
    EXPECT_EQ(game->graphics->settings.width, 48);
    EXPECT_EQ(game->graphics->settings.height, 40);
}

}  // namespace
}  // namespace gametest
