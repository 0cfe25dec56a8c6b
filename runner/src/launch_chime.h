#pragma once

#include <gio/gio.h>
#include <glib.h>
#include <gst/gst.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gobject_ptr.h"
#include "engine/method_channel.h"

namespace tilvesen::runner {

// "<assets folder>/assets/sounds/launch_chime.wav", a relative assets folder taken from the program's
// folder. Absent when the folder is relative and the program's folder is unknown.
std::optional<std::string> ChimeFilePath(const std::string& executableFolder, const std::string& assetsFolder);

// Makes the element the chime is played into; nullptr when there is none.
using AudioOutputFactory = std::function<GstElement*()>;

// The desktop's audio output: the highest-ranked audio sink that opens. Unlike GStreamer's automatic
// sink this never falls back to a silent one, so "no audio output" can be told apart.
GstElement* OpenAudioOutput();

// Answers "prepare" and "play" on the launch-sound channel. The file is read into memory once and
// kept until the process ends; a failed read leaves it unloaded, so the next call looks again. Play
// decodes the WAV data from memory on GStreamer's threads and answers once the sound is playing.
class LaunchChime {
 public:
  explicit LaunchChime(std::optional<std::string> path, AudioOutputFactory openOutput = OpenAudioOutput);
  ~LaunchChime();
  LaunchChime(const LaunchChime&) = delete;
  LaunchChime& operator=(const LaunchChime&) = delete;

  // Installs the handler; the channel must be destroyed (or its handler removed) before this object.
  void Attach(engine::MethodChannel& channel);
  void HandleMethodCall(const engine::MethodCall& call, const engine::MethodResult& result);

  // True when the chime is in memory.
  bool Load();
  // `started` gets true once the chime is sounding, false when it cannot be played.
  void Play(std::function<void(bool)> started);

 private:
  void StartGStreamer();
  static void OnGStreamerStarted(GObject* source, GAsyncResult* result, gpointer data);
  bool StartPipeline();
  void Finish(bool started);
  void Teardown();
  static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer data);
  static gboolean OnStartTimeout(gpointer data);

  std::optional<std::string> path_;
  AudioOutputFactory open_output_;
  bool gstreamer_ = false;
  // GStreamer is starting on a worker thread; cancelled when the chime goes first.
  bool starting_ = false;
  engine::GObjectPtr<GCancellable> cancellable_;
  // The whole file; shared with the buffers GStreamer reads from.
  std::shared_ptr<const std::vector<uint8_t>> chime_;
  GstElement* pipeline_ = nullptr;
  guint bus_watch_ = 0;
  guint start_timeout_ = 0;
  bool playing_ = false;
  // Replies waiting for the playing pipeline to start.
  std::vector<std::function<void(bool)>> waiting_;
};

}  // namespace tilvesen::runner
