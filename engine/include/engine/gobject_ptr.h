#pragma once

#include <glib-object.h>

#include <utility>

namespace tilvesen::engine {

// Owns one reference to a GObject.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  explicit GObjectPtr(T* owned) : object_(owned) {}
  static GObjectPtr Ref(T* borrowed) {
    if (borrowed != nullptr) {
      g_object_ref(borrowed);
    }
    return GObjectPtr(borrowed);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) {
      g_object_ref(object_);
    }
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  // Drops the reference held, and takes over `owned` if given.
  void reset(T* owned = nullptr) {
    if (T* old = std::exchange(object_, owned)) {
      g_object_unref(old);
    }
  }
  T* get() const { return object_; }
  T* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// A new reference to an object the caller does not own.
template <typename T>
GObjectPtr<T> RefObject(T* borrowed) {
  return GObjectPtr<T>::Ref(borrowed);
}

}  // namespace tilvesen::engine
