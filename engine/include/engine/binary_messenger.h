#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilvesen::engine {

// What the sender of a message gets back: the reply bytes (empty for "not implemented"),
// or nullopt when no handler was registered for the channel.
using BinaryReply = std::function<void(std::optional<std::vector<uint8_t>> reply)>;

// Handed to a message handler; the first Send wins, later ones are ignored. If it is dropped
// without a Send, an empty reply goes back so that every message gets exactly one reply.
class BinaryResponder {
 public:
  struct State;
  explicit BinaryResponder(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void Send(std::vector<uint8_t> reply) const;
  bool Sent() const;

 private:
  std::shared_ptr<State> state_;
};

using BinaryMessageHandler = std::function<void(std::vector<uint8_t> message, BinaryResponder responder)>;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // Queues the message; it is delivered later on the main loop, never inside this call.
  virtual void Send(const std::string& channel, std::vector<uint8_t> message, BinaryReply reply = nullptr) = 0;
  // One handler per channel: a new one replaces the old, nullptr removes it.
  virtual void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

// The two ends of the in-process link between the runner and the app. Every message, every reply
// and every missing-handler report goes through one queue, dispatched from the GLib main loop in the
// order it was queued: an event sent while a call is being handled arrives before that call's reply.
class MessageHub {
 public:
  MessageHub();
  ~MessageHub();
  MessageHub(const MessageHub&) = delete;
  MessageHub& operator=(const MessageHub&) = delete;

  BinaryMessenger& RunnerSide();
  BinaryMessenger& AppSide();

  struct Queue;

 private:
  class Endpoint;
  std::shared_ptr<Queue> queue_;
  std::unique_ptr<Endpoint> runner_;
  std::unique_ptr<Endpoint> app_;
};

}  // namespace tilvesen::engine
