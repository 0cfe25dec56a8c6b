/*
 * Fetches a small document over HTTP with limits on time, size and redirects. get() loops over
 * requests: send() yields the response stream, a redirect is resolved by sameOriginTarget() and
 * starts the next round, and a 200 goes on to readBody(). One Deadline spans all rounds; before
 * each asynchronous step it is handed that step's cancellable, and it lets go of it afterwards.
 * Failures leave as ManifestError, while statuses other than 200 come back as responses with an
 * empty body.
 */
#include "src/update/manifest_client.h"

#include <libsoup/soup.h>

#include "src/web_surface/web_config.h"

#include <optional>
#include <utility>

namespace tilvesen {
namespace {

constexpr gsize kChunk = 16 * 1024;

// Cancels the operation in progress once the time is up.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds limit)
      : _source(g_timeout_add(static_cast<guint>(limit.count()), &Deadline::_fire, this)) {}
  ~Deadline() {
    if (_source != 0) {
      g_source_remove(_source);
    }
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // `cancellable` belongs to the operation about to start and stays valid until it finished.
  void watch(GCancellable* cancellable) {
    _current = cancellable;
    // The time may run out between two operations, when there is nothing to cancel; the next one
    // is then cancelled before it starts.
    if (_expired) {
      g_cancellable_cancel(cancellable);
    }
  }
  // Call this as soon as the operation has finished, or a later timeout would use a cancellable
  // that may be gone.
  void release() { _current = nullptr; }
  bool expired() const { return _expired; }

 private:
  static gboolean _fire(gpointer data) {
    auto* self = static_cast<Deadline*>(data);
    // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared to keep the destructor
    // from removing it again.
    self->_source = 0;
    self->_expired = true;
    if (self->_current != nullptr) {
      g_cancellable_cancel(self->_current);
    }
    return G_SOURCE_REMOVE;
  }

  guint _source = 0;
  bool _expired = false;
  GCancellable* _current = nullptr;
};

// Closes the session's connections when the fetch ends, however it ends.
class Session {
 public:
  explicit Session(const ManifestClient::Options& options) : _session(soup_session_new()) {
    if (options.tlsDatabase) {
      soup_session_set_tls_database(_session.get(), options.tlsDatabase.get());
    }
  }
  ~Session() { soup_session_abort(_session.get()); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  SoupSession* get() const { return _session.get(); }

 private:
  engine::GObjectPtr<SoupSession> _session;
};

// Takes ownership of the error, which may be null. An expired deadline decides the message,
// because the error itself would then only report a cancelled operation.
[[noreturn]] void fail(GError* error, const Deadline& deadline) {
  const std::string what = deadline.expired() ? "time limit reached"
                                              : (error != nullptr ? error->message : "request failed");
  g_clear_error(&error);
  throw ManifestError(what);
}

// The session and deadline are held by reference across the suspension, so the caller has to keep
// them alive until this task ends; get() does so in its own frame.
engine::Task<engine::GObjectPtr<GInputStream>> send(const Session& session, SoupMessage* message,
                                                    Deadline& deadline) {
  auto result = co_await engine::AsyncOperation(
      [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        deadline.watch(cancellable);
        soup_session_send_async(session.get(), message, G_PRIORITY_DEFAULT, cancellable, callback, data);
      });
  deadline.release();
  GError* error = nullptr;
  engine::GObjectPtr<GInputStream> stream(soup_session_send_finish(session.get(), result.get(), &error));
  if (!stream) {
    fail(error, deadline);
  }
  co_return stream;
}

engine::Task<std::string> readBody(GInputStream* stream, std::size_t limit, Deadline& deadline) {
  std::string body;
  while (true) {
    auto result = co_await engine::AsyncOperation(
        [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
          deadline.watch(cancellable);
          g_input_stream_read_bytes_async(stream, kChunk, G_PRIORITY_DEFAULT, cancellable, callback, data);
        });
    deadline.release();
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(stream, result.get(), &error);
    if (bytes == nullptr) {
      fail(error, deadline);
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // Checked before appending, so the body never grows past the limit. With a limit of 65536, a
    // body of exactly that size passes, and one further byte is refused.
    const bool over = body.size() + size > limit;
    if (!over) {
      body.append(data, size);
    }
    // Released before either exit below, so the throw does not leak the chunk.
    g_bytes_unref(bytes);
    // An empty chunk marks the end of the stream.
    if (size == 0) {
      co_return body;
    }
    if (over) {
      throw ManifestError("manifest too large");
    }
  }
}

std::string origin(GUri* uri) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme == nullptr || host == nullptr) {
    return {};
  }
  int port = g_uri_get_port(uri);
  g_autofree char* lowerScheme = g_ascii_strdown(scheme, -1);
  g_autofree char* lowerHost = g_ascii_strdown(host, -1);
  if (port == -1) {
    port = g_str_equal(lowerScheme, "https") ? 443 : (g_str_equal(lowerScheme, "http") ? 80 : -1);
  }
  return std::string(lowerScheme) + "://" + lowerHost + ":" + std::to_string(port);
}

// Where a redirect leads, when that is on the base's origin.
std::optional<std::string> sameOriginTarget(const std::string& from, const char* location, const std::string& base) {
  g_autoptr(GUri) current = g_uri_parse(from.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  g_autoptr(GUri) home = g_uri_parse(base.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (current == nullptr || home == nullptr || location == nullptr) {
    return std::nullopt;
  }
  g_autoptr(GUri) target = g_uri_parse_relative(current, location, G_URI_FLAGS_ENCODED, nullptr);
  // The empty check matters because two URLs without a host would otherwise compare as the same
  // origin.
  if (target == nullptr || g_uri_get_userinfo(target) != nullptr || origin(target).empty() ||
      origin(target) != origin(home)) {
    return std::nullopt;
  }
  g_autofree char* text = g_uri_to_string(target);
  return std::string(text);
}

}  // namespace

std::string ManifestClient::serviceBase() { return "https://" + WebConfig::mainHost(); }

engine::Task<ManifestClient::Response> ManifestClient::get(std::string path) const {
  // The client may go while a fetch is under way; the fetch keeps what it needs.
  const Options options = _options;
  Session session(options);
  // Started once, outside the loop, so redirects share the time limit instead of renewing it.
  Deadline deadline(options.timeLimit);
  std::string url = options.base + path;
  for (int redirects = 0;; ++redirects) {
    engine::GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
    if (!message) {
      throw ManifestError("not a URL");
    }
    // Keeps libsoup from following redirects itself, so that each target passes the origin check
    // below.
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    engine::GObjectPtr<GInputStream> stream = co_await send(session, message.get(), deadline);
    const unsigned status = soup_message_get_status(message.get());
    const char* location = soup_message_headers_get_one(soup_message_get_response_headers(message.get()), "Location");
    if (SOUP_STATUS_IS_REDIRECTION(status) && location != nullptr) {
      std::optional<std::string> next = sameOriginTarget(url, location, options.base);
      if (!next) {
        // A target that is refused is not an error: the caller gets the redirect's own status and
        // no body.
        co_return Response{status, {}};
      }
      // With a maximum of 5, five redirects are followed and the sixth throws.
      if (redirects == options.maxRedirects) {
        throw ManifestError("too many redirects");
      }
      url = std::move(*next);
      continue;
    }
    if (status != SOUP_STATUS_OK) {
      co_return Response{status, {}};
    }
    // An early refusal that saves the download. The length is 0 when the server does not announce
    // one, so readBody() still enforces the limit.
    const goffset announced = soup_message_headers_get_content_length(soup_message_get_response_headers(message.get()));
    if (announced > 0 && static_cast<std::size_t>(announced) > options.maxBody) {
      throw ManifestError("manifest too large");
    }
    std::string body = co_await readBody(stream.get(), options.maxBody, deadline);
    co_return Response{status, std::move(body)};
  }
}

}  // namespace tilvesen
