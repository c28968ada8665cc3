#pragma once
// An ordered list of listeners called synchronously, in registration order, with a payload record.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

template <typename T>
class Event {
public:
    using Callback = std::function<void(const T&)>;

    // Appends a record. The same owner may subscribe several times; the owner is only an identity
    // token and is never dereferenced.
    void addListener(const void* owner, Callback callback) {
        listeners.push_back(std::make_shared<Record>(Record{owner, std::move(callback), nextSerial++}));
    }

    // Removes the first record of this owner; later records keep their order. False when the owner
    // holds no record.
    bool removeListener(const void* owner) {
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if ((*it)->owner == owner) {
                listeners.erase(it);
                return true;
            }
        }
        return false;
    }

    // Calls every record in list order before returning. A callback may add or remove records of
    // this list (also its own, also from a nested trigger): records appended before the visit
    // reaches the end are called, a record removed before its turn is not, and no record is called
    // twice or skipped. The running record is held alive while its callback runs.
    //
    // Records carry increasing serial numbers and removal keeps the order, so the list is always
    // sorted by serial: the next record to call is the first whose serial is above the last one
    // called, wherever the changes have moved it.
    void trigger(const T& payload) {
        std::size_t i = 0;
        while (i < listeners.size()) {
            const std::shared_ptr<Record> running = listeners[i];
            if (running->callback) running->callback(payload);
            if (i < listeners.size() && listeners[i] == running) {
                ++i;  // the list did not move under the running record
                continue;
            }
            i = 0;
            while (i < listeners.size() && listeners[i]->serial <= running->serial) ++i;
        }
    }

    std::size_t size() const { return listeners.size(); }
    bool empty() const { return listeners.empty(); }

private:
    struct Record {
        const void* owner;
        Callback callback;
        std::uint64_t serial;
    };
    std::vector<std::shared_ptr<Record>> listeners;
    std::uint64_t nextSerial = 0;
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
