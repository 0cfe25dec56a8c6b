/*
 * Drives the real web view state over a message channel and checks both directions: the commands
 * it sends to the host and the callbacks it makes from the host's events. A test makes an attached
 * state, creates the browser where the behaviour depends on it, then sends events or calls
 * methods, and finally compares the fixture's recorded commands and log. Appearance and texts are
 * sent only once the browser exists, whereas events and plain commands work on a state that is
 * merely attached. Checks that nothing was sent run Drain first, so that a late command would
 * still be caught.
 */
#include "src/web_surface/windows_web_view_state.h"

#include <gtest/gtest.h>

#include "src/web_surface/page_scripts.h"
#include "src/web_surface/user_agent.h"
#include "unit/app/web_surface/web_view_fixture.h"

namespace tilvesen::testing {
namespace {

constexpr char kPage[] = "https://tilvesen.example/ders/1";

// Builds channel arguments from plain pairs. The keys are wrapped as well, since the map is keyed
// by encodable values, and the last entry wins if a key is repeated.
EncodableValue Map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
  EncodableMap map;
  for (const auto& [key, value] : entries) {
    map[EncodableValue(key)] = value;
  }
  return EncodableValue(std::move(map));
}

// Has to produce exactly the line that the fixture's onLoadFailed callback logs, including "-" for
// an absent address. Change the two together.
std::string Code(LoadErrorKind kind, const std::string& code, const std::string& url = "-") {
  return "failed " + std::to_string(static_cast<int>(kind)) + " " + code + " " + url;
}

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class CreateTest : public WebViewStateTest, public ::testing::WithParamInterface<Brightness> {};

TEST_P(CreateTest, SendsTheWholeConfigurationOnceAndHandsOverTheController) {
  brightness = GetParam();
  const bool dark = brightness == Brightness::dark;
  auto state = MakeState();
  Create(*state);
  // The browser already exists here, so this second request must not reach the host.
  state->create();
  Drain();
  ASSERT_EQ(CommandsNamed("create").size(), 1u);
  const EncodableValue args = CommandsNamed("create")[0].arguments;
  // The whole map is compared, so an extra key fails the test just as a missing one does. The
  // colour is 64 bits wide because 0xFF0A1228 is 4278850088, beyond a signed 32-bit integer.
  // clearCache is true since the fixture's fresh folder holds no stored version.
  EXPECT_EQ(args, Map({{"url", "https://tilvesen.example/"},
                       {"userAgentSuffix", UserAgent::applicationSuffix()},
                       {"scripts", EncodableList{PageScripts::bridge(), PageScripts::pageState()}},
                       {"mainHosts", EncodableList{"tilvesen.example", "www.tilvesen.example"}},
                       {"frameHosts", EncodableList{"tilvesen.example", "www.tilvesen.example", "accounts.example",
                                                    "auth.tilvesen.example"}},
                       {"background", int64_t{dark ? 0xFF0A1228 : 0xFFFFFFFF}},
                       {"dark", dark},
                       {"devTools", false},
                       {"clearCache", true}}));
  EXPECT_EQ(log, std::vector<std::string>{"created"});
  // The controller handed to onCreated is the state object itself, so it is usable only while the
  // state lives.
  EXPECT_EQ(controller, state.get());
}

INSTANTIATE_TEST_SUITE_P(Themes, CreateTest, ::testing::Values(Brightness::light, Brightness::dark));

TEST_F(WebViewStateTest, ASecondStartWithTheSameVersionDoesNotClearTheCache) {
  {
    // The first state is gone before the second is made, but both use the fixture's preferences.
    // The version stored by the first creation is what turns clearCache off in the second.
    auto first = MakeState();
    Create(*first);
  }
  auto second = MakeState();
  Create(*second);
  const auto creates = CommandsNamed("create");
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_EQ(*creates[0].arguments.Find("clearCache"), EncodableValue(true));
  EXPECT_EQ(*creates[1].arguments.Find("clearCache"), EncodableValue(false));
}

TEST_F(WebViewStateTest, AnErrorReplyToCreateIsAnUnexpectedFailure) {
  onCommand = [](const engine::MethodCall& call, engine::MethodResult& result) {
    if (call.method == "create") {
      result.Error("E_BROKEN", "broken");
    }
  };
  auto state = MakeState();
  // Calls create directly because the fixture's Create helper waits for created(), which must stay
  // false here.
  state->create();
  ASSERT_TRUE(RunUntil([&] { return !log.empty(); }));
  EXPECT_EQ(log, std::vector<std::string>{Code(LoadErrorKind::unexpected, "E_BROKEN")});
  EXPECT_FALSE(state->created());
  EXPECT_EQ(controller, nullptr);
}

TEST_F(WebViewStateTest, NoHostOnTheChannelIsNoHost) {
  // Removed before the state exists, so the create command finds nobody to answer it. That is
  // reported through the same callback as an error reply, with NO_HOST as the code.
  RemoveRunner();
  auto state = MakeState();
  state->create();
  ASSERT_TRUE(RunUntil([&] { return !log.empty(); }));
  EXPECT_EQ(log, std::vector<std::string>{Code(LoadErrorKind::unexpected, "NO_HOST")});
  EXPECT_FALSE(state->created());
}

TEST_F(WebViewStateTest, EnvironmentFailureBeforeTheCreateReplyIsReportedFirst) {
  // As the host does when the browser cannot even start: the event is sent inside "create".
  onCommand = [this](const engine::MethodCall& call, engine::MethodResult&) {
    if (call.method == "create") {
      _runner->InvokeMethod("environmentFailed", Map({{"hresult", "0x80070002"}, {"missingRuntime", true}}));
    }
  };
  auto state = MakeState();
  Create(*state);
  EXPECT_EQ(log, (std::vector<std::string>{Code(LoadErrorKind::webViewMissing, "HRESULT 0x80070002"), "created"}));
}

struct EventCase {
  const char* name;
  const char* method;
  EncodableValue arguments;
  // The log lines expected in order; an empty list means that the event makes no callback.
  std::vector<std::string> log;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventTest : public WebViewStateTest, public ::testing::WithParamInterface<EventCase> {};

// No browser is created, since an attached state is enough to translate events. Unknown methods
// and malformed arguments also get a successful null reply, so the host can't tell from it whether
// an event was used.
TEST_P(EventTest, BecomesItsCallbackAndIsAnsweredWithNull) {
  auto state = MakeState();
  const MethodReply reply = SendEvent(GetParam().method, GetParam().arguments);
  EXPECT_EQ(reply.kind, MethodReply::Kind::kSuccess);
  EXPECT_TRUE(reply.value.IsNull());
  EXPECT_EQ(log, GetParam().log);
}

// An HTTP error status is looked at first: 404 is a failure even with success true, and 503 wins
// over web error 13. With HTTP status 0 the web error decides and gives "WV2 13". Web error 14 and
// a failure without any status are dropped. Types are strict: success 1 is not true and the text
// "7" is not a number, so that row reports nothing. An address that can't be parsed is logged as
// "-" while the failure itself is kept.
INSTANTIATE_TEST_SUITE_P(
    Events, EventTest,
    ::testing::Values(
        EventCase{"Started", "loadStarted", Map({{"url", kPage}}), {"started"}},
        EventCase{"Finished",
                  "loadFinished",
                  Map({{"url", kPage}, {"success", true}, {"webErrorStatus", 0}, {"httpStatusCode", 200}}),
                  {"finished"}},
        EventCase{"FinishedWithoutHttpStatus", "loadFinished", Map({{"url", kPage}, {"success", true}}), {"finished"}},
        EventCase{"SuccessWith404IsNotFound",
                  "loadFinished",
                  Map({{"url", kPage}, {"success", true}, {"webErrorStatus", 0}, {"httpStatusCode", 404}}),
                  {Code(LoadErrorKind::notFound, "HTTP 404", kPage)}},
        EventCase{"FailureWithHttpStatusUsesTheHttpStatus",
                  "loadFinished",
                  Map({{"url", kPage}, {"success", false}, {"webErrorStatus", 13}, {"httpStatusCode", 503}}),
                  {Code(LoadErrorKind::serverBusy, "HTTP 503", kPage)}},
        EventCase{"WebErrorStatus",
                  "loadFinished",
                  Map({{"url", kPage}, {"success", false}, {"webErrorStatus", 13}, {"httpStatusCode", 0}}),
                  {Code(LoadErrorKind::hostLookup, "WV2 13", kPage)}},
        EventCase{"CancelledReportsNothing",
                  "loadFinished",
                  Map({{"url", kPage}, {"success", false}, {"webErrorStatus", 14}}),
                  {}},
        EventCase{"FailureWithoutStatusReportsNothing", "loadFinished", Map({{"success", false}}), {}},
        EventCase{"SuccessThatIsNotExactlyTrueIsNoSuccess",
                  "loadFinished",
                  Map({{"success", 1}, {"webErrorStatus", "7"}}),
                  {}},
        EventCase{"UnparsableUrlIsDropped",
                  "loadFinished",
                  Map({{"url", "not a url"}, {"success", false}, {"webErrorStatus", 7}}),
                  {Code(LoadErrorKind::timeout, "WV2 7")}},
        EventCase{"ArgumentsThatAreNotAMap", "loadFinished", EncodableValue(EncodableList{true}), {}},
        EventCase{"ProcessFailed", "processFailed", Map({{"kind", 1}}), {Code(LoadErrorKind::crashed, "WV2 PROCESS 1")}},
        EventCase{"ProcessFailedWithoutKind", "processFailed", EncodableValue(), {Code(LoadErrorKind::crashed, "WV2 PROCESS null")}},
        EventCase{"MissingRuntime",
                  "environmentFailed",
                  Map({{"hresult", "0x80070002"}, {"missingRuntime", true}}),
                  {Code(LoadErrorKind::webViewMissing, "HRESULT 0x80070002")}},
        EventCase{"OtherEnvironmentFailure",
                  "environmentFailed",
                  Map({{"hresult", "0x80004005"}, {"missingRuntime", false}}),
                  {Code(LoadErrorKind::unexpected, "HRESULT 0x80004005")}},
        EventCase{"MissingRuntimeNotABool",
                  "environmentFailed",
                  Map({{"missingRuntime", "true"}}),
                  {Code(LoadErrorKind::unexpected, "HRESULT null")}},
        EventCase{"UnknownMethod", "somethingElse", Map({{"url", kPage}}), {}},
        EventCase{"MethodNamesAreExact", "LoadStarted", EncodableValue(), {}}));

struct LinkCase {
  const char* url;
  bool opened;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.url; }

class OpenExternalTest : public WebViewStateTest, public ::testing::WithParamInterface<LinkCase> {};

// The launcher must receive the address exactly as sent, with its upper-case scheme and odd
// escapes intact. A refused link is dropped silently: the log stays empty whether or not the link
// was passed on.
TEST_P(OpenExternalTest, OnlyTheFiveSchemesReachTheLauncher) {
  auto state = MakeState();
  SendEvent("openExternal", Map({{"url", GetParam().url}}));
  EXPECT_EQ(launcher.urls, GetParam().opened ? std::vector<std::string>{GetParam().url} : std::vector<std::string>{});
  EXPECT_TRUE(log.empty());
}

// The scheme is matched without regard to case, as "MAILTO:" shows. Text without a scheme and
// empty text are refused like the schemes outside the list.
INSTANTIATE_TEST_SUITE_P(Links, OpenExternalTest,
                         ::testing::Values(LinkCase{"https://elsewhere.example/makale", true},
                                           LinkCase{"http://elsewhere.example/", true},
                                           LinkCase{"MAILTO:destek@tilvesen.example?subject=Merhaba", true},
                                           LinkCase{"tel:+902120000000", true}, LinkCase{"sms:+905550000000", true},
                                           LinkCase{"ftp://elsewhere.example/file", false},
                                           LinkCase{"javascript:alert(1)", false},
                                           LinkCase{"file:///etc/hostname", false}, LinkCase{"no scheme", false},
                                           LinkCase{"", false},
                                           // Odd escapes reach the launcher as they came.
                                           LinkCase{"https://elsewhere.example/ara?q=%E7", true},
                                           LinkCase{"https://elsewhere.example/%zz", true}));

TEST_F(WebViewStateTest, ALinkThatCannotBeOpenedIsToldInTheAppsLanguage) {
  auto state = MakeState();
  launcher.opens = false;
  SendEvent("openExternal", Map({{"url", "https://elsewhere.example/"}}));
  language = "tr";
  // From here the launcher throws instead of answering false. Both kinds of failure must end in
  // the same notice, and the language is read when the event is handled, so the second text is
  // Turkish although the state was made in English.
  launcher.throws = true;
  SendEvent("openExternal", Map({{"url", "mailto:a@b.example"}}));
  EXPECT_EQ(log, (std::vector<std::string>{"notice The link could not be opened.", "notice Bağlantı açılamadı."}));
}

TEST_F(WebViewStateTest, AFinishedOrFailedDownloadIsShownAndToldInTheAppsLanguage) {
  auto state = MakeState();
  // The marks U+2068 and U+2069 around the names isolate their text direction, so a Latin file
  // name doesn't disturb an Arabic sentence. A missing name, an empty one, or one that isn't valid
  // UTF-8 ("a\xff") leaves nothing to show, even when success is true.
  const struct {
    const char* language;
    EncodableValue arguments;
    const char* expected;  // none: nothing is told
  } cases[] = {
      {"en", Map({{"fileName", "report.pdf"}, {"folderName", "Downloads"}, {"success", true}}),
       "\u201c\u2068report.pdf\u2069\u201d was saved in the \u2068Downloads\u2069 folder."},
      {"tr", Map({{"fileName", "rapor.pdf"}, {"folderName", "\u0130ndirilenler"}, {"success", true}}),
       "\u201c\u2068rapor.pdf\u2069\u201d, \u2068\u0130ndirilenler\u2069 klas\u00f6r\u00fcne kaydedildi."},
      {"ar", Map({{"fileName", "report.pdf"}, {"folderName", "Downloads"}, {"success", false}}),
       "\u062a\u0639\u0630\u0651\u0631 \u062a\u0646\u0632\u064a\u0644 \u00ab\u2068report.pdf\u2069\u00bb."},
      // Anything but true is a failure.
      {"en", Map({{"fileName", "a.txt"}, {"folderName", "Downloads"}, {"success", int32_t{1}}}),
       "\u201c\u2068a.txt\u2069\u201d could not be downloaded."},
      {"en", Map({{"folderName", "Downloads"}, {"success", true}}), nullptr},
      {"en", Map({{"fileName", ""}, {"success", true}}), nullptr},
      {"en", Map({{"fileName", std::string("a\xff")}, {"success", true}}), nullptr},
  };
  for (const auto& c : cases) {
    // Both records are emptied so that each case sees just its own notice.
    log.clear();
    commands.clear();
    language = c.language;
    // Events that lead to no notice are still answered with success.
    EXPECT_EQ(SendEvent("downloadFinished", c.arguments).kind, MethodReply::Kind::kSuccess);
    Drain();
    const auto shown = CommandsNamed("showNotice");
    if (c.expected == nullptr) {
      EXPECT_TRUE(log.empty());
      EXPECT_TRUE(shown.empty());
      continue;
    }
    // The same text goes two ways: to the onNotice callback and to the host as a showNotice
    // command.
    EXPECT_EQ(log, std::vector<std::string>{std::string("notice ") + c.expected});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].arguments, Map({{"text", c.expected}}));
  }
}

