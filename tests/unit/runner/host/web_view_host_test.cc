/*
 * Drives a WebViewHost through its message channel and checks what it does to a fake browser, a
 * fake window and the app end of that channel. The fixture sends a command with Call, which runs
 * the main loop until the reply arrives, and completes the two asynchronous creation steps,
 * environment and then controller, by hand. Browser events are raised on the fake web view, and
 * the host's answers are read from the event's returned arguments, the call logs and the events
 * collected by TakeEvents. Logs accumulate, so a test clears them just before the step whose exact
 * calls it compares.
 */
#include "host/web_view_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_browser/fake_backend.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "unit/runner/host/fake_host_window.h"
#include "support/main_loop.h"

namespace tilvesen::host {
namespace {

using browser::MoveFocusReason;
using browser::PermissionKind;
using browser::PermissionState;
using browser::ProcessFailedKind;
using browser::ResultCode;
using browser::WebErrorStatus;
using browser::fake::CallLog;
using browser::fake::FakeBackend;
using browser::fake::FakeController;
using browser::fake::FakeEnvironment;
using browser::fake::FakeWebView;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodReply;
using engine::MethodResult;
using tilvesen::testing::Drain;
using tilvesen::testing::RunUntil;
using testing::FakeHostWindow;
using Strings = std::vector<std::string>;

constexpr char kHome[] = "https://tilvesen.example/";
constexpr char kPage[] = "https://tilvesen.example/ders/1";

// One call the host made to the app, recorded by the handler installed in SetUp.
struct Event {
  std::string method;
  EncodableValue arguments;
};

// The ordinary "create" arguments that tests vary. One main host is written in mixed case so that
// matching has to ignore case. The background needs int64, because 0xFF0A1228 is larger than the
// biggest int32 value, 0x7FFFFFFF.
EncodableMap CreateArguments() {
  return EncodableMap{
      {"url", kHome},
      {"userAgentSuffix", "Tilvesen/6.3.0"},
      {"scripts", EncodableList{"bridge();", "state();"}},
      {"mainHosts", EncodableList{"Tilvesen.Example", "www.tilvesen.example"}},
      {"frameHosts", EncodableList{"tilvesen.example", "accounts.example"}},
      {"background", int64_t{0xFF0A1228}},
      {"dark", true},
      {"devTools", false},
      {"clearCache", false},
  };
}

// Takes the map by value, so the caller's map stays as it was. An existing key is replaced and a
// missing one is added.
EncodableMap With(EncodableMap map, const std::string& key, EncodableValue value) {
  map[EncodableValue(key)] = std::move(value);
  return map;
}

EncodableMap Url(const std::string& url) { return EncodableMap{{"url", url}}; }

bool Contains(const Strings& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// Gives the log's size when the entry is absent, so a missing entry compares as later than any
// entry that is present.
std::size_t IndexOf(const Strings& log, const std::string& entry) {
  return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

// Hands out one controller that the test prepares before the host sees it.
class PreparedBackend : public browser::Backend {
 public:
  // Keeps a plain reference to its backend, which therefore has to outlive it. The controller
  // callback is stored in the backend rather than here, so that Finish can reach it.
  class Environment : public browser::Environment {
   public:
    explicit Environment(PreparedBackend& owner) : owner_(owner) {}
    ResultCode CreateController(ControllerDone done) override {
      // A failing result is returned straight from the call and the callback is dropped, so Finish
      // later finds no controller creation to complete.
      if (browser::Failed(owner_.create_controller_result)) {
        return owner_.create_controller_result;
      }
      owner_.pending_controller_ = std::move(done);
      return browser::kOk;
    }
    void SetRequestRules(const browser::RequestRules&) override {}
    void SetSpellCheckingLanguage(const std::string&) override {}

   private:
    PreparedBackend& owner_;
  };

  ResultCode CreateEnvironment(const browser::EnvironmentOptions&, EnvironmentDone done) override {
    // Holds one callback at a time; a second call before Finish would replace the first.
    pending_environment_ = std::move(done);
    return browser::kOk;
  }

  // Completes both creations, as far as they were started.
  void Finish() {
    // The slot is emptied before the callback runs, so a callback that starts another creation
    // stores its own callback without having it wiped afterwards.
    if (auto done = std::exchange(pending_environment_, nullptr)) {
      done(browser::kOk, std::make_shared<Environment>(*this));
    }
    // Checked after the environment callback has run, because the host asks for its controller
    // from inside that callback. One Finish can therefore complete both steps.
    if (auto done = std::exchange(pending_controller_, nullptr)) {
      done(browser::kOk, controller);
    }
  }

  // Declared before the web view and the controller, since members are initialised in declaration
  // order and both initialisers below use this log.
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<FakeWebView> web_view = std::make_shared<FakeWebView>(log);
  std::shared_ptr<FakeController> controller = std::make_shared<FakeController>(log, web_view);
  ResultCode create_controller_result = browser::kOk;

 private:
  EnvironmentDone pending_environment_;
  Environment::ControllerDone pending_controller_;
};

class WebViewHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every event is answered with success after being stored twice: with its arguments in
    // events_, and by name in order_, where it can be compared with the position of replies.
    app_.SetMethodCallHandler([this](const MethodCall& call, MethodResult result) {
      events_.push_back({call.method, call.arguments});
      order_.push_back("event " + call.method);
      result.Success();
    });
  }

  void UseBackend(browser::Backend& backend) {
    // The old host goes first. Assigning the new one directly would construct it, and register its
    // handler, before the old destructor ran and removed a handler from the same channel.
    host_.reset();
    host_ = std::make_unique<WebViewHost>(backend, window_, hub_.RunnerSide(), profile_);
  }

  // Makes the asynchronous channel look synchronous: it sends the command, then runs the main loop
  // until the reply callback has filled the slot. Events the host sent before replying have been
  // delivered by then as well, since one queue carries both.
  MethodReply Call(const std::string& method, EncodableValue arguments = {}) {
    // The slot is shared with the callback, so a reply that arrives after this function has given
    // up waiting still writes to live memory.
    auto reply = std::make_shared<std::optional<MethodReply>>();
    app_.InvokeMethod(method, std::move(arguments), [this, reply, method](MethodReply r) {
      order_.push_back("reply " + method);
      *reply = std::move(r);
    });
    // An EXPECT rather than an ASSERT, because an ASSERT cannot be used in a function that returns
    // a value. After a timeout the failure is recorded and the caller gets a missing-handler reply
    // instead of reading an empty optional.
    EXPECT_TRUE(RunUntil([&] { return reply->has_value(); })) << method;
    return reply->value_or(MethodReply::MissingHandler());
  }

  // Everything the host sent so far has reached the app: one queue carries
  // events and replies in order.
  void Sync() { Call("sync"); }

  // Returns the events since the last call and leaves the list empty, so a test can discard what
  // creation sent and then look at one step alone. It also works after the host is destroyed,
  // because the sync call is still answered, then with a missing-handler reply.
  std::vector<Event> TakeEvents() {
    Sync();
    return std::exchange(events_, {});
  }

  // Consumes the events like TakeEvents, so their arguments are gone afterwards.
  Strings EventNames() {
    Strings names;
    for (const auto& event : TakeEvents()) {
      names.push_back(event.method);
    }
    return names;
  }

  // "create", then both creations completed.
  FakeController* Ready(EncodableMap arguments = CreateArguments()) {
    Call("create", EncodableValue(std::move(arguments)));
    environment_ = backend_.CompleteEnvironment(browser::kOk);
    // The null check keeps a missing environment from crashing here; the expectation below then
    // reports it. Both objects are kept in the fixture, which extends their life beyond the
    // host's.
    controller_ = environment_ ? environment_->CompleteController(browser::kOk) : nullptr;
    EXPECT_NE(controller_, nullptr);
    return controller_.get();
  }

  // Usable only once controller_ is set, by Ready or by the test itself.
  FakeWebView* Web() { return controller_->web_view(); }
  const Strings& Log() const { return backend_.log(); }

  // Member order matters: the host below is built from the hub, the backend, the window and the
  // profile, so they are declared first. Destruction runs in reverse, which removes the host while
  // they still exist.
  engine::MessageHub hub_;
  FakeBackend backend_;
  FakeHostWindow window_;
  browser::ProfileFolders profile_{"/data/WebKit", "/cache/WebKit", ""};
  engine::MethodChannel app_{hub_.AppSide(), kWebViewChannel};
  std::unique_ptr<WebViewHost> host_ =
      std::make_unique<WebViewHost>(backend_, window_, hub_.RunnerSide(), profile_);
  // These shared references keep the fakes alive. A test that checks whether the host released its
  // browser has to reset both first.
  std::shared_ptr<FakeEnvironment> environment_;
  std::shared_ptr<FakeController> controller_;
  std::vector<Event> events_;
  // Events and replies in one sequence, as "event name" and "reply name". TakeEvents does not
  // empty it, so a test that compares positions clears it itself.
  Strings order_;
};

// --- The channel ------------------------------------------------------------

TEST_F(WebViewHostTest, TheHandlerIsRegisteredAtConstructionAndRemovedAtDestruction) {
  const MethodReply before = Call("canGoBack");
  EXPECT_EQ(before.kind, MethodReply::Kind::kSuccess);
  EXPECT_EQ(before.value, EncodableValue(false));
  EXPECT_TRUE(Log().empty()) << "no browser before \"create\"";

  // Without a host the same command gets a different kind of reply, which shows that the
  // destructor took the handler away.
  host_.reset();
  EXPECT_EQ(Call("canGoBack").kind, MethodReply::Kind::kMissingHandler);
}

TEST_F(WebViewHostTest, EveryCommandIsAnsweredWithSuccessBeforeAndAfterTheBrowserExists) {
  const Strings commands = {"load",       "reload",          "canGoBack",   "goBack",
                            "setCovered", "executeScript",   "postMessage", "setAppearance",
                            "activate",   "setFindBarTexts", "showNotice",  "setLanguage"};
  // The first pass runs without a browser and the second with one. The commands carry no arguments
  // in either pass, so this also covers how they treat a missing map.
  for (bool ready : {false, true}) {
    if (ready) {
      Ready();
    }
    for (const auto& command : commands) {
      const MethodReply reply = Call(command);
      EXPECT_EQ(reply.kind, MethodReply::Kind::kSuccess) << command << " ready " << ready;
      // In this list only "canGoBack" answers with a value; the others answer with an empty one.
      const EncodableValue expected =
          command == "canGoBack" ? EncodableValue(false) : EncodableValue();
      EXPECT_EQ(reply.value, expected) << command;
    }
  }
  EXPECT_EQ(Call("create").kind, MethodReply::Kind::kSuccess);
}

TEST_F(WebViewHostTest, UnknownAndWronglyCasedNamesAreNotImplemented) {
  Ready();
  // Creation has already written to both logs, so they are emptied to show that the unknown names
  // touch neither the browser nor the window.
  backend_.ClearLog();
  window_.log.clear();
  // Names must match exactly, including case. "webMessage" and "loadStarted" are real names, but
  // of events that go from the host to the app, so they are refused in this direction.
  for (const char* name : {"Load", "CREATE", "canGoback", "set_covered", "webMessage",
                           "loadStarted", "unknown", ""}) {
    EXPECT_EQ(Call(name, EncodableValue(Url(kPage))).kind, MethodReply::Kind::kNotImplemented)
        << name;
  }
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(window_.log.empty());
}

// --- Creation ---------------------------------------------------------------

TEST_F(WebViewHostTest, CreationConfiguresTheBrowserInOrderAndOpensTheHomePage) {
  Ready();
  // The whole sequence is compared, so an extra, missing or moved call fails. The settings, the
  // delegate and the observer come before "Navigate", and so do the scripts, which have to be in
  // place when the first page starts. The agent string is the browser's own one, a space and the
  // suffix.
  const Strings expected = {
      "CreateEnvironment /data/WebKit /cache/WebKit",
      "CreateController",
      "IsScriptEnabled=true",
      "IsWebMessageEnabled=true",
      "AreDefaultScriptDialogsEnabled=true",
      "AreDefaultContextMenusEnabled=true",
      "IsZoomControlEnabled=true",
      "IsStatusBarEnabled=false",
      "IsBuiltInErrorPageEnabled=false",
      "AreHostObjectsAllowed=false",
      "AreDevToolsEnabled=false",
      "UserAgent=Mozilla/5.0 (X11; Linux x86_64) Fake/1.0 Tilvesen/6.3.0",
      "AreBrowserAcceleratorKeysEnabled=true",
      "IsPasswordAutosaveEnabled=false",
      "IsGeneralAutofillEnabled=false",
      "IsReputationCheckingRequired=true",
      "SetDelegate",
      "AddObserver",
      "SetDefaultBackgroundColor FF0A1228",
      "SetIsVisible true",
      "AddScript bridge();",
      "AddScript state();",
      "Navigate https://tilvesen.example/",
      "MoveFocus 0",
  };
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(window_.log, Strings{"DarkTitleBar true"});
  // Success is not announced to the app by an event; only a failed creation is.
  EXPECT_TRUE(EventNames().empty());
}

TEST_F(WebViewHostTest, NothingIsCreatedBeforeCreate) {
  Call("load", EncodableValue(Url(kHome)));
  Call("reload");
  Call("setCovered", EncodableValue(EncodableMap{{"covered", true}}));
  EXPECT_TRUE(Log().empty());
  // Checked apart from the log: no creation callback is waiting either.
  EXPECT_EQ(backend_.PendingEnvironments(), 0u);
}

TEST_F(WebViewHostTest, VisibilityAndFocusAtCreationFollowCoveringMinimisingAndForeground) {
  struct Case {
    bool covered;
    bool minimized;
    bool foreground;
    bool visible;
    bool focused;
  };
  // The browser is visible when it is neither covered nor minimised, and gets the focus when the
  // window is in the foreground and the browser is not covered. Minimising does not enter into the
  // focus: in the fourth case the browser is hidden, yet the focus is still moved to it.
  const std::vector<Case> cases = {
      {false, false, true, true, true},   {false, false, false, true, false},
      {true, false, true, false, false},  {false, true, true, false, true},
      {true, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "covered " << c.covered << " minimized " << c.minimized
                                      << " foreground " << c.foreground);
    FakeBackend backend;
    FakeHostWindow window;
    window.foreground = c.foreground;
    // The fixture's own host still exists here. The commands below reach this one because it
    // registered its handler later.
    WebViewHost host(backend, window, hub_.RunnerSide(), profile_);
    // Covering and minimising are both told to the host before there is a browser, so it has to
    // remember them until creation completes.
    Call("setCovered", EncodableValue(EncodableMap{{"covered", c.covered}}));
    host.OnParentResized(c.minimized);
    Call("create", EncodableValue(CreateArguments()));
    auto controller = backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->visible, c.visible);
    EXPECT_EQ(controller->focus_moves.size(), c.focused ? 1u : 0u);
    // Giving the focus to the engine's view belongs to covering an existing browser; creation does
    // not do it, even when covered.
    EXPECT_FALSE(Contains(window.log, "FocusView"));
  }
}

TEST_F(WebViewHostTest, UserAgentAndSettingsFollowWhatTheBrowserOffers) {
  struct Case {
    const char* name;
    std::string suffix;
    std::string current;
    bool has_settings;
    std::optional<std::string> user_agent;  // what is set, if anything
  };
  // The agent is written only when there is a suffix, a readable current agent and a settings
  // object. For the first row "Agent/1" and "Tilvesen/6.3.0" give "Agent/1 Tilvesen/6.3.0". In the
  // other rows nothing is set, so the browser keeps the agent it has.
  const std::vector<Case> cases = {
      {"suffix appended after one space", "Tilvesen/6.3.0", "Agent/1", true, "Agent/1 Tilvesen/6.3.0"},
      {"no suffix", "", "Agent/1", true, std::nullopt},
      {"current agent unreadable", "Tilvesen/6.3.0", "", true, std::nullopt},
      {"no settings object", "Tilvesen/6.3.0", "Agent/1", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreparedBackend backend;
    // The web view is prepared before "create", because the host reads the agent and the settings
    // while Finish runs.
    backend.web_view->settings.user_agent = c.current;
    backend.web_view->has_settings = c.has_settings;
    UseBackend(backend);
    Call("create", EncodableValue(With(CreateArguments(), "userAgentSuffix", c.suffix)));
    backend.Finish();
    const Strings& log = *backend.log;
    // rfind with position 0 can match only at the start of the entry, so this is a prefix test.
    const auto set = std::find_if(log.begin(), log.end(),
                                  [](const std::string& e) { return e.rfind("UserAgent=", 0) == 0; });
    if (c.user_agent) {
      ASSERT_NE(set, log.end());
      EXPECT_EQ(*set, "UserAgent=" + *c.user_agent);
    } else {
      EXPECT_EQ(set, log.end());
    }
    EXPECT_EQ(Contains(log, "IsScriptEnabled=true"), c.has_settings);
    // The rest of the creation goes on regardless.
    EXPECT_TRUE(Contains(log, "AddObserver"));
    EXPECT_TRUE(Contains(log, "Navigate https://tilvesen.example/"));
  }
}

TEST_F(WebViewHostTest, DevToolsFollowTheFlagOfCreate) {
  Ready(With(CreateArguments(), "devTools", true));
  EXPECT_TRUE(Contains(Log(), "AreDevToolsEnabled=true"));
}

// --- Creation failures ------------------------------------------------------

enum class Stage {
  // The call fails through its return value and no callback follows.
  EnvironmentCall,
  // The call succeeds and its callback later brings a failure code.
  EnvironmentCompletion,
  // The callback brings a success code but no environment, so checking the code alone is not
  // enough.
  EnvironmentMissing,
  ControllerCall,
  ControllerCompletion,
  ControllerMissing,
  // There is a controller, but it has no web view. The host has to close this controller, because
  // nothing else will use it.
  WebViewMissing,
};

TEST_F(WebViewHostTest, EveryCreationFailureIsReportedOnceWithItsCode) {
  struct Case {
    const char* name;
    Stage stage;
    ResultCode code;
    const char* text;
    bool missing_runtime;
    bool before_reply;
  };
  // The code is sent as "0x" and eight upper-case hex digits. A success code without an object is
  // passed on as it came, 0x00000000, while a controller without a web view is reported as
  // 0x80004005 although its callback said success. The missing-runtime flag goes with
  // kFileNotFound, whether it came from the call or from the callback. Only a failure of the
  // environment call itself is sent before the reply to "create", since it happens while that
  // command is being handled.
  const std::vector<Case> cases = {
      {"no runtime", Stage::EnvironmentCall, browser::kFileNotFound, "0x80070002", true, true},
      {"loader fails", Stage::EnvironmentCall, browser::kFail, "0x80004005", false, true},
      {"environment fails later", Stage::EnvironmentCompletion, 0x8007000E, "0x8007000E", false,
       false},
      {"no runtime found later", Stage::EnvironmentCompletion, browser::kFileNotFound,
       "0x80070002", true, false},
      {"success without environment", Stage::EnvironmentMissing, browser::kOk, "0x00000000", false,
       false},
      {"controller call fails", Stage::ControllerCall, browser::kNotImplemented, "0x80004001",
       false, false},
      {"controller fails", Stage::ControllerCompletion, browser::kFail, "0x80004005", false, false},
      {"success without controller", Stage::ControllerMissing, browser::kOk, "0x00000000", false,
       false},
      {"controller without web view", Stage::WebViewMissing, browser::kOk, "0x80004005", false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBackend backend;
    PreparedBackend prepared;
    if (c.stage == Stage::ControllerCall) {
      prepared.create_controller_result = c.code;
      UseBackend(prepared);
    } else {
      UseBackend(backend);
    }
    if (c.stage == Stage::EnvironmentCall) {
      backend.create_environment_result = c.code;
    }
    // Entries of earlier rows would otherwise be found first by IndexOf and decide the comparison
    // below.
    order_.clear();
    Call("create", EncodableValue(CreateArguments()));
    std::shared_ptr<FakeController> controller;
    switch (c.stage) {
      case Stage::EnvironmentCall:
        break;
      case Stage::EnvironmentCompletion:
        backend.CompleteEnvironment(c.code);
        break;
      case Stage::EnvironmentMissing:
        backend.CompleteEnvironment(browser::kOk, false);
        break;
      case Stage::ControllerCall:
        prepared.Finish();
        break;
      case Stage::ControllerCompletion:
        backend.CompleteEnvironment(browser::kOk)->CompleteController(c.code);
        break;
      case Stage::ControllerMissing:
        backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk, false);
        break;
      case Stage::WebViewMissing:
        // The controller is kept here so that its closed flag can still be read after the host has
        // let go of it.
        controller = backend.CompleteEnvironment(browser::kOk)
                         ->CompleteController(browser::kOk, true, false);
        break;
    }
    const auto events = TakeEvents();
    // An ASSERT, because the next lines index the first event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].method, "environmentFailed");
    EXPECT_EQ(events[0].arguments,
              EncodableValue(EncodableMap{{"hresult", c.text}, {"missingRuntime", c.missing_runtime}}));
    EXPECT_EQ(IndexOf(order_, "event environmentFailed") < IndexOf(order_, "reply create"),
              c.before_reply);
    if (controller) {
      EXPECT_TRUE(controller->closed);
    }
    EXPECT_EQ(Call("canGoBack").value, EncodableValue(false));
    // Navigation only remembers its URL now; a further "create" tries again.
    Call("load", EncodableValue(Url(kPage)));
    EXPECT_FALSE(Contains(backend.log(), "Navigate https://tilvesen.example/ders/1"));
    // The prepared backend is left out: it would go on refusing the controller, and it does not
    // record the folders counted below.
    if (c.stage != Stage::ControllerCall) {
      backend.create_environment_result = browser::kOk;
      Call("create", EncodableValue(CreateArguments()));
      // Two environment calls in total, the failed attempt and the new one, so a failure leaves
      // the host free to start again.
      ASSERT_EQ(backend.folders.size(), 2u);
      auto retried = backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
      ASSERT_NE(retried, nullptr);
      // The page asked for after the failure was remembered and is opened by the second attempt in
      // place of the home page.
      EXPECT_TRUE(Contains(backend.log(), "Navigate https://tilvesen.example/ders/1"));
    }
    // The host works with this iteration's backend, so it is destroyed while that backend still
    // exists.
    host_.reset();
  }
}

// --- "create" twice ---------------------------------------------------------

TEST_F(WebViewHostTest, ASecondCreateWhileCreatingReplacesTheConfigurationAndStartsNothing) {
  Call("create", EncodableValue(CreateArguments()));
  EncodableMap second = CreateArguments();
  second[EncodableValue("url")] = "https://other.example/start";
  second[EncodableValue("mainHosts")] = EncodableList{"other.example"};
  second[EncodableValue("scripts")] = EncodableList{"second();"};
  second[EncodableValue("userAgentSuffix")] = "Second/1";
  // A colour with alpha 0, given as int32. The host makes it opaque, so 0x00112233 is expected
  // below as FF112233.
  second[EncodableValue("background")] = int32_t{0x00112233};
  second[EncodableValue("dark")] = false;
  Call("create", EncodableValue(second));
  // The second "create" is stored but does not start another environment. The title bar, which
  // needs no browser, is changed by both calls at once.
  EXPECT_EQ(backend_.PendingEnvironments(), 1u);
  EXPECT_EQ(window_.log, (Strings{"DarkTitleBar true", "DarkTitleBar false"}));

  backend_.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
  const Strings log = Log();
  EXPECT_TRUE(Contains(log, "AddScript second();"));
  EXPECT_FALSE(Contains(log, "AddScript bridge();"));
  EXPECT_TRUE(Contains(log, "UserAgent=Mozilla/5.0 (X11; Linux x86_64) Fake/1.0 Second/1"));
  EXPECT_TRUE(Contains(log, "SetDefaultBackgroundColor FF112233"));
  EXPECT_TRUE(Contains(log, "Navigate https://other.example/start"));
}

TEST_F(WebViewHostTest, TheBrowserRefusesBeforeTheRequestByTheHostsOfTheLatestCreate) {
  // The rules hold the host names in lower case, although CreateArguments writes
  // "Tilvesen.Example". The frame hosts stand here in alphabetical order, not in the order they
  // were given.
  const browser::RequestRules first{{"tilvesen.example", "www.tilvesen.example"},
                                    {"accounts.example", "tilvesen.example"}};
  Call("create", EncodableValue(CreateArguments()));
  ASSERT_EQ(backend_.rules.size(), 1u);
  // The first rules go along with the call that creates the environment. Later ones are sent to
  // the environment itself.
  EXPECT_EQ(backend_.rules[0], first);
  // Changed while the browser is being made, and again once it is there.
  Call("create", EncodableValue(With(CreateArguments(), "frameHosts", EncodableList{"Auth.Example"})));
  environment_ = backend_.CompleteEnvironment(browser::kOk);
  ASSERT_FALSE(environment_->request_rules.empty());
  // Only the last rules count, so the test does not fix how often they are sent. Changing one list
  // leaves the other as the latest "create" gave it: here that is the usual main hosts with a
  // single frame host.
  EXPECT_EQ(environment_->request_rules.back(),
            (browser::RequestRules{first.main_hosts, {"auth.example"}}));
  Call("create", EncodableValue(With(CreateArguments(), "mainHosts", EncodableList{"Other.Example"})));
  EXPECT_EQ(environment_->request_rules.back(),
            (browser::RequestRules{{"other.example"}, first.frame_hosts}));
}

TEST_F(WebViewHostTest, ASecondCreateAfterCreationChangesHostsAtOnceAndNothingElse) {
  Ready();
  backend_.ClearLog();
  EncodableMap second = CreateArguments();
  second[EncodableValue("mainHosts")] = EncodableList{"Other.Example"};
  second[EncodableValue("scripts")] = EncodableList{"second();"};
  second[EncodableValue("background")] = int32_t{0x00112233};
  second[EncodableValue("dark")] = false;
  second[EncodableValue("clearCache")] = true;
  Call("create", EncodableValue(second));
  EXPECT_TRUE(Log().empty()) << "the existing browser is not reconfigured";
  // Looks at the last entry, because the log still holds the "true" from the first "create".
  EXPECT_EQ(window_.log.back(), "DarkTitleBar false");

  // The new main hosts apply at once. The first address was allowed until now and is refused; the
  // second is accepted, so one navigation remains.
  Call("load", EncodableValue(Url(kPage)));
  Call("load", EncodableValue(Url("https://other.example/x")));
  EXPECT_EQ(Log(), Strings{"Navigate https://other.example/x"});
}

// --- "load" and the pending URL ---------------------------------------------

TEST_F(WebViewHostTest, LoadBeforeCreateIsIgnored) {
  Call("load", EncodableValue(Url(kPage)));
  Ready();
  EXPECT_TRUE(Contains(Log(), "Navigate https://tilvesen.example/"));
  // The host has no main hosts before "create", so the early address is refused and not
  // remembered.
  EXPECT_FALSE(Contains(Log(), "Navigate https://tilvesen.example/ders/1"));
}

TEST_F(WebViewHostTest, LoadsWhileCreatingKeepTheLastUrlAndOpenItInsteadOfHome) {
  Call("create", EncodableValue(CreateArguments()));
  Call("load", EncodableValue(Url("https://tilvesen.example/first")));
  Call("load", EncodableValue(Url(kPage)));
  auto environment = backend_.CompleteEnvironment(browser::kOk);
  Call("load", EncodableValue(Url(kPage)));  // between the two completions
  environment->CompleteController(browser::kOk);
  // Collects the navigations, to show that there is exactly one: neither the earlier address nor
  // the home page is opened on the way.
  Strings navigations;
  for (const auto& entry : Log()) {
    if (entry.rfind("Navigate ", 0) == 0) {
      navigations.push_back(entry);
    }
  }
  EXPECT_EQ(navigations, Strings{"Navigate https://tilvesen.example/ders/1"});
}

TEST_F(WebViewHostTest, LoadNavigatesOnlyToAllowedPages) {
  struct Case {
    EncodableValue arguments;
    std::optional<std::string> navigated;
  };
  const std::vector<Case> cases = {
      {EncodableValue(Url(kPage)), kPage},
      {EncodableValue(Url("https://TILVESEN.EXAMPLE/Ders")), "https://TILVESEN.EXAMPLE/Ders"},
      {EncodableValue(Url("https://tilvesen.example:443/x")), "https://tilvesen.example:443/x"},
      {EncodableValue(Url("https://www.tilvesen.example/")), "https://www.tilvesen.example/"},
      {EncodableValue(Url("http://tilvesen.example/x")), std::nullopt},
      {EncodableValue(Url("https://other.example/")), std::nullopt},
      {EncodableValue(Url("https://tilvesen.example:8443/")), std::nullopt},
      {EncodableValue(Url("https://m.tilvesen.example/")), std::nullopt},
      {EncodableValue(Url("mailto:a@tilvesen.example")), std::nullopt},
      {EncodableValue(Url("")), std::nullopt},
      {EncodableValue(Url("https://tilvesen.example/\xC3(")), std::nullopt},
      {EncodableValue(EncodableMap{{"url", int32_t{1}}}), std::nullopt},
      {EncodableValue(EncodableMap{}), std::nullopt},
      {EncodableValue(), std::nullopt},
      {EncodableValue(kPage), std::nullopt},
  };
  Ready();
  for (const auto& c : cases) {
    backend_.ClearLog();
    EXPECT_TRUE(Call("load", c.arguments).IsSuccess());
    const Strings expected = c.navigated ? Strings{"Navigate " + *c.navigated} : Strings{};
    EXPECT_EQ(Log(), expected) << "arguments type " << c.arguments.index();
  }
  // A refused "load" is silent. It does not become "openExternal", as the same address would when
  // a page navigates to it.
  EXPECT_TRUE(EventNames().empty());
}

// --- "reload" ---------------------------------------------------------------

TEST_F(WebViewHostTest, ReloadReloadsOrOpensThePendingOrHomeUrl) {
  Call("reload");  // no home URL yet: nothing
  Call("create", EncodableValue(CreateArguments()));
  Call("reload");  // while creating: the home URL becomes pending
  backend_.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
  EXPECT_TRUE(Contains(Log(), "Navigate https://tilvesen.example/"));

  backend_.ClearLog();
  // With a live browser the current page is reloaded, and no address is navigated to.
  Call("reload");
  EXPECT_EQ(Log(), Strings{"Reload"});
}

TEST_F(WebViewHostTest, ReloadAfterTheBrowserProcessExitedRecreatesForTheHomeUrl) {
  Ready();
  Web()->RaiseProcessFailed(ProcessFailedKind::BrowserProcessExited);
  backend_.ClearLog();
  Call("reload");
  // The old controller is closed before a new environment is requested, and no reload is sent to
  // the browser whose process is gone. With no other page asked for, the new browser opens the
  // home page.
  EXPECT_EQ(Log(), (Strings{"Close", "CreateEnvironment /data/WebKit /cache/WebKit"}));
  backend_.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
  EXPECT_TRUE(Contains(Log(), "Navigate https://tilvesen.example/"));
  EXPECT_FALSE(Contains(Log(), "Reload"));
}

// --- Simple commands --------------------------------------------------------

TEST_F(WebViewHostTest, CanGoBackAnswersFromTheWebView) {
  EXPECT_EQ(Call("canGoBack").value, EncodableValue(false));
  Ready();
  EXPECT_EQ(Call("canGoBack").value, EncodableValue(false));
  Web()->can_go_back = true;
  // Arguments are ignored by this command.
  EXPECT_EQ(Call("canGoBack", EncodableValue(EncodableMap{{"x", 1}})).value, EncodableValue(true));
}

TEST_F(WebViewHostTest, PageCommandsActOnlyWithAWebViewAndNonEmptyText) {
  struct Case {
    const char* method;
    EncodableValue arguments;
    Strings expected;
  };
  // An empty text means there is nothing to do, and a missing key, a number or invalid UTF-8 all
  // read as empty. Each of these rows is still answered with success, so the app does not learn
  // that nothing was run.
  const std::vector<Case> cases = {
      {"goBack", EncodableValue(), {"GoBack"}},
      {"executeScript", EncodableValue(EncodableMap{{"script", "run();"}}), {"ExecuteScript run();"}},
      {"executeScript", EncodableValue(EncodableMap{{"script", ""}}), {}},
      {"executeScript", EncodableValue(EncodableMap{{"script", "run(\"\xFF\");"}}), {}},
      {"executeScript", EncodableValue(EncodableMap{{"script", int32_t{7}}}), {}},
      {"executeScript", EncodableValue(), {}},
      {"postMessage", EncodableValue(EncodableMap{{"json", "{\"id\":1}"}}),
       {"PostWebMessageAsJson {\"id\":1}"}},
      {"postMessage", EncodableValue(EncodableMap{{"json", ""}}), {}},
      {"postMessage", EncodableValue(EncodableMap{{"json", "\"\xC3(\""}}), {}},
      {"postMessage", EncodableValue(EncodableMap{{"script", "{}"}}), {}},
  };
  // The table runs twice. This first pass shows that the valid commands too do nothing without a
  // browser, and the log below must be empty before Ready fills it.
  for (const auto& c : cases) {
    EXPECT_TRUE(Call(c.method, c.arguments).IsSuccess());
  }
  EXPECT_TRUE(Log().empty()) << "nothing acts before the browser exists";
  Ready();
  for (const auto& c : cases) {
    backend_.ClearLog();
    EXPECT_TRUE(Call(c.method, c.arguments).IsSuccess());
    EXPECT_EQ(Log(), c.expected) << c.method;
  }
}

// --- Covering, minimising, focus --------------------------------------------

TEST_F(WebViewHostTest, CoveringHidesTheBrowserAndMovesTheFocusOnlyInTheForeground) {
  struct Case {
    bool foreground;
    bool covered;
    Strings browser;
    Strings window;
  };
  // The rows run in turn on one browser, so each one undoes the covering of the row before.
  // Visibility follows "covered" in all four. The focus moves only in the foreground: to the
  // engine's view when the browser is covered, back to the page when it is uncovered.
  const std::vector<Case> cases = {
      {true, true, {"SetIsVisible false"}, {"FocusView"}},
      {true, false, {"SetIsVisible true", "MoveFocus 0"}, {}},
      {false, true, {"SetIsVisible false"}, {}},
      {false, false, {"SetIsVisible true"}, {}},
  };
  Ready();
  for (const auto& c : cases) {
    backend_.ClearLog();
    window_.log.clear();
    window_.foreground = c.foreground;
    Call("setCovered", EncodableValue(EncodableMap{{"covered", c.covered}}));
    EXPECT_EQ(Log(), c.browser) << "foreground " << c.foreground << " covered " << c.covered;
    EXPECT_EQ(window_.log, c.window) << "foreground " << c.foreground << " covered " << c.covered;
  }
}

TEST_F(WebViewHostTest, MalformedCoveredReadsAsUncovered) {
  Ready();
  Call("setCovered", EncodableValue(EncodableMap{{"covered", true}}));
  for (const EncodableValue& arguments :
       {EncodableValue(EncodableMap{{"covered", int32_t{1}}}), EncodableValue(),
        EncodableValue(EncodableMap{{"covered", "true"}})}) {
    // Covered again for each value, so that the malformed command has something to change.
    Call("setCovered", EncodableValue(EncodableMap{{"covered", true}}));
    backend_.ClearLog();
    Call("setCovered", arguments);
    EXPECT_EQ(Log(), (Strings{"SetIsVisible true", "MoveFocus 0"}));
  }
}

TEST_F(WebViewHostTest, MinimisingHidesAndRestoringShowsUnlessCovered) {
  Ready();
  struct Step {
    std::optional<bool> covered;  // a "setCovered" first
    bool minimized;
    bool visible;
  };
  // State carries over from step to step. Covered and minimised, the browser is hidden; restored
  // while still covered, it stays hidden; uncovered at last, it is shown. A host that showed the
  // browser on each restore would fail at the fourth step.
  const std::vector<Step> steps = {
      {std::nullopt, true, false}, {std::nullopt, false, true}, {true, true, false},
      {std::nullopt, false, false}, {false, false, true},
  };
  for (const auto& step : steps) {
    if (step.covered) {
      Call("setCovered", EncodableValue(EncodableMap{{"covered", *step.covered}}));
    }
    host_->OnParentResized(step.minimized);
    EXPECT_EQ(controller_->visible, step.visible) << "minimized " << step.minimized;
  }
  EXPECT_FALSE(controller_->bounds.has_value()) << "the browser fills the window by layout";
}

TEST_F(WebViewHostTest, FocusWebViewNeedsAnUncoveredBrowser) {
  EXPECT_FALSE(host_->FocusWebView());
  Ready();
  // Creation has already moved the focus once, and that entry would be counted below.
  controller_->focus_moves.clear();
  EXPECT_TRUE(host_->FocusWebView());
  Call("setCovered", EncodableValue(EncodableMap{{"covered", true}}));
  EXPECT_FALSE(host_->FocusWebView());
  // One entry for two attempts: the refused one returned false without touching the controller.
  EXPECT_EQ(controller_->focus_moves, std::vector<MoveFocusReason>{MoveFocusReason::Programmatic});
}

TEST_F(WebViewHostTest, ActivateRestoresRaisesAndFocusesThePage) {
  struct Case {
    const char* name;
    bool minimized;
    bool foreground;
    bool activates;
    bool covered;
    Strings window;
    bool focused;
  };
  // "Restore" is expected only for a minimised window, and before the window is raised. The page
  // gets the focus when the window really reaches the foreground and the browser is not covered.
  // In the last row the window refuses activation, so raising it is tried but the focus stays
  // where it is.
  const std::vector<Case> cases = {
      {"minimised", true, false, true, false, {"Restore", "BringToFront"}, true},
      {"in the background", false, false, true, false, {"BringToFront"}, true},
      {"covered", true, false, true, true, {"Restore", "BringToFront"}, false},
      {"activation refused", false, false, false, false, {"BringToFront"}, false},
  };
  Ready();
  for (const auto& c : cases) {
    for (const EncodableValue& arguments :
         {EncodableValue(), EncodableValue(EncodableMap{{"url", kPage}})}) {
      SCOPED_TRACE(c.name);
      // Sent before the window is set up and the logs are cleared, because "setCovered" may move
      // the focus by itself.
      Call("setCovered", EncodableValue(EncodableMap{{"covered", c.covered}}));
      window_.minimized = c.minimized;
      window_.foreground = c.foreground;
      window_.activates = c.activates;
      window_.log.clear();
      controller_->focus_moves.clear();
      EXPECT_TRUE(Call("activate", arguments).IsSuccess());
      EXPECT_EQ(window_.log, c.window);
      EXPECT_FALSE(window_.minimized);
      EXPECT_EQ(controller_->focus_moves.size(), c.focused ? 1u : 0u);
    }
  }
}

TEST_F(WebViewHostTest, ActivateWithoutABrowserStillRaisesTheWindow) {
  window_.minimized = true;
  Call("activate");
  // Restoring and raising depend on the window alone.
  EXPECT_EQ(window_.log, (Strings{"Restore", "BringToFront"}));
}

// --- Appearance -------------------------------------------------------------

TEST_F(WebViewHostTest, BackgroundIsReadFromEitherIntegerWidthAndAlwaysOpaque) {
  struct Case {
    const char* name;
    std::optional<EncodableValue> background;
    const char* expected;
  };
  // Either integer width is accepted, and the alpha is replaced with FF: 0x000A1228 becomes
  // FF0A1228. The int32 value -1 has all bits set and so is white in its own right. A float, a
  // string and a missing value are not read as colours and fall back to FFFFFFFF.
  const std::vector<Case> cases = {
      {"int32 with alpha 0", EncodableValue(int32_t{0x000A1228}), "FF0A1228"},
      {"int64 with alpha FF", EncodableValue(int64_t{0xFF0A1228}), "FF0A1228"},
      {"int32 -1", EncodableValue(int32_t{-1}), "FFFFFFFF"},
      {"float", EncodableValue(4278915624.0), "FFFFFFFF"},
      {"string", EncodableValue("0xFF0A1228"), "FFFFFFFF"},
      {"missing", std::nullopt, "FFFFFFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBackend backend;
    UseBackend(backend);
    EncodableMap arguments = CreateArguments();
    arguments.erase(EncodableValue("background"));
    if (c.background) {
      arguments[EncodableValue("background")] = *c.background;
    }
    Call("create", EncodableValue(arguments));
    auto controller = backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
    EXPECT_TRUE(Contains(backend.log(), std::string("SetDefaultBackgroundColor ") + c.expected));

    // "setAppearance" reads it the same way and applies it at once.
    Call("setAppearance", EncodableValue(EncodableMap{{"background", int32_t{0x00445566}}}));
    // A different colour was just set. If the host kept the old colour when the key is missing,
    // the next command would give FF445566 and not the expected white.
    backend.ClearLog();
    EncodableMap appearance{{"dark", true}};
    if (c.background) {
      appearance[EncodableValue("background")] = *c.background;
    }
    Call("setAppearance", EncodableValue(appearance));
    EXPECT_EQ(backend.log(), Strings{std::string("SetDefaultBackgroundColor ") + c.expected});
    host_.reset();
  }
}

TEST_F(WebViewHostTest, SetAppearanceBeforeTheBrowserIsUsedAtCreation) {
  Call("create", EncodableValue(CreateArguments()));
  window_.log.clear();
  Call("setAppearance",
       EncodableValue(EncodableMap{{"background", int64_t{0xFF101820}}, {"dark", false}}));
  EXPECT_EQ(window_.log, Strings{"DarkTitleBar false"});
  // The title bar has already changed, but the colour is only stored: no browser call is added
  // while the environment is still being made.
  EXPECT_EQ(Log(), Strings{"CreateEnvironment /data/WebKit /cache/WebKit"});
  backend_.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
  EXPECT_TRUE(Contains(Log(), "SetDefaultBackgroundColor FF101820"));
  EXPECT_FALSE(Contains(Log(), "SetDefaultBackgroundColor FF0A1228"));
}

TEST_F(WebViewHostTest, FindBarTextsReachTheBrowserWhenItExistsAndAtOnceAfterwards) {
  // Builds a full set of texts in which "close" is deliberately a number.
  const auto texts = [](const char* placeholder) {
    return EncodableValue(EncodableMap{{"placeholder", placeholder},
                                       {"matchCount", "Matches: {count}"},
                                       {"noMatches", "No matches"},
                                       {"previous", "Previous match"},
                                       {"next", "Next match"},
                                       {"close", int32_t{7}}});
  };
  Call("create", EncodableValue(CreateArguments()));
  Call("setFindBarTexts", texts("Find in page"));
  EXPECT_FALSE(Contains(Log(), "SetFindBarTexts Find in page"));
  auto controller = backend_.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
  // The texts were sent while there was no controller, so finding them here means that the host
  // kept them and handed them over at creation.
  ASSERT_TRUE(controller && controller->find_bar_texts);
  // A value that is not a string reads as empty.
  EXPECT_EQ(*controller->find_bar_texts,
            (browser::FindBarTexts{"Find in page", "Matches: {count}", "No matches", "Previous match",
                                   "Next match", ""}));
  Call("setFindBarTexts", texts("Sayfada bul"));
  EXPECT_EQ(controller->find_bar_texts->placeholder, "Sayfada bul");
}

TEST_F(WebViewHostTest, TheLanguageReachesEachEnvironmentWhenItExistsAndAtOnceAfterwards) {
  const auto language = [](EncodableValue value) { return EncodableValue(EncodableMap{{"language", value}}); };
  // Sent before "create" and then replaced by "ar" during creation. The environment receives a
  // single language, the last one.
  Call("setLanguage", language("tr"));
  Call("create", EncodableValue(CreateArguments()));
  Call("setLanguage", language("ar"));
  auto environment = backend_.CompleteEnvironment(browser::kOk);
  ASSERT_TRUE(environment);
  EXPECT_EQ(environment->spell_checking_languages, Strings{"ar"});
  // Stored in the fixture because Web() reads controller_, and Ready was not used here.
  environment_ = environment;
  controller_ = environment->CompleteController(browser::kOk);
  ASSERT_TRUE(controller_);
  Call("setLanguage", language("en"));
  // A value that is not a string reads as empty, which checks nothing.
  Call("setLanguage", language(int32_t{1}));
  Call("setLanguage", EncodableValue());
  // The two empty entries come from the number and from the call without a map.
  EXPECT_EQ(environment->spell_checking_languages, (Strings{"ar", "en", "", ""}));

  // A browser made anew checks in the language last sent.
  Call("setLanguage", language("tr"));
  Web()->RaiseProcessFailed(ProcessFailedKind::BrowserProcessExited);
  Call("reload");
  auto recreated = backend_.CompleteEnvironment(browser::kOk);
  ASSERT_TRUE(recreated);
  EXPECT_EQ(recreated->spell_checking_languages, Strings{"tr"});
}

TEST_F(WebViewHostTest, DownloadsAreReportedAndNoticesReachTheBrowser) {
  Call("showNotice", EncodableValue(EncodableMap{{"text", "early"}}));
  FakeController* controller = Ready();
  TakeEvents();
  // File names from the browser may hold invalid UTF-8. The lone byte FF is replaced by the three
  // bytes of U+FFFD, so "r\xff.txt" arrives as "r\xef\xbf\xbd.txt". The folder name in the same
  // row is valid text outside ASCII and arrives unchanged.
  const struct {
    browser::DownloadCompletedArgs args;
    EncodableMap expected;
  } cases[] = {
      {{"report.pdf", "Downloads", true}, {{"fileName", "report.pdf"}, {"folderName", "Downloads"}, {"success", true}}},
      {{"r\xff.txt", "\xc4\xb0ndirilenler", false},
       {{"fileName", "r\xef\xbf\xbd.txt"}, {"folderName", "\xc4\xb0ndirilenler"}, {"success", false}}},
  };
  for (const auto& c : cases) {
    Web()->events().DownloadCompleted(c.args);
    const auto events = TakeEvents();
    ASSERT_EQ(events.size(), 1u) << c.args.file_name;
    EXPECT_EQ(events[0].method, "downloadFinished");
    EXPECT_EQ(events[0].arguments, EncodableValue(c.expected)) << c.args.file_name;
  }
  for (const auto& arguments :
       {EncodableValue(EncodableMap{{"text", "\"a.pdf\" was saved"}}), EncodableValue(EncodableMap{{"text", ""}}),
        EncodableValue(EncodableMap{{"text", int32_t{3}}}), EncodableValue()}) {
    EXPECT_EQ(Call("showNotice", arguments).kind, MethodReply::Kind::kSuccess);
  }
  // Before the browser there is nowhere to show it; an empty text shows nothing.
  EXPECT_EQ(controller->notices, Strings{"\"a.pdf\" was saved"});
}

TEST_F(WebViewHostTest, DarkTitleBarFollowsTheFlag) {
  struct Case {
    EncodableValue arguments;
    const char* expected;
  };
  // A number or a missing map reads as false. There is no browser in this test, so the flag acts
  // on the window alone.
  const std::vector<Case> cases = {
      {EncodableValue(EncodableMap{{"dark", true}}), "DarkTitleBar true"},
      {EncodableValue(EncodableMap{{"dark", false}}), "DarkTitleBar false"},
      {EncodableValue(EncodableMap{{"dark", int32_t{1}}}), "DarkTitleBar false"},
      {EncodableValue(), "DarkTitleBar false"},
  };
  for (const auto& c : cases) {
    window_.log.clear();
    Call("setAppearance", c.arguments);
    EXPECT_EQ(window_.log, Strings{c.expected});
  }
}

// --- Malformed "create" -----------------------------------------------------

TEST_F(WebViewHostTest, CreateWithoutAMapUsesDefaultsForEverything) {
  // Three ways of not being a map: nothing, a list and a plain string. The string is a valid
  // address, but it is not taken for the home page.
  for (const EncodableValue& arguments :
       {EncodableValue(), EncodableValue(EncodableList{kHome}), EncodableValue(kHome)}) {
    FakeBackend backend;
    UseBackend(backend);
    window_.log.clear();
    EXPECT_TRUE(Call("create", arguments).IsSuccess());
    backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
    const Strings& log = backend.log();
    EXPECT_TRUE(Contains(log, "SetDefaultBackgroundColor FFFFFFFF"));
    EXPECT_TRUE(Contains(log, "AreDevToolsEnabled=false"));
    // The defaults are empty texts and lists, and no cache clearing, so none of these calls may
    // appear. A prefix test is used where the rest of the entry is not known.
    for (const auto& entry : log) {
      EXPECT_NE(entry.rfind("Navigate", 0), 0u) << entry;
      EXPECT_NE(entry.rfind("AddScript", 0), 0u) << entry;
      EXPECT_NE(entry.rfind("UserAgent", 0), 0u) << entry;
      EXPECT_NE(entry, "ClearDiskCache");
    }
    EXPECT_EQ(window_.log, Strings{"DarkTitleBar false"});
    // No main hosts: nothing is allowed.
    backend.ClearLog();
    Call("load", EncodableValue(Url(kHome)));
    EXPECT_TRUE(backend.log().empty());
    host_.reset();
  }
}

TEST_F(WebViewHostTest, CreateListsSkipItemsThatAreNotStrings) {
  EncodableMap arguments = CreateArguments();
  arguments[EncodableValue("scripts")] =
      EncodableList{"one();", int32_t{2}, EncodableValue(), "three();", std::string("\xFF")};
  // Neither the flag nor the nested list is a string, so "other.example" inside the nested list
  // does not become a main host. The load below confirms that it is refused.
  arguments[EncodableValue("mainHosts")] =
      EncodableList{true, "Tilvesen.Example", EncodableList{"other.example"}};
  arguments[EncodableValue("url")] = std::string("https://tilvesen.example/\xFF");
  Ready(arguments);
  Strings scripts;
  for (const auto& entry : Log()) {
    if (entry.rfind("AddScript", 0) == 0) {
      // Keeps the order of the calls, so the comparison below also shows that the scripts are
      // added in the order of the list.
      scripts.push_back(entry);
    }
  }
  // An item that is not valid UTF-8 reads as an empty string, as any string does.
  EXPECT_EQ(scripts, (Strings{"AddScript one();", "AddScript three();", "AddScript "}));
  EXPECT_FALSE(Contains(Log(), "Navigate https://tilvesen.example/\xFF")) << "the home URL read as empty";
  backend_.ClearLog();
  Call("load", EncodableValue(Url("https://other.example/")));
  Call("load", EncodableValue(Url(kPage)));
  EXPECT_EQ(Log(), Strings{std::string("Navigate ") + kPage});
}

// --- Clearing the disk cache ------------------------------------------------

TEST_F(WebViewHostTest, TheCacheIsClearedOnceBeforeTheFirstNavigation) {
  // Clearing may also end in failure, and the page has to be opened in both cases.
  for (ResultCode outcome : {browser::kOk, browser::kFail}) {
    FakeBackend backend;
    UseBackend(backend);
    Call("create", EncodableValue(With(CreateArguments(), "clearCache", true)));
    Call("load", EncodableValue(Url(kPage)));
    auto controller = backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
    EXPECT_TRUE(Contains(backend.log(), "ClearDiskCache"));
    EXPECT_FALSE(Contains(backend.log(), std::string("Navigate ") + kPage))
        << "the page waits for the clearing";
    // The navigation is held back until this completion arrives and is then the last entry in the
    // log.
    ASSERT_TRUE(controller->web_view()->CompleteClearDiskCache(outcome));
    EXPECT_EQ(backend.log().back(), std::string("Navigate ") + kPage) << std::hex << outcome;
    // A re-creation does not clear again.
    controller->web_view()->RaiseProcessFailed(ProcessFailedKind::BrowserProcessExited);
    Call("load", EncodableValue(Url(kHome)));
    backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
    // The log was not cleared in between, so the count covers both creations. The second page
    // opens without any completion being sent, which shows that it did not wait for another
    // clearing.
    EXPECT_EQ(std::count(backend.log().begin(), backend.log().end(), "ClearDiskCache"), 1);
    EXPECT_TRUE(Contains(backend.log(), std::string("Navigate ") + kHome));
    host_.reset();
  }
}

TEST_F(WebViewHostTest, ACacheThatCannotBeClearedDoesNotHoldUpThePage) {
  PreparedBackend backend;
  // The call itself fails, so no completion will come. A host that waited for one would never open
  // the page.
  backend.web_view->clear_disk_cache_result = browser::kNotImplemented;
  UseBackend(backend);
  Call("create", EncodableValue(With(CreateArguments(), "clearCache", true)));
  backend.Finish();
  const Strings& log = *backend.log;
  ASSERT_TRUE(Contains(log, "ClearDiskCache"));
  // The navigation directly follows the failed call.
  EXPECT_EQ(IndexOf(log, "ClearDiskCache") + 1, IndexOf(log, std::string("Navigate ") + kHome));
}

TEST_F(WebViewHostTest, ANewCreateAsksForClearingAgainAtTheNextCreation) {
  Ready(With(CreateArguments(), "clearCache", true));
  Web()->CompleteClearDiskCache(browser::kOk);
  Web()->RaiseProcessFailed(ProcessFailedKind::BrowserProcessExited);
  // The process is gone, but its controller has not been replaced yet. "create" therefore only
  // stores the new configuration, with its wish to clear the cache; the "load" below starts the
  // new browser.
  Call("create", EncodableValue(With(CreateArguments(), "clearCache", true)));
  EXPECT_EQ(backend_.PendingEnvironments(), 0u) << "the old controller still exists";
  Call("load", EncodableValue(Url(kPage)));
  auto controller = backend_.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
  // One clearing from the first creation and one from this one: each "create" allows a single
  // clearing.
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "ClearDiskCache"), 2);
  controller->web_view()->CompleteClearDiskCache(browser::kOk);
  EXPECT_EQ(Log().back(), std::string("Navigate ") + kPage);
}

// --- Process failures and re-creation ---------------------------------------

TEST_F(WebViewHostTest, ProcessFailuresAreReportedForTheBrowserAndRenderProcessesOnly) {
  struct Case {
    ProcessFailedKind kind;
    bool reported;
    bool recreates;
  };
  // Only the browser process takes the whole browser with it, so only that row leads to a new one.
  // A failed render process is reported, but the same browser can navigate again. The last two
  // rows are values outside the enumeration, which must be ignored as well.
  const std::vector<Case> cases = {
      {ProcessFailedKind::BrowserProcessExited, true, true},
      {ProcessFailedKind::RenderProcessExited, true, false},
      {ProcessFailedKind::RenderProcessUnresponsive, true, false},
      {ProcessFailedKind::FrameRenderProcessExited, false, false},
      {ProcessFailedKind::UtilityProcessExited, false, false},
      {ProcessFailedKind::SandboxHelperProcessExited, false, false},
      {ProcessFailedKind::GpuProcessExited, false, false},
      {ProcessFailedKind::PpapiPluginProcessExited, false, false},
      {ProcessFailedKind::PpapiBrokerProcessExited, false, false},
      {ProcessFailedKind::UnknownProcessExited, false, false},
      {static_cast<ProcessFailedKind>(42), false, false},
      {static_cast<ProcessFailedKind>(-1), false, false},
  };
  for (const auto& c : cases) {
    const auto kind = static_cast<int32_t>(c.kind);
    SCOPED_TRACE(::testing::Message() << "kind " << kind);
    FakeBackend backend;
    UseBackend(backend);
    Call("create", EncodableValue(CreateArguments()));
    auto first = backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
    // Marks the old browser: a new fake answers false, so a true answer below can only come from
    // this one.
    first->web_view()->can_go_back = true;
    TakeEvents();
    first->web_view()->RaiseProcessFailed(c.kind);
    const auto events = TakeEvents();
    if (c.reported) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].method, "processFailed");
      EXPECT_EQ(events[0].arguments, EncodableValue(EncodableMap{{"kind", kind}}));
    } else {
      EXPECT_TRUE(events.empty());
    }
    // Until the next navigation, commands still reach the old browser.
    EXPECT_EQ(Call("canGoBack").value, EncodableValue(true));
    backend.ClearLog();
    Call("load", EncodableValue(Url(kPage)));
    if (!c.recreates) {
      EXPECT_EQ(backend.log(), Strings{std::string("Navigate ") + kPage});
      host_.reset();
      continue;
    }
    // The app's next navigation triggers the replacement, not the failure event. Nothing is
    // navigated until the new environment and controller are there.
    EXPECT_EQ(backend.log(), (Strings{"Close", "CreateEnvironment /data/WebKit /cache/WebKit"}));
    EXPECT_TRUE(first->closed);
    auto second = backend.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
    ASSERT_NE(second, nullptr);
    // The stored configuration again, and the loaded page instead of home.
    const Strings& log = backend.log();
    EXPECT_TRUE(Contains(log, "UserAgent=Mozilla/5.0 (X11; Linux x86_64) Fake/1.0 Tilvesen/6.3.0"));
    EXPECT_TRUE(Contains(log, "AddScript bridge();"));
    EXPECT_TRUE(Contains(log, "SetDefaultBackgroundColor FF0A1228"));
    EXPECT_TRUE(second->web_view()->events().HasDelegate());
    // Exactly one observer, since a second registration would send each event to the app twice.
    EXPECT_EQ(second->web_view()->events().ObserverCount(), 1u);
    EXPECT_EQ(log.back(), "MoveFocus 0");
    EXPECT_TRUE(Contains(log, std::string("Navigate ") + kPage));
    EXPECT_FALSE(Contains(log, std::string("Navigate ") + kHome));
    // The new browser is an ordinary one: the next load navigates it.
    backend.ClearLog();
    Call("load", EncodableValue(Url(kHome)));
    EXPECT_EQ(backend.log(), Strings{std::string("Navigate ") + kHome});
    host_.reset();
  }
}

