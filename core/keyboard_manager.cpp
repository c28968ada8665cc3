#include "core/keyboard_manager.h"

KeyboardManager::KeyboardManager(RenderWindow* w) : window(w) {
    if (!window) return;
    window->keyDownEvent.addListener(this, [this](const OnKeyEvent& e) { dispatchKeyDown(e); });
    window->keyCharEvent.addListener(this, [this](const OnKeyCharEvent& e) { dispatchChar(e.code); });
}

KeyboardManager::~KeyboardManager() {
    if (window && window == currentRenderWindow()) {
        window->keyDownEvent.removeListener(this);
        window->keyCharEvent.removeListener(this);
    }
}

void KeyboardManager::addListener(IKeyEventListener* listener) { listeners.push_back(listener); }

void KeyboardManager::dispatchKeyDown(const OnKeyEvent& event) {
    if (focus) focus->onKeyEvent(event);
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count; ++i) listeners[i]->onKeyEvent(event);
}

void KeyboardManager::dispatchChar(int code) {
    if (focus) focus->onKeyChar(code);
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count; ++i) listeners[i]->onKeyChar(code);
}
