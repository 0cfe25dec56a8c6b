// Owning pointer for a GObject: unrefs on destruction.
#pragma once

#include <glib-object.h>

#include <memory>

namespace tilvesen::browser {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) {
      g_object_unref(object);
    }
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to an object the caller does not own.
template <typename T>
GObjectPtr<T> RefObject(T* object) {
  return GObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

}  // namespace tilvesen::browser