TEST_F(WebViewHostTest, ARecreationFromInsideABrowserEventKeepsTheOldBrowserUntilTheEventIsOver) {
  Ready();
  Web()->RaiseProcessFailed(ProcessFailedKind::BrowserProcessExited);
  std::weak_ptr<FakeController> old = controller_;
  FakeWebView* old_web_view = Web();
  // With the fixture's references gone, the weak pointer shows when the host lets go of the
  // controller. The raw web view pointer was taken before, as Web() needs controller_.
  controller_.reset();
  environment_.reset();
  // An http link upgraded from inside the old browser's own event.
  const auto args = old_web_view->RaiseNavigationStarting("http://tilvesen.example/x");
  EXPECT_TRUE(args.cancel);
  // The upgrade navigates, and after the process exit that means closing this browser and making a
  // new one. The controller is closed at once but must stay in memory, because the call that
  // raised the event is still using its web view.
  ASSERT_FALSE(old.expired()) << "released while its event was being handled";
  EXPECT_TRUE(old.lock()->closed);
  // The release happens later, from the main loop, when the event is no longer on the stack.
  EXPECT_TRUE(RunUntil([&] { return old.expired(); }));
  backend_.CompleteEnvironment(browser::kOk)->CompleteController(browser::kOk);
  EXPECT_EQ(Log().back(), "MoveFocus 0");
  EXPECT_TRUE(Contains(Log(), "Navigate https://tilvesen.example/x"));
}

