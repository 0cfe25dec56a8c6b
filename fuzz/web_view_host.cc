// The web view host with the fake browser, driven by a script of method calls (any bytes that decode) and
// browser events (any URLs and texts). Every message gets exactly one reply, and whatever the hosts
// in "create" say, nothing but an https page is let in.
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/fake_browser/fake_backend.h"
#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"
#include "fuzz_check.h"
#include "host/url_rules.h"
#include "host/web_view_host.h"

namespace {

using namespace tilvesen;
using browser::fake::FakeBackend;

// Reads the script: one operation byte, then its operands.
class Script {
 public:
  // Keeps the pointer without copying, so the input must outlive the script.
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  // Past the end every read gives 0, so an operation cut short still gets its operands and the
  // loop still ends.
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // A length byte (two for a message), then that many bytes.
  std::string Text(bool wide = false) {
    size_t length = Byte();
    if (wide) {
      // High byte first: 0x01 then 0x02 asks for 258 bytes.
      length = length << 8 | Byte();
    }
    // A length beyond the input is cut to what is left. The subtraction cannot wrap, because pos_
    // never passes size_.
    length = std::min(length, size_ - pos_);
    std::string text(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Runs whatever is ready on GLib's default context without blocking, so a timer that is not yet
// due is not waited for.
void Drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool StartsWithHttps(std::string_view url) { return host::AsciiLower(url.substr(0, 8)) == "https://"; }

}  // namespace

// The hub, backend and window are declared before the host that is built on them, so they outlive
// it on any path out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::MessageHub hub;
  FakeBackend backend;
  struct Window : host::HostWindow {
    bool IsForeground() const override { return true; }
    bool IsMinimized() const override { return false; }
    void Restore() override {}
    void BringToFront() override {}
    void FocusView() override {}
    void SetDarkTitleBar(bool) override {}
  } window;
  // The app side answers with an empty reply, so a message from the host does not wait for one.
  hub.AppSide().SetMessageHandler(host::kWebViewChannel,
                                  [](std::vector<uint8_t>, engine::BinaryResponder responder) {
                                    responder.Send({});
                                  });
  auto webViewHost = std::make_unique<host::WebViewHost>(backend, window, hub.RunnerSide(),
                                                         browser::ProfileFolders{"/data", "/cache", ""});
  std::shared_ptr<browser::fake::FakeEnvironment> environment;
  std::shared_ptr<browser::fake::FakeController> controller;
  int sent = 0;
  int replies = 0;

  Script script(data, size);
  while (!script.AtEnd()) {
    // Fetched again for each operation, because a completed controller may have replaced the last
    // one. Until there is one, the browser events below do nothing.
    browser::fake::FakeWebView* web = controller ? controller->web_view() : nullptr;
    // Values 0 and 1 share a branch, so method calls come up about twice as often as any other
    // operation.
    switch (script.Byte() % 12) {
      case 0:
      case 1: {
        const std::string bytes = script.Text(true);
        // Bytes that are no method call are the codec targets' business; the channel only
        // reports them.
        if (!engine::StandardMethodCodec::DecodeMethodCall(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                           bytes.size())) {
          break;
        }
        ++sent;
        hub.AppSide().Send(host::kWebViewChannel, std::vector<uint8_t>(bytes.begin(), bytes.end()),
                           [&replies](std::optional<std::vector<uint8_t>>) { ++replies; });
        break;
      }
      case 2:
        // Three byte values in four report success; 0, 4, 8 and so on report failure. A null
        // result leaves the earlier environment in place.
        if (auto made = backend.CompleteEnvironment(script.Byte() % 4 ? browser::kOk : browser::kFail)) {
          environment = made;
        }
        break;
      case 3:
        if (environment) {
          if (auto made = environment->CompleteController(script.Byte() % 4 ? browser::kOk : browser::kFail)) {
            controller = made;
          }
        }
        break;
      case 4:
        if (web) {
          const std::string url = script.Text();
          const auto args = web->RaiseNavigationStarting(url);
          // The check runs one way: cancelling an https page is fine, letting any other page
          // through is not.
          FUZZ_CHECK(args.cancel || StartsWithHttps(url));
        }
        break;
      case 5:
        if (web) {
          const std::string url = script.Text();
          const auto args = web->RaiseFrameNavigationStarting(url);
          FUZZ_CHECK(args.cancel || StartsWithHttps(url) || url == "about:blank" || url == "about:srcdoc");
        }
        break;
      case 6:
        if (web) {
          FUZZ_CHECK(web->RaiseNewWindowRequested(script.Text()).handled);
        }
        break;
      case 7:
        if (web) {
          const std::string url = script.Text();
          const auto kind = static_cast<browser::PermissionKind>(script.Byte() % 7);
          const auto args = web->RaisePermissionRequested(url, kind);
          FUZZ_CHECK(args.state != browser::PermissionState::Allow || StartsWithHttps(url));
        }
        break;
      case 8:
        if (web) {
          // Read in its own statement, because the order in which arguments are evaluated is
          // unspecified and both texts come from the same script.
          const std::string source = script.Text();
          web->RaiseWebMessageReceived(source, script.Text());
        }
        break;
      case 9:
        if (web) {
          // Set before the event is raised, so that a handler reading the view's source finds this
          // text.
          web->source = script.Text();
          web->RaiseNavigationCompleted(script.Byte() % 2, static_cast<browser::WebErrorStatus>(script.Byte() % 20),
                                        static_cast<int8_t>(script.Byte()) * 7);
        }
        break;
      case 10:
        if (web) {
          web->RaiseProcessFailed(static_cast<browser::ProcessFailedKind>(script.Byte() % 8));
          web->CompleteClearDiskCache(browser::kOk);
        }
        break;
      case 11:
        // Needs no web view, so the host also gets these calls before its browser exists.
        webViewHost->OnParentResized(script.Byte() % 2);
        webViewHost->FocusWebView();
        break;
    }
    // Queued work runs before the next operation, and before the replies are counted after the
    // last one.
    Drain();
  }
  // Counted while the host is still alive, so a reply given only at teardown would not make up the
  // number, even when the environment never completed.
  FUZZ_CHECK(replies == sent);
  // Destroyed ahead of the last drain, so work it leaves queued runs while the hub, backend and
  // window still exist, and not during the next input, which shares the default context.
  webViewHost.reset();
  Drain();
  return 0;
}
