#pragma once
// The saved layout of one form on one desktop.

namespace tzgui {

struct FormState {
    float x = 0;
    float y = 80;  // below the top bar
    bool visible = false;
    bool pinned = false;
    float scale = 1.0f;
};

}  // namespace tzgui