// --- Destruction ------------------------------------------------------------

TEST_F(WebViewHostTest, DestructionClosesAndReleasesTheBrowserAtOnce) {
  Ready();
  std::weak_ptr<FakeController> controller = controller_;
  controller_.reset();
  environment_.reset();
  EXPECT_FALSE(controller.expired());
  backend_.ClearLog();
  host_.reset();
  // Checked without running the main loop: the destructor releases the controller directly and
  // does not defer it as a re-creation does.
  EXPECT_TRUE(controller.expired());
  EXPECT_EQ(Log(), Strings{"Close"});
}

TEST_F(WebViewHostTest, CompletionsAfterDestructionDoNothing) {
  enum class Pending { Environment, Controller, CacheClearing };
  for (Pending pending : {Pending::Environment, Pending::Controller, Pending::CacheClearing}) {
    SCOPED_TRACE(static_cast<int>(pending));
    FakeBackend backend;
    UseBackend(backend);
    // The cache is to be cleared so that the third kind of pending completion can occur.
    Call("create", EncodableValue(With(CreateArguments(), "clearCache", true)));
    std::shared_ptr<FakeEnvironment> environment;
    std::shared_ptr<FakeController> controller;
    if (pending != Pending::Environment) {
      environment = backend.CompleteEnvironment(browser::kOk);
    }
    if (pending == Pending::CacheClearing) {
      controller = environment->CompleteController(browser::kOk);
    }
    // Takes out what creation sent while the host was alive, so that the check at the end sees
    // only later events.
    TakeEvents();
    host_.reset();
    backend.ClearLog();
    switch (pending) {
      case Pending::Environment:
        environment = backend.CompleteEnvironment(browser::kOk);
        ASSERT_NE(environment, nullptr);
        // The late environment is not used: no controller is asked for.
        EXPECT_EQ(environment->PendingControllers(), 0u);
        break;
      case Pending::Controller:
        controller = environment->CompleteController(browser::kOk);
        ASSERT_NE(controller, nullptr);
        break;
      case Pending::CacheClearing:
        EXPECT_TRUE(controller->web_view()->CompleteClearDiskCache(browser::kOk));
        break;
    }
    // The callbacks outlive the host, so they must notice that it is gone. A late controller is
    // not configured, and a finished clearing does not open the waiting page.
    EXPECT_TRUE(backend.log().empty());
    EXPECT_TRUE(TakeEvents().empty());
  }
}

