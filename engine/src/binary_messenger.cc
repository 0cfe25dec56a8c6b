#include "engine/binary_messenger.h"

#include <glib.h>

#include <deque>
#include <map>

namespace tilvesen::engine {

struct MessageHub::Queue : std::enable_shared_from_this<MessageHub::Queue> {
  std::deque<std::function<void()>> items;
  guint source = 0;
  bool closed = false;

  void Close() {
    closed = true;
    items.clear();
  }

  ~Queue() {
    if (source != 0) {
      g_source_remove(source);
    }
  }

  void Push(std::function<void()> item) {
    if (closed) {
      return;
    }
    items.push_back(std::move(item));
    if (source == 0) {
      source = g_idle_add_full(G_PRIORITY_DEFAULT, &Queue::Dispatch, this, nullptr);
    }
  }

  // Runs what was queued when the dispatch began; anything queued meanwhile runs in the next turn,
  // so a ping-pong between the two sides cannot starve drawing and input.
  static gboolean Dispatch(gpointer data) {
    // An item may tear the hub down; the queue stays alive until this dispatch returns.
    auto self = static_cast<Queue*>(data)->shared_from_this();
    size_t count = self->items.size();
    while (count-- > 0 && !self->closed && !self->items.empty()) {
      auto item = std::move(self->items.front());
      self->items.pop_front();
      item();
    }
    if (self->items.empty()) {
      self->source = 0;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }
};

struct BinaryResponder::State {
  std::weak_ptr<MessageHub::Queue> queue;
  BinaryReply reply;
  bool sent = false;

  void Deliver(std::vector<uint8_t> bytes) {
    if (sent) {
      return;
    }
    sent = true;
    auto queueRef = queue.lock();
    if (!queueRef || !reply) {
      return;
    }
    queueRef->Push([reply = std::move(reply), bytes = std::move(bytes)]() mutable { reply(std::move(bytes)); });
  }

  ~State() { Deliver({}); }
};

void BinaryResponder::Send(std::vector<uint8_t> reply) const {
  if (state_) {
    state_->Deliver(std::move(reply));
  }
}

bool BinaryResponder::Sent() const { return !state_ || state_->sent; }

class MessageHub::Endpoint : public BinaryMessenger {
 public:
  explicit Endpoint(std::weak_ptr<Queue> queue) : queue_(std::move(queue)) {}

  void Connect(Endpoint* peer) { peer_ = peer; }

  void Send(const std::string& channel, std::vector<uint8_t> message, BinaryReply reply) override {
    auto queue = queue_.lock();
    if (!queue) {
      return;
    }
    queue->Push([peer = peer_, weakQueue = queue_, channel, message = std::move(message),
                 reply = std::move(reply)]() mutable { peer->Deliver(weakQueue, channel, std::move(message), std::move(reply)); });
  }

  void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    if (handler) {
      handlers_[channel] = std::move(handler);
    } else {
      handlers_.erase(channel);
    }
  }

 private:
  void Deliver(const std::weak_ptr<Queue>& queue, const std::string& channel, std::vector<uint8_t> message,
               BinaryReply reply) {
    auto it = handlers_.find(channel);
    if (it == handlers_.end()) {
      if (reply) {
        reply(std::nullopt);
      }
      return;
    }
    // A copy, so that the handler may replace or remove itself while it runs.
    BinaryMessageHandler handler = it->second;
    auto state = std::make_shared<BinaryResponder::State>();
    state->queue = queue;
    state->reply = std::move(reply);
    handler(std::move(message), BinaryResponder(std::move(state)));
  }

  std::weak_ptr<Queue> queue_;
  Endpoint* peer_ = nullptr;
  std::map<std::string, BinaryMessageHandler> handlers_;
};

MessageHub::MessageHub()
    : queue_(std::make_shared<Queue>()),
      runner_(std::make_unique<Endpoint>(queue_)),
      app_(std::make_unique<Endpoint>(queue_)) {
  runner_->Connect(app_.get());
  app_->Connect(runner_.get());
}

// Pending messages die with the hub; responders still held elsewhere then reply into nothing.
MessageHub::~MessageHub() {
  queue_->Close();
  queue_.reset();
}

BinaryMessenger& MessageHub::RunnerSide() { return *runner_; }
BinaryMessenger& MessageHub::AppSide() { return *app_; }

}  // namespace tilvesen::engine
