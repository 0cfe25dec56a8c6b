#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace tilvesen::testing {

// Iterates the default main context until `done` or the time limit; returns whether `done` held.
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(100);
  }
  return true;
}

// Lets everything already queued run.
inline void Drain() {
  for (int i = 0; i < 100; ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

}  // namespace tilvesen::testing
