/*
 * Exercises the connectivity watcher, the keep-awake logic and the launch sound against fakes that
 * record or steer what the platform side would do. Each fake is moved into the object under test,
 * so the test keeps a shared handler slot or a plain vector to watch it from outside. Asynchronous
 * answers arrive only when the main loop is run through Drain or RunUntil, which lets a test act
 * before they come.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/main_loop.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "src/home/app_lifecycle.h"
#include "src/home/connectivity_watcher.h"
#include "src/home/keep_awake.h"
#include "src/home/launch_sound.h"

namespace tilvesen {
namespace {

using engine::TaskScope;
using tilvesen::testing::Drain;
using tilvesen::testing::RunUntil;
using Types = std::vector<ConnectionType>;
using enum ConnectionType;

// Answers the first request with `first` (or fails it) and lets the test push change reports.
class FakeMonitor : public ConnectivityMonitor {
 public:
  // No value makes the first request throw, which differs from an empty list: that is a valid
  // answer and means offline.
  explicit FakeMonitor(std::optional<Types> first) : _first(std::move(first)) {}

  engine::Task<Types> checkConnectivity() override {
    // Puts the answer off to a later turn of the main loop, so a test can dispose the watcher
    // while the request is still open.
    co_await engine::Delay(std::chrono::milliseconds(0));
    if (!_first) {
      throw std::runtime_error("no answer");
    }
    co_return *_first;
  }
  // Assigns into the shared function object instead of replacing the pointer, so the copy a test
  // took earlier sees the new handler.
  std::unique_ptr<Subscription> onConnectivityChanged(ChangeHandler handler) override {
    *_handler = std::move(handler);
    return std::make_unique<Held>(_handler);
  }

  // Outlives the monitor, so a test can report after handing the monitor over.
  std::shared_ptr<ChangeHandler> handler() const { return _handler; }

 private:
  // Dropping the subscription empties the slot, which is how a test can tell that the watcher has
  // let go of it.
  struct Held : Subscription {
    explicit Held(std::shared_ptr<ChangeHandler> handler) : handler(std::move(handler)) {}
    ~Held() override { *handler = nullptr; }
    std::shared_ptr<ChangeHandler> handler;
  };
  std::optional<Types> _first;
  std::shared_ptr<ChangeHandler> _handler = std::make_shared<ChangeHandler>();
};

struct Report {
  bool online;
  bool initial;
  bool operator==(const Report&) const = default;
};

// Only a change of the online state is reported. Going from wifi to wifi+vpn stays online and adds
// nothing, then none adds {false, false}. When the first request fails, the first change takes
// over as the initial report: none, none, mobile gives {false, true}, nothing, {true, false}.
TEST(ConnectivityWatcher, ReportsOnlyChangesAndMarksTheFirst) {
  struct Case {
    const char* name;
    std::optional<Types> first;
    std::vector<Types> changes;
    std::vector<Report> reports;
  };
  const std::vector<Case> cases = {
      {"wifi, wifi+vpn, none", Types{wifi}, {{wifi, vpn}, {none}}, {{true, true}, {false, false}}},
      {"empty list is offline", Types{}, {{ethernet}}, {{false, true}, {true, false}}},
      {"first request fails", std::nullopt, {{none}, {none}, {mobile}}, {{false, true}, {true, false}}},
      {"flapping",
       Types{other},
       {{none}, {other}, {none}},
       {{true, true}, {false, false}, {true, false}, {false, false}}},
  };
  for (const auto& c : cases) {
    std::vector<Report> reports;
    auto monitor = std::make_unique<FakeMonitor>(c.first);
    // Has to be fetched before the monitor is moved into the watcher below.
    auto handler = monitor->handler();
    ConnectivityWatcher watcher(
        [&](bool online, bool initial) {
          reports.push_back({online, initial});
        },
        std::move(monitor));
    watcher.start();
    // Lets the first answer arrive before any change is pushed; otherwise a change could become
    // the initial report.
    Drain();
    for (const auto& types : c.changes) {
      (*handler)(types);
    }
    EXPECT_EQ(reports, c.reports) << c.name;
  }
}

TEST(ConnectivityWatcher, ReportsNothingAfterDispose) {
  int reports = 0;
  auto monitor = std::make_unique<FakeMonitor>(Types{wifi});
  auto handler = monitor->handler();
  ConnectivityWatcher watcher([&](bool, bool) { ++reports; }, std::move(monitor));
  watcher.start();
  // Comes before Drain on purpose: the first request is still unanswered, and its late answer must
  // not reach the callback.
  watcher.dispose();
  Drain();
  EXPECT_EQ(*handler, nullptr);
  EXPECT_EQ(reports, 0);
}

// Records each request; fails those the test asks to fail.
class FakeWakeLock : public WakeLock {
 public:
  explicit FakeWakeLock(std::vector<bool>* requests) : _requests(requests) {}
  bool enable(bool on) override {
    // The vector's size before the push is the index of this request, so failing = {1} fails the
    // second one. A failed request is recorded as well.
    const bool fails = std::find(failing.begin(), failing.end(), _requests->size()) != failing.end();
    _requests->push_back(on);
    return !fails;
  }
  std::vector<std::size_t> failing;  // which requests fail, by their index

 private:
  std::vector<bool>* _requests;
};

TEST(KeepAwake, FollowsTheLifecycle) {
  using S = AppLifecycleState;
  struct Case {
    const char* name;
    std::vector<S> states;
    std::vector<std::size_t> failing;
    bool dispose;
    std::vector<bool> requests;
  };
  // The leading true in each expected list comes from start(). In "a failed release is tried again
  // on dispose", hidden sends false as request 1, which fails, so the lock still counts as held
  // and dispose sends false again: {true, false, false}.
  const std::vector<Case> cases = {
      {"hidden releases, resumed requests again", {S::kHidden, S::kResumed}, {}, false, {true, false, true}},
      {"two foreground states make one request", {S::kInactive, S::kResumed}, {}, false, {true}},
      {"a failed request is tried again", {S::kInactive, S::kResumed}, {0}, false, {true, true}},
      {"dispose releases", {S::kResumed}, {}, true, {true, false}},
      {"a failed release is tried again on dispose", {S::kHidden}, {1}, true, {true, false, false}},
      {"nothing after dispose", {}, {}, true, {true, false}},
  };
  for (const auto& c : cases) {
    // Lives outside the lock, which is moved away, and is declared before keepAwake so that it
    // outlasts the lock's pointer to it.
    std::vector<bool> requests;
    AppLifecycle lifecycle;
    auto lock = std::make_unique<FakeWakeLock>(&requests);
    lock->failing = c.failing;
    KeepAwake keepAwake(lifecycle, std::move(lock));
    keepAwake.start();
    for (S state : c.states) {
      lifecycle.report(state);
    }
    if (c.dispose) {
      keepAwake.dispose();
      // These two states would normally release and request again; after dispose they must leave
      // the list unchanged.
      lifecycle.report(S::kHidden);
      lifecycle.report(S::kResumed);
    }
    EXPECT_EQ(requests, c.requests) << c.name;
  }
}

TEST(LaunchSound, PlaysOnceAndIgnoresFailures) {
  engine::MessageHub hub;
  LaunchSound::attach(&hub.AppSide());
  // No handler yet: the first requests meet a missing handler and fail silently.
  TaskScope tasks;
  tasks.Spawn(LaunchSound::prepare());
  tasks.Spawn(LaunchSound::play());
  ASSERT_TRUE(RunUntil([&] { return tasks.Pending() == 0; }));

  std::vector<std::string> received;
  engine::MethodChannel runner(hub.RunnerSide(), LaunchSound::kChannel);
  runner.SetMethodCallHandler([&](const engine::MethodCall& call, engine::MethodResult result) {
    received.push_back(call.method);
    result.Error("broken");
  });
  // The earlier play() counted as the one attempt although it failed, so this one sends nothing.
  // prepare() may be repeated, which leaves "prepare" as the only message received, and its error
  // reply must not escape the task.
  tasks.Spawn(LaunchSound::play());
  tasks.Spawn(LaunchSound::prepare());
  ASSERT_TRUE(RunUntil([&] { return tasks.Pending() == 0; }));
  EXPECT_EQ(received, (std::vector<std::string>{"prepare"}));
  // The hub is local to this test, so the static attachment must be dropped before it is
  // destroyed.
  LaunchSound::attach(nullptr);
}

}  // namespace
}  // namespace tilvesen
