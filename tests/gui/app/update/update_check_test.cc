#include "src/update/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/manifest_server/manifest_server.h"
#include "support/gtk_test_support.h"
#include "l10n/app_localizations.h"
#include "src/core/tilvesen_app.h"
#include "src/core/url_launcher.h"

namespace tilvesen {
namespace {

using namespace std::chrono_literals;
using testing::iterateUntil;
using testing::ManifestServer;

// The host macro has to expand to a string literal, since the compiler joins the three pieces.
const std::string kDownloads = "https://" TILVESEN_MAIN_HOST "/indir/";

// Body of a release manifest: release("6.4") yields version 6.4 with the default installer under
// kDownloads. Nothing is escaped, so the arguments must not contain quotes or backslashes.
std::string release(const std::string& version, const std::string& installer = kDownloads + "tilvesen.deb") {
  return R"({"version":")" + version + R"(","installer":")" + installer + R"("})";
}
// The windows entry stays at 1 while the linux one varies. A check that read the wrong entry would
// find every tested version new enough, and the cases expecting a requirement would fail.
std::string minimum(const std::string& version) { return R"({"linux":")" + version + R"(","windows":"1"})"; }

// Records what it is asked to open; can hold a request open until let go.
class RecordingLauncher : public UrlLauncher {
 public:
  // The url is taken by value so that the coroutine keeps its own copy while suspended. It is
  // recorded before the wait, which lets a test count a request that is still open.
  engine::Task<bool> launch(std::string url) override {
    urls.push_back(url);
    log->push_back("launch");
    // Looks at the flag every 10 ms, so clearing `hold` takes effect only once the main loop has
    // turned for a while.
    while (hold) {
      co_await engine::Delay(10ms);
    }
    co_return true;
  }
  std::vector<std::string> urls;
  // Must be set before the first launch, which uses it unchecked; start() does so.
  std::vector<std::string>* log = nullptr;
  bool hold = false;
};

// Stands in for the work done when a prompt covers or uncovers the page. The co_return makes it a
// coroutine although it has nothing to wait for.
engine::Task<void> recordPrompt(std::vector<std::string>* log, bool covered) {
  log->push_back(covered ? "cover" : "uncover");
  co_return;
}

// Depth first from `root`, which may itself match and must not be null. Internal children are
// visited as well, because gtk_container_forall is used and not the foreach variant.
GtkWidget* findByClass(GtkWidget* root, const char* cssClass) {
  if (gtk_style_context_has_class(gtk_widget_get_style_context(root), cssClass)) {
    return root;
  }
  if (!GTK_IS_CONTAINER(root)) {
    return nullptr;
  }
  std::vector<GtkWidget*> children;
  gtk_container_forall(
      GTK_CONTAINER(root),
      +[](GtkWidget* child, gpointer list) { static_cast<std::vector<GtkWidget*>*>(list)->push_back(child); },
      &children);
  for (GtkWidget* child : children) {
    if (GtkWidget* found = findByClass(child, cssClass)) {
      return found;
    }
  }
  return nullptr;
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { start("en"); }
  void TearDown() override {
    stop();
    // The direction is process-wide, so one left over from an Arabic run would carry into the next
    // test.
    gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
  }

  void start(const std::string& language) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // preferences are loaded from it on the next line.
    std::ofstream(_folder.path() / "shared_preferences.json") << R"({"page_lang":")" + language + R"("})";
    _app = std::make_unique<TilvesenApp>(AppPreferences::loadFrom(_folder.path()), [this](TilvesenApp&) {
      // The app's content builder is where _holder gets its value. newView() adds to it, so
      // start() calls that only after the app's widget is in a window.
      _holder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      return _holder;
    });
    _window.emplace(_app->widget(), 900, 600);
    _launcher.log = &_log;
    newView();
  }
  // Tears down from the user to the used: runs, check, window, app. The overlay goes with the
  // widget tree, so its pointer is cleared; otherwise the next newView() would try to remove a
  // dead widget.
  void stop() {
    _runs.reset();
    _check.reset();
    _window.reset();
    _app.reset();
    _view = nullptr;
  }

