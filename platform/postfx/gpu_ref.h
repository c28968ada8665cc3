#pragma once
// One counted reference on a gpu object, dropped when the holder goes.
#include <utility>

#include "platform/gpu/gpu.h"

namespace pfx {

template <class T>
class GpuRef {
public:
    GpuRef() = default;
    // Takes over a reference the caller owns (what the gpu layer's create calls hand out).
    static GpuRef adopt(T* object) {
        GpuRef ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own.
    static GpuRef share(T* object) {
        if (object) object->addRef();
        return adopt(object);
    }
    ~GpuRef() { gpu::safeRelease(object_); }
    GpuRef(GpuRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GpuRef& operator=(GpuRef&& other) noexcept {
        if (this != &other) {
            gpu::safeRelease(object_);
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GpuRef(const GpuRef&) = delete;
    GpuRef& operator=(const GpuRef&) = delete;

    T* get() const { return object_; }
    // For the gpu layer's out parameters; drops what was held first.
    T** put() {
        gpu::safeRelease(object_);
        return &object_;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace pfx
