/*
 * Drives coroutines from the GLib main loop and ties each spawned task to a scope. A task runs in
 * its own frame, which frees itself at the end or is destroyed early with the scope. The awaiters
 * suspend a task on a timer, a method reply or a GIO operation, and the matching callback resumes
 * it. As a task can be destroyed while it waits, each awaiter's destructor removes or disarms its
 * callback.
 */
#include "engine/task.h"

namespace tilvesen::engine {
namespace {

std::function<void(std::exception_ptr)>& UnhandledHandler() {
  static std::function<void(std::exception_ptr)> handler;
  return handler;
}

void ReportUnhandled(std::exception_ptr error) {
  if (auto& handler = UnhandledHandler()) {
    try {
      handler(error);
    } catch (...) {
      // A failing error hook must not take the main loop down with it.
    }
  }
}

// The frame that runs one spawned task; it frees itself when the task ends.
struct Spawned {
  struct promise_type {
    TaskScope* scope = nullptr;

    Spawned get_return_object() { return Spawned{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    // Starts suspended so that Spawn can set scope and track the frame before the task runs; even
    // one that finishes at once then finds its scope.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept { ReportUnhandled(std::current_exception()); }
    ~promise_type() {
      if (scope != nullptr) {
        scope->Forget(std::coroutine_handle<promise_type>::from_promise(*this));
      }
    }
  };
  std::coroutine_handle<promise_type> handle;
};

Spawned RunSpawned(Task<void> task) {
  try {
    co_await task;
  } catch (...) {
    ReportUnhandled(std::current_exception());
  }
}

}  // namespace

void SetUnhandledTaskErrorHandler(std::function<void(std::exception_ptr)> handler) {
  UnhandledHandler() = std::move(handler);
}

TaskScope::~TaskScope() {
  closing_ = true;
  // Destroying a frame calls back into Forget, so the loop walks a local container instead of
  // running_. With closing_ set, a Spawn made during teardown does nothing.
  auto frames = std::move(running_);
  for (void* frame : frames) {
    std::coroutine_handle<>::from_address(frame).destroy();
  }
}

void TaskScope::Spawn(Task<void> task) {
  if (closing_) {
    return;
  }
  auto spawned = RunSpawned(std::move(task));
  spawned.handle.promise().scope = this;
  Track(spawned.handle);
  // The frame may be gone when this returns, so the handle is not used again.
  spawned.handle.resume();
}

void Spawn(Task<void> task) {
  // Never destroyed: these tasks may run until the process ends.
  static auto* processScope = new TaskScope();
  processScope->Spawn(std::move(task));
}

Delay::~Delay() {
  if (source_ != 0) {
    g_source_remove(source_);
  }
}

void Delay::await_suspend(std::coroutine_handle<> awaiting) {
  awaiting_ = awaiting;
  auto ms = duration_.count() < 0 ? 0 : duration_.count();
  source_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), &Delay::Fire, this, nullptr);
}

gboolean Delay::Fire(gpointer data) {
  auto* self = static_cast<Delay*>(data);
  // Cleared first, so that a destructor run by the resume does not remove the source being
  // dispatched.
  self->source_ = 0;
  // Resuming may end the coroutine and free this awaiter; nothing of it is touched afterwards.
  self->awaiting_.resume();
  return G_SOURCE_REMOVE;
}

// The reply callback shares waiter_ and checks alive before it touches this awaiter.
CallMethod::~CallMethod() {
  if (waiter_) {
    waiter_->alive = false;
  }
}

void CallMethod::await_suspend(std::coroutine_handle<> awaiting) {
  waiter_ = std::make_shared<Waiter>(Waiter{awaiting});
  channel_.InvokeMethod(method_, std::move(arguments_), [this, waiter = waiter_](MethodReply reply) {
    if (!waiter->alive) {
      return;
    }
    waiter->alive = false;
    reply_ = std::move(reply);
    waiter->awaiting.resume();
  });
}

AsyncOperation::~AsyncOperation() {
  if (pending_ != nullptr) {
    // GIO still calls Done after a cancel, and Done frees pending_; the null owner tells it that
    // no coroutine is left to resume.
    pending_->owner = nullptr;
    g_cancellable_cancel(pending_->cancellable.get());
  }
}

void AsyncOperation::await_suspend(std::coroutine_handle<> awaiting) {
  awaiting_ = awaiting;
  pending_ = new Pending{this, GObjectPtr<GCancellable>(g_cancellable_new())};
  start_(pending_->cancellable.get(), &AsyncOperation::Done, pending_);
}

void AsyncOperation::Done(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  AsyncOperation* owner = pending->owner;
  delete pending;
  if (owner == nullptr) {
    return;
  }
  owner->pending_ = nullptr;
  // The result is only lent for the callback, so a reference is taken for the coroutine.
  owner->result_ = GObjectPtr<GAsyncResult>::Ref(result);
  owner->awaiting_.resume();
}

}  // namespace tilvesen::engine
