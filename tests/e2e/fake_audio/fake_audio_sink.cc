// A GStreamer plugin with one audio output that plays nothing and writes what reached it to the file
// named by TILVESEN_TEST_AUDIO_LOG: "play" when a stream starts, then "bytes N" when it ends. The
// sandbox has no sound device; on GST_PLUGIN_PATH this is the desktop's audio output. Never installed.
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>

G_BEGIN_DECLS
#define TILVESEN_TYPE_FAKE_AUDIO_SINK (tilvesen_fake_audio_sink_get_type())
G_DECLARE_FINAL_TYPE(TilvesenFakeAudioSink, tilvesen_fake_audio_sink, TILVESEN, FAKE_AUDIO_SINK, GstBaseSink)
G_END_DECLS

struct _TilvesenFakeAudioSink {
  GstBaseSink parent;
  guint64 bytes;
};

G_DEFINE_TYPE(TilvesenFakeAudioSink, tilvesen_fake_audio_sink, GST_TYPE_BASE_SINK)

namespace {

void Log(const char* format, guint64 value) {
  const char* path = std::getenv("TILVESEN_TEST_AUDIO_LOG");
  if (path == nullptr) {
    return;
  }
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, format, static_cast<unsigned long long>(value));
    std::fclose(file);
  }
}

gboolean Start(GstBaseSink* sink) {
  TILVESEN_FAKE_AUDIO_SINK(sink)->bytes = 0;
  Log("play\n", 0);
  return TRUE;
}

gboolean Stop(GstBaseSink* sink) {
  Log("bytes %llu\n", TILVESEN_FAKE_AUDIO_SINK(sink)->bytes);
  return TRUE;
}

GstFlowReturn Render(GstBaseSink* sink, GstBuffer* buffer) {
  TILVESEN_FAKE_AUDIO_SINK(sink)->bytes += gst_buffer_get_size(buffer);
  return GST_FLOW_OK;
}

gboolean PluginInit(GstPlugin* plugin) {
  return gst_element_register(plugin, "tilvesenaudiosink", GST_RANK_PRIMARY + 100, TILVESEN_TYPE_FAKE_AUDIO_SINK);
}

}  // namespace

static void tilvesen_fake_audio_sink_class_init(TilvesenFakeAudioSinkClass* klass) {
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  GstBaseSinkClass* base = GST_BASE_SINK_CLASS(klass);
  static GstStaticPadTemplate sinkTemplate =
      GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                              GST_STATIC_CAPS("audio/x-raw, format=(string)S16LE, layout=(string)interleaved"));
  gst_element_class_add_static_pad_template(element, &sinkTemplate);
  gst_element_class_set_static_metadata(element, "Test audio output", "Sink/Audio",
                                        "Plays nothing and records what reached it", "Tilvesen");
  base->start = Start;
  base->stop = Stop;
  base->render = Render;
}

static void tilvesen_fake_audio_sink_init(TilvesenFakeAudioSink* self) {
  self->bytes = 0;
  gst_base_sink_set_sync(GST_BASE_SINK(self), FALSE);
}

#define PACKAGE "tilvesen-tests"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tilvesenaudiosink, "A test audio output for the e2e tests",
                  PluginInit, "1.0", "LGPL", "tilvesen-tests", "https://tilvesen.example/")
