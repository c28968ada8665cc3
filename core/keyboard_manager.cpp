/*
 * Connects to a window's key events and passes each event to a focus listener and then to a list
 * of listeners. Removing a listener during a dispatch only blanks its entries, and the outermost
 * dispatch compacts the list when it ends, so no removal shifts the positions a running loop
 * walks.
 */
#include "core/keyboard_manager.h"

#include <algorithm>

KeyboardManager::KeyboardManager(RenderWindow* w) : window(w) {
    if (!window) return;
    window->keyDownEvent.addListener(this, [this](const OnKeyEvent& e) { dispatchKeyDown(e); });
    window->keyCharEvent.addListener(this, [this](const OnKeyCharEvent& e) { dispatchChar(e.code); });
}

KeyboardManager::~KeyboardManager() {
    // The subscriptions are withdrawn only while this window is the current one.
    if (window && window == currentRenderWindow()) {
        window->keyDownEvent.removeListener(this);
        window->keyCharEvent.removeListener(this);
    }
}

void KeyboardManager::addListener(IKeyEventListener* listener) { listeners.push_back(listener); }

void KeyboardManager::removeListener(IKeyEventListener* listener) {
    if (!listener) return;
    if (focus == listener) focus = nullptr;
    // During a dispatch the entries only go blank, so the positions the dispatch walks stay put.
    std::replace(listeners.begin(), listeners.end(), listener, static_cast<IKeyEventListener*>(nullptr));
    // Outside a dispatch the blanks go at once; inside one, the outermost dispatch erases them
    // when it finishes.
    if (dispatchDepth == 0) std::erase(listeners, nullptr);
}

template <typename Call>
void KeyboardManager::dispatch(Call call) {
    // A focus that is also in the list is called twice for one event.
    if (focus) call(focus);
    ++dispatchDepth;
    // The count is fixed at the start, so listeners added during the dispatch are first called on
    // the next event; indexing stays valid when push_back reallocates.
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count; ++i)
        if (listeners[i]) call(listeners[i]);
    if (--dispatchDepth == 0) std::erase(listeners, nullptr);
}

void KeyboardManager::dispatchKeyDown(const OnKeyEvent& event) {
    dispatch([&event](IKeyEventListener* l) { l->onKeyEvent(event); });
}

void KeyboardManager::dispatchChar(int code) {
    dispatch([code](IKeyEventListener* l) { l->onKeyChar(code); });
}
