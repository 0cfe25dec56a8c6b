// tilvesen-stand-in: a local stand-in for the Tilvesen web service, for the demo and the e2e tests.
#include "control_server.h"
#include "service_state.h"
#include "site_server.h"

#include <glib-unix.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using tilvesen::stand_in::ControlServer;
using tilvesen::stand_in::GErrorPtr;
using tilvesen::stand_in::GObjectPtr;
using tilvesen::stand_in::ServiceState;
using tilvesen::stand_in::SiteServer;

// An empty cert or key means the option was not given, and an empty controlSocket means no unix
// socket. For httpPort and controlPort, 0 is accepted as a value.
struct Options {
  std::string cert;
  std::string key;
  std::string address = "127.0.0.1";
  int httpsPort = 443;
  int httpPort = 80;
  int controlPort = 8470;
  std::string controlSocket;
  bool printHosts = false;
};

constexpr const char* kUsage =
    "usage: tilvesen-stand-in --cert FILE --key FILE [--address IP] [--https-port N] [--http-port N|0]\n"
    "                         [--control-port N|0] [--control-socket PATH]\n"
    "       tilvesen-stand-in --print-hosts\n";

// Accepts 0 to 65535 and only if the whole text is digits: "80x" stops early, "65536" is out of
// range and an empty text is a parse error. Zero passes, so callers decide whether it makes sense.
std::optional<int> Port(std::string_view text) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) {
    return std::nullopt;
  }
  return value;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--print-hosts") {
      options.printHosts = true;
      continue;
    }
    // Every option except --print-hosts takes a value, so one at the end of the line is a usage
    // error.
    if (i + 1 >= argc) {
      return std::nullopt;
    }
    const std::string value = argv[++i];
    // Tried on every value, even a file path; the empty result matters only in the port branches
    // below, where it falls through to the usage error.
    std::optional<int> port = Port(value);
    if (arg == "--cert") {
      options.cert = value;
    } else if (arg == "--key") {
      options.key = value;
    } else if (arg == "--address") {
      options.address = value;
    } else if (arg == "--control-socket") {
      // Zero is refused for HTTPS alone, unlike the two ports below.
      options.controlSocket = value;
    } else if (arg == "--https-port" && port && *port != 0) {
      options.httpsPort = *port;
    } else if (arg == "--http-port" && port) {
      options.httpPort = *port;
    } else if (arg == "--control-port" && port) {
      options.controlPort = *port;
    } else {
      return std::nullopt;
    }
  }
  // Checked after the loop so that options may come in any order, and --print-hosts needs no
  // certificate.
  if (!options.printHosts && (options.cert.empty() || options.key.empty())) {
    return std::nullopt;
  }
  return options;
}

}  // namespace

// Exits with 2 for bad usage, 1 when the certificate or a listener fails, and 0 after printing the
// hosts or a stop by signal.
int main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Declared before the servers because ControlServer keeps a reference to it; locals are
  // destroyed in reverse order, so the state outlives them.
  ServiceState state;
  if (options->printHosts) {
    std::printf("main %s\nwww %s\naccounts %s\nauth %s\nforeign %s\n", state.hosts.main.c_str(),
                state.hosts.www.c_str(), state.hosts.accounts.c_str(), state.hosts.auth.c_str(),
                state.hosts.foreign.c_str());
    return 0;
  }

  GError* raw = nullptr;
  GObjectPtr<GTlsCertificate> certificate(
      g_tls_certificate_new_from_files(options->cert.c_str(), options->key.c_str(), &raw));
  if (!certificate) {
    GErrorPtr failure(raw);
    std::fprintf(stderr, "tilvesen-stand-in: cannot load the certificate: %s\n", failure->message);
    return 1;
  }

  SiteServer site(state);
  ControlServer control(state);
  std::string error;
  // The control server is started only once the site is listening, and whichever fails first
  // leaves its reason in error.
  if (!site.Listen(certificate.get(), options->address, options->httpsPort, options->httpPort, error) ||
      !control.Listen(options->address, options->controlPort, options->controlSocket, error)) {
    std::fprintf(stderr, "tilvesen-stand-in: %s\n", error.c_str());
    return 1;
  }

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The unary plus turns the lambda into a plain function pointer, which GLib's C interface takes.
  // G_SOURCE_REMOVE drops the handler after its first run.
  auto quit = +[](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGTERM, quit, loop);
  g_unix_signal_add(SIGINT, quit, loop);
  // Blocks here while requests are served from this loop, until SIGTERM or SIGINT makes quit end
  // it.
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  // Closing a unix socket leaves its file behind, and that file would make the next start fail to
  // bind to the same path.
  if (!options->controlSocket.empty()) {
    std::remove(options->controlSocket.c_str());
  }
  return 0;
}
