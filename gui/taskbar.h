#pragma once
// The strip along the right edge of the screen that slides in while the mouse is at that edge. It
// holds an icon per form, two buttons that scroll the icon column and four desktop switches.
#include <array>
#include <cstdint>
#include <vector>

#include "core/event.h"
#include "gui/control.h"
#include "gui/on_control_clicked.h"

namespace tzgui {

class Form;
class TaskBarIcon;

class Taskbar : public Control {
public:
    static constexpr int32_t kDesktops = 4;
    static constexpr int32_t kIconsInView = 3;

    explicit Taskbar(GUI* gui);

    // Shows that desktop as selected; fires nothing.
    void setDesktop(int32_t desktop);
    // Appends the form and an icon for it.
    void addForm(Form* form);
    // Clamped so the last icons stay in view, then the icons are laid out.
    void scrollTo(int32_t index);

    // Slides, then lays out the buttons and icons; a fully hidden bar draws nothing.
    void render(float dt) override;
    // Also while hidden: the mouse at the right edge calls the bar in.
    void onMouseMove(const OnMouseMoveEvent& event) override;

    int32_t targetX = 0;  // shownX or hiddenX
    bool fullyShown = false;
    Event<OnControlClicked> onFormShown;
    Event<OnControlClicked> onFormHidden;
    std::vector<Form*> forms;  // owned by the root
    Event<int32_t> onDesktopChanged;  // the 0-based desktop chosen by the user
    Control* scrollUpButton = nullptr;
    Control* scrollDownButton = nullptr;
    std::array<Control*, kDesktops> desktopButtons{};
    float hiddenX = 0;  // off the right edge
    float shownX = 0;
    int32_t scrollIndex = 0;
    std::vector<TaskBarIcon*> icons;  // also children, in form order
    int16_t selectedDesktop = 0;

private:
    void measureScreen();
    float slideTo(float dt);
    void layOutIcons();
    void onIconClicked(const OnControlClicked& click);
    void onScrolled(int32_t by);
};

}  // namespace tzgui
