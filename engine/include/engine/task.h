#pragma once

#include <gio/gio.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "engine/gobject_ptr.h"
#include "engine/method_channel.h"

namespace tilvesen::engine {

// A coroutine that starts when awaited (or spawned) and resumes its awaiter when done. Everything
// resumes on the GLib main loop; failures are exceptions that travel through co_await.
template <typename T = void>
class Task;

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
      auto next = done.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct ValuePromise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  template <typename U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

struct VoidPromise : PromiseBase {
  Task<void> get_return_object();
  void return_void() {}
};

// What every task does with its frame: owns it, starts it when awaited, and hands over its result.
template <typename Promise>
class TaskBase {
 public:
  TaskBase(TaskBase&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  TaskBase& operator=(TaskBase&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~TaskBase() { Destroy(); }

  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
  }

 protected:
  explicit TaskBase(std::coroutine_handle<Promise> handle) : handle_(handle) {}
  Promise& Finished() {
    if (handle_.promise().error) {
      std::rethrow_exception(handle_.promise().error);
    }
    return handle_.promise();
  }

 private:
  void Destroy() {
    if (handle_) {
      std::exchange(handle_, {}).destroy();
    }
  }
  std::coroutine_handle<Promise> handle_;
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task : public detail::TaskBase<detail::ValuePromise<T>> {
 public:
  using promise_type = detail::ValuePromise<T>;
  T await_resume() { return std::move(*this->Finished().value); }

 private:
  friend promise_type;
  explicit Task(std::coroutine_handle<promise_type> handle) : detail::TaskBase<promise_type>(handle) {}
};

template <>
class [[nodiscard]] Task<void> : public detail::TaskBase<detail::VoidPromise> {
 public:
  using promise_type = detail::VoidPromise;
  void await_resume() { Finished(); }

 private:
  friend promise_type;
  explicit Task(std::coroutine_handle<promise_type> handle) : detail::TaskBase<promise_type>(handle) {}
};

template <typename T>
Task<T> detail::ValuePromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<ValuePromise>::from_promise(*this));
}

inline Task<void> detail::VoidPromise::get_return_object() {
  return Task<void>(std::coroutine_handle<VoidPromise>::from_promise(*this));
}

// Where an exception that escapes a spawned task goes. The default swallows it.
void SetUnhandledTaskErrorHandler(std::function<void(std::exception_ptr)> handler);

// Owns spawned tasks: each runs at once up to its first suspension and frees itself when done;
// those still suspended when the scope is destroyed are destroyed with it, so no task outlives
// the object whose state it uses.
class TaskScope {
 public:
  TaskScope() = default;
  ~TaskScope();
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

  void Spawn(Task<void> task);
  size_t Pending() const { return running_.size(); }

  // Internal: the spawned frames register and unregister themselves.
  void Track(std::coroutine_handle<> frame) { running_.insert(frame.address()); }
  void Forget(std::coroutine_handle<> frame) {
    if (!closing_) {
      running_.erase(frame.address());
    }
  }

 private:
  std::set<void*> running_;
  bool closing_ = false;
};

// Runs a task for the rest of the process.
void Spawn(Task<void> task);

// Resumes after the given time on the main loop.
class Delay {
 public:
  explicit Delay(std::chrono::milliseconds duration) : duration_(duration) {}
  ~Delay();
  Delay(const Delay&) = delete;
  Delay& operator=(const Delay&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting);
  void await_resume() noexcept {}

 private:
  static gboolean Fire(gpointer data);
  std::chrono::milliseconds duration_;
  std::coroutine_handle<> awaiting_;
  guint source_ = 0;
};

// Calls a method and resumes with its reply (a missing handler included).
class CallMethod {
 public:
  CallMethod(MethodChannel& channel, std::string method, EncodableValue arguments = {})
      : channel_(channel), method_(std::move(method)), arguments_(std::move(arguments)) {}
  ~CallMethod();
  CallMethod(const CallMethod&) = delete;
  CallMethod& operator=(const CallMethod&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting);
  MethodReply await_resume() { return std::move(reply_); }

 private:
  struct Waiter {
    std::coroutine_handle<> awaiting;
    bool alive = true;
  };
  MethodChannel& channel_;
  std::string method_;
  EncodableValue arguments_;
  MethodReply reply_;
  std::shared_ptr<Waiter> waiter_;
};

// Awaits a GIO-style asynchronous operation. `start` begins it with a cancellable, the callback and
// its user data; the awaiter resumes with the GAsyncResult to hand to the operation's finish
// function. Destroying the waiting coroutine cancels the operation.
class AsyncOperation {
 public:
  using Start = std::function<void(GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)>;
  explicit AsyncOperation(Start start) : start_(std::move(start)) {}
  ~AsyncOperation();
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting);
  GObjectPtr<GAsyncResult> await_resume() { return std::move(result_); }

 private:
  struct Pending {
    AsyncOperation* owner;
    GObjectPtr<GCancellable> cancellable;
  };
  static void Done(GObject* source, GAsyncResult* result, gpointer data);

  Start start_;
  std::coroutine_handle<> awaiting_;
  GObjectPtr<GAsyncResult> result_;
  Pending* pending_ = nullptr;
};

}  // namespace tilvesen::engine
