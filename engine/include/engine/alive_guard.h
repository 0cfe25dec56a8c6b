#pragma once

#include <memory>
#include <utility>

namespace tilvesen::engine {

// Callbacks and suspended work may outlive the object that started them: its tokens tell them so.
class AliveGuard {
  struct State {};

 public:
  // Copyable; alive while the guard it came from is neither revoked nor destroyed.
  class Token {
   public:
    bool alive() const { return !state_.expired(); }
    explicit operator bool() const { return alive(); }

   private:
    friend class AliveGuard;
    explicit Token(std::weak_ptr<const State> state) : state_(std::move(state)) {}

    std::weak_ptr<const State> state_;
  };

  AliveGuard() = default;
  AliveGuard(const AliveGuard&) = delete;
  AliveGuard& operator=(const AliveGuard&) = delete;

  Token token() const { return Token(state_); }
  bool alive() const { return state_ != nullptr; }
  // Every token reads gone from here on. An owner calls it in its destructor before tearing its
  // members down, so that completions fired meanwhile do nothing.
  void revoke() { state_.reset(); }

 private:
  std::shared_ptr<const State> state_ = std::make_shared<const State>();
};

}  // namespace tilvesen::engine
