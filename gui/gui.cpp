/*
 * The root reads the skin and reports bad values, creates the taskbar, reads the selected desktop
 * and the overlap setting, and joins the keyboard's listeners. Window mouse events, connected by
 * registerMouseHandlers, go to the taskbar and then to every top-level control. Between a grab and
 * the next mouse up, move events drag the grabbed form, which is kept below the top bar and tinted
 * when it overlaps another visible form. Form layouts are kept in formStates under a key of
 * desktop and form name, and switching desktops saves each taskbar form on the old desktop and
 * restores it from the new one.
 */
#include "gui/gui.h"

#include <algorithm>
#include <cwchar>

#include "gui/active_button.h"
#include "gui/form.h"
#include "gui/taskbar.h"
#include "platform/os/print.h"
#include "render/font.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"

namespace tzgui {

namespace {

// Turns a skin channel of 0-255 into 0..1: 255 gives 1.0 and 128 gives about 0.502.
constexpr float kSkinScale = 1.0f / 255.0f;
constexpr float kDefaultFontSize = 16;
constexpr float kTopBarHeight = 80;  // dragged forms stay below it
// Back colours while dragging and while blocked; mouse up puts the skin's FORM BACK colour back.
const vec4f kDraggingColor{0, 0, 0, 0.85f};
const vec4f kBlockedColor{1, 0, 0, 0.5f};

bool isSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// A skin colour: up to four comma-separated numbers 0-255 (missing ones read as 0).
bool isSkinColour(const std::wstring& value) {
    // Checks each comma-separated field. "255, 128,0" passes with three fields, because the
    // leading space is in the allowed set and wcstod skips it. An empty value, a trailing comma or
    // a fifth field fails.
    int fields = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(value.find(L',', start), value.size());
        std::wstring field = value.substr(start, comma - start);
        while (!field.empty() && isSpace(field.back())) field.pop_back();
        // Plain decimal numbers only: the reader takes hexadecimal, INF and NAN forms as 0.
        if (field.find_first_not_of(L" \t0123456789.+-eE") != std::wstring::npos) return false;
        const wchar_t* begin = field.c_str();
        wchar_t* end = nullptr;
        const double number = std::wcstod(begin, &end);
        // end must reach the end of the trimmed field, so "12 3" fails: wcstod stops after 12.
        if (field.empty() || end == begin || *end != L'\0' || number < 0 || number > 255) return false;
        if (++fields > 4) return false;
        if (comma == value.size()) return true;
        start = comma + 1;
    }
}

// True when any corner of `of`, or its centre when withCentre is set, passes in.strictlyContains.
bool cornerOrCentreInside(const Rect& of, const Rect& in, bool withCentre) {
    return in.strictlyContains(of.left, of.top) || in.strictlyContains(of.right, of.top) ||
           in.strictlyContains(of.left, of.bottom) || in.strictlyContains(of.right, of.bottom) ||
           (withCentre && in.strictlyContains((of.left + of.right) * 0.5f, (of.top + of.bottom) * 0.5f));
}

}  // namespace

GUI::GUI(GraphicsManager* graphics, const std::wstring& name, KeyboardManager* keyboard)
    : graphics(graphics),
      defaultFont(std::make_shared<Font>(false, kDefaultFontSize, false, false)),
      skin(kSkinFile),
      keyboard(keyboard) {
    if (!skin.ready)
        os::print("ERROR: GUI skin %S could not be read; controls are drawn transparent\n", kSkinFile);
    reportMalformedSkin();
    taskbar = std::make_unique<Taskbar>(this);

    readDesktop();
    taskbar->setDesktop(desktop);
    formStates.clear();
    taskbar->onDesktopChanged.addListener(this, [this](const int32_t& next) { switchDesktop(next); });

    this->name = name;
    if (keyboard) keyboard->addListener(this);
    readOverlapping();
}

GUI::~GUI() {
    if (window && window == currentRenderWindow()) {
        window->mouseDownEvent.removeListener(this);
        window->mouseUpEvent.removeListener(this);
        window->mouseMoveEvent.removeListener(this);
        window->mouseWheelEvent.removeListener(this);
    }
    if (keyboard) keyboard->removeListener(this);

    formStates.clear();
    grabbedForm = nullptr;
    // Resetting one by one deletes the top-level controls front to back, in a set order, and the
    // taskbar goes only after all of them.
    for (auto& control : controls) control.reset();
    controls.clear();
    taskbar.reset();
}

