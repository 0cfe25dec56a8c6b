/*
 * Listens on a loopback port for the one redirect that carries the expected state, answers it with
 * a page and hands its url to the waiting coroutine. A request is tracked with a deadline from its
 * start, judged by _accepts, answered in _handle, and only once that answer has ended does an idle
 * callback call _complete. That stores the first result, closes the server and queues the waiter's
 * resumption. The callbacks hold raw pointers to the receiver, so its destructor detaches them
 * before it closes a server still open.
 */
#include "src/sign_in/loopback_receiver.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "src/sign_in/pkce.h"
#include "src/sign_in/query_parameter.h"

namespace tilvesen {
namespace {

// Compared exactly in _accepts, so a trailing slash is enough to get a 404.
constexpr const char* kPath = "/google-sign-in";

// A negative duration becomes 0 and fires as soon as the main loop gets to it; cast directly, -1
// ms would turn into 4294967295 ms, about 49 days.
guint addTimeout(std::chrono::milliseconds duration, GSourceFunc function, gpointer data) {
  const auto ms = duration.count() < 0 ? 0 : duration.count();
  return g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), function, data, nullptr);
}

// Zero means no source. A callback that returns G_SOURCE_REMOVE must zero its own field first, or
// a later call here would remove an id that is already gone.
void removeSource(guint& source) {
  if (source != 0) {
    g_source_remove(std::exchange(source, 0U));
  }
}

// Called when a request starts and again in _handle, so it replaces headers instead of appending
// them, which would send duplicates.
void putStandardHeaders(SoupServerMessage* message) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "cache-control", "no-store");
  soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
  soup_message_headers_replace(headers, "Content-Security-Policy",
                               "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  // One request per connection: an idle connection can hold nothing open.
  soup_message_headers_replace(headers, "Connection", "close");
}

}  // namespace

LoopbackReceiver::LoopbackReceiver(std::string state, LoopbackPage page, LoopbackLimits limits)
    : _state(std::move(state)), _page(std::move(page)), _limits(limits) {}

LoopbackReceiver::~LoopbackReceiver() {
  removeSource(_timer);
  removeSource(_answerSource);
  removeSource(_resumeSource);
  // The server sits in _closed once _complete has run. Either way its signals and handler still
  // carry this pointer, and they go first so that requests aborted by the disconnect cannot call
  // back into a half-destroyed object.
  SoupServer* server = _server ? _server.get() : _closed.get();
  if (server != nullptr) {
    for (gulong& id : _signals) {
      if (id != 0) {
        g_signal_handler_disconnect(server, std::exchange(id, 0UL));
      }
    }
    soup_server_remove_handler(server, nullptr);
  }
  if (_server) {
    soup_server_disconnect(_server.get());
  }
  for (Connection& connection : _connections) {
    removeSource(connection.deadline);
    connection.message.reset();
  }
}

int LoopbackReceiver::start() {
  if (_started || _result) {
    throw std::runtime_error("receiver already used");
  }
  // Set before anything can fail, so a receiver whose start threw cannot be started again.
  _started = true;
  engine::GObjectPtr<SoupServer> server(soup_server_new(nullptr, nullptr));
  GError* error = nullptr;
  // Port 0 lets the system pick a free one; it is read back from the server's uris below.
  if (!soup_server_listen_local(server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    g_clear_error(&error);
    throw std::runtime_error("cannot bind the loopback receiver");
  }
  GSList* uris = soup_server_get_uris(server.get());
  _port = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (_port <= 0) {
    soup_server_disconnect(server.get());
    throw std::runtime_error("the loopback receiver has no port");
  }
  // A null path catches requests for every path, which leaves the path check to _accepts.
  soup_server_add_handler(server.get(), nullptr, &LoopbackReceiver::_onRequest, this, nullptr);
  _signals[0] =
      g_signal_connect(server.get(), "request-started", G_CALLBACK(&LoopbackReceiver::_onRequestStarted), this);
  _signals[1] =
      g_signal_connect(server.get(), "request-finished", G_CALLBACK(&LoopbackReceiver::_onRequestEnded), this);
  _signals[2] = g_signal_connect(server.get(), "request-aborted", G_CALLBACK(&LoopbackReceiver::_onRequestEnded), this);
  _server = std::move(server);
  _timer = addTimeout(_limits.timeLimit, &LoopbackReceiver::_onTimeLimit, this);
  return _port;
}

void LoopbackReceiver::_onRequestStarted(SoupServer*, SoupServerMessage* message, gpointer self) {
  auto* receiver = static_cast<LoopbackReceiver*>(self);
  putStandardHeaders(message);
  if (receiver->_connections.size() >= receiver->_limits.maxConnections) {
    // The oldest is the likeliest to be stalling; the browser's redirect arrives whole at once.
    receiver->_cutOff(receiver->_connections.front());
  }
  Connection& connection = receiver->_connections.emplace_back(Connection{receiver, engine::RefObject(message)});
  // The timer keeps a pointer to this entry, so entries must not move in memory while others come
  // and go, and the timer must be removed before its entry is erased, as _forget does.
  connection.deadline = addTimeout(receiver->_limits.requestDeadline, &LoopbackReceiver::_onDeadline, &connection);
}

// Serves both the finished and the aborted signal, so a browser that drops the connection during
// the answer still gets its url delivered.
void LoopbackReceiver::_onRequestEnded(SoupServer*, SoupServerMessage* message, gpointer self) {
  auto* receiver = static_cast<LoopbackReceiver*>(self);
  if (message == receiver->_answered) {
    receiver->_answered = nullptr;
    // Finished outside the server's own signal, which closing the server would re-enter.
    receiver->_answerSource = g_idle_add(&LoopbackReceiver::_onAnswerSent, receiver);
  }
  // Does nothing when _cutOff has already dropped the entry.
  receiver->_forget(message);
}

void LoopbackReceiver::_onRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
  static_cast<LoopbackReceiver*>(self)->_handle(message);
}

