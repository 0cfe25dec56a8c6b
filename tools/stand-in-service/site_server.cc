/*
 * Answers web requests over https and redirects plain http there, with faults and delays on
 * demand. Handle journals a request first, then lets the scenario's fault for that host and path
 * replace or slow the answer, and otherwise passes it to Route, which picks a Page by path, host
 * and method. A Page goes out through Respond at once or through Delay after a pause; one with
 * status 0 tells Handle that the message has been dealt with already. The sign-in paths work on
 * the shared desk: one issues a code and redirects to a loopback port, the other redeems it.
 */
#include "site_server.h"

#include "json_input.h"
#include "message_helpers.h"

#include <gio/gio.h>
#include <sys/socket.h>

#include <charconv>

namespace tilvesen::stand_in {
namespace {

constexpr std::size_t kMaxReport = 64 * 1024;
constexpr int kMaxSlowMs = 120000;
// The script below spells this path out again; the two must stay the same, or the beacon misses
// the 204 branch in Route.
constexpr std::string_view kLoadBeaconPath = "/olcum/yuklendi";
// Sent from the load event; the request itself, with its arrival time, is what counts.
constexpr std::string_view kLoadBeacon =
    "<script>addEventListener('load', function () { navigator.sendBeacon('/olcum/yuklendi', ''); });</script>\n";

// Accepts a whole decimal number from low to high and nothing else. At most nine characters keep
// the value inside an int; from_chars stops at the first non-digit, so the end check refuses
// "404x" while "404" passes for 200 to 599.
std::optional<int> ParseDecimal(std::string_view text, int low, int high) {
  int value = 0;
  if (text.empty() || text.size() > 9) {
    return std::nullopt;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// With no extra characters allowed, everything but unreserved ASCII is percent-encoded: "a+b/c"
// becomes "a%2Bb%2Fc" and stays within its query parameter.
std::string Escaped(const std::string& value) {
  gchar* escaped = g_uri_escape_string(value.c_str(), nullptr, FALSE);
  std::string text(escaped);
  g_free(escaped);
  return text;
}

Page Redirect(int status, std::string location) {
  Page page{status, "text/html; charset=utf-8", "<!doctype html><title>Yönlendiriliyor</title><p>Yönlendiriliyorsunuz…</p>",
            {{"Location", std::move(location)}}};
  return page;
}

// A delayed answer: the message is paused until its time comes, unless the client goes away first.
struct DelayedReply {
  GObjectPtr<SoupServerMessage> message;
  Page page;
  gulong finishedHandler = 0;
  // Set by the "finished" signal; the timer then frees this struct without sending the page.
  bool finished = false;
};

}  // namespace

void ResetConnection(SoupServerMessage* message) {
  GSocket* socket = soup_server_message_get_socket(message);
  if (socket == nullptr) {
    return;
  }
  // The socket is only borrowed from the message, so it gets its own reference before the
  // connection is taken away from libsoup.
  GObjectPtr<GSocket> held(G_SOCKET(g_object_ref(socket)));
  GObjectPtr<GIOStream> stream(soup_server_message_steal_connection(message));
  // Linger 0 makes close send RST instead of FIN.
  struct linger off {1, 0};
  setsockopt(g_socket_get_fd(held.get()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
  g_socket_close(held.get(), nullptr);
}

bool SiteServer::Listen(GTlsCertificate* certificate, const std::string& address, int httpsPort, int httpPort,
                        std::string& error) {
  server_.reset(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate, "server-header",
                                         "tilvesen-stand-in", nullptr)));
  // A null path registers the handler for every path. It receives the bare this pointer, so the
  // SiteServer must stay alive as long as requests can arrive.
  soup_server_add_handler(server_.get(), nullptr, &SiteServer::OnRequest, this, nullptr);
  GObjectPtr<GInetAddress> inet(g_inet_address_new_from_string(address.c_str()));
  if (!inet) {
    error = "not an IP address: " + address;
    return false;
  }
  auto listen = [&](int port, SoupServerListenOptions options) {
    GObjectPtr<GSocketAddress> where(g_inet_socket_address_new(inet.get(), static_cast<guint16>(port)));
    GError* raw = nullptr;
    if (!soup_server_listen(server_.get(), where.get(), options, &raw)) {
      GErrorPtr failure(raw);
      error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + failure->message;
      return false;
    }
    return true;
  };
  if (!listen(httpsPort, SOUP_SERVER_LISTEN_HTTPS)) {
    return false;
  }
  return httpPort == 0 || listen(httpPort, static_cast<SoupServerListenOptions>(0));
}

void SiteServer::OnRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                           gpointer self) {
  static_cast<SiteServer*>(self)->Handle(message, path != nullptr ? path : "/", query);
}

void SiteServer::Record(SoupServerMessage* message, const std::string& host, const std::string& path) {
  GUri* uri = soup_server_message_get_uri(message);
  const char* query = g_uri_get_query(uri);
  // A JSON dump throws on invalid UTF-8 by default, and path and host come from the client, so bad
  // bytes are replaced first.
  gchar* validPath = g_utf8_make_valid(path.c_str(), -1);
  gchar* validHost = g_utf8_make_valid(host.c_str(), -1);
  // time_ms is monotonic, cut down from microseconds: 5250000 becomes 5250. It serves to compare
  // entries, not to tell the time of day.
  nlohmann::json entry{{"method", soup_server_message_get_method(message)},
                       {"scheme", g_uri_get_scheme(uri)},
                       {"host", validHost},
                       {"path", validPath},
                       {"headers", RequestHeaders(message)},
                       {"time_ms", g_get_monotonic_time() / 1000}};
  g_free(validPath);
  g_free(validHost);
  if (query != nullptr) {
    gchar* valid = g_utf8_make_valid(query, -1);
    entry["query"] = valid;
    g_free(valid);
  } else {
    entry["query"] = nullptr;
  }
  state_.journal.AddRequest(std::move(entry));
}

void SiteServer::Handle(SoupServerMessage* message, const std::string& path, GHashTable* query) {
  const std::string host = RequestHost(message);
  // Comes before every early return, so redirected, reset and delayed requests are in the journal
  // too.
  Record(message, host, path);

  GUri* uri = soup_server_message_get_uri(message);
  if (g_strcmp0(g_uri_get_scheme(uri), "https") != 0) {
    const char* raw = g_uri_get_query(uri);
    Respond(message, Redirect(301, "https://" + host + path + (raw != nullptr ? std::string("?") + raw : "")));
    return;
  }

  // Asked only once the request is known to be https, so a plain http visit doesn't take a fault
  // before it is sent on.
  std::optional<Fault> fault = state_.scenario.TakeFault(host, path);
  if (fault && fault->kind == FaultKind::kReset) {
    ResetConnection(message);
    return;
  }
  if (fault && fault->kind == FaultKind::kStatus) {
    Page page = state_.pages.Status(fault->status);
    if (fault->contentType) {
      page.contentType = *fault->contentType;
    }
    Respond(message, page);
    return;
  }
  if (fault && fault->kind == FaultKind::kHang) {
    Delay(message, fault->delayMs, state_.pages.Hanging());
    return;
  }
  if (fault && fault->kind == FaultKind::kRedirect) {
    // The location is appended to the request's own host, so it has to start with a slash.
    Respond(message, Redirect(302, "https://" + host + fault->location));
    return;
  }
  // kReset, kStatus, kHang and kRedirect have returned by now, so under them no code is redeemed
  // and no report stored. With kSlow, Route's side effects happen at once and just the answer is
  // held back.
  Page page = Route(message, host, path, query);
  if (page.status == 0) {
    return;  // already answered
  }
  if (fault && fault->kind == FaultKind::kSlow) {
    Delay(message, fault->delayMs, std::move(page));
    return;
  }
  Respond(message, page);
}

Page SiteServer::Route(SoupServerMessage* message, const std::string& host, const std::string& path,
                       GHashTable* query) {
  const std::string method = soup_server_message_get_method(message);
  // The beacon and report paths are matched before the host, so they work under any name, even one
  // that otherwise gets the 404 below.
  if (path == kLoadBeaconPath) {
    return Page{204, "text/plain", "", {}};
  }
  if (path == "/rapor") {
    if (method != "POST") {
      return Page{405, "text/plain; charset=utf-8", "POST only\n", {{"Allow", "POST"}}};
    }
    return AcceptReport(message, host);
  }
  if (state_.hosts.IsMain(host)) {
    if (path == "/giris/tamamla") {
      if (method != "POST") {
        return Page{405, "text/plain; charset=utf-8", "POST only\n", {{"Allow", "POST"}}};
      }
      return CompleteSignIn(message);
    }
    if (method != "GET" && method != "HEAD") {
      return Page{405, "text/plain; charset=utf-8", "GET only\n", {{"Allow", "GET, HEAD"}}};
    }
    return MainHostPage(message, path, query);
  }
  if (state_.hosts.IsFrameOnly(host) || host == state_.hosts.foreign) {
    return state_.pages.Other(host, path);
  }
  return Page{404, "text/plain; charset=utf-8", "Bu sunucu bu adı tanımıyor.\n", {}};
}

Page SiteServer::MainHostPage(SoupServerMessage* message, const std::string& path, GHashTable* query) {
  if (path == "/giris/uygulama") {
    return SignInPage(query);
  }
  if (path == "/indir/minimum.json" || path == "/indir/linux.json") {
    const CannedResponse& canned = path == "/indir/minimum.json" ? state_.scenario.minimum : state_.scenario.release;
    return Page{canned.status, canned.contentType, canned.body, {}};
  }
  if (path.rfind("/hata/", 0) == 0) {
    // substr(6) cuts off "/hata/": "/hata/503" gives status 503, while "/hata/700" and a bare
    // "/hata/" end at the not-found page.
    if (std::optional<int> status = ParseDecimal(std::string_view(path).substr(6), 200, 599)) {
      return state_.pages.Status(*status);
    }
    return state_.pages.NotFound();
  }
  if (path == "/yavas") {
    // A missing ms means 5000; a present but unusable one, such as "120001", gets 400.
    std::optional<int> delay = ParseDecimal(QueryValue(query, "ms").value_or("5000"), 0, kMaxSlowMs);
    if (!delay) {
      return state_.pages.Status(400);
    }
    // value() throws when there is no page for "/", so Pages must keep one.
    Delay(message, *delay, state_.pages.Main("/").value());
    return Page{0, {}, {}, {}};
  }
  if (path == "/kopar") {
    ResetConnection(message);
    return Page{0, {}, {}, {}};
  }
  if (path == "/dosya/ek") {
    return state_.pages.Attachment(QueryValue(query, "ad").value_or(""));
  }
  if (path == "/yonlendir") {
    return RedirectTo(QueryValue(query, "hedef").value_or(""));
  }
  if (std::optional<Page> page = state_.pages.Main(path)) {
    if (path == "/" && state_.scenario.loadBeacon) {
      // The script goes in before the last closing body tag; a page without one is sent unchanged.
      const std::size_t end = page->body.rfind("</body>");
      if (end != std::string::npos) {
        page->body.insert(end, kLoadBeacon);
      }
    }
    return *page;
  }
  return state_.pages.NotFound();
}

// A redirect to a page of a host the stand-in answers for, over https; anything else is refused,
// so that the service redirects nowhere else.
Page SiteServer::RedirectTo(const std::string& target) {
  GUri* uri = g_uri_parse(target.c_str(), G_URI_FLAGS_NONE, nullptr);
  bool known = false;
  if (uri != nullptr) {
    const std::string host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    // A port of -1 means none was written, so even an explicit :443 is refused. A relative target
    // fails to parse and gets 400 as well.
    known = g_strcmp0(g_uri_get_scheme(uri), "https") == 0 && g_uri_get_port(uri) == -1 &&
            (state_.hosts.IsMain(host) || state_.hosts.IsFrameOnly(host) || host == state_.hosts.foreign);
    g_uri_unref(uri);
  }
  return known ? Redirect(302, target) : state_.pages.Status(400);
}

Page SiteServer::SignInPage(GHashTable* query) {
  const std::optional<std::string> stateToken = QueryValue(query, "state");
  const std::optional<std::string> challenge = QueryValue(query, "code_challenge");
  const std::optional<std::string> method = QueryValue(query, "code_challenge_method");
  const std::optional<std::string> portText = QueryValue(query, "port");
  const std::optional<int> port = ParseDecimal(portText.value_or(""), 1, 65535);
  // One to 512 visible ASCII characters: the bounds shut out space, control characters and DEL,
  // and bytes from 0x80 up fail whether char is signed or not.
  const bool stateOk = stateToken && !stateToken->empty() && stateToken->size() <= 512 &&
                       std::all_of(stateToken->begin(), stateToken->end(), [](char c) { return c > 0x20 && c < 0x7f; });
  // An absent method compares unequal to "S256", so it is refused like a wrong one.
  if (!stateOk || !challenge || !SignInDesk::IsBase64Url43(*challenge) || method != "S256" || !port) {
    return state_.pages.BadSignInRequest();
  }
  std::optional<std::string> code = state_.desk.Issue(*stateToken, *challenge, *port);
  if (!code) {
    return state_.pages.Status(500);
  }
  const SignInBehaviour& behaviour = state_.scenario.signIn;
  std::string sentState = *stateToken;
  std::string params;
  // The desk already holds the real code in each case; the cases only change what the redirect
  // carries. kWrongState sends that code under a state the request didn't contain, kCustomCode
  // sends the scenario's text, which the desk need not know.
  switch (behaviour.redirect) {
    case SignInRedirect::kNormal: params = "&code=" + Escaped(*code); break;
    case SignInRedirect::kWithoutCode: break;
    case SignInRedirect::kEmptyCode: params = "&code="; break;
    case SignInRedirect::kWrongState:
      sentState = SignInDesk::FreshCode().value_or("wrong");
      params = "&code=" + Escaped(*code);
      break;
    case SignInRedirect::kCustomCode: params = "&code=" + Escaped(behaviour.code); break;
  }
  return Redirect(302, "http://127.0.0.1:" + std::to_string(*port) + "/google-sign-in?state=" + Escaped(sentState) +
                           params);
}

Page SiteServer::CompleteSignIn(SoupServerMessage* message) {
  std::optional<std::string_view> body = RequestBody(message, 4096);
  std::optional<nlohmann::json> input = body ? ParseJsonInput(*body) : std::nullopt;
  if (!input || !input->is_object() || !input->contains("code") || !input->at("code").is_string() ||
      !input->contains("code_verifier") || !input->at("code_verifier").is_string()) {
    return Page{400, "application/json", R"({"ok":false,"verdict":"bad_request"})", {}};
  }
  // The temporary strings live until Redeem returns, and Redeem copies the verifier it keeps, so
  // no view outlasts them.
  const SignInDesk::Verdict verdict =
      state_.desk.Redeem(input->at("code").get<std::string>(), input->at("code_verifier").get<std::string>());
  nlohmann::json answer{{"ok", verdict == SignInDesk::Verdict::kOk}, {"verdict", SignInDesk::Name(verdict)}};
  // Failed verdicts are reported too; a bad_request has returned above and leaves only its request
  // entry.
  state_.journal.AddReport({{"host", state_.hosts.main},
                            {"page", "/giris/tamamla"},
                            {"report", {{"kind", "sign-in-completed"}, {"verdict", SignInDesk::Name(verdict)}}}});
  return Page{verdict == SignInDesk::Verdict::kOk ? 200 : 400, "application/json", answer.dump(), {}};
}

Page SiteServer::AcceptReport(SoupServerMessage* message, const std::string& host) {
  std::optional<std::string_view> body = RequestBody(message, kMaxReport);
  if (!body) {
    return Page{413, "text/plain; charset=utf-8", "too large\n", {}};
  }
  std::optional<nlohmann::json> report = ParseJsonInput(*body);
  if (!report || !report->is_object()) {
    return Page{400, "text/plain; charset=utf-8", "a report is a JSON object\n", {}};
  }
  gchar* validHost = g_utf8_make_valid(host.c_str(), -1);
  state_.journal.AddReport({{"host", validHost}, {"report", std::move(*report)}});
  g_free(validHost);
  return Page{204, "text/plain", "", {}};
}

// Answers later without blocking the main loop: the pause keeps libsoup from sending, then the
// timer fills in the page and unpauses. The timer callback owns pending and frees it in either
// case, so nothing else may delete it.
void SiteServer::Delay(SoupServerMessage* message, int delayMs, Page page) {
  auto* pending = new DelayedReply{GObjectPtr<SoupServerMessage>(SOUP_SERVER_MESSAGE(g_object_ref(message))),
                                   std::move(page), 0, false};
  pending->finishedHandler = g_signal_connect(
      message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
        static_cast<DelayedReply*>(data)->finished = true;
      }),
      pending);
  soup_server_message_pause(message);
  g_timeout_add(static_cast<guint>(delayMs), +[](gpointer data) -> gboolean {
    std::unique_ptr<DelayedReply> reply(static_cast<DelayedReply*>(data));
    // Disconnected before replying, since pending is freed when this callback ends and a later
    // "finished" signal would write to freed memory.
    g_signal_handler_disconnect(reply->message.get(), reply->finishedHandler);
    if (!reply->finished) {
      Respond(reply->message.get(), reply->page);
      soup_server_message_unpause(reply->message.get());
    }
    return G_SOURCE_REMOVE;
  }, pending);
}

}  // namespace tilvesen::stand_in