TEST_F(WebViewHostTest, FailedCompletionsAfterDestructionReportNothing) {
  Call("create", EncodableValue(CreateArguments()));
  host_.reset();
  // With a living host this code would be reported as a missing runtime.
  backend_.CompleteEnvironment(browser::kFileNotFound);
  EXPECT_TRUE(TakeEvents().empty());
}

// --- Navigation policy ------------------------------------------------------

TEST_F(WebViewHostTest, MainFrameNavigationsGetTheirVerdict) {
  struct Case {
    std::string uri;
    bool cancel;
    std::optional<std::string> event;  // "loadStarted" or "openExternal", with the URI
    std::optional<std::string> navigated;
  };
  const std::vector<Case> cases = {
      {kPage, false, "loadStarted", std::nullopt},
      {"https://TILVESEN.example:443/a?b#c", false, "loadStarted", std::nullopt},
      {"http://tilvesen.example/x", true, std::nullopt, "https://tilvesen.example/x"},
      {"HTTP://Tilvesen.Example:8080/x", true, std::nullopt, "https://Tilvesen.Example:8080/x"},
      {"https://other.example/", true, "openExternal", std::nullopt},
      {"https://tilvesen.example:8443/", true, "openExternal", std::nullopt},
      {"http://other.example/", true, "openExternal", std::nullopt},
      {"mailto:info@tilvesen.example", true, "openExternal", std::nullopt},
      {"tel:+905551112233", true, "openExternal", std::nullopt},
      {"sms:+905551112233", true, "openExternal", std::nullopt},
      {"file:///etc/passwd", true, std::nullopt, std::nullopt},
      {"data:text/html,<p>x</p>", true, std::nullopt, std::nullopt},
      {"about:blank", true, std::nullopt, std::nullopt},
      {"javascript:alert(1)", true, std::nullopt, std::nullopt},
      {"https:tilvesen.example", true, std::nullopt, std::nullopt},
      {"", true, std::nullopt, std::nullopt},
  };
  Ready();
  TakeEvents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    backend_.ClearLog();
    const auto args = Web()->RaiseNavigationStarting(c.uri);
    EXPECT_EQ(args.cancel, c.cancel);
    const auto events = TakeEvents();
    if (c.event) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].method, *c.event);
      EXPECT_EQ(events[0].arguments, EncodableValue(EncodableMap{{"url", c.uri}}));
    } else {
      EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(Log(), c.navigated ? Strings{"Navigate " + *c.navigated} : Strings{});
  }
}