  // A fresh home-screen layer; the old one (and any dialog in it) goes.
  void newView() {
    if (_view != nullptr) {
      // Removing it drops the container's reference, which destroys the overlay unless a test
      // holds one of its own.
      gtk_container_remove(GTK_CONTAINER(_holder), GTK_WIDGET(_view));
    }
    _view = GTK_OVERLAY(gtk_overlay_new());
    gtk_widget_set_vexpand(GTK_WIDGET(_view), TRUE);
    gtk_container_add(GTK_CONTAINER(_view), gtk_label_new("home"));
    gtk_container_add(GTK_CONTAINER(_holder), GTK_WIDGET(_view));
    gtk_widget_show_all(GTK_WIDGET(_view));
  }

  // Makes a new check each time, so an offer declined in an earlier one is not remembered. A test
  // about that memory has to keep using the returned reference; the next call invalidates it.
  UpdateCheck& check(const std::string& current) {
    ManifestClient::Options options;
    options.base = _server.base();
    options.tlsDatabase = engine::RefObject(_server.authorities());
    // Short enough to test timeouts quickly: an answer delayed by 200 ms is in time, one delayed
    // by 900 ms is not.
    options.timeLimit = 400ms;
    // The runs of the check before go first: their frames still refer to it.
    _runs = std::make_unique<engine::TaskScope>();
    _check = std::make_unique<UpdateCheck>(*_app, _launcher, ManifestClient(std::move(options)), current);
    return *_check;
  }

  // Starts a run; `finished` turns true when it completes.
  void run(UpdateCheck& check, bool& finished) {
    // The coroutine lambda captures nothing and gets all it needs as parameters, because its frame
    // keeps parameters but not the captures of a temporary lambda. `check` and `finished` are held
    // by reference and must stay alive while the run can still continue.
    _runs->Spawn([](UpdateCheck& c, GtkOverlay* view, std::vector<std::string>* log, bool& done) -> engine::Task<void> {
      co_await c.run(view, [log](bool covered) { return recordPrompt(log, covered); });
      done = true;
    }(check, _view, &_log, finished));
  }

  // The heading of the dialog on screen once one shows, or empty when the run ended without one.
  std::string awaitPrompt(const bool& finished) {
    // Gives up after 5 seconds. A timeout also returns an empty text, so a test that expects no
    // prompt has to check `finished` too.
    iterateUntil([&] { return finished || findByClass(GTK_WIDGET(_view), "update-dialog-title") != nullptr; }, 5000);
    GtkWidget* heading = findByClass(GTK_WIDGET(_view), "update-dialog-title");
    return heading != nullptr ? gtk_label_get_text(GTK_LABEL(heading)) : "";
  }
  std::string text(const char* cssClass) {
    GtkWidget* label = findByClass(GTK_WIDGET(_view), cssClass);
    return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "";
  }
  // Searches for the button inside the dialog only, so a widget elsewhere with the same class
  // cannot be pressed. A missing dialog fails the test but returns only from this helper.
  void press(const char* cssClass) {
    GtkWidget* card = findByClass(GTK_WIDGET(_view), "update-dialog");
    ASSERT_NE(card, nullptr);
    g_signal_emit_by_name(findByClass(card, cssClass), "clicked");
  }

