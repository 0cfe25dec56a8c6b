// The page scripts in the real WebKitGTK browser of the runner's browser layer, on documents given
// the service's origins, with the app's request handling answering the bridge.
#include "src/web_surface/page_scripts.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "gui/runner/browser/webkit/webkit_backend_fixture.h"
#include "engine/task.h"
#include "src/web_surface/page_bridge.h"

namespace tilvesen::browser {
namespace {

using Json = nlohmann::json;

// The default address for Show. Its origin is one that gets the bridge, so tests that give no base
// run with both page scripts active.
constexpr char kMain[] = "https://tilvesen.example/";

// A page like the service's: the root element carries the theme class and the language.
std::string Page(const std::string& script = "") {
  // The script is pasted in unescaped and runs while the document is parsed. With the class
  // theme-system and the language tr, the first report of this page is "system|tr".
  return "<!doctype html><html lang=\"tr\" class=\"theme-system\"><head><meta charset=\"utf-8\"></head>"
         "<body><h1>Tilvesen</h1><script>" +
         script + "</script></body></html>";
}

// Closes the loop between page and app: a message from the page reaches OnWebMessageReceived,
// Answer passes it to the bridge, and the reply is posted back, which settles the promise that
// callHandler returned. Raw messages are read from messages_, while states_ holds what the bridge
// made of the page-state reports.
class PageScriptsTest : public WebKitBackendTest {
 protected:
  void SetUp() override {
    WebKitBackendTest::SetUp();
    // A fatal failure in the base class returns from its own SetUp only, so it has to be checked
    // here before web_view_ is used.
    if (HasFatalFailure()) {
      return;
    }
    // Registered before any test loads a document, so both scripts run ahead of the page's own
    // script.
    web_view_->AddScriptToExecuteOnDocumentCreated(PageScripts::bridge());
    web_view_->AddScriptToExecuteOnDocumentCreated(PageScripts::pageState());
    bridge_.onPageState = [this](const PageState& state) { states_.push_back(state); };
  }

  // The base class goes first; the helpers below read the messages from messages_.
  void OnWebMessageReceived(const WebMessageReceivedArgs& args) override {
    WebKitBackendTest::OnWebMessageReceived(args);
    engine::Spawn(Answer(args.json));
  }

  // Takes the JSON by value so that the coroutine owns its copy and does not depend on the
  // callback's arguments while it waits. An empty reply posts nothing.
  engine::Task<void> Answer(std::string json) {
    std::optional<std::string> reply = co_await bridge_.respond(std::move(json));
    if (reply) {
      web_view_->PostWebMessageAsJson(*reply);
    }
  }

  // Searches depth first and returns null when the tree holds no web view. The type check comes
  // before the container check because a WebKitWebView is itself a GTK container.
  static WebKitWebView* FindWebView(GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget)) {
      return WEBKIT_WEB_VIEW(widget);
    }
    if (!GTK_IS_CONTAINER(widget)) {
      return nullptr;
    }
    WebKitWebView* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    // The loop ends at the first match without returning, so the list is freed on that path too.
    for (GList* it = children; it != nullptr && found == nullptr; it = it->next) {
      found = FindWebView(GTK_WIDGET(it->data));
    }
    g_list_free(children);
    return found;
  }

  // Shows `html` as the document of `base`: the document has that URL's origin.
  void Show(const std::string& html, const std::string& base = kMain) {
    WebKitWebView* view = FindWebView(GTK_WIDGET(overlay_));
    // A fatal assertion leaves just this helper, which is why the tests wrap their calls in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(view, nullptr);
    // Completions of earlier loads stay in the list, so the wait is for one more than there were
    // before this load.
    const size_t before = completions_.size();
    webkit_web_view_load_html(view, html.c_str(), base.c_str());
    ASSERT_TRUE(WaitForCompletions(before + 1));
  }