void GUI::reportMalformedSkin() {
    for (const auto& [section, keys] : skin.sections)
        for (const auto& [key, value] : keys)
            if (!isSkinColour(value))
                os::print("ERROR: GUI skin %S [%S] %S = \"%S\" is not a colour of four numbers 0-255\n", kSkinFile,
                          section.c_str(), key.c_str(), value.c_str());
}

void GUI::readDesktop() {
    INIReaderDocuments settings(L"cfg/vqos.ini");
    if (!settings.hasKey(L"HEADER", L"DESKTOP_SELECTED")) return;
    // The file counts desktops from 1 and desktop counts from 0: a value of 0 clamps to 1 and
    // becomes desktop 0, and a key that is missing leaves desktop 0.
    desktop = std::clamp(settings.getInt(L"HEADER", L"DESKTOP_SELECTED"), 1, Taskbar::kDesktops) - 1;
}

void GUI::readOverlapping() {
    INIReaderDocuments settings(L"cfg/gameplay.ini");
    if (settings.ready) allowOverlappingForms = settings.getInt(L"GUI", L"ALLOW_OVERLAPPING_FORMS") != 0;
}

vec4f GUI::getSkinColor(const std::wstring& section, const std::wstring& key) {
    // A missing key or skin reads as 0 (and is fatal only under warnings-as-errors, as everywhere).
    const vec4f v = skin.getVec4f(section, key);
    // Out-of-range numbers were reported; clamped, the font's byte conversion cannot wrap them.
    auto channel = [](float c) { return std::clamp(c * kSkinScale, 0.0f, 1.0f); };
    // A skin value of 128 gives 0.502, while 300 gives 1.18 and is clamped to 1.
    return {channel(v.x), channel(v.y), channel(v.z), channel(v.w)};
}

TextureRef GUI::getTexture(const std::wstring& path) { return graphics->textures->getTexture(path); }

void GUI::registerMouseHandlers(RenderWindow& w) {
    window = &w;
    w.mouseDownEvent.addListener(this, [this](const OnMouseDownEvent& e) { onMouseDown(e); });
    w.mouseUpEvent.addListener(this, [this](const OnMouseUpEvent& e) { onMouseUp(e); });
    w.mouseMoveEvent.addListener(this, [this](const OnMouseMoveEvent& e) { onMouseMove(e); });
    w.mouseWheelEvent.addListener(this, [this](const OnMouseWheelMovedEvent& e) { onMouseWheel(e); });
}

void GUI::addControl(std::unique_ptr<Control> control) {
    if (!control) return;
    Form* form = dynamic_cast<Form*>(control.get());
    controls.push_back(std::move(control));
    if (form) taskbar->addForm(form);
}

void GUI::update(float dt) {
    if (visible) render(dt);
}

void GUI::render(float dt) {
    // Opens the GUI's span on the GPU timeline: what the frame drew before it is not the GUI's.
    if (graphics->profiler) graphics->profiler->mark(L"GUI_BEGIN");
    graphics->resetState();
    graphics->setDepthMode(2);
    graphics->setBlendMode(1);
    // Controls are drawn in the order they were added, so later ones cover earlier ones; the
    // taskbar comes last, on top of all of them.
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->visible) controls[i]->render(dt);
    if (taskbar->visible) taskbar->render(dt);
    if (graphics->profiler) graphics->profiler->mark(L"GUI");
}

void GUI::onKeyEvent(const OnKeyEvent& event) {
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->onKeyEvent(event);
}

void GUI::onKeyChar(int code) {
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->onKeyChar(code);
}

void GUI::grab(Form* form, float x, float y) {
    grabbedForm = form;
    if (form) grabOffset = vec2f(x - form->rect.left, y - form->rect.top);
}

void GUI::onMouseDown(const OnMouseDownEvent& event) {
    // The grab is cleared before the controls see the click, so a grab made while they handle this
    // click lasts until the mouse is released.
    grabbedForm = nullptr;
    taskbar->onMouseDown(event);
    // Every control gets the click, so overlapping controls can all be hit by it.
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->onMouseDown(event);
}

void GUI::onMouseUp(const OnMouseUpEvent& event) {
    if (grabbedForm) {
        // A drag that ended blocked snaps back to the last position where it did not overlap.
        if (!dragValid) grabbedForm->setPosition(lastValidPosition.x, lastValidPosition.y);
        grabbedForm->backColor = getSkinColor(L"FORM", L"BACK");
    }
    grabbedForm = nullptr;
    taskbar->onMouseUp(event);
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->onMouseUp(event);
}

