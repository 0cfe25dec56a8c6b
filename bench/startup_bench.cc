// Time from starting the real program until its window is on screen, and until it has ended after
// the user closed it. Needs an X display; without one the benchmark says so and skips.
#include <benchmark/benchmark.h>
// After benchmark: see the header.
#include <cstdlib>
#include <filesystem>

#include "../tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using tilvesen::testing::Clock;
using tilvesen::testing::Process;
using tilvesen::testing::WaitFor;
using tilvesen::testing::WindowInfo;
using tilvesen::testing::X11;

void BM_StartToWindowAndClose(benchmark::State& state) {
  X11 x11;
  if (!x11.ok()) {
    state.SkipWithError("no X display");
    return;
  }
  const std::filesystem::path program = std::filesystem::path(TILVESEN_BUNDLE) / "tilvesen";
  for (auto _ : state) {
    auto start = Clock::now();
    Process app(program);
    std::optional<WindowInfo> window;
    bool shown = WaitFor(
        [&] {
          window = x11.FindTitled(app.Pid(), "Tilvesen");
          return window && window->viewable;
        },
        20s);
    auto mapped = Clock::now();
    if (!shown) {
      state.SkipWithError("the window did not appear");
      return;
    }
    x11.RequestClose(window->id);
    if (!WaitFor([&] { return app.Poll().has_value(); }, 20s)) {
      state.SkipWithError("the program did not end");
      return;
    }
    auto ended = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(mapped - start).count());
    state.counters["close_ms"] = std::chrono::duration<double, std::milli>(ended - mapped).count();
  }
}
BENCHMARK(BM_StartToWindowAndClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
