#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <list>
#include <optional>
#include <string>

#include "engine/gobject_ptr.h"
#include "src/sign_in/loopback_page.h"

namespace tilvesen {

// What bounds one receiver: its whole wait, and what any one sender can hold.
struct LoopbackLimits {
  // How long the receiver waits for the redirect.
  std::chrono::milliseconds timeLimit = std::chrono::seconds(300);
  // How long one connection may take to deliver its request; a slow or silent sender is cut off.
  std::chrono::milliseconds requestDeadline = std::chrono::seconds(5);
  // Connections served at once; a new one beyond this closes the oldest.
  std::size_t maxConnections = 32;
};

// A one-shot HTTP server on 127.0.0.1 that waits for the browser request ending a sign-in: a GET
// of /google-sign-in naming the bound port in its host header and carrying the state. It answers
// that request with `page`, gives its URL as the result and closes; every other request gets an
// empty 404. Runs on the main loop; not copyable.
class LoopbackReceiver {
 public:
  LoopbackReceiver(std::string state, LoopbackPage page, LoopbackLimits limits = {});
  ~LoopbackReceiver();
  LoopbackReceiver(const LoopbackReceiver&) = delete;
  LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

  // Binds and starts serving; the port the system chose. Throws std::runtime_error when it
  // cannot bind or was already started.
  int start();
  // Ends the receiver with no URL; any number of times.
  void cancel() { _complete(std::nullopt); }
  bool finished() const { return _result.has_value(); }

  // Awaits the result: the accepted request's full URL, or none after cancel() or the time limit.
  // One awaiter at a time; it resumes from the main loop, never inside cancel(). A coroutine
  // destroyed while it waits is forgotten, so the receiver must outlive it.
  class Result {
   public:
    explicit Result(LoopbackReceiver& receiver) : _receiver(receiver) {}
    ~Result() {
      if (_awaiting && _receiver._waiter == _awaiting) {
        _receiver._waiter = {};
      }
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool await_ready() const noexcept { return _receiver._result.has_value(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept {
      _awaiting = awaiting;
      _receiver._waiter = awaiting;
    }
    std::optional<std::string> await_resume() const { return *_receiver._result; }

   private:
    LoopbackReceiver& _receiver;
    std::coroutine_handle<> _awaiting;
  };
  Result result() { return Result(*this); }

 private:
  struct Connection {
    LoopbackReceiver* owner;
    engine::GObjectPtr<SoupServerMessage> message;
    guint deadline = 0;
  };

  static void _onRequestStarted(SoupServer* server, SoupServerMessage* message, gpointer self);
  static void _onRequestEnded(SoupServer* server, SoupServerMessage* message, gpointer self);
  static void _onRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                         gpointer self);
  static gboolean _onDeadline(gpointer connection);
  static gboolean _onTimeLimit(gpointer self);
  static gboolean _onAnswerSent(gpointer self);
  static gboolean _onResume(gpointer self);

  bool _accepts(SoupServerMessage* message) const;
  void _handle(SoupServerMessage* message);
  void _cutOff(Connection& connection);
  void _forget(SoupServerMessage* message);
  void _complete(std::optional<std::string> url);

  const std::string _state;
  const LoopbackPage _page;
  const LoopbackLimits _limits;
  int _port = 0;
  bool _started = false;
  // Set once a request has been accepted: later ones get 404 while its answer is being sent.
  bool _answering = false;
  SoupServerMessage* _answered = nullptr;
  std::string _answeredUrl;
  std::optional<std::optional<std::string>> _result;
  std::coroutine_handle<> _waiter;
  engine::GObjectPtr<SoupServer> _server;
  // The finished server, kept until destruction so that no callback of it outlives this object.
  engine::GObjectPtr<SoupServer> _closed;
  std::list<Connection> _connections;
  guint _timer = 0;
  guint _answerSource = 0;
  guint _resumeSource = 0;
  gulong _signals[3] = {0, 0, 0};
};

}  // namespace tilvesen