TEST_F(WebViewStateTest, AppearanceIsSentOnlyAfterCreateAndOnlyWhenTheBrightnessChanged) {
  auto state = MakeState();
  brightness = Brightness::dark;
  // Too early: there is no browser yet, so dark is neither sent nor remembered for later.
  state->applyAppearance();
  brightness = Brightness::light;
  Create(*state);
  // The creation already carried the light colours, so applying light again sends nothing. Of the
  // next two calls, the first sends dark and the second finds it unchanged, which leaves one
  // command in total.
  state->applyAppearance();
  brightness = Brightness::dark;
  state->applyAppearance();
  state->applyAppearance();
  Drain();
  const auto sent = CommandsNamed("setAppearance");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].arguments, Map({{"background", int64_t{0xFF0A1228}}, {"dark", true}}));
}

TEST_F(WebViewStateTest, FindBarTextsAndTheLanguageFollowTheLanguageOnceCreated) {
  auto state = MakeState();
  // Before the browser exists both kinds of text command are held back.
  state->applyTexts();
  Drain();
  EXPECT_TRUE(CommandsNamed("setFindBarTexts").empty());
  EXPECT_TRUE(CommandsNamed("setLanguage").empty());
  Create(*state);
  state->applyTexts();
  // Changing the field does nothing by itself; the next applyTexts call picks it up. Of the two
  // calls that follow, the first sends Arabic and the second repeats it without effect, so each
  // command is seen twice: once for "en" and once for "ar".
  language = "ar";
  state->applyTexts();
  state->applyTexts();
  Drain();
  const auto languages = CommandsNamed("setLanguage");
  ASSERT_EQ(languages.size(), 2u);
  EXPECT_EQ(languages[0].arguments, Map({{"language", "en"}}));
  EXPECT_EQ(languages[1].arguments, Map({{"language", "ar"}}));
  const auto sent = CommandsNamed("setFindBarTexts");
  ASSERT_EQ(sent.size(), 2u);
  // {count} has to arrive unfilled, in the Arabic text too, because the number of matches isn't
  // known when the texts are sent.
  EXPECT_EQ(sent[0].arguments, Map({{"placeholder", "Find in page"},
                                    {"matchCount", "Matches: {count}"},
                                    {"noMatches", "No matches"},
                                    {"previous", "Previous match"},
                                    {"next", "Next match"},
                                    {"close", "Close"}}));
  EXPECT_EQ(sent[1].arguments, Map({{"placeholder", "البحث في الصفحة"},
                                    {"matchCount", "التطابقات: {count}"},
                                    {"noMatches", "لا توجد تطابقات"},
                                    {"previous", "التطابق السابق"},
                                    {"next", "التطابق التالي"},
                                    {"close", "إغلاق"}}));
}

