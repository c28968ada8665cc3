/*
 * Tests the display mode list and desktop sizes from the window layer. Lists can be injected in
 * place of the ones SDL reports, and desktop sizes can be injected too; clearInjections restores
 * the real values. sortDisplayModes orders modes by width, height and refresh rate and removes
 * exact duplicates. Without injection the list comes from SDL after initVideo.
 */
#include "platform/window/display_modes.h"

#include <gtest/gtest.h>

#include "platform/window/native_window.h"

namespace {

class DisplayModes : public ::testing::Test {
protected:
    // Clears injections after each test so a later test does not read an injected list or size.
    void TearDown() override { wnd::clearInjections(); }
};

TEST_F(DisplayModes, SortsByWidthThenHeightThenRefresh) {
    // Seven modes with one exact duplicate; refresh is given as numerator and denominator, so
    // 60000/1001 is 59.94.
    std::vector<wnd::DisplayMode> modes = {
        {1920, 1080, 60, 1}, {800, 600, 75, 1}, {1920, 1080, 60000, 1001}, {800, 600, 60, 1},
        {1280, 1024, 60, 1}, {1280, 720, 60, 1}, {1920, 1080, 60, 1},
    };
    wnd::sortDisplayModes(modes);
    ASSERT_EQ(modes.size(), 6u);  // the exact duplicate 1920x1080@60 is listed once
    EXPECT_EQ(modes[0].width, 800);
    EXPECT_EQ(modes[0].refreshNumerator, 60u);
    EXPECT_EQ(modes[1].refreshNumerator, 75u);
    EXPECT_EQ(modes[2].height, 720);
    EXPECT_EQ(modes[3].height, 1024);
    // 59.94 (60000/1001) comes before 60.
    EXPECT_EQ(modes[4].refreshNumerator, 60000u);
    EXPECT_EQ(modes[4].refreshDenominator, 1001u);
    EXPECT_EQ(modes[5].refreshNumerator, 60u);
}

TEST_F(DisplayModes, InjectedListComesBackExactly) {
    // The injected list is unsorted and has a duplicate, and displayModes returns it as given.
    const std::vector<wnd::DisplayMode> injected = {{1280, 720, 60000, 1001}, {1280, 720, 60, 1}, {1280, 720, 60, 1}};
    wnd::injectDisplayModes(injected);
    const auto modes = wnd::displayModes();
    ASSERT_EQ(modes.size(), 3u);
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].width, injected[i].width);
        EXPECT_EQ(modes[i].refreshNumerator, injected[i].refreshNumerator);
        EXPECT_EQ(modes[i].refreshDenominator, injected[i].refreshDenominator);
    }
    // Injecting an empty list gives an empty result rather than the SDL list.
    wnd::injectDisplayModes({});
    EXPECT_TRUE(wnd::displayModes().empty());
}

TEST_F(DisplayModes, SdlListIsSortedAndHoldsTheDesktopMode) {
    ASSERT_TRUE(wnd::initVideo());
    const auto modes = wnd::displayModes();
    ASSERT_FALSE(modes.empty());
    auto sorted = modes;
    wnd::sortDisplayModes(sorted);
    // The real list is already sorted and free of duplicates, since sorting a copy changes neither
    // its order nor its size.
    ASSERT_EQ(sorted.size(), modes.size());
    int w = 0, h = 0;
    wnd::desktopSize(w, h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    bool desktopListed = false;
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].width, sorted[i].width);
        EXPECT_EQ(modes[i].height, sorted[i].height);
        EXPECT_GT(modes[i].refreshDenominator, 0u);
        desktopListed = desktopListed || (modes[i].width == w && modes[i].height == h);
    }
    EXPECT_TRUE(desktopListed);
}

TEST_F(DisplayModes, DesktopAndVirtualScreenFollowTheInjection) {
    // An injected desktop size is also returned as the virtual screen size.
    wnd::injectDesktopSize(2560, 1440);
    int w = 0, h = 0;
    wnd::desktopSize(w, h);
    EXPECT_EQ(w, 2560);
    EXPECT_EQ(h, 1440);
    wnd::virtualScreenSize(w, h);
    EXPECT_EQ(w, 2560);
    EXPECT_EQ(h, 1440);
    wnd::clearInjections();
    ASSERT_TRUE(wnd::initVideo());
    int vw = 0, vh = 0;
    wnd::desktopSize(w, h);
    wnd::virtualScreenSize(vw, vh);
    // On real displays the virtual screen is at least the desktop size.
    EXPECT_GE(vw, w);
    EXPECT_GE(vh, h);
}

}  // namespace
