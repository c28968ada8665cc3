#pragma once
// An ordered list of listeners called synchronously, in registration order, with a payload record.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

template <typename T>
class Event {
public:
    using Callback = std::function<void(const T&)>;

    // The same owner may subscribe several times; the owner is only an identity token.
    void addListener(const void* owner, Callback callback) {
        listeners.push_back(std::make_shared<Record>(Record{owner, std::move(callback)}));
    }

    // Removes the first record of this owner; later records keep their order.
    bool removeListener(const void* owner) {
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if ((*it)->owner == owner) {
                listeners.erase(it);
                return true;
            }
        }
        return false;
    }

    // Visits the records by position and reads the end of the list again after each call, so a
    // record appended during the visit is called too. Each record is held alive while its callback
    // runs, so a callback may add or remove listeners of this list without pulling the callable
    // from under its own feet.
    void trigger(const T& payload) {
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            std::shared_ptr<Record> running = listeners[i];
            running->callback(payload);
            // A removal before or at the running record shifts the list: continue after it.
            if (i >= listeners.size() || listeners[i] != running) {
                std::size_t j = 0;
                while (j < listeners.size() && listeners[j] != running) ++j;
                if (j == listeners.size()) {
                    // The running record itself was removed: the next record now sits at i.
                    if (i == 0) { i = static_cast<std::size_t>(-1); continue; }
                    --i;
                    continue;
                }
                i = j;
            }
        }
    }

    std::size_t size() const { return listeners.size(); }

private:
    struct Record {
        const void* owner;
        Callback callback;
    };
    std::vector<std::shared_ptr<Record>> listeners;
};

// One subscription; releasing it removes that owner's first record from the event.
template <typename T>
struct ListenerHandle {
    const void* owner = nullptr;
    Event<T>* event = nullptr;

    void release() {
        if (owner && event) event->removeListener(owner);
    }
};