TEST_F(WebViewStateTest, CommandsCarryTheirArgumentsAndAnswers) {
  auto state = MakeState();
  // Just canGoBack gets a value; the other commands fall through to the fixture's empty success.
  onCommand = [](const engine::MethodCall& call, engine::MethodResult& result) {
    if (call.method == "canGoBack") {
      result.Success(EncodableValue(true));
    }
  };
  Await(state->load("https://tilvesen.example/a"));
  Await(state->goBack());
  EXPECT_TRUE(Await(state->canGoBack()));
  Await(state->setCovered(true));
  // The page does not speak to this desktop's screen reader: nothing goes to it, the system speaks.
  EXPECT_FALSE(Await(state->announce("Bağlantı \"geri\"\n")));
  // Exactly four, in call order: load, goBack, canGoBack and setCovered. A fifth entry would mean
  // that announce had sent something to the host.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].arguments, Map({{"url", "https://tilvesen.example/a"}}));
  EXPECT_EQ(commands[1].method, "goBack");
  EXPECT_TRUE(commands[1].arguments.IsNull());
  EXPECT_TRUE(commands[2].arguments.IsNull());
  EXPECT_EQ(commands[3].arguments, Map({{"covered", true}}));
}

TEST_F(WebViewStateTest, FailedCommandsAreSwallowed) {
  auto state = MakeState();
  // Two ways to fail are covered: first an error reply, then no handler at all once the runner is
  // removed. In both, canGoBack falls back to false.
  onCommand = [](const engine::MethodCall&, engine::MethodResult& result) { result.Error("E", "e"); };
  EXPECT_FALSE(Await(state->canGoBack()));
  RemoveRunner();
  EXPECT_FALSE(Await(state->canGoBack()));
  EXPECT_FALSE(Await(state->announce("x")));
  // There is no result to compare; the check is that the task runs to its end without a host.
  Await(state->load("https://tilvesen.example/"));
}

