// A GStreamer plugin with one camera that shows a test pattern. The sandbox has no video device,
// and without one the browser engine refuses a camera request before it asks anyone; with this
// plugin on GST_PLUGIN_PATH the request reaches the program's permission policy. Never installed.
#include <gst/gst.h>

G_BEGIN_DECLS
#define TILVESEN_TYPE_FAKE_CAMERA (tilvesen_fake_camera_get_type())
G_DECLARE_FINAL_TYPE(TilvesenFakeCamera, tilvesen_fake_camera, TILVESEN, FAKE_CAMERA, GstDevice)
#define TILVESEN_TYPE_FAKE_CAMERA_PROVIDER (tilvesen_fake_camera_provider_get_type())
G_DECLARE_FINAL_TYPE(TilvesenFakeCameraProvider, tilvesen_fake_camera_provider, TILVESEN, FAKE_CAMERA_PROVIDER,
                     GstDeviceProvider)
G_END_DECLS

struct _TilvesenFakeCamera {
  // GObject casts an instance pointer to its parent type, so the parent has to be the first
  // member.
  GstDevice parent;
};

G_DEFINE_TYPE(TilvesenFakeCamera, tilvesen_fake_camera, GST_TYPE_DEVICE)

namespace {

// Runs when a consumer opens the device. The result is null if the videotestsrc element is not
// installed.
GstElement* CreateElement(GstDevice*, const gchar* name) {
  GstElement* source = gst_element_factory_make("videotestsrc", name);
  if (source != nullptr) {
    // A live source delivers frames at clock speed, as a camera does, instead of as fast as they
    // are consumed.
    g_object_set(source, "is-live", TRUE, nullptr);
  }
  return source;
}

GList* Probe(GstDeviceProvider*) {
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=I420,width=640,height=480,framerate=30/1");
  GstStructure* properties = gst_structure_new("properties", "device.path", G_TYPE_STRING, "/dev/tilvesen-camera0",
                                               "device.api", G_TYPE_STRING, "test", nullptr);
  auto* device = GST_DEVICE(g_object_new(TILVESEN_TYPE_FAKE_CAMERA, "display-name", "Test camera", "caps", caps,
                                         "device-class", "Video/Source", "properties", properties, nullptr));
  gst_caps_unref(caps);
  gst_structure_free(properties);
  // A new device starts with a floating reference; sinking it makes a full one, which passes to
  // the caller together with the list.
  return g_list_append(nullptr, gst_object_ref_sink(device));
}

gboolean PluginInit(GstPlugin* plugin) {
  // Only the provider is registered as a plugin feature; the camera reaches GStreamer through
  // Probe.
  return gst_device_provider_register(plugin, "tilvesencamera", GST_RANK_PRIMARY, TILVESEN_TYPE_FAKE_CAMERA_PROVIDER);
}

}  // namespace

static void tilvesen_fake_camera_class_init(TilvesenFakeCameraClass* klass) {
  // Without this hook the device would be listed but could not be opened.
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
}

static void tilvesen_fake_camera_init(TilvesenFakeCamera*) {}

struct _TilvesenFakeCameraProvider {
  GstDeviceProvider parent;
};

G_DEFINE_TYPE(TilvesenFakeCameraProvider, tilvesen_fake_camera_provider, GST_TYPE_DEVICE_PROVIDER)

static void tilvesen_fake_camera_provider_class_init(TilvesenFakeCameraProviderClass* klass) {
  GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
  // With probe but no start, the provider answers when asked for its devices and does not watch
  // for cameras coming or going.
  provider->probe = Probe;
  gst_device_provider_class_set_static_metadata(provider, "Test camera provider", "Source/Video",
                                                "One camera with a test pattern", "Tilvesen");
}

static void tilvesen_fake_camera_provider_init(TilvesenFakeCameraProvider*) {}

// GST_PLUGIN_DEFINE uses PACKAGE as the plugin's source name, so it must be defined first.
#define PACKAGE "tilvesen-tests"
// GStreamer derives the entry symbol from the library's file name, so the plugin name here must
// match it: tilvesencamera belongs to libtilvesencamera.so.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tilvesencamera, "A test camera for the e2e tests", PluginInit,
                  "1.0", "LGPL", "tilvesen-tests", "https://tilvesen.example/")