gboolean LoopbackReceiver::_onDeadline(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  // Cleared first so that _forget does not remove the source now running. _cutOff then erases the
  // entry, so the connection must not be used after it.
  connection->deadline = 0;
  connection->owner->_cutOff(*connection);
  return G_SOURCE_REMOVE;
}

gboolean LoopbackReceiver::_onTimeLimit(gpointer self) {
  auto* receiver = static_cast<LoopbackReceiver*>(self);
  receiver->_timer = 0;
  receiver->cancel();
  return G_SOURCE_REMOVE;
}

gboolean LoopbackReceiver::_onAnswerSent(gpointer self) {
  auto* receiver = static_cast<LoopbackReceiver*>(self);
  receiver->_answerSource = 0;
  receiver->_complete(std::move(receiver->_answeredUrl));
  return G_SOURCE_REMOVE;
}

gboolean LoopbackReceiver::_onResume(gpointer self) {
  auto* receiver = static_cast<LoopbackReceiver*>(self);
  receiver->_resumeSource = 0;
  // The resumed sign-in may destroy this receiver; nothing of it is touched afterwards.
  if (auto waiter = std::exchange(receiver->_waiter, {})) {
    waiter.resume();
  }
  return G_SOURCE_REMOVE;
}

bool LoopbackReceiver::_accepts(SoupServerMessage* message) const {
  // Once one request is being answered or a result exists, even a repeat of the valid redirect is
  // refused.
  if (!_server || _result || _answering) {
    return false;
  }
  const char* method = soup_server_message_get_method(message);
  if (method == nullptr || std::strcmp(method, "GET") != 0) {
    return false;
  }
  GUri* uri = soup_server_message_get_uri(message);
  if (uri == nullptr || std::strcmp(g_uri_get_path(uri), kPath) != 0) {
    return false;
  }
  // A doubled host header comes back joined with a comma and so never matches.
  const char* host = soup_message_headers_get_list(soup_server_message_get_request_headers(message), "Host");
  // The port is part of the match: with _port 54321, a header naming port 54322, or localhost in
  // place of the numeric address, is refused.
  if (host == nullptr || host != "127.0.0.1:" + std::to_string(_port)) {
    return false;
  }
  const char* query = g_uri_get_query(uri);
  if (query == nullptr) {
    return false;
  }
  const std::optional<std::string> state = singleQueryParameter(query, "state");
  return state && Pkce::sameToken(*state, _state);
}

void LoopbackReceiver::_handle(SoupServerMessage* message) {
  putStandardHeaders(message);
  if (!_accepts(message)) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    soup_server_message_set_response(message, nullptr, SOUP_MEMORY_STATIC, nullptr, 0);
    return;
  }
  _answering = true;
  _answered = message;
  GUri* uri = soup_server_message_get_uri(message);
  // _accepts has already ruled out a null query, which std::string could not be built from.
  const std::string query = g_uri_get_query(uri);
  _answeredUrl = "http://127.0.0.1:" + std::to_string(_port) + g_uri_get_path(uri) + "?" + query;
  const std::optional<std::string> code = singleQueryParameter(query, "code");
  // Without a code the browser gets the failure texts, but the url is still passed on and the
  // receiver is used up; AppSignIn::codeFrom then returns none.
  const std::string body = _page.html(code && !code->empty());
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  // Copied by the server because body ends with this method, before the answer is written out.
  soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, body.data(), body.size());
}

void LoopbackReceiver::_cutOff(Connection& connection) {
  SoupServerMessage* message = connection.message.get();
  if (GSocket* socket = soup_server_message_get_socket(message)) {
    // The server sees the end of the stream and drops the connection in its own time.
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  }
  // Erases the entry that connection refers to, so this has to come last.
  _forget(message);
}

void LoopbackReceiver::_forget(SoupServerMessage* message) {
  for (auto it = _connections.begin(); it != _connections.end(); ++it) {
    if (it->message.get() == message) {
      removeSource(it->deadline);
      it->message.reset();
      _connections.erase(it);
      return;
    }
  }
}

// The first result wins: a cancel after a delivered url changes nothing. The waiter is resumed
// from an idle callback, not from here, because it may destroy this receiver while the caller is
// still using it.
void LoopbackReceiver::_complete(std::optional<std::string> url) {
  if (!_result) {
    _result.emplace(std::move(url));
    if (_waiter && _resumeSource == 0) {
      _resumeSource = g_idle_add(&LoopbackReceiver::_onResume, this);
    }
  }
  removeSource(_timer);
  if (_server) {
    soup_server_disconnect(_server.get());
    // Kept instead of released, since its signals are still connected and the destructor needs the
    // server to detach them. The empty _server also makes _accepts refuse later requests.
    _closed = std::move(_server);
    _server = {};
  }
}

}  // namespace tilvesen
