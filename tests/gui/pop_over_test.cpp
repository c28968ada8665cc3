// Pop-overs: the heading and body they are built with, and growing with the body.
#include "gui/label.h"
#include "gui/pop_over.h"
#include "gui/text_box.h"
#include "render/font.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using PopOverTest = StartedGuiTest;

// A new pop-over is 360 by 200 and holds exactly two children in order: a 30-high heading in size
// 22 across the full width, then a size-15 body inset 15 from the left and 40 from the top.
TEST_F(PopOverTest, HeadingAndBodyAreItsChildren) {
    tzgui::PopOver pop(gui.get(), L"HELP");
    EXPECT_EQ(pop.rect.getWidth(), 360);
    EXPECT_EQ(pop.rect.getHeight(), 200);
    ASSERT_EQ(pop.children.size(), 2u);
    EXPECT_EQ(pop.children[0].get(), pop.title);
    EXPECT_EQ(pop.children[1].get(), pop.textBox);
    EXPECT_EQ(pop.title->name, L"TITLE");
    EXPECT_EQ(pop.title->rect.getWidth(), 360);
    EXPECT_EQ(pop.title->rect.getHeight(), 30);
    EXPECT_EQ(pop.title->font->size, 22);
    EXPECT_EQ(pop.textBox->name, L"HELP_TEXTBOX");
    EXPECT_EQ(pop.textBox->rect.left, 15);
    EXPECT_EQ(pop.textBox->rect.top, 40);
    EXPECT_EQ(pop.textBox->rect.getWidth(), 330);
    EXPECT_EQ(pop.textBox->rect.getHeight(), 159);
    EXPECT_EQ(pop.textBox->font->size, 15);
}

TEST_F(PopOverTest, GrowsBelowItsBodyOnceTheBodyHasGrown) {
    tzgui::PopOver* pop = gui->add(std::make_unique<tzgui::PopOver>(gui.get(), L"HELP"));
    pop->textBox->setLines(L"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    drawFrame();  // the body grows to 12 x 18.75 = 225 while drawn
    // A second frame is needed because the pop-over grows only after its body has: the body ends
    // at 40 + 225 = 265, and the pop-over grows to 270, 5 below it.
    drawFrame();
    EXPECT_FLOAT_EQ(pop->textBox->rect.bottom, 265);
    EXPECT_FLOAT_EQ(pop->rect.getHeight(), 270);
}

}  // namespace
}  // namespace guitest
