// System messages: the two-line and one-line layouts and the separator between the lines.
#include "gui/default_system_message.h"
#include "gui/label.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using SystemMessageTest = StartedGuiTest;

TEST_F(SystemMessageTest, LinesAreLaidOutForTheCurrentSizeInEveryFrame) {
    DefaultSystemMessage* message = gui->add(std::make_unique<DefaultSystemMessage>(gui.get()));
    message->setSize(1920, 100);
    message->setMessage(L"Title", L"Description");
    drawFrame();
    EXPECT_EQ(message->title->getText(), L"Title");
    EXPECT_EQ(message->title->rect.top, 6);
    EXPECT_EQ(message->title->rect.getWidth(), 1920);
    EXPECT_EQ(message->title->rect.getHeight(), 50);
    EXPECT_EQ(message->description->rect.top, 58);
    EXPECT_EQ(message->description->rect.getHeight(), 50);

    message->description->visible = false;
    message->setSize(600, 90);
    drawFrame();
    EXPECT_FLOAT_EQ(message->title->rect.top, 30);  // a third of the height
    EXPECT_EQ(message->title->rect.getWidth(), 600);
}

TEST_F(SystemMessageTest, SeparatorIs550PixelsWideAtTheMiddleWithOrWithoutItsPicture) {
    auto grey = [](const gpu::test::Pixel& p) { return p.r > 100 && p.r < 140 && p.g == p.r && p.b == p.r; };
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture);
        if (picture) writePicture("content/gui/systemMessage/bar.png", {255, 255, 255, 255});
        // Off to the right, so that only the separator's left end lies on the screen: at 300 + 50 - 275.
        auto message = std::make_unique<DefaultSystemMessage>(gui.get());
        EXPECT_EQ(message->bar.texture != nullptr, picture);
        message->setPosition(300, 40);
        message->setSize(100, 60);
        gui->controls.clear();
        DefaultSystemMessage* shown = gui->add(std::move(message));
        drawFrame();
        EXPECT_EQ(count(0, 70, 75, 71, grey), 0);
        EXPECT_EQ(count(75, 70, kWidth, 71, grey), kWidth - 75);  // the border colour
        EXPECT_EQ(count(0, 69, kWidth, 70, grey) + count(0, 71, kWidth, 72, grey), 0);

        shown->description->visible = false;
        drawFrame();
        EXPECT_EQ(count(75, 70, kWidth, 71, grey), 0);
    }
}

}  // namespace
}  // namespace guitest
