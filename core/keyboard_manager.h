#pragma once
// Passes the window's key-down and character events on to keyboard listeners.
#include <vector>

#include "core/render_window.h"

class IKeyEventListener {
public:
    virtual void onKeyEvent(const OnKeyEvent& event) = 0;
    virtual void onKeyChar(int code) = 0;

protected:
    // Listeners are never deleted through this interface.
    ~IKeyEventListener() = default;
};

class KeyboardManager {
public:
    // Subscribes, with itself as owner, to the window's keyDownEvent, then to its keyCharEvent.
    explicit KeyboardManager(RenderWindow* window);
    // Releases the list, and withdraws its subscriptions from the window while that window is
    // still the current one (a window destroyed before the manager has dropped them already).
    virtual ~KeyboardManager();

    KeyboardManager(const KeyboardManager&) = delete;
    KeyboardManager& operator=(const KeyboardManager&) = delete;

    // Appends; no duplicate test.
    void addListener(IKeyEventListener* listener);
    // Takes every entry of the listener out of the list and clears the focus when it is the
    // listener; a listener leaves before it is deleted. One removed while a dispatch runs is not
    // called again in that dispatch, and the others are still called once each.
    void removeListener(IKeyEventListener* listener);

    void dispatchKeyDown(const OnKeyEvent& event);
    void dispatchChar(int code);

    RenderWindow* window = nullptr;
    std::vector<IKeyEventListener*> listeners;
    IKeyEventListener* focus = nullptr;

private:
    // The focus, then the listeners that were in the list when the dispatch started.
    template <typename Call>
    void dispatch(Call call);

    int dispatchDepth = 0;  // nested dispatches running
};
