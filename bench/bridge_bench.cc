// The page bridge's round trip in the real browser: a page calls window.flutter_inappwebview
// .callHandler, the request goes through the runner's web view host and the channel to the app's
// web view state, and the reply comes back the same way. Times are taken in the page.
// Needs an X display; without one the benchmark says so and skips.
#include <benchmark/benchmark.h>
// After benchmark: see the header.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "browser/webkit/browser_backend.h"
#include "engine/binary_messenger.h"
#include "host/host_window.h"
#include "host/web_view_host.h"
#include "l10n/app_localizations.h"
#include "src/core/app_preferences.h"
#include "src/core/url_launcher.h"
#include "src/web_surface/windows_web_view_state.h"
#include "../tests/support/main_loop.h"

namespace {

using namespace std::chrono_literals;
using tilvesen::testing::RunUntil;

// Claims to be in front and not minimized and ignores every request, so that what the host asks of
// its window costs nothing here.
class BenchWindow final : public tilvesen::host::HostWindow {
 public:
  bool IsForeground() const override { return true; }
  bool IsMinimized() const override { return false; }
  void Restore() override {}
  void BringToFront() override {}
  void FocusView() override {}
  void SetDarkTitleBar(bool) override {}
};

// Answers that no link could be opened, so the benchmark starts nothing on the desktop.
class NoLauncher final : public tilvesen::UrlLauncher {
 public:
  tilvesen::engine::Task<bool> launch(std::string) override { co_return false; }
};

// Searches depth first and returns the first web view at or below `widget`, or null.
WebKitWebView* FindWebView(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    return WEBKIT_WEB_VIEW(widget);
  }
  WebKitWebView* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    // gtk_container_forall also visits internal children, which gtk_container_foreach leaves out.
    // It cannot be stopped early, so the null test below skips the remaining children once a view
    // was found.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          auto* result = static_cast<WebKitWebView**>(data);
          if (*result == nullptr) {
            *result = FindWebView(child);
          }
        },
        &found);
  }
  return found;
}

// The runner's host and the app's state on one hub, in one window, showing a page of the main origin.
class Surface {
 public:
  static Surface* Get() {
    // The static initializer runs once, so both benchmarks share one browser and its start is paid
    // for once. A failed start is kept as null, and the second benchmark then skips without
    // another try.
    static Surface* surface = [] {
      auto* made = new Surface();
      if (!made->Start()) {
        delete made;
        return static_cast<Surface*>(nullptr);
      }
      return made;
    }();
    return surface;
  }

