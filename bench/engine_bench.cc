/*
 * Times the method codec on a large and a small message, then a whole call and reply through a
 * MessageHub. The decoding benchmarks encode their input once, before the timed loop, so only
 * decoding is measured. The round trip has to run the main loop itself, because the hub delivers
 * nothing inside the sending call.
 */
#include <benchmark/benchmark.h>
#include <glib.h>

#include "engine/method_channel.h"

namespace {

using namespace tilvesen::engine;

// The biggest message the app sends: "create" with its whole configuration.
EncodableValue CreateArguments() {
  // These 7500 bytes of script make up most of the encoded message.
  EncodableList scripts = {std::string(6000, 's'), std::string(1500, 't')};
  EncodableList mainHosts = {"tilvesen.example", "www.tilvesen.example"};
  return EncodableMap{
      {"url", "https://tilvesen.example/"}, {"userAgentSuffix", "Tilvesen/6.3.0 (platform=linux; os=12)"},
      {"scripts", scripts},   {"mainHosts", mainHosts},
      {"frameHosts", EncodableList{"accounts.example", "auth.tilvesen.example"}},
      {"background", int64_t{0xFFFFFFFF}}, {"dark", false}, {"devTools", false}, {"clearCache", true},
  };
}

void BM_EncodeCreate(benchmark::State& state) {
  MethodCall call{"create", CreateArguments()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(StandardMethodCodec::EncodeMethodCall(call));
  }
}
BENCHMARK(BM_EncodeCreate);

void BM_DecodeCreate(benchmark::State& state) {
  auto bytes = StandardMethodCodec::EncodeMethodCall({"create", CreateArguments()});
  for (auto _ : state) {
    benchmark::DoNotOptimize(StandardMethodCodec::DecodeMethodCall(bytes.data(), bytes.size()));
  }
  // Throughput counts encoded bytes: one message's size times the passes made.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeCreate);

void BM_DecodeLoadFinished(benchmark::State& state) {
  auto bytes = StandardMethodCodec::EncodeMethodCall(
      {"loadFinished", EncodableMap{{"url", "https://tilvesen.example/hesap"}, {"success", true},
                                    {"webErrorStatus", int32_t{0}}, {"httpStatusCode", int32_t{200}}}});
  for (auto _ : state) {
    benchmark::DoNotOptimize(StandardMethodCodec::DecodeMethodCall(bytes.data(), bytes.size()));
  }
}
BENCHMARK(BM_DecodeLoadFinished);

// One command from the app, handled by the runner, and its reply back, through the main loop.
void BM_CallAndReplyRoundTrip(benchmark::State& state) {
  // Declared before the channels so that it is destroyed after them; each channel holds a
  // reference to one of its endpoints.
  MessageHub hub;
  MethodChannel runner(hub.RunnerSide(), "com.tessaro.tilvesen/windows_web_view");
  MethodChannel app(hub.AppSide(), "com.tessaro.tilvesen/windows_web_view");
  runner.SetMethodCallHandler([](const MethodCall&, MethodResult result) { result.Success(false); });
  for (auto _ : state) {
    bool replied = false;
    // The callback writes to a local by reference, so the loop below must not end before the reply
    // arrives.
    app.InvokeMethod("canGoBack", {}, [&replied](MethodReply) { replied = true; });
    while (!replied) {
      // TRUE blocks until a source is ready. One dispatch delivers the call and queues the reply,
      // which runs in the next, so a round trip takes at least two iterations.
      g_main_context_iteration(nullptr, TRUE);
    }
  }
}
BENCHMARK(BM_CallAndReplyRoundTrip);

}  // namespace
