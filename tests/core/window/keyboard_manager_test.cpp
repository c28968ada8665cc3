/*
 * Drives KeyboardManager through a real window's pump and through its dispatch calls, logging each
 * listener call as name, kind and code in a shared log. The manager subscribes to the window's
 * key-down and character events only, serves its focus listener before the list, and keeps
 * duplicate entries. The tests pin how the list behaves when listeners are added or removed during
 * a dispatch, and what happens when the manager or the window goes first.
 */
#include "core/keyboard_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"
#include "tests/platform_window/window_test_support.h"

using namespace wtest;

namespace {

struct Listener : IKeyEventListener {
    // Holds the log by reference, so the log must outlive the listener; in these tests both are
    // locals of the same test.
    Listener(std::string n, std::vector<std::string>& log) : name(std::move(n)), log(log) {}
    void onKeyEvent(const OnKeyEvent& e) override { log.push_back(name + ":key:" + std::to_string(e.code)); }
    void onKeyChar(int code) override { log.push_back(name + ":char:" + std::to_string(code)); }
    std::string name;
    std::vector<std::string>& log;
};

// Runs an action on every key event, to change the list while a dispatch runs.
struct Acting : IKeyEventListener {
    explicit Acting(std::function<void()> a) : action(std::move(a)) {}
    void onKeyEvent(const OnKeyEvent&) override { action(); }
    void onKeyChar(int) override {}
    std::function<void()> action;
};

class KeyboardManagerTest : public ::testing::Test {
protected:
    // Leftover events are drained before the window exists, and one pump handles the window's own
    // start-up events, so each test sees only what it pushes.
    void SetUp() override {
        ASSERT_TRUE(wnd::initVideo());
        drainQueue();
        GraphicsSettings s;
        s.fullscreen = false;
        s.width = 320;
        s.height = 240;
        window = new RenderWindow(L"keyboard", s);
        ASSERT_TRUE(window->pumpMessages());
    }
    void TearDown() override {
        delete window;
        // Drained again after the window goes, so nothing queued for it reaches the next test.
        drainQueue();
    }
    RenderWindow* window = nullptr;
};

TEST_F(KeyboardManagerTest, FocusFirstThenListenersInOrder) {
    std::vector<std::string> log;
    Listener a("a", log), b("b", log), f("f", log);
    KeyboardManager manager(window);
    EXPECT_EQ(manager.window, window);
    EXPECT_EQ(manager.focus, nullptr);
    manager.addListener(&a);
    manager.addListener(&b);
    // The second entry for a is kept, so a is called twice for each event.
    manager.addListener(&a);  // no duplicate test
    manager.focus = &f;
    pushKey(window->handle, true, SDLK_x, SDL_SCANCODE_X);
    pushText(window->handle, "x");
    EXPECT_TRUE(window->pumpMessages());
    // SDLK_x arrives as key code 88, the upper-case 'X', while the text gives character 120, 'x';
    // for each event the focus comes first and a appears twice.
    const std::vector<std::string> expected = {"f:key:88", "a:key:88", "b:key:88", "a:key:88",
                                               "f:char:120", "a:char:120", "b:char:120", "a:char:120"};
    EXPECT_EQ(log, expected);
}

TEST_F(KeyboardManagerTest, KeyUpIsNotPassedOn) {
    std::vector<std::string> log;
    Listener a("a", log);
    KeyboardManager manager(window);
    manager.addListener(&a);
    pushKey(window->handle, false, SDLK_x, SDL_SCANCODE_X);
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyboardManagerTest, CountIsTakenWhenTheDispatchStarts) {
    std::vector<std::string> log;
    Listener late("late", log);
    KeyboardManager manager(window);
    // The new listener is not served in the dispatch that adds it.
    Acting adder([&] { manager.addListener(&late); });
    // During the key-down dispatch adder adds late, making two entries, but the loop runs only
    // over the one entry counted at its start; the character dispatch that follows counts two and
    // reaches late, while adder ignores characters.
    manager.addListener(&adder);
    manager.dispatchKeyDown(OnKeyEvent{65});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.listeners.size(), 2u);
    manager.dispatchChar(97);
    EXPECT_EQ(log, std::vector<std::string>{"late:char:97"});
}

TEST_F(KeyboardManagerTest, DestroyedManagerIsNoLongerCalled) {
    std::vector<std::string> log;
    Listener a("a", log);
    {
        KeyboardManager manager(window);
        manager.addListener(&a);
        // One subscription on each of the two window events while the manager lives; its
        // destructor takes both away again.
        EXPECT_EQ(window->keyDownEvent.size(), 1u);
        EXPECT_EQ(window->keyCharEvent.size(), 1u);
    }
    EXPECT_EQ(window->keyDownEvent.size(), 0u);
    EXPECT_EQ(window->keyCharEvent.size(), 0u);
    pushKey(window->handle, true, SDLK_x, SDL_SCANCODE_X);
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyboardManagerTest, ManagerOutlivingItsWindowIsSafe) {
    auto* manager = new KeyboardManager(window);
    delete window;
    // Nulled so that TearDown's delete acts on a null pointer and does nothing.
    window = nullptr;
    delete manager;  // must not touch the freed window
    SUCCEED();
}

TEST_F(KeyboardManagerTest, RemovedListenersAreNoLongerCalled) {
    std::vector<std::string> log;
    Listener a("a", log), b("b", log);
    KeyboardManager manager(window);
    manager.addListener(&a);
    manager.addListener(&b);
    manager.addListener(&a);
    manager.focus = &a;
    manager.removeListener(&a);  // every entry, and the focus
    manager.removeListener(&a);  // not there any more: nothing happens
    // A null pointer matches no entry and leaves the list as it is.
    manager.removeListener(nullptr);
    EXPECT_EQ(manager.listeners, std::vector<IKeyEventListener*>{&b});
    EXPECT_EQ(manager.focus, nullptr);
    manager.dispatchKeyDown(OnKeyEvent{65});
    manager.dispatchChar(97);
    EXPECT_EQ(log, (std::vector<std::string>{"b:key:65", "b:char:97"}));
}

TEST_F(KeyboardManagerTest, RemovalDuringADispatchSkipsOnlyTheRemovedListener) {
    // The remover takes out a listener before it and one after it; the one after the remover
    // that stays is still called once.
    struct Case {
        const char* name;
        bool removeEarlier;
    };
    for (const Case c : {Case{"earlier", true}, Case{"later", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Listener first("first", log), last("last", log), gone("gone", log);
        KeyboardManager manager(window);
        Acting remover([&] { manager.removeListener(&gone); });
        // Earlier case order: gone, first, remover, last; later case order: first, remover, gone,
        // last.
        if (c.removeEarlier) manager.addListener(&gone);
        manager.addListener(&first);
        manager.addListener(&remover);
        if (!c.removeEarlier) manager.addListener(&gone);
        manager.addListener(&last);
        manager.dispatchKeyDown(OnKeyEvent{65});
        // In the earlier case gone has already run before the remover takes it out, and last is
        // not skipped although the list shrinks ahead of it; in the later case gone is never
        // reached.
        const std::vector<std::string> expected =
            c.removeEarlier ? std::vector<std::string>{"gone:key:65", "first:key:65", "last:key:65"}
                            : std::vector<std::string>{"first:key:65", "last:key:65"};
        EXPECT_EQ(log, expected);
        EXPECT_EQ(manager.listeners, (std::vector<IKeyEventListener*>{&first, &remover, &last}));
    }
}

}  // namespace