  // The JSON form of a script's value in the current document.
  std::string Evaluate(const std::string& script) {
    WebKitWebView* view = FindWebView(GTK_WIDGET(overlay_));
    struct Outcome {
      bool done = false;
      std::string json;
    } outcome;
    // The evaluation is asynchronous and takes a C callback. A lambda can serve as one only
    // without captures, so the outcome travels through the user data pointer.
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Outcome*>(data);
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value != nullptr) {
            char* json = jsc_value_to_json(value, 0);
            // A script whose value has no JSON form gives the text "undefined". Many callers end
            // their script with "; 1" to return a plain number instead of whatever the last
            // assignment produced.
            out->json = json != nullptr ? json : "undefined";
            g_free(json);
            g_object_unref(value);
          } else {
            // An exception in the script becomes part of the returned text, so a failed comparison
            // shows its message.
            out->json = std::string("error: ") + (error != nullptr ? error->message : "");
            g_clear_error(&error);
          }
          out->done = true;
        },
        &outcome);
    EXPECT_TRUE(RunUntil([&] { return outcome.done; }));
    return outcome.json;
  }

  // The "pageState" requests the page made, as "theme|lang".
  std::vector<std::string> Reports() const {
    std::vector<std::string> reports;
    for (const auto& message : messages_) {
      // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
      // and is passed over.
      Json request = Json::parse(message.json, nullptr, false);
      // Indexing a missing "args" inserts null, and null counts as empty, so a request without
      // arguments is skipped before [0] is read.
      if (request.is_object() && request.value("name", "") == "pageState" && !request["args"].empty()) {
        const Json& state = request["args"][0];
        // "?" stands for a field that is absent, which keeps it apart from an empty one: a page
        // without a language reports "light|".
        reports.push_back(state.value("theme", "?") + "|" + state.value("lang", "?"));
      }
    }
    return reports;
  }

  // Messages the page posted itself with {"probe": ...}.
  std::vector<Json> Probes() const {
    std::vector<Json> probes;
    for (const auto& message : messages_) {
      Json value = Json::parse(message.json, nullptr, false);
      if (value.is_object() && value.contains("probe")) {
        probes.push_back(value);
      }
    }
    return probes;
  }

  bool WaitForProbes(size_t count) {
    return RunUntil([&] { return Probes().size() >= count; });
  }

  // Lets the page's pending work run, so that a report that should not come has had its chance.
  void Settle() {
    // The answer to this script has to come back from the page, so work queued there earlier gets
    // a turn. The condition on the next line is never true, which makes the loop run for its whole
    // time limit.
    Evaluate("1");
    RunUntil([] { return false; }, 200);
  }

  PageBridge bridge_;
  std::vector<PageState> states_;
};

struct OriginCase {
  const char* base;
  bool bridged;
};

// GoogleTest finds this by its argument type and prints the address for a failing case; otherwise
// it would print the struct's raw bytes.
void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.base; }

class OriginTest : public PageScriptsTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(OriginTest, OnlyTheTwoMainOriginsGetTheBridgeAndTheReports) {
  ASSERT_NO_FATAL_FAILURE(Show(Page(), GetParam().base));
  // Evaluate returns JSON text, so booleans are compared as words.
  const std::string expected = GetParam().bridged ? "true" : "false";
  // Where the object is missing, the first test is already false and && stops there, before
  // callHandler would be read from undefined.
  EXPECT_EQ(Evaluate("typeof window.flutter_inappwebview === 'object' && "
                     "typeof window.flutter_inappwebview.callHandler === 'function'"),
            expected);
  EXPECT_EQ(Evaluate("window.__TILVESEN_EMBEDDED_APP__ === true && window.__TILVESEN_APP_GOOGLE_SIGN_IN__ === true"),
            expected);
  EXPECT_EQ(Evaluate("window.__tilvesenPageState === true"), expected);
  if (GetParam().bridged) {
    ASSERT_TRUE(RunUntil([&] { return !states_.empty(); }));
    EXPECT_EQ(Reports(), std::vector<std::string>{"system|tr"});
    EXPECT_EQ(states_[0], (PageState{ThemePreference::system, "tr"}));
  } else {
    // A message that must not come cannot be waited for, so the page gets time first. The list
    // then has to be empty of every message, not just of reports.
    Settle();
    EXPECT_TRUE(messages_.empty());
  }
}

