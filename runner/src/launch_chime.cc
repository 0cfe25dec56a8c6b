#include "src/launch_chime.h"

#include <gio/gio.h>
#include <gst/app/gstappsrc.h>

#include <fstream>
#include <iterator>
#include <utility>

namespace tilvesen::runner {
namespace {

constexpr const char* kChimeKey = "assets/sounds/launch_chime.wav";
// A sink that has not started within this long is not going to.
constexpr guint kStartLimitMs = 5000;

GstElement* MakeElement(const char* factory) { return gst_element_factory_make(factory, nullptr); }

}  // namespace

std::optional<std::string> ChimeFilePath(const std::string& executableFolder, const std::string& assetsFolder) {
  std::string folder = assetsFolder;
  if (folder.empty() || folder.front() != '/') {
    if (executableFolder.empty()) {
      return std::nullopt;
    }
    folder = executableFolder + (executableFolder.back() == '/' ? "" : "/") + folder;
  }
  if (folder.back() != '/') {
    folder += '/';
  }
  return folder + kChimeKey;
}

GstElement* OpenAudioOutput() {
  GList* factories = gst_element_factory_list_get_elements(
      GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
  factories = g_list_sort(factories, gst_plugin_feature_rank_compare_func);
  GstElement* chosen = nullptr;
  for (GList* item = factories; item != nullptr && chosen == nullptr; item = item->next) {
    GstElement* sink = gst_element_factory_create(GST_ELEMENT_FACTORY(item->data), nullptr);
    if (sink == nullptr) {
      continue;
    }
    gst_object_ref_sink(sink);
    // READY opens the device or connects to the sound server.
    if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
      chosen = sink;
    } else {
      gst_element_set_state(sink, GST_STATE_NULL);
      gst_object_unref(sink);
    }
  }
  gst_plugin_feature_list_free(factories);
  return chosen;
}

LaunchChime::LaunchChime(std::optional<std::string> path, AudioOutputFactory openOutput)
    : path_(std::move(path)), open_output_(std::move(openOutput)) {}

LaunchChime::~LaunchChime() {
  if (cancellable_) {
    g_cancellable_cancel(cancellable_.get());
  }
  Finish(false);
}

void LaunchChime::Attach(engine::MethodChannel& channel) {
  channel.SetMethodCallHandler(
      [this](const engine::MethodCall& call, engine::MethodResult result) { HandleMethodCall(call, result); });
}

void LaunchChime::HandleMethodCall(const engine::MethodCall& call, const engine::MethodResult& result) {
  if (call.method == "prepare") {
    result.Success(Load());
  } else if (call.method == "play") {
    Play([result](bool started) { result.Success(started); });
  } else {
    result.NotImplemented();
  }
}

bool LaunchChime::Load() {
  if (chime_ && !chime_->empty()) {
    return true;
  }
  if (!path_) {
    return false;
  }
  std::ifstream file(*path_, std::ios::binary);
  if (!file) {
    return false;
  }
  auto bytes =
      std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad() || bytes->empty()) {
    return false;
  }
  chime_ = std::move(bytes);
  return true;
}

void LaunchChime::Play(std::function<void(bool)> started) {
  if (!Load()) {
    started(false);
    return;
  }
  // Never two at once: a request while the chime sounds gets the answer of the one playing.
  if (pipeline_ != nullptr || starting_) {
    if (playing_) {
      started(true);
    } else {
      waiting_.push_back(std::move(started));
    }
    return;
  }
  waiting_.push_back(std::move(started));
  if (!gstreamer_) {
    StartGStreamer();
    return;
  }
  if (!StartPipeline()) {
    Finish(false);
  }
}

// GStreamer starts with the first play, not with the window. Its start reads its plugin registry,
// and builds it when there is none (a first run): hundreds of milliseconds, spent on a worker
// thread so that the main loop goes on loading the page.
void LaunchChime::StartGStreamer() {
  starting_ = true;
  if (!cancellable_) {
    cancellable_.reset(g_cancellable_new());
  }
  // The running task holds a reference of its own.
  const engine::GObjectPtr<GTask> task(g_task_new(nullptr, cancellable_.get(), &LaunchChime::OnGStreamerStarted, this));
  g_task_run_in_thread(task.get(), [](GTask* running, gpointer, gpointer, GCancellable*) {
    g_task_return_boolean(running, gst_init_check(nullptr, nullptr, nullptr));
  });
}