TEST_F(WebViewHostTest, UrlsFromTheBrowserReachTheAppAsValidText) {
  Ready();
  TakeEvents();
  Web()->RaiseNavigationStarting("https://tilvesen.example/\xFF");
  const auto events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  // Text going to the app is repaired, with the bad byte replaced by U+FFFD. Text coming from the
  // app is treated differently: there an invalid string reads as empty.
  EXPECT_EQ(events[0].arguments,
            EncodableValue(EncodableMap{{"url", "https://tilvesen.example/\xEF\xBF\xBD"}}));
}

TEST_F(WebViewHostTest, FramesLoadOnlyFromFrameHostsOverHttps) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://accounts.example/embed", true},
      {"https://Tilvesen.Example/frame", true},
      {"https://accounts.example:443/", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"http://accounts.example/embed", false},
      {"https://accounts.example:8443/", false},
      {"https://www.tilvesen.example/", false},
      {"https://ads.example/", false},
      {"about:blank#top", false},
      {"data:text/html,x", false},
      {"", false},
  };
  Ready();
  TakeEvents();
  backend_.ClearLog();
  for (const auto& c : cases) {
    EXPECT_EQ(Web()->RaiseFrameNavigationStarting(c.uri).cancel, !c.allowed) << c.uri;
  }
  // A refused frame causes no event and no navigation, unlike a refused main page.
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_TRUE(Log().empty());
}