// A capital letter in the host and an explicit port 443 still name the same origin. Another port,
// plain http or a different subdomain is a different origin and gets nothing.
INSTANTIATE_TEST_SUITE_P(Origins, OriginTest,
                         ::testing::Values(OriginCase{"https://tilvesen.example/", true},
                                           OriginCase{"https://www.tilvesen.example/ders?x=1", true},
                                           OriginCase{"https://TILVESEN.example:443/", true},
                                           OriginCase{"https://elsewhere.example/", false},
                                           OriginCase{"https://tilvesen.example:8443/", false},
                                           OriginCase{"http://tilvesen.example/", false},
                                           OriginCase{"https://api.tilvesen.example/", false}));

TEST_F(PageScriptsTest, TheBridgeAnnouncesItselfAndIsReadOnly) {
  // The listener is added by the page's own script and still hears the event, so the announcement
  // has to come after that script has run.
  ASSERT_NO_FATAL_FAILURE(Show(Page("window.addEventListener('flutterInAppWebViewPlatformReady', () => {"
                                    "  window.chrome.webview.postMessage({probe: 'ready'});"
                                    "});")));
  ASSERT_TRUE(WaitForProbes(1));
  EXPECT_EQ(Evaluate("(() => { const d = Object.getOwnPropertyDescriptor(window, 'flutter_inappwebview');"
                     "  return [d.writable, d.configurable, Object.isFrozen(d.value), Object.keys(d.value)]; })()"),
            R"([false,false,true,["callHandler"]])");
  // Outside strict mode, assigning to or deleting a locked property fails without an exception, so
  // the last expression is still reached. The expected text has inner quotes because a string's
  // JSON form includes them.
  EXPECT_EQ(Evaluate("window.flutter_inappwebview = 1; delete window.flutter_inappwebview;"
                     "typeof window.flutter_inappwebview.callHandler"),
            "\"function\"");
}

TEST_F(PageScriptsTest, RunningEachScriptTwiceKeepsOneBridgeAndOneObserver) {
  ASSERT_NO_FATAL_FAILURE(Show(Page()));
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 1; }));
  // Keeps the first bridge object, so that the later comparison tests identity and not just an
  // equal shape.
  Evaluate("window.__first = window.flutter_inappwebview; 1");
  web_view_->ExecuteScript(PageScripts::bridge());
  web_view_->ExecuteScript(PageScripts::pageState());
  EXPECT_EQ(Evaluate("window.__first === window.flutter_inappwebview"), "true");
  // A second observer would also see this change and report "dark|tr" twice, and the exact list
  // below would then fail.
  Evaluate("document.documentElement.className = 'dark'; 1");
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 2; }));
  Settle();
  EXPECT_EQ(Reports(), (std::vector<std::string>{"system|tr", "dark|tr"}));
}