  // Runs `body` (an async function body) in the page and gives its result as JSON.
  std::optional<nlohmann::json> Run(const std::string& body) {
    struct Outcome {
      bool done = false;
      std::optional<nlohmann::json> value;
    } outcome;
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Outcome*>(data);
          // Null when the script threw or its promise was rejected; the outcome is then done but
          // has no value.
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (value != nullptr) {
            char* json = jsc_value_to_json(value, 0);
            if (json != nullptr) {
              // With exceptions switched off, text that does not parse gives a discarded value,
              // which is no object and so fails the check in RoundTrips().
              out->value = nlohmann::json::parse(json, nullptr, false);
            }
            g_free(json);
            g_object_unref(value);
          }
          out->done = true;
        },
        &outcome);
    RunUntil([&] { return outcome.done; }, 300s);
    return outcome.value;
  }

 private:
  bool Start() {
    // gtk_init would end the process without a display; gtk_init_check returns false, which lets
    // the benchmarks skip.
    if (!gtk_init_check(nullptr, nullptr)) {
      return false;
    }
    // The process id keeps the profile and preferences of two runs at the same time apart.
    dir_ = std::filesystem::temp_directory_path() / ("tilvesen-bridge-bench-" + std::to_string(getpid()));
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window_, 1280, 720);
    overlay_ = GTK_OVERLAY(gtk_overlay_new());
    // The label is the overlay's main child, in the place of the app's own view. Start() later
    // looks for the web view below the same overlay.
    gtk_container_add(GTK_CONTAINER(overlay_), gtk_label_new("view"));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(overlay_));
    gtk_widget_show_all(GTK_WIDGET(window_));
    backend_ = std::make_unique<tilvesen::browser::BrowserBackend>(overlay_, TILVESEN_WEB_PROCESS_DIR);
    host_ = std::make_unique<tilvesen::host::WebViewHost>(
        *backend_, hostWindow_, hub_.RunnerSide(),
        tilvesen::browser::ProfileFolders{(dir_ / "data").string(), (dir_ / "cache").string(),
                                          (dir_ / "downloads").string()});
    preferences_ = tilvesen::AppPreferences::loadFrom(dir_ / "prefs");
    // Set by a finished load as well as by a failed one, since either shows that the browser is
    // up.
    bool settled = false;
    tilvesen::WebSurfaceCallbacks callbacks{
        .onCreated = [](tilvesen::WebSurfaceController&) {},
        .onLoadStarted = [] {},
        .onLoadFinished = [&settled] { settled = true; },
        .onLoadFailed = [&settled](const tilvesen::LoadError&) { settled = true; },
        .onPageState = [](const tilvesen::PageState&) {},
        .onNotice = [](const std::string&) {},
    };
    state_ = std::make_unique<tilvesen::WindowsWebViewState>(
        tilvesen::WindowsWebViewState::Environment{
            .messenger = hub_.AppSide(),
            .preferences = *preferences_,
            .launcher = launcher_,
            .brightness = [] { return tilvesen::Brightness::light; },
            .localizations = []() -> const tilvesen::AppLocalizations& { return tilvesen::lookupAppLocalizations("en"); },
        },
        callbacks);
    // Attached first, because create() returns at once on a detached state and the load events
    // need the handler.
    state_->attach();
    state_->create();
    // The home page cannot be reached from here; its load settles one way or the other first.
    if (!RunUntil([&] { return settled; }, 60s) || (view_ = FindWebView(GTK_WIDGET(overlay_))) == nullptr) {
      return false;
    }
    // Replaces the callbacks that refer to the local `settled` before this function returns, and
    // does so ahead of the next load so that its end sets loaded_.
    state_->setCallbacks(tilvesen::WebSurfaceCallbacks{
        .onCreated = [](tilvesen::WebSurfaceController&) {},
        .onLoadStarted = [] {},
        .onLoadFinished = [this] { loaded_ = true; },
        .onLoadFailed = [](const tilvesen::LoadError&) {},
        .onPageState = [](const tilvesen::PageState&) {},
        .onNotice = [](const std::string&) {},
    });
    // The markup comes from this string; the base URL gives the page the main origin without
    // fetching anything.
    webkit_web_view_load_html(view_, "<!doctype html><html lang=\"tr\"><body>bench</body></html>",
                              "https://tilvesen.example/");
    // A finished load is not enough: the calls to be timed need callHandler in the page. A Run()
    // without a result compares unequal to "function" and counts as a failed start.
    return RunUntil([&] { return loaded_; }, 60s) &&
           Run("return typeof window.flutter_inappwebview.callHandler;") == nlohmann::json("function");
  }

  std::filesystem::path dir_;
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Members are destroyed from the bottom up: the state goes before the preferences, launcher and
  // hub it refers to, and the host before its backend and window. A new member that refers to
  // others belongs below them.
  BenchWindow hostWindow_;
  NoLauncher launcher_;
  tilvesen::engine::MessageHub hub_;
  std::unique_ptr<tilvesen::browser::BrowserBackend> backend_;
  std::unique_ptr<tilvesen::host::WebViewHost> host_;
  std::unique_ptr<tilvesen::AppPreferences> preferences_;
  std::unique_ptr<tilvesen::WindowsWebViewState> state_;
  bool loaded_ = false;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For an even count this is the upper of the two middle values: index 500 of 1000. For 21 values
  // it is index 10, the exact middle.
  return values.empty() ? 0 : values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // The position is cut to a whole index and held to the last one. With 21 values, 0.95 gives
  // 19.95 and so index 19, while 1.0 gives 21 and is held to 20, the largest value.
  return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// `count` calls one after another, each with `size` characters of argument; the page's times in ms.