TEST_F(WebViewHostTest, CompletedNavigationsAreReportedWithTheCurrentSource) {
  struct Case {
    bool success;
    WebErrorStatus status;
    int32_t http;
  };
  // The status code does not decide about success: a page answered with 404 still counts as
  // loaded, and the app gets both values.
  const std::vector<Case> cases = {
      {true, WebErrorStatus::Unknown, 200},
      {true, WebErrorStatus::Unknown, 404},
      {false, WebErrorStatus::OperationCanceled, 0},
      {false, WebErrorStatus::HostNameNotResolved, 0},
      {false, WebErrorStatus::CertificateCommonNameIsIncorrect, 0},
      // An error answer the browser could not show.
      {false, WebErrorStatus::OperationCanceled, 503},
  };
  Ready();
  TakeEvents();
  // The reported address is read from the web view at the time of the event, so it is set before
  // the completions are raised.
  Web()->source = kPage;
  for (const auto& c : cases) {
    Web()->RaiseNavigationCompleted(c.success, c.status, c.http);
  }
  const auto events = TakeEvents();
  // An ASSERT, because the loop below indexes both lists together.
  ASSERT_EQ(events.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(events[i].method, "loadFinished");
    EXPECT_EQ(events[i].arguments,
              EncodableValue(EncodableMap{{"url", kPage},
                                          {"success", cases[i].success},
                                          {"webErrorStatus", static_cast<int32_t>(cases[i].status)},
                                          {"httpStatusCode", cases[i].http}}));
  }
}

