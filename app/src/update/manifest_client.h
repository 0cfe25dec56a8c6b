#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/gobject_ptr.h"
#include "engine/task.h"

namespace tilvesen {

// A manifest could not be fetched: no connection, a certificate refused, the time limit, a body
// over the limit or a redirect loop.
class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fetches the service's small JSON manifests with a session of its own. Certificates are checked
// (against the system's authorities unless another database is given), the whole exchange has one
// time limit, the body is bounded, and redirects are followed only within the same origin.
class ManifestClient {
 public:
  struct Options {
    // Scheme, host and port the paths are fetched from; the service's main host over https.
    std::string base = serviceBase();
    // The authorities certificates are checked against; none: the system's.
    engine::GObjectPtr<GTlsDatabase> tlsDatabase;
    std::chrono::milliseconds timeLimit{10000};
    std::size_t maxBody = 64 * 1024;
    int maxRedirects = 5;
  };

  struct Response {
    unsigned status = 0;
    // Only read for status 200.
    std::string body;
  };

  static std::string serviceBase();

  ManifestClient() = default;
  explicit ManifestClient(Options options) : _options(std::move(options)) {}

  // GETs `path` (absolute, on the base). Any status is a response; throws ManifestError otherwise.
  engine::Task<Response> get(std::string path) const;

  const Options& options() const { return _options; }

 private:
  Options _options;
};

}  // namespace tilvesen