std::optional<std::vector<double>> RoundTrips(Surface& surface, int count, int size, double& mean) {
  // Awaiting each call before the next keeps one request under way at a time. The text is built
  // before the first reading of the clock, so making it is not timed; the total also covers the
  // loop's own steps between calls.
  const std::string body =
      "const bridge = window.flutter_inappwebview;"
      "const text = 'x'.repeat(" + std::to_string(size) + ");"
      "const times = [];"
      "const first = performance.now();"
      "for (let i = 0; i < " + std::to_string(count) + "; i++) {"
      "  const started = performance.now();"
      "  await bridge.callHandler('benchmark', text);"
      "  times.push(performance.now() - started);"
      "}"
      "return {times, total: performance.now() - first};";
  std::optional<nlohmann::json> result = surface.Run(body);
  // A rejected call ends the script, so there is no result at all; partial times are refused as
  // well, because the mean divides by the full `count`.
  if (!result || !result->is_object() || !(*result)["times"].is_array() ||
      (*result)["times"].size() != static_cast<size_t>(count)) {
    return std::nullopt;
  }
  // The page's clock ticks in whole milliseconds; the mean over all calls is finer.
  mean = (*result)["total"].get<double>() / count;
  return (*result)["times"].get<std::vector<double>>();
}

void Report(benchmark::State& state, const std::vector<double>& times, double mean) {
  // The library expects seconds and the page measures milliseconds: a median of 2 ms is set as
  // 0.002.
  state.SetIterationTime(Median(times) / 1000.0);
  state.counters["mean_ms"] = mean;
  state.counters["median_ms"] = Median(times);
  state.counters["p95_ms"] = Percentile(times, 0.95);
  state.counters["max_ms"] = Percentile(times, 1.0);
}

// Target: a median of 2 ms or less.
void BM_SmallCallRoundTrip(benchmark::State& state) {
  Surface* surface = Surface::Get();
  if (surface == nullptr) {
    state.SkipWithError("no display or no browser");
    return;
  }
  for (auto _ : state) {
    double mean = 0;
    // The 16 characters keep the payload small, so the time is mostly that of the path itself;
    // 1000 calls make up for the coarse clock.
    std::optional<std::vector<double>> times = RoundTrips(*surface, 1000, 16, mean);
    if (!times) {
      state.SkipWithError("the calls did not all come back");
      return;
    }
    Report(state, *times, mean);
  }
}
// Manual time makes the page's median the reported figure; the library's own clock would show all
// 1000 calls and the start of the script. Three iterations are fixed because each is already a
// full series.
BENCHMARK(BM_SmallCallRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Target: 50 ms or less. The request is as large as the host forwards: 1,048,576 UTF-16 units with
// its JSON envelope.
void BM_OneMebibyteRoundTrip(benchmark::State& state) {
  Surface* surface = Surface::Get();
  if (surface == nullptr) {
    state.SkipWithError("no display or no browser");
    return;
  }
  // The envelope is 44 characters long, which leaves 1,048,576 - 44 = 1,048,532 for the text. It
  // allows for an id of six digits; a shorter id leaves the request slightly below the limit, not
  // above it.
  const int envelope = static_cast<int>(std::string(R"({"id":100000,"name":"benchmark","args":[""]})").size());
  for (auto _ : state) {
    double mean = 0;
    // Each x takes one UTF-16 unit and needs no escape in JSON, so the text's length is also its
    // share of the request.
    std::optional<std::vector<double>> times = RoundTrips(*surface, 21, (1 << 20) - envelope, mean);
    if (!times) {
      state.SkipWithError("the calls did not all come back");
      return;
    }
    Report(state, *times, mean);
  }
}
BENCHMARK(BM_OneMebibyteRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
