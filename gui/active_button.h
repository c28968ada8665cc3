#pragma once
// A picture button: one of two icons (ON or OFF) chosen by its selected and hover states, a tint by
// state when it has no icons, and a small caption of its own over its top centre.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/control.h"
#include "render/texture_ref.h"

namespace tzgui {

class ActiveButton : public Control {
public:
    static constexpr const wchar_t* kDefaultIcon = L"content/gui/icons/default_icon";

    ActiveButton(GUI* gui, const std::wstring& name);

    // Loads prefix + "_ON.png" and prefix + "_OFF.png"; unless both exist, says which are missing
    // and takes the default icons.
    void setIcon(const std::wstring& prefix);
    // Owners clear it by writing the field.
    void setSelected() { selected = true; }

    void render(float dt) override;
    // A hidden button forgets it was hovered; the children are not told.
    void onVisibilityChanged(bool visible) override;
    // Only the hover state: no caption highlighting, nothing for the children.
    void onMouseMove(const OnMouseMoveEvent& event) override;
    // Sets the caption; the control's own text stays.
    void setText(const std::wstring& text) override;

    float captionOffsetX = 0, captionOffsetY = 0;  // from the top centre
    vec4f normalTint{0.6f, 0.6f, 0.6f, 1};
    vec4f selectedTint{0.7411f, 0, 0, 1};
    vec4f hoverTint{1, 1, 1, 1};
    vec4f disabledTint{0.7f, 0.7f, 0.7f, 1};
    int32_t hoverState = 0;  // 0 not hovered, 2 hovered
    bool dimCaption = false;
    bool hoverEnabled = true;
    bool enabled = true;
    std::wstring caption;
    bool selected = false;
    bool iconsFound = false;  // both files of the last setIcon exist
    TextureRef onIcon;        // selected or hovered
    TextureRef offIcon;

private:
    bool hasIcons() const { return onIcon.texture || offIcon.texture; }
    vec4f tint() const;
    void drawPicture(const Rect& r, const vec4f& colour);
    void drawCaption(const Rect& r);

    std::shared_ptr<Font> captionFont;  // kept whatever `font` is set to
};

}  // namespace tzgui
