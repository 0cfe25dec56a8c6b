/*
 * Answers "describe" with its arguments and an asset path, echoes other calls, and forwards
 * lifecycle and shutdown events over the same channel.
 */
#include <gtk/gtk.h>

#include <memory>

#include "engine/embedding.h"
#include "engine/method_channel.h"

using namespace tilvesen::engine;

// An app that answers on "test/echo" and reports what the engine tells it back on the same channel.
extern "C" __attribute__((visibility("default"))) int tilvesen_app_main(AppContext* context) {
  auto channel = std::make_shared<MethodChannel>(context->Messenger(), "test/echo");
  channel->SetMethodCallHandler([context](const MethodCall& call, MethodResult result) {
    if (call.method == "describe") {
      EncodableList arguments;
      for (const auto& argument : context->Arguments()) {
        arguments.emplace_back(argument);
      }
      result.Success(EncodableMap{{"arguments", arguments}, {"chime", context->AssetPath("assets/sounds/x.wav")}});
      return;
    }
    result.Success(call.arguments);
  });
  // Holds the channel weakly, so states that arrive after shutdown are dropped.
  context->SetLifecycleHandler([weak = std::weak_ptr<MethodChannel>(channel)](AppLifecycleState state) {
    if (auto live = weak.lock()) {
      live->InvokeMethod("lifecycle", static_cast<int32_t>(state));
    }
  });
  // Once this function returns, this capture is what keeps the channel alive. The reset after the
  // last message releases it, and needs the lambda to be mutable.
  context->SetShutdownHandler([channel]() mutable {
    channel->InvokeMethod("shutdown");
    channel.reset();
  });
  context->SetContent(gtk_label_new("echo"));
  context->FrameReady();
  return 0;
}
