// Forms: dragged by the title bar, held in place by the pin button, described by the title.
#include "gui/active_button.h"
#include "gui/form.h"
#include "gui/label.h"
#include "gui/task_bar_icon.h"
#include "gui/taskbar.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::Form;

class FormTitleBarTest : public StartedGuiTest {
protected:
    // At 10..70 x 90..120: title 10..50, pin 50..70, both 20 high.
    Form* addForm() {
        Form* f = gui->add(std::make_unique<Form>(L"F", gui.get()));
        f->setPosition(10, 90);
        f->setSize(60, 30);
        return f;
    }
};

TEST_F(FormTitleBarTest, TitleShowsTheNameAndDescribesTheFormInTheTaskbar) {
    Form* f = addForm();
    EXPECT_EQ(f->title->getText(), L"F");
    EXPECT_EQ(f->title->rect.getWidth(), 40);
    EXPECT_EQ(f->pinButton->rect.left, 40);
    EXPECT_EQ(gui->taskbar->icons.at(0)->indicatorLabel->getText(), L"F");
}

TEST_F(FormTitleBarTest, TitleDragsTheFormAndThePinHoldsIt) {
    Form* f = addForm();
    window->mouseDownEvent.trigger({20, 95, 0});  // on the title
    EXPECT_EQ(gui->grabbedForm, f);
    window->mouseMoveEvent.trigger({40, 100, -1});
    EXPECT_EQ(f->rect.left, 30);
    EXPECT_EQ(f->rect.top, 95);
    window->mouseUpEvent.trigger({40, 100, 0});

    window->mouseDownEvent.trigger({80, 100, 0});  // on the pin, now at 70..90 x 95..115
    EXPECT_EQ(gui->grabbedForm, nullptr);
    EXPECT_TRUE(f->pinned);
    EXPECT_TRUE(f->pinButton->selected);
    window->mouseUpEvent.trigger({80, 100, 0});
    window->mouseDownEvent.trigger({40, 100, 0});
    window->mouseMoveEvent.trigger({10, 110, -1});
    EXPECT_EQ(f->rect.left, 30);  // pinned: it stays

    window->mouseDownEvent.trigger({80, 100, 0});
    EXPECT_FALSE(f->pinned);
    EXPECT_FALSE(f->pinButton->selected);
}

}  // namespace
}  // namespace guitest