void GUI::onMouseMove(const OnMouseMoveEvent& event) {
    if (grabbedForm) {
        // While a pinned form is held, the taskbar and the controls get no move events at all.
        if (grabbedForm->pinned) return;
        dragTo(static_cast<float>(event.x), static_cast<float>(event.y));
    }
    taskbar->onMouseMove(event);
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->onMouseMove(event);
}

void GUI::dragTo(float mouseX, float mouseY) {
    Form* form = grabbedForm;
    form->backColor = kDraggingColor;
    dragValid = true;

    // With grabOffset (30, 10), the mouse at (300, 50) gives (270, 40), and y is raised to 80. On
    // a 1080-high screen a 400-high form stops at y 680. If a form is taller than the screen less
    // 80, the bottom limit wins.
    vec2f candidate(mouseX - grabOffset.x, mouseY - grabOffset.y);
    const float lowest = static_cast<float>(graphics->settings.height) - form->rect.getHeight();
    if (candidate.y > lowest) candidate.y = lowest;
    else if (candidate.y < kTopBarHeight) candidate.y = kTopBarHeight;

    if (!allowOverlappingForms && overlapsOtherForm()) {
        form->backColor = kBlockedColor;
        dragValid = false;
    }
    if (dragValid) lastValidPosition = candidate;
    // The form follows the mouse even when blocked, tinted, and only lastValidPosition remembers
    // where it may return to.
    form->setPosition(candidate.x, candidate.y);
}

// Tested with the grabbed form where it is now, before this move.
bool GUI::overlapsOtherForm() const {
    // The grabbed form's corners and centre are tested inside each other form, and the other
    // form's corners, without its centre, inside the grabbed one. The grabbed form itself and
    // hidden forms are skipped.
    const Rect& a = grabbedForm->rect;
    for (const Form* other : taskbar->forms) {
        if (other == grabbedForm || !other->visible) continue;
        const Rect& b = other->rect;
        if (cornerOrCentreInside(a, b, true) || cornerOrCentreInside(b, a, false)) return true;
    }
    return false;
}

void GUI::onMouseWheel(const OnMouseWheelMovedEvent& event) {
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->onMouseWheel(event);
    const float screenWidth = static_cast<float>(graphics->settings.width);
    const float barLeft = taskbar->rect.left;
    // The wheel scrolls the taskbar only when the bar is visible, starts on screen and the pointer
    // is to the right of its left edge; a positive delta scrolls back one entry.
    if (taskbar->visible && barLeft < screenWidth && static_cast<float>(event.x) > barLeft) {
        taskbar->scrollTo(event.delta > 0 ? taskbar->scrollIndex - 1 : taskbar->scrollIndex + 1);
        // A move at the wheel's position lets the taskbar see the pointer again over the scrolled
        // list.
        taskbar->onMouseMove(OnMouseMoveEvent{event.x, event.y, -1});
    }
}

std::wstring GUI::formStateKey(int32_t desktopNumber, const std::wstring& formName) {
    wchar_t number[64];
    std::swprintf(number, 64, L"%d", desktopNumber);
    // Desktop 2 and form "MAP" give "DESK_2_FORM_MAP".
    return L"DESK_" + std::wstring(number) + L"_FORM_" + formName;
}

// A missing key is inserted with FormState's defaults (x 0, y 80, hidden, unpinned, scale 1) and a
// copy is returned.
FormState GUI::getFormState(const std::wstring& key) { return formStates.try_emplace(key).first->second; }

void GUI::saveFormState(Form* form) {
    // Stored under the current desktop, so it must run before desktop changes.
    formStates[formStateKey(desktop, form->name)] =
        FormState{form->rect.left, form->rect.top, form->visible, form->pinned, form->formScale};
}

void GUI::restoreFormState(Form* form, int32_t desktopNumber) {
    const FormState state = getFormState(formStateKey(desktopNumber, form->name));
    form->setPosition(state.x, state.y);
    form->formScale = state.scale;
    // Both scale fields take the saved value, but only a scalable form is actually resized through
    // setScale.
    form->scale = state.scale;
    if (form->scalable) form->setScale(state.scale);
    if (form->visible != state.visible) form->setVisible(state.visible);
    if (form->pinButton) {
        form->pinButton->selected = state.pinned;
        form->pinButton->hoverState = 0;
    }
    form->pinned = state.pinned;
}

void GUI::switchDesktop(int32_t next) {
    if (next == desktop) return;
    for (Form* form : taskbar->forms) {
        // The order matters: each form is saved under the old desktop before desktop is updated,
        // and only then restored from the next one.
        saveFormState(form);
        restoreFormState(form, next);
    }
    desktop = next;
}

}  // namespace tzgui