TEST_F(WebViewHostTest, ACancelledUpgradeGivesLoadStartedOnlyForTheHttpsPage) {
  Ready();
  TakeEvents();
  EXPECT_TRUE(Web()->RaiseNavigationStarting("http://tilvesen.example/x").cancel);
  Web()->source = kHome;
  Web()->RaiseNavigationCompleted(false, WebErrorStatus::OperationCanceled, 0);
  EXPECT_FALSE(Web()->RaiseNavigationStarting("https://tilvesen.example/x").cancel);
  // The cancelled http navigation gives no "loadStarted", but its completion is still reported.
  // The app therefore sees a "loadFinished" before the first "loadStarted" and must not expect
  // them in pairs.
  EXPECT_EQ(EventNames(), (Strings{"loadFinished", "loadStarted"}));
}

TEST_F(WebViewHostTest, NewWindowRequestsNeverOpenAWindow) {
  struct Case {
    std::string uri;
    std::optional<std::string> navigated;
    bool external;
  };
  // An allowed address opens in the existing browser, http on a main host is upgraded first, and
  // foreign addresses go to the app. The request is marked as handled in every row, even when
  // nothing else happens, so that the browser does not open a window itself.
  const std::vector<Case> cases = {
      {kPage, kPage, false},
      {"http://tilvesen.example/y", "https://tilvesen.example/y", false},
      {"https://other.example/", std::nullopt, true},
      {"mailto:info@tilvesen.example", std::nullopt, true},
      {"javascript:void(0)", std::nullopt, false},
      {"", std::nullopt, false},
  };
  Ready();
  TakeEvents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    backend_.ClearLog();
    EXPECT_TRUE(Web()->RaiseNewWindowRequested(c.uri).handled);
    EXPECT_EQ(Log(), c.navigated ? Strings{"Navigate " + *c.navigated} : Strings{});
    const auto events = TakeEvents();
    if (c.external) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].method, "openExternal");
      EXPECT_EQ(events[0].arguments, EncodableValue(EncodableMap{{"url", c.uri}}));
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