  // Members are destroyed in reverse order, so _runs and _check go before the window, the app, the
  // log and the server. Keep them last.
  TempFolder _folder;
  ManifestServer _server;
  RecordingLauncher _launcher;
  std::vector<std::string> _log;
  std::unique_ptr<TilvesenApp> _app;
  std::optional<testing::ShownWindow> _window;
  // Both pointers are borrowed; the app's widget tree owns the widgets.
  GtkWidget* _holder = nullptr;
  GtkOverlay* _view = nullptr;
  std::unique_ptr<UpdateCheck> _check;
  std::unique_ptr<engine::TaskScope> _runs;
};

TEST_F(UpdateCheckTest, DecidesBetweenNothingASuggestionAndARequirement) {
  const std::string none, suggested = "New version available", required = "Update required";
  struct Case {
    const char* name;
    std::string current;
    ManifestServer::Answer minimum;
    ManifestServer::Answer release;
    std::string expected;
  };
  // Expected is a requirement only when the current version is below the minimum and the offer
  // reaches it: 6.2.0 with minimum 6.3.0 and offer 6.3.0. With minimum 6.4.0 the same offer is
  // just a suggestion. A minimum that is missing, late or malformed counts as none, whereas
  // without a usable release there is no prompt at all.
  const Case cases[] = {
      {"equal to the minimum, newer patch", "6.3.0", {.body = minimum("6.3")}, {.body = release("6.3.1")}, suggested},
      {"below the minimum", "6.2.0", {.body = minimum("6.3.0")}, {.body = release("6.3.0")}, required},
      {"the offer stays below the minimum", "6.2.0", {.body = minimum("6.4.0")}, {.body = release("6.3.0")},
       suggested},
      {"installer on another host", "6.3.0", {.body = minimum("6.3")},
       {.body = release("6.3.1", "https://elsewhere.example/indir/tilvesen.deb")}, none},
      {"no minimum manifest", "6.3.0", {.status = 404}, {.body = release("6.3.1")}, suggested},
      {"a minimum of five groups is none", "6.2.0", {.body = minimum("6.3.0.0.1")}, {.body = release("6.3.0")},
       suggested},
      {"minimum slower than the limit", "6.2.0", {.body = minimum("6.3"), .delayMs = 900},
       {.body = release("6.3.0")}, suggested},
      {"release slower than the limit", "6.3.0", {.body = minimum("6.3")}, {.body = release("6.3.1"), .delayMs = 900},
       none},
      {"release not newer", "6.3.1", {.body = minimum("6.3")}, {.body = release("6.3.1")}, none},
      {"release manifest fails", "6.2.0", {.body = minimum("6.3")}, {.status = 503}, none},
      {"release manifest not JSON", "6.2.0", {.body = minimum("6.3")}, {.body = "<html>"}, none},
      {"connection dropped", "6.2.0", {.body = minimum("6.3")}, {.drop = true}, none},
  };
  for (const Case& c : cases) {
    _log.clear();
    _server.answer("/indir/minimum.json", c.minimum);
    _server.answer("/indir/linux.json", c.release);
    UpdateCheck& updates = check(c.current);
    bool finished = false;
    run(updates, finished);
    EXPECT_EQ(awaitPrompt(finished), c.expected) << c.name;
    if (c.expected == suggested) {
      // Covering happens before the dialog is shown, and uncovering must not have happened yet.
      EXPECT_EQ(_log, std::vector<std::string>{"cover"}) << c.name;
      press("text");
      EXPECT_TRUE(iterateUntil([&] { return finished; })) << c.name;
      EXPECT_EQ(_log, (std::vector<std::string>{"cover", "uncover"})) << c.name;
    } else if (c.expected == required) {
      EXPECT_EQ(text("update-dialog-message"),
                "The version of Tilvesen you are using (" + c.current + ") is no longer supported. Update the app to "
                "keep using Tilvesen.") << c.name;
      // The run lasts as long as its dialog, and a requirement offers no way to put it off.
      EXPECT_FALSE(finished) << c.name;
      EXPECT_EQ(_log, std::vector<std::string>{"cover"}) << c.name;
    } else {
      EXPECT_TRUE(finished) << c.name;
      // Without a prompt the page must not be covered even briefly.
      EXPECT_TRUE(_log.empty()) << c.name;
    }
    EXPECT_TRUE(_launcher.urls.empty()) << c.name;
    // Removing the home screen also ends a run that still shows a requirement. The wait that
    // follows matters because the run writes to `finished`, which goes out of scope with this
    // iteration.
    newView();
    EXPECT_TRUE(iterateUntil([&] { return finished; })) << c.name;
  }
}

TEST_F(UpdateCheckTest, UpdateUncoversAndThenOpensTheDownload) {
  _server.answer("/indir/minimum.json", {.body = minimum("6.0")});
  _server.answer("/indir/linux.json", {.body = release("6.4", kDownloads + "a.deb")});
  UpdateCheck& updates = check("6.3.0");
  bool finished = false;
  run(updates, finished);
  ASSERT_EQ(awaitPrompt(finished), "New version available");
  EXPECT_EQ(text("update-dialog-message"),
            "Version 6.4 of Tilvesen is available. You are using version 6.3.0. Would you like to update now?");
  press("filled");
  ASSERT_TRUE(iterateUntil([&] { return finished; }));
  // The page is uncovered before the launcher is called, not after.
  EXPECT_EQ(_log, (std::vector<std::string>{"cover", "uncover", "launch"}));
  EXPECT_EQ(_launcher.urls, std::vector<std::string>{kDownloads + "a.deb"});

  // Accepted is not declined: the next check offers again.
  bool again = false;
  // Uses the same check again, since a new one could not tell an accepted offer from a declined
  // one.
  run(updates, again);
  EXPECT_EQ(awaitPrompt(again), "New version available");
}

TEST_F(UpdateCheckTest, AfterLaterOnlyTheMinimumIsFetchedUnlessTheAppFallsBelowIt) {
  _server.answer("/indir/minimum.json", {.body = minimum("6.0")});
  _server.answer("/indir/linux.json", {.body = release("6.4")});
  UpdateCheck& updates = check("6.3.0");
  bool first = false;
  run(updates, first);
  ASSERT_EQ(awaitPrompt(first), "New version available");
  press("text");
  ASSERT_TRUE(iterateUntil([&] { return first; }));

  // Marks where the second run's requests start, so the comparison below sees only those.
  const size_t before = _server.requests().size();
  bool second = false;
  run(updates, second);
  ASSERT_TRUE(iterateUntil([&] { return second; }));
  EXPECT_EQ(std::vector<std::string>(_server.requests().begin() + static_cast<long>(before), _server.requests().end()),
            std::vector<std::string>{"/indir/minimum.json"});
  EXPECT_EQ(findByClass(GTK_WIDGET(_view), "update-dialog"), nullptr);

  // Below a minimum the offer does not reach: still silent.
  _server.answer("/indir/minimum.json", {.body = minimum("7.0")});
  // The app is at 6.3.0 and the offer at 6.4. A minimum of 7.0 is out of the offer's reach, so
  // only a suggestion would remain, and that one was declined.
  bool third = false;
  run(updates, third);
  ASSERT_TRUE(iterateUntil([&] { return third; }));
  EXPECT_EQ(findByClass(GTK_WIDGET(_view), "update-dialog"), nullptr);

  // Below a minimum the offer reaches: only the requirement can show.
  _server.answer("/indir/minimum.json", {.body = minimum("6.4")});
  // Now the offer of 6.4 meets the minimum of 6.4 and 6.3.0 lies below it, so the earlier refusal
  // no longer counts.
  bool fourth = false;
  run(updates, fourth);
  EXPECT_EQ(awaitPrompt(fourth), "Update required");
}

TEST_F(UpdateCheckTest, ASecondRunWhileOneRunsDoesNothing) {
  // The delay keeps the first run waiting while the second starts, yet stays under the 400 ms
  // limit.
  _server.answer("/indir/minimum.json", {.body = minimum("6.0"), .delayMs = 200});
  _server.answer("/indir/linux.json", {.body = release("6.4")});
  UpdateCheck& updates = check("6.3.0");
  bool first = false, second = false;
  run(updates, first);
  run(updates, second);
  // Already true without turning the main loop: the second run returns at once instead of queueing
  // behind the first.
  EXPECT_TRUE(second);
  EXPECT_FALSE(first);
  ASSERT_EQ(awaitPrompt(first), "New version available");
  EXPECT_EQ(_server.requests(), (std::vector<std::string>{"/indir/minimum.json", "/indir/linux.json"}));
  // While the prompt shows, the check is still running.
  bool third = false;
  run(updates, third);
  EXPECT_TRUE(third);
  EXPECT_EQ(_server.requests().size(), 2u);
  press("text");
  ASSERT_TRUE(iterateUntil([&] { return first; }));
}

TEST_F(UpdateCheckTest, TheRequirementStaysDownloadsOnEachPressOneAtATimeAndFollowsTheLanguage) {
  _server.answer("/indir/minimum.json", {.body = minimum("6.4")});
  _server.answer("/indir/linux.json", {.body = release("6.4", kDownloads + "b.deb")});
  UpdateCheck& updates = check("6.3.0");
  bool finished = false;
  run(updates, finished);
  ASSERT_EQ(awaitPrompt(finished), "Update required");

  _launcher.hold = true;
  press("filled");
  press("filled");  // the first request is still open
  // A condition that is never met turns the main loop for the full 100 ms, enough for a second
  // launch to show up if the press had caused one.
  iterateUntil([] { return false; }, 100);
  EXPECT_EQ(_launcher.urls.size(), 1u);
  _launcher.hold = false;
  iterateUntil([] { return false; }, 100);
  press("filled");
  ASSERT_TRUE(iterateUntil([&] { return _launcher.urls.size() == 2; }));
  EXPECT_EQ(_launcher.urls, (std::vector<std::string>{kDownloads + "b.deb", kDownloads + "b.deb"}));
  EXPECT_NE(findByClass(GTK_WIDGET(_view), "update-dialog"), nullptr);
  // No "uncover" between or after the launches: the requirement keeps the page covered while
  // downloads are opened.
  EXPECT_EQ(_log, (std::vector<std::string>{"cover", "launch", "launch"}));
  EXPECT_FALSE(finished);

  // Reports a page in Turkish, as if the user had switched language. The texts are read straight
  // afterwards, so the open dialog has to change within this call.
  _app->onPageState()(PageState{std::nullopt, "tr"});
  EXPECT_EQ(text("update-dialog-title"), "Güncelleme gerekli");
  EXPECT_EQ(text("update-dialog-message"),
            "Kullandığınız Tilvesen sürümü (6.3.0) artık desteklenmiyor. Tilvesen'i kullanmaya devam etmek için "
            "uygulamayı güncelleyin.");

  // The check goes before its dialog: a press then does nothing.
  _runs.reset();
  _check.reset();
  // The dialog is still in the overlay, so its button can be pressed, but the handler must not
  // reach for the destroyed check.
  press("filled");
  iterateUntil([] { return false; }, 50);
  EXPECT_EQ(_launcher.urls.size(), 2u);
}

TEST_F(UpdateCheckTest, NoPromptOnceTheHomeScreenIsGone) {
  _server.answer("/indir/minimum.json", {.body = minimum("6.0")});
  // The late release answer leaves time to remove the home screen while the run is still waiting
  // for it.
  _server.answer("/indir/linux.json", {.body = release("6.4"), .delayMs = 200});
  UpdateCheck& updates = check("6.3.0");
  bool finished = false;
  run(updates, finished);
  GtkOverlay* gone = _view;
  // Keeps the overlay alive after its removal, so the run's result can be looked up in it below;
  // the reference is given back at the end.
  g_object_ref(gone);
  gtk_container_remove(GTK_CONTAINER(_holder), GTK_WIDGET(gone));
  // Already removed by hand, so newView() must not try to take it out of the holder again.
  _view = nullptr;
  newView();
  ASSERT_TRUE(iterateUntil([&] { return finished; }));
  EXPECT_TRUE(_log.empty());
  EXPECT_EQ(findByClass(GTK_WIDGET(gone), "update-dialog"), nullptr);
  g_object_unref(gone);
}

// Both prompts in the three languages, for looking at.
TEST_F(UpdateCheckTest, Screenshots) {
  for (const std::string language : {"tr", "en", "ar"}) {
    // The language is read from the preferences when the app is built, so each language needs a
    // new app.
    stop();
    start(language);
    for (const bool required : {false, true}) {
      // The offer stays at 6.4 for 6.3.0; only the minimum decides: 6.4 makes it a requirement,
      // 6.0 a suggestion.
      _server.answer("/indir/minimum.json", {.body = minimum(required ? "6.4" : "6.0")});
      _server.answer("/indir/linux.json", {.body = release("6.4")});
      UpdateCheck& updates = check("6.3.0");
      bool finished = false;
      run(updates, finished);
      ASSERT_FALSE(awaitPrompt(finished).empty()) << language;
      // Lets the window process events and frames for 300 ms before the picture is taken.
      iterateUntil([] { return false; }, 300);
      testing::Rendered pixels(_app->widget());
      const std::string name = std::string("update_") + (required ? "required_" : "suggestion_") + language;
      EXPECT_TRUE(pixels.savePng(testing::screenshotPath(name))) << name;
      newView();
    }
  }
}

}  // namespace
}  // namespace tilvesen