TEST_F(PageScriptsTest, OnlyAChangedThemeOrLanguageIsReported) {
  ASSERT_NO_FATAL_FAILURE(Show(Page()));
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 1; }));
  Evaluate("document.documentElement.className = 'dark'; 1");
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 2; }));
  // The same class again, and a class that does not count: no report.
  Evaluate("document.documentElement.className = 'dark'; 1");
  // Writing the same class still notifies a MutationObserver, so the script itself has to notice
  // that nothing changed.
  Settle();
  Evaluate("document.documentElement.classList.add('wide'); document.documentElement.dir = 'rtl'; 1");
  Settle();
  Evaluate("document.documentElement.lang = 'ar'; 1");
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 3; }));
  // Both attributes change within one script. The observer is called after the script ends, so
  // they arrive as one report. Without a theme class the theme counts as light, and without the
  // attribute the language is empty.
  Evaluate("document.documentElement.removeAttribute('lang'); document.documentElement.className = ''; 1");
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 4; }));
  Settle();
  EXPECT_EQ(Reports(), (std::vector<std::string>{"system|tr", "dark|tr", "dark|ar", "light|"}));
  // Index 2 is the third report, "dark|ar", as the app decoded it.
  EXPECT_EQ(states_[2], (PageState{ThemePreference::dark, "ar"}));
}

TEST_F(PageScriptsTest, CallHandlerResolvesWithTheAppsAnswer) {
  bridge_.googleSignIn = []() -> engine::Task<Json> { co_return Json{{"code", "c"}, {"code_verifier", "v"}}; };
  ASSERT_NO_FATAL_FAILURE(Show(Page(
      "const call = (name, ...args) => window.flutter_inappwebview.callHandler(name, ...args).then("
      "  (value) => window.chrome.webview.postMessage({probe: name, value}),"
      "  (error) => window.chrome.webview.postMessage({probe: name, error: error instanceof Error && error.message}));"
      "window.addEventListener('flutterInAppWebViewPlatformReady', () => {"
      "  call('pageState', {theme: 'dark', lang: 'en-GB'});"
      "  call('pageState');"
      "  call('noSuchHandler', 1, 2);"
      "  call('googleSignIn');"
      "});")));
  // One probe for each of the four calls, whether its promise resolves or rejects.
  ASSERT_TRUE(WaitForProbes(4));
  std::map<std::string, Json> answers;
  // The two pageState calls share a key, so the later answer replaces the earlier one in the map.
  for (const Json& probe : Probes()) {
    answers[probe["probe"]] = probe;
  }
  EXPECT_EQ(answers["pageState"], (Json{{"probe", "pageState"}, {"value", nullptr}}));
  // A name the app does not handle resolves with null rather than rejecting.
  EXPECT_EQ(answers["noSuchHandler"], (Json{{"probe", "noSuchHandler"}, {"value", nullptr}}));
  EXPECT_EQ(answers["googleSignIn"], (Json{{"probe", "googleSignIn"}, {"value", {{"code", "c"}, {"code_verifier", "v"}}}}));
  ASSERT_FALSE(states_.empty());
  // The region is dropped: "en-GB" arrives as "en". The list is searched because the page's own
  // "system|tr" report lands in it as well.
  EXPECT_NE(std::find(states_.begin(), states_.end(), PageState{ThemePreference::dark, "en"}), states_.end());
}

TEST_F(PageScriptsTest, AFailingHandlerRejectsWithHandlerFailed) {
  // Without co_return this lambda is an ordinary function, so it throws at the call itself, before
  // there is a task to await.
  bridge_.googleSignIn = []() -> engine::Task<Json> { throw std::runtime_error("no receiver"); };
  ASSERT_NO_FATAL_FAILURE(Show(Page(
      "window.addEventListener('flutterInAppWebViewPlatformReady', () => {"
      "  window.flutter_inappwebview.callHandler('googleSignIn').catch((error) =>"
      "    window.chrome.webview.postMessage({probe: 'rejected', isError: error instanceof Error,"
      "                                       message: error.message}));"
      "});")));
  ASSERT_TRUE(WaitForProbes(1));
  // The page gets the fixed text "handler_failed"; the exception's own message, "no receiver",
  // does not reach it.
  EXPECT_EQ(Probes()[0], (Json{{"probe", "rejected"}, {"isError", true}, {"message", "handler_failed"}}));
}