TEST_F(WebViewHostTest, OnlyMainPagesGetTheMicrophoneAndCamera) {
  struct Case {
    const char* uri;
    PermissionKind kind;
    PermissionState expected;
  };
  // Both conditions must hold: the address is an allowed main page and the kind is microphone or
  // camera. A frame host is not enough, and an http address is denied, not upgraded.
  const std::vector<Case> cases = {
      {kPage, PermissionKind::Microphone, PermissionState::Allow},
      {kPage, PermissionKind::Camera, PermissionState::Allow},
      {"https://accounts.example/", PermissionKind::Camera, PermissionState::Deny},
      {"http://tilvesen.example/", PermissionKind::Camera, PermissionState::Deny},
      {"https://tilvesen.example:8443/", PermissionKind::Microphone, PermissionState::Deny},
      {"", PermissionKind::Microphone, PermissionState::Deny},
      {kPage, PermissionKind::Geolocation, PermissionState::Deny},
      {kPage, PermissionKind::Notifications, PermissionState::Deny},
      {kPage, PermissionKind::OtherSensors, PermissionState::Deny},
      {kPage, PermissionKind::ClipboardRead, PermissionState::Deny},
      {kPage, PermissionKind::UnknownPermission, PermissionState::Deny},
  };
  Ready();
  for (const auto& c : cases) {
    EXPECT_EQ(Web()->RaisePermissionRequested(c.uri, c.kind).state, c.expected)
        << c.uri << " kind " << static_cast<int>(c.kind);
  }
}

TEST_F(WebViewHostTest, PageMessagesReachTheAppOnlyFromMainPagesAndWithinTheLimit) {
  // The two quotes count as units, and each ASCII letter is one unit: 10 units give eight letters
  // and two quotes. The argument must be at least 2, or the subtraction would wrap around.
  const auto json_of_units = [](std::size_t units) {
    return "\"" + std::string(units - 2, 'a') + "\"";
  };
  // Built to tell UTF-16 units from bytes. With a limit of 10, for example, four emoji and two
  // quotes make 10 units but 18 bytes, so a host that counted bytes would wrongly drop the
  // message.
  std::string emoji_at_limit = "\"";
  for (std::size_t i = 0; i < (kMaxWebMessageUnits - 2) / 2; ++i) {
    emoji_at_limit += "\xF0\x9F\x98\x80";  // two UTF-16 units, four bytes
  }
  emoji_at_limit += "\"";
  struct Case {
    const char* name;
    std::string source;
    std::string json;
    bool forwarded;
  };
  // The limit is inclusive: a message of exactly that many units passes and one more unit is
  // dropped. Dropped messages cause no event at all.
  const std::vector<Case> cases = {
      {"an object from a main page", kPage, "{\"handler\":\"pageState\"}", true},
      {"a string literal", kPage, "\"hello\"", true},
      {"another host", "https://accounts.example/", "{}", false},
      {"a main host on another port", "https://tilvesen.example:8443/", "{}", false},
      {"http on a main host", "http://tilvesen.example/", "{}", false},
      {"no source", "", "{}", false},
      {"exactly at the limit", kPage, json_of_units(kMaxWebMessageUnits), true},
      {"one unit past the limit", kPage, json_of_units(kMaxWebMessageUnits + 1), false},
      {"at the limit in units, twice as many bytes", kPage, emoji_at_limit, true},
  };
  Ready();
  TakeEvents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Web()->RaiseWebMessageReceived(c.source, c.json);
    const auto events = TakeEvents();
    if (c.forwarded) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].method, "webMessage");
      EXPECT_EQ(events[0].arguments, EncodableValue(EncodableMap{{"json", c.json}}));
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

TEST_F(WebViewHostTest, FocusLeavingThePageCyclesBackIntoIt) {
  struct Case {
    MoveFocusReason reason;
    MoveFocusReason moved;
  };
  // The direction is kept, so tabbing past the last element starts again at the first and going
  // backwards enters from the end. A reason without a direction is treated as forwards.
  const std::vector<Case> cases = {
      {MoveFocusReason::Next, MoveFocusReason::Next},
      {MoveFocusReason::Previous, MoveFocusReason::Previous},
      {MoveFocusReason::Programmatic, MoveFocusReason::Next},
  };
  Ready();
  for (const auto& c : cases) {
    controller_->focus_moves.clear();
    EXPECT_TRUE(controller_->RaiseMoveFocusRequested(c.reason).handled);
    EXPECT_EQ(controller_->focus_moves, std::vector<MoveFocusReason>{c.moved});
  }
  // The single entry is the title bar call from "create"; giving the focus to the engine's view
  // would have added another.
  EXPECT_TRUE(window_.log.size() == 1u) << "the engine's view never gets the focus";
}

}  // namespace
}  // namespace tilvesen::host
