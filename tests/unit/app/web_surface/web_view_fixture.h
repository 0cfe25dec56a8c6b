// The app's web view state against a fake runner on the real channel: a MessageHub whose runner
// side records every command and answers as the test says, and sends events like the host does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/task.h"
#include "l10n/app_localizations.h"
#include "src/web_surface/windows_web_view_state.h"
#include "support/temp_folder.h"
#include "support/main_loop.h"

namespace tilvesen::testing {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodReply;

// One call as it reached the runner side, kept in order of arrival.
struct Command {
  std::string method;
  EncodableValue arguments;
};

class FakeLauncher final : public UrlLauncher {
 public:
  // The address is taken by value, so the coroutine frame owns its copy while the task is pending.
  // It is recorded before the throw, which lets a test see attempts that failed.
  engine::Task<bool> launch(std::string url) override {
    urls.push_back(url);
    if (throws) {
      throw std::runtime_error("no launcher");
    }
    co_return opens;
  }
  std::vector<std::string> urls;
  bool opens = true;
  bool throws = false;
};

// Runs a task on the main loop to its end.
template <typename T>
T Await(engine::Task<T> task) {
  std::optional<T> result;
  // The lambda captures nothing and gets the task and the result as parameters. Parameters live in
  // the coroutine frame, while captures would vanish with the temporary closure at the end of this
  // statement, possibly before the task resumes.
  engine::Spawn([](engine::Task<T> inner, std::optional<T>& out) -> engine::Task<void> {
    out = co_await inner;
  }(std::move(task), result));
  EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
  // T needs a default value: if the wait fails, the expectation above is recorded and the test
  // carries on with T{}.
  return result.value_or(T{});
}

// A separate overload because std::optional<void> can't exist; a flag marks the end instead.
inline void Await(engine::Task<void> task) {
  bool done = false;
  engine::Spawn([](engine::Task<void> inner, bool& finished) -> engine::Task<void> {
    co_await inner;
    finished = true;
  }(std::move(task), done));
  EXPECT_TRUE(RunUntil([&] { return done; }));
}

class WebViewStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _preferences = AppPreferences::loadFrom(_dir.path());
    _runner = std::make_unique<engine::MethodChannel>(_hub.RunnerSide(), WindowsWebViewState::kChannel);
    // The call is recorded first, then the test's hook may answer it, and the plain success comes
    // last. Tests that answer in the hook count on the first answer being the one the app
    // receives.
    _runner->SetMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
      commands.push_back({call.method, call.arguments});
      if (onCommand) {
        onCommand(call, result);
      }
      result.Success();
    });
  }

  // The brightness and localizations lambdas read the fixture's fields when they are called, so a
  // test can change either field after making the state. They capture the fixture, which has to
  // outlive the state.
  std::unique_ptr<WindowsWebViewState> MakeState() {
    WindowsWebViewState::Environment environment{
        .messenger = _hub.AppSide(),
        .preferences = *_preferences,
        .launcher = launcher,
        .brightness = [this] { return brightness; },
        .localizations = [this]() -> const AppLocalizations& { return lookupAppLocalizations(language); },
    };
    auto state = std::make_unique<WindowsWebViewState>(std::move(environment), Callbacks());
    state->attach();
    return state;
  }

  // Turns callbacks into log lines that tests compare in order. A failure reads "failed", the kind
  // as a number, the code, and the address or "-" when there is none.
  WebSurfaceCallbacks Callbacks() {
    return WebSurfaceCallbacks{
        .onCreated = [this](WebSurfaceController& c) {
          controller = &c;
          log.push_back("created");
        },
        .onLoadStarted = [this] { log.push_back("started"); },
        .onLoadFinished = [this] { log.push_back("finished"); },
        .onLoadFailed =
            [this](const LoadError& e) {
              log.push_back("failed " + std::to_string(static_cast<int>(e.kind())) + " " + e.code() + " " +
                            e.url().value_or("-"));
            },
        .onPageState =
            [this](const PageState& s) {
              if (pageStateThrows) {
                throw std::runtime_error("rejected");
              }
              pageStates.push_back(s);
            },
        .onNotice = [this](const std::string& text) { log.push_back("notice " + text); },
    };
  }

  // Sends an event as the host does and waits for the app's reply.
  MethodReply SendEvent(const std::string& method, EncodableValue arguments) {
    std::optional<MethodReply> reply;
    _runner->InvokeMethod(method, std::move(arguments), [&](MethodReply r) { reply = std::move(r); });
    EXPECT_TRUE(RunUntil([&] { return reply.has_value(); }));
    Drain();
    return reply.value_or(MethodReply::NotImplemented());
  }

  // Returns copies, so a result stays usable when commands grows or is cleared.
  std::vector<Command> CommandsNamed(const std::string& method) const {
    std::vector<Command> found;
    for (const auto& command : commands) {
      if (command.method == method) {
        found.push_back(command);
      }
    }
    return found;
  }

  // The "json" texts the app posted to the page.
  std::vector<std::string> Posted() const {
    // Expects every recorded postMessage to carry a string under "json".
    std::vector<std::string> texts;
    for (const auto& command : CommandsNamed("postMessage")) {
      texts.push_back(*command.arguments.Find("json")->GetIf<std::string>());
    }
    return texts;
  }

  // Creates the browser and waits for the answer.
  void Create(WindowsWebViewState& state) {
    state.create();
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(RunUntil([&] { return state.created(); }));
  }

  // Leaves the app side without a counterpart, which is how tests play a missing host.
  void RemoveRunner() { _runner.reset(); }

  // Members are destroyed in reverse order, so the runner's channel goes before the hub and the
  // preferences go before their folder.
  engine::MessageHub _hub;
  TempFolder _dir;
  std::unique_ptr<AppPreferences> _preferences;
  std::unique_ptr<engine::MethodChannel> _runner;

 public:
  std::function<void(const engine::MethodCall&, engine::MethodResult&)> onCommand;
  std::vector<Command> commands;
  std::vector<std::string> log;
  std::vector<PageState> pageStates;
  WebSurfaceController* controller = nullptr;
  FakeLauncher launcher;
  Brightness brightness = Brightness::light;
  std::string language = "en";
  bool pageStateThrows = false;
};

}  // namespace tilvesen::testing