TEST_F(PageScriptsTest, APageThatReplacesBuiltInsStillHasAWorkingBridge) {
  // The page saves the functions it needs before it replaces them. The bridge has to do likewise:
  // its call comes after the replacements, so any use of a global looked up at that moment would
  // throw.
  ASSERT_NO_FATAL_FAILURE(Show(Page(
      "const post = window.chrome.webview.postMessage;"
      "const ThenOf = Promise.prototype.then;"
      "const bridge = window.flutter_inappwebview;"
      "const broken = () => { throw new Error('replaced'); };"
      "JSON.stringify = broken; JSON.parse = broken; Object.freeze = broken; Object.defineProperty = broken;"
      "Object.getOwnPropertyDescriptor = broken; window.Promise = broken; window.MutationObserver = broken;"
      "window.Map = broken; window.Event = broken; Array.prototype.indexOf = broken;"
      "Reflect.apply(ThenOf, bridge.callHandler('unknown'), [(value) => post({probe: 'answered', value})]);")));
  ASSERT_TRUE(WaitForProbes(1));
  EXPECT_EQ(Probes()[0], (Json{{"probe", "answered"}, {"value", nullptr}}));
  // The page-state script, started after the replacements, still reports.
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 1; }));
  // Shows that the observer is really at work, since the first report alone could come from the
  // script's start.
  web_view_->ExecuteScript("document.documentElement.className = 'dark';");
  ASSERT_TRUE(RunUntil([&] { return Reports().size() == 2; }));
}

TEST_F(PageScriptsTest, TheAnnouncerClearsAndFillsTheRegion100msLaterEveryTime) {
  // The page notes every change of the region's text with its time.
  ASSERT_NO_FATAL_FAILURE(Show(Page(
      "window.__seen = [];"
      "new MutationObserver(() => {"
      "  const region = document.getElementById('tilvesen-app-announcer');"
      "  if (region) window.__seen.push([region.textContent, performance.now()]);"
      "}).observe(document.body, {childList: true, subtree: true, characterData: true});")));
  // Quotes, a line break, non-ASCII letters and a closing script tag would each damage the text or
  // the script if they were inserted without escaping.
  const std::string text = "Bağlantı \"açılamadı\"\n</script>";
  web_view_->ExecuteScript(PageScripts::announcer(text));
  // The first run makes two entries, the empty region being appended and then filled. The second
  // run adds two more by clearing and refilling it, hence 4 below.
  ASSERT_TRUE(RunUntil([&] { return Evaluate("window.__seen.length") == "2"; }));
  web_view_->ExecuteScript(PageScripts::announcer(text));
  ASSERT_TRUE(RunUntil([&] { return Evaluate("window.__seen.length") == "4"; }));
  // Each entry is a pair of the region's text and the time in milliseconds.
  const Json seen = Json::parse(Evaluate("window.__seen"));
  const Json expectedText = text;
  // Appended (empty), filled, cleared, filled again.
  EXPECT_EQ(seen[0][0], "");
  EXPECT_EQ(seen[1][0], expectedText);
  EXPECT_EQ(seen[2][0], "");
  EXPECT_EQ(seen[3][0], expectedText);
  // Measures from the clearing to the second filling. The bound is 95 rather than 100 to leave a
  // little room for timer rounding.
  EXPECT_GE(seen[3][1].get<double>() - seen[2][1].get<double>(), 95.0);
  // After two announcements there is still one region, so the second run reused the first one's
  // element. Its box is 1 pixel wide.
  EXPECT_EQ(Evaluate("(() => { const r = document.getElementById('tilvesen-app-announcer');"
                     "  return [document.querySelectorAll('#tilvesen-app-announcer').length, r.tagName,"
                     "          r.getAttribute('role'), r.getAttribute('aria-live'), r.parentNode === document.body,"
                     "          r.getBoundingClientRect().width]; })()"),
            R"([1,"DIV","status","polite",true,1])");
}

}  // namespace
}  // namespace tilvesen::browser
