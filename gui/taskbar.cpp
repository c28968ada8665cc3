/*
 * A bar that waits off the right edge and slides in to shownX while the mouse x is past shownX.
 * Both positions are recomputed from the screen width each frame. It stretches to the screen's
 * right edge and full height, keeps the scroll-down and desktop buttons near its bottom, and
 * stacks one TaskBarIcon per added form. The icons shift with scrollIndex and are hidden outside
 * the space above the scroll-down button. Clicking an icon toggles its linked form and fires
 * onFormShown or onFormHidden; each render copies the forms' visibility into the icons.
 */
#include "gui/taskbar.h"

#include <algorithm>
#include <cmath>

#include "gui/form.h"
#include "gui/gui.h"
#include "gui/task_bar_icon.h"
#include "render/font.h"
#include "render/graphics_manager.h"

namespace tzgui {

namespace {

constexpr float kSize = 68;
constexpr float kHiddenMargin = 10;   // off the right edge while hidden
constexpr float kShownWidth = 64;     // of the bar in view
constexpr float kSlideSpeed = 250;    // pixels per second
constexpr float kFarOff = 100;        // further left of the shown place than this: hide at once
constexpr float kIconPitch = 68;
constexpr float kFirstIconTop = 28;
constexpr float kIconsEndAbove = 17;  // the scroll-down button
constexpr float kDesktopButtonSize = 15;
// One x per desktop button, as many as kDesktops.
constexpr float kDesktopButtonX[Taskbar::kDesktops] = {2, 18, 33, 48};
const vec4f kRed{1, 0, 0, 1};
const vec4f kWhite{1, 1, 1, 1};
const wchar_t* const kPictures = L"content/gui/controls/taskbar/";

float whole(float v) { return std::trunc(v); }

std::unique_ptr<Control> scrollButton(GUI* gui, const wchar_t* name, const wchar_t* file) {
    auto button = std::make_unique<Control>(name, gui);
    button->drawBackground = false;
    button->drawBorder = false;
    button->image = gui->getTexture(std::wstring(kPictures) + file);
    button->setPosition(2, 2);
    button->setSize(61, 24);
    return button;
}

}  // namespace

Taskbar::Taskbar(GUI* gui) : Control(L"TASKBAR", gui) {
    measureScreen();
    // targetX is an integer. The equality checks in slideTo and render therefore match hiddenX and
    // shownX only while those are whole numbers.
    targetX = static_cast<int32_t>(hiddenX);
    setPosition(static_cast<float>(targetX), 0);
    setSize(kSize, kSize);

    font = std::make_shared<Font>(true, 18.0f, false, false);
    font->setColor(1, 0, 0, 1);
    borderColor = vec4f(1, 0, 0, 0.8f);
    backColor = vec4f(0, 0, 0, 0.5f);
    scrollIndex = 0;

    scrollUpButton = add(scrollButton(gui, L"SCROLL_UP", L"scroll_up.png"));
    const auto buttonFont = std::make_shared<Font>(false, 9.0f, false, false);
    for (int32_t i = 0; i < kDesktops; ++i) {
        auto button = std::make_unique<Control>(L"DESKTOP_" + std::to_wstring(i + 1), gui);
        button->setPosition(kDesktopButtonX[i], 0);
        button->setSize(kDesktopButtonSize, kDesktopButtonSize);
        button->drawBorder = true;
        button->drawBackground = false;
        button->setText(std::to_wstring(i + 1));
        button->textAlign = AlignCentre;
        button->font = buttonFont;
        button->onClicked.addListener(this, [this, i](const OnControlClicked&) {
            // Fires before the selection changes; setDesktop itself fires nothing.
            onDesktopChanged.trigger(i);
            setDesktop(i);
        });
        desktopButtons[static_cast<std::size_t>(i)] = add(std::move(button));
    }
    setDesktop(0);
    // scrollButton places this at (2, 2); render later moves it to the bottom.
    scrollDownButton = add(scrollButton(gui, L"SCROLL_DOWN", L"scroll_down.png"));

    scrollUpButton->onClicked.addListener(this, [this](const OnControlClicked&) { onScrolled(-1); });
    scrollDownButton->onClicked.addListener(this, [this](const OnControlClicked&) { onScrolled(+1); });
}

void Taskbar::measureScreen() {
    const float width = static_cast<float>(gui->graphics->settings.width);
    hiddenX = width + kHiddenMargin;
    shownX = width - kShownWidth;
}

void Taskbar::setDesktop(int32_t desktop) {
    for (int32_t i = 0; i < kDesktops; ++i) {
        Control* button = desktopButtons[static_cast<std::size_t>(i)];
        // The selected desktop's text and border turn red; all others white.
        button->foreColor = button->borderColor = i == desktop ? kRed : kWhite;
    }
    selectedDesktop = static_cast<int16_t>(desktop);
}

void Taskbar::addForm(Form* form) {
    forms.push_back(form);
    auto icon = std::make_unique<TaskBarIcon>(gui, form->name, font);
    // A form without a title is described by its name.
    if (form->title) icon->setDescription(form->title->getText());
    // Read by onIconClicked to toggle the form and by render to set formHidden.
    icon->linkedControl = form;
    icon->onClicked.addListener(this, [this](const OnControlClicked& e) { onIconClicked(e); });
    icons.push_back(add(std::move(icon)));
}

void Taskbar::onIconClicked(const OnControlClicked& click) {
    // Clicks without a sender or without a linked form are ignored.
    Control* form = click.sender ? click.sender->linkedControl : nullptr;
    if (!form) return;
    if (form->visible) {
        // Listeners run before the form's visibility changes.
        onFormHidden.trigger(click);
        form->setVisible(false);
    } else {
        onFormShown.trigger(click);
        form->setVisible(true);
    }
}

void Taskbar::scrollTo(int32_t index) {
    // With 5 icons and 3 in view the index ranges 0 .. 2; with 3 or fewer icons it stays 0.
    const int32_t last = std::max<int32_t>(0, static_cast<int32_t>(icons.size()) - kIconsInView);
    scrollIndex = std::clamp(index, 0, last);
    layOutIcons();
}

void Taskbar::onScrolled(int32_t by) {
    scrollTo(scrollIndex + by);
    // Every panel is reset because scrolling moves the icons from under the mouse.
    for (TaskBarIcon* icon : icons) icon->resetPanel();
}

void Taskbar::onMouseMove(const OnMouseMoveEvent& event) {
    Control::onMouseMove(event);
    // For a 1920-wide screen shownX is 1856: mouse x 1900 calls the bar in, 1800 sends it away.
    targetX = static_cast<int32_t>(static_cast<float>(event.x) > shownX ? shownX : hiddenX);
}

float Taskbar::slideTo(float dt) {
    const float old = rect.left, step = kSlideSpeed * dt;
    const float target = static_cast<float>(targetX);
    float x = target;  // a target from before the screen changed size: straight there
    // Moving in at 250 px/s, never past shownX; dt 0.02 gives 5 px a frame.
    if (target == shownX) x = std::max(old - step, shownX);
    else if (target == hiddenX) x = std::min(old + step, hiddenX);
    // When the screen grows from 1280 to 1920 under a shown bar, shownX becomes 1856 while old is
    // 1216: 640 > 100.
    if (shownX - old > kFarOff) {
        // The screen got wider under a shown bar. It also aims there: the old target would pull it
        // back next frame, and the two would alternate until the mouse moved.
        x = hiddenX;
        targetX = static_cast<int32_t>(hiddenX);
    }
    return x;
}

void Taskbar::render(float dt) {
    measureScreen();
    // A bar that is fully hidden and aimed there draws nothing and lays nothing out.
    if (static_cast<float>(targetX) == hiddenX && rect.left == hiddenX) return;
    // The base draws at last frame's position, before this frame's slide.
    Control::render(dt);

    const float x = slideTo(dt);
    setPosition(x, 0);
    // Between the two places, fullyShown keeps its last value.
    if (x == shownX) fullyShown = true;
    else if (x == hiddenX) fullyShown = false;

    const float width = static_cast<float>(gui->graphics->settings.width);
    const float height = static_cast<float>(gui->graphics->settings.height) + 1;
    // Reaches the right edge with 2 px to spare: x 1856.5 on a 1920 screen gives 1920 − 1856 + 2 =
    // 66.
    setSize(width - whole(x) + 2, height);
    scrollDownButton->setPosition(2, height - 26);
    // Desktop buttons keep their x and sit 41 px above the bottom.
    for (Control* button : desktopButtons) button->setPosition(button->rect.left, height - 41);

    for (TaskBarIcon* icon : icons)
        if (icon->linkedControl) icon->formHidden = icon->linkedControl->visible ? 0 : 1;
    layOutIcons();
}

void Taskbar::layOutIcons() {
    // The first icon sits at 28 and each next one 68 lower; scrollIndex 1 lifts the first to −40.
    float y = kFirstIconTop - static_cast<float>(scrollIndex) * kIconPitch;
    const float end = scrollDownButton->rect.top - kIconsEndAbove;
    for (TaskBarIcon* icon : icons) {
        icon->setPosition(icon->rect.left, y);
        // An icon shows only when it lies wholly between the bar's top and `end`. With height 1081
        // the scroll-down button's top is 1055 and end is 1038, so an icon at y shows while y + 64
        // < 1038.
        icon->setVisible(y > 0 && y + TaskBarIcon::kSize < end);
        y += kIconPitch;
    }
}

}  // namespace tzgui
