#pragma once

#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/task.h"

namespace tilvesen {

// Asks the runner to prepare and play the launch chime. Process-wide; every failure is silent and the
// replies are not used.
class LaunchSound {
 public:
  static constexpr const char* kChannel = "com.tessaro.tilvesen/launch_sound";

  // Where the requests go; nullptr when the app shuts down.
  static void attach(engine::BinaryMessenger* messenger);

  static engine::Task<void> prepare();
  // The chime sounds at most once per process: only the first request is sent.
  static engine::Task<void> play();

 private:
  static engine::Task<void> _invoke(std::string method);

  static inline bool _played = false;
  static inline std::shared_ptr<engine::MethodChannel> _channel;
};

}  // namespace tilvesen
