#include "src/home/launch_sound.h"

namespace tilvesen {

void LaunchSound::attach(engine::BinaryMessenger* messenger) {
  _channel = messenger != nullptr ? std::make_shared<engine::MethodChannel>(*messenger, kChannel) : nullptr;
}

engine::Task<void> LaunchSound::prepare() {
  std::string method = "prepare";
  co_await _invoke(std::move(method));
}

engine::Task<void> LaunchSound::play() {
  if (_played) {
    co_return;
  }
  _played = true;
  std::string method = "play";
  co_await _invoke(std::move(method));
}

engine::Task<void> LaunchSound::_invoke(std::string method) {
  // Held for the call, so a detach meanwhile cannot pull the channel away.
  std::shared_ptr<engine::MethodChannel> channel = _channel;
  if (!channel) {
    co_return;
  }
  try {
    engine::CallMethod call(*channel, std::move(method));
    co_await call;
  } catch (...) {
    // Whatever the runner answers, the app goes on the same.
  }
}

}  // namespace tilvesen