void LaunchChime::OnGStreamerStarted(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  const gboolean ok = g_task_propagate_boolean(G_TASK(result), &error);
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&error);
  if (cancelled) {
    return;  // the chime is gone
  }
  auto* self = static_cast<LaunchChime*>(data);
  self->starting_ = false;
  self->gstreamer_ = ok != FALSE;
  if (!self->gstreamer_ || !self->StartPipeline()) {
    self->Finish(false);
  }
}

bool LaunchChime::StartPipeline() {
  GstElement* output = open_output_ ? open_output_() : nullptr;
  if (output == nullptr) {
    return false;
  }
  // From here on exactly one reference is ours, whatever the factory handed over.
  if (g_object_is_floating(output)) {
    gst_object_ref_sink(output);
  }
  pipeline_ = gst_pipeline_new("launch-chime");
  gst_object_ref_sink(pipeline_);
  GstElement* source = MakeElement("appsrc");
  GstElement* parse = MakeElement("wavparse");
  GstElement* convert = MakeElement("audioconvert");
  GstElement* resample = MakeElement("audioresample");
  bool made = source != nullptr && parse != nullptr && convert != nullptr && resample != nullptr;
  // The bin takes over every element, the output's own reference is dropped below.
  for (GstElement* element : {source, parse, convert, resample, output}) {
    if (element != nullptr) {
      gst_bin_add(GST_BIN(pipeline_), element);
    }
  }
  gst_object_unref(output);
  if (!made || !gst_element_link_many(source, parse, convert, resample, output, nullptr)) {
    return false;
  }

  GstCaps* caps = gst_caps_new_empty_simple("audio/x-wav");
  g_object_set(source, "caps", caps, "format", GST_FORMAT_BYTES, "max-bytes", static_cast<guint64>(chime_->size()),
               nullptr);
  gst_caps_unref(caps);
  // GStreamer reads the chime in place; the buffer keeps the bytes alive while it does.
  auto* keep = new std::shared_ptr<const std::vector<uint8_t>>(chime_);
  GstBuffer* buffer = gst_buffer_new_wrapped_full(
      GST_MEMORY_FLAG_READONLY, const_cast<uint8_t*>(chime_->data()), chime_->size(), 0, chime_->size(), keep,
      [](gpointer data) { delete static_cast<std::shared_ptr<const std::vector<uint8_t>>*>(data); });
  gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
  gst_app_src_end_of_stream(GST_APP_SRC(source));

  GstBus* bus = gst_element_get_bus(pipeline_);
  bus_watch_ = gst_bus_add_watch(bus, &LaunchChime::OnBusMessage, this);
  gst_object_unref(bus);
  start_timeout_ = g_timeout_add(kStartLimitMs, &LaunchChime::OnStartTimeout, this);
  return gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

// Answers every waiting request; a failure also ends the pipeline.
void LaunchChime::Finish(bool started) {
  if (start_timeout_ != 0) {
    g_source_remove(start_timeout_);
    start_timeout_ = 0;
  }
  playing_ = started;
  if (!started) {
    Teardown();
  }
  auto waiting = std::exchange(waiting_, {});
  for (auto& reply : waiting) {
    reply(started);
  }
}

void LaunchChime::Teardown() {
  if (bus_watch_ != 0) {
    g_source_remove(bus_watch_);
    bus_watch_ = 0;
  }
  if (pipeline_ != nullptr) {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
  playing_ = false;
}

gboolean LaunchChime::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* self = static_cast<LaunchChime*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED: {
      if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->pipeline_) || self->playing_) {
        break;
      }
      GstState state = GST_STATE_NULL;
      gst_message_parse_state_changed(message, nullptr, &state, nullptr);
      if (state == GST_STATE_PLAYING) {
        self->Finish(true);
      }
      break;
    }
    case GST_MESSAGE_EOS:
      // Played to the end: free the pipeline; the bytes stay for another play.
      self->bus_watch_ = 0;
      self->Finish(true);
      self->Teardown();
      return G_SOURCE_REMOVE;
    case GST_MESSAGE_ERROR:
      self->bus_watch_ = 0;
      if (self->playing_) {
        self->Teardown();
      } else {
        self->Finish(false);
      }
      return G_SOURCE_REMOVE;
    default:
      break;
  }
  return G_SOURCE_CONTINUE;
}

gboolean LaunchChime::OnStartTimeout(gpointer data) {
  auto* self = static_cast<LaunchChime*>(data);
  self->start_timeout_ = 0;
  self->Finish(false);
  return G_SOURCE_REMOVE;
}

}  // namespace tilvesen::runner