TEST_F(WebViewStateTest, ActivateWindowSendsActivateAndIgnoresAMissingHost) {
  // A static call that takes the messenger directly, so the window can be activated without any
  // web view state.
  Await(WindowsWebViewState::activateWindow(_hub.AppSide()));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].method, "activate");
  EXPECT_TRUE(commands[0].arguments.IsNull());
  RemoveRunner();
  Await(WindowsWebViewState::activateWindow(_hub.AppSide()));
}

TEST_F(WebViewStateTest, ADetachedStateHearsNothing) {
  auto state = MakeState();
  state->detach();
  // The runner is still there, so the missing-handler reply shows that detach removed the app's
  // own handler.
  const MethodReply reply = SendEvent("loadStarted", Map({}));
  EXPECT_EQ(reply.kind, MethodReply::Kind::kMissingHandler);
  EXPECT_TRUE(log.empty());
  // The host could still answer, so the absence of a create command is due to the detached state
  // refusing to send it.
  state->create();
  Drain();
  EXPECT_TRUE(CommandsNamed("create").empty());
}

TEST_F(WebViewStateTest, TheLatestCallbacksAreTheOnesCalled) {
  auto state = MakeState();
  // A full set with one member exchanged, so the other callbacks keep logging as before. It is set
  // after attach and must take effect without attaching again; the single log line shows that the
  // old callback is no longer called as well.
  WebSurfaceCallbacks replaced = Callbacks();
  replaced.onLoadStarted = [this] { log.push_back("started again"); };
  state->setCallbacks(replaced);
  SendEvent("loadStarted", Map({}));
  EXPECT_EQ(log, std::vector<std::string>{"started again"});
}

}  // namespace
}  // namespace tilvesen::testing
