#pragma once
// A form's place in the taskbar: its picture shows whether the form is visible, a click shows or
// hides it, and hovering slides a panel with its description out to the left.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/control.h"
#include "render/texture_ref.h"

namespace tzgui {

class Label;

class TaskBarIcon : public Control {
public:
    static constexpr float kSize = 64;

    TaskBarIcon(GUI* gui, const std::wstring& formName, const std::shared_ptr<Font>& font);

    // The panel grows to fit the text.
    void setDescription(const std::wstring& description);
    // Hides the panel at the icon and drops the highlight (scrolling moves the icon from under it).
    void resetPanel();

    void render(float dt) override;
    void onMouseMove(const OnMouseMoveEvent& event) override;

    int32_t formHidden = 1;  // 1 hidden, 0 visible
    TextureRef offIcon, onIcon;
    std::unique_ptr<Control> descriptionPanel;  // not a child: drawn by the icon, in screen pixels
    Label* indicatorLabel = nullptr;            // a child of the panel
    float panelTargetX = 0;                     // screen x

private:
    void highlight(bool on);
    Rect screenRect();
    void slidePanel(float dt, const Rect& r);
};

}  // namespace tzgui
