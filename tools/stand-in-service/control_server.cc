#include "control_server.h"

#include "json_input.h"
#include "message_helpers.h"

#include <gio/gunixsocketaddress.h>

namespace tilvesen::stand_in {
namespace {

// 262,144 bytes. The 413 reply in Post spells this limit out as text, so change both together.
constexpr std::size_t kMaxControlBody = 256 * 1024;

nlohmann::json Error(std::string text) { return {{"ok", false}, {"error", std::move(text)}}; }

}  // namespace

// Port 0 skips TCP and an empty socketPath skips the unix socket; with both off this still returns
// true with nothing listening. On failure it returns false and fills error.
bool ControlServer::Listen(const std::string& address, int port, const std::string& socketPath, std::string& error) {
  server_.reset(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "tilvesen-stand-in-control", nullptr)));
  // A null path makes this the default handler for all paths, and `this` comes back as the self
  // argument of OnRequest. The object must therefore stay at one address while the server runs.
  soup_server_add_handler(server_.get(), nullptr, &ControlServer::OnRequest, this, nullptr);
  GError* raw = nullptr;
  if (port != 0) {
    // Only literal IP addresses parse here. A name such as "localhost" gives null, because nothing
    // is looked up.
    GObjectPtr<GInetAddress> inet(g_inet_address_new_from_string(address.c_str()));
    if (!inet) {
      error = "not an IP address: " + address;
      return false;
    }
    GObjectPtr<GSocketAddress> where(g_inet_socket_address_new(inet.get(), static_cast<guint16>(port)));
    if (!soup_server_listen(server_.get(), where.get(), static_cast<SoupServerListenOptions>(0), &raw)) {
      GErrorPtr failure(raw);
      error = "cannot listen for control on port " + std::to_string(port) + ": " + failure->message;
      return false;
    }
  }
  if (!socketPath.empty()) {
    GObjectPtr<GSocketAddress> where(g_unix_socket_address_new(socketPath.c_str()));
    // Passing raw again is allowed because a failed TCP listen has already returned, so it is
    // still null here. Binding fails if the path already exists.
    if (!soup_server_listen(server_.get(), where.get(), static_cast<SoupServerListenOptions>(0), &raw)) {
      GErrorPtr failure(raw);
      error = "cannot listen for control on " + socketPath + ": " + failure->message;
      return false;
    }
  }
  return true;
}

void ControlServer::OnRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
  static_cast<ControlServer*>(self)->Handle(message, path != nullptr ? path : "/");
}

nlohmann::json ControlServer::HostList() const {
  const Hosts& hosts = state_.hosts;
  return {{"main", hosts.main}, {"www", hosts.www}, {"accounts", hosts.accounts}, {"auth", hosts.auth},
          {"foreign", hosts.foreign}};
}

void ControlServer::Handle(SoupServerMessage* message, const std::string& path) {
  const std::string method = soup_server_message_get_method(message);
  if (method == "POST") {
    Post(message, path);
    return;
  }
  if (method != "GET") {
    RespondJson(message, 405, Error("GET or POST"));
    return;
  }
  if (path == "/health") {
    RespondJson(message, 200, {{"ok", true}, {"hosts", HostList()}});
  } else if (path == "/requests") {
    RespondJson(message, 200, {{"requests", state_.journal.Requests()}});
  } else if (path == "/reports") {
    RespondJson(message, 200, {{"reports", state_.journal.Reports()}});
  } else if (path == "/sign-ins") {
    RespondJson(message, 200, {{"sign_ins", state_.desk.Describe()}});
  } else {
    RespondJson(message, 404, Error("unknown endpoint"));
  }
}

void ControlServer::Post(SoupServerMessage* message, const std::string& path) {
  // Requiring JSON keeps a web page from posting here without a CORS preflight, which is never granted.
  const char* type = soup_message_headers_get_content_type(soup_server_message_get_request_headers(message), nullptr);
  // The type comes back without its parameters, so "application/json; charset=utf-8" passes. A
  // missing header gives null, which g_strcmp0 accepts and which ends in 415.
  if (g_strcmp0(type, "application/json") != 0) {
    RespondJson(message, 415, Error("Content-Type must be application/json"));
    return;
  }
  std::optional<std::string_view> body = RequestBody(message, kMaxControlBody);
  if (!body) {
    RespondJson(message, 413, Error("the body is limited to 256 KiB"));
    return;
  }
  // Parsing comes before the path is looked at, so even /reset needs a JSON body such as {}, and
  // an unknown path with a broken body gets 400, not 404.
  std::optional<nlohmann::json> input = ParseJsonInput(*body);
  if (!input) {
    RespondJson(message, 400, Error("the body is not JSON (or is nested too deeply)"));
    return;
  }
  if (path == "/scenario") {
    std::string error;
    // The result is parsed into a local first, so a rejected scenario leaves the current one in
    // force.
    std::optional<Scenario> scenario = Scenario::Parse(*input, state_.hosts, error);
    if (!scenario) {
      RespondJson(message, 400, Error(error));
      return;
    }
    state_.scenario = std::move(*scenario);
    RespondJson(message, 200, {{"ok", true}});
  } else if (path == "/verify") {
    // The order matters: at() throws on a missing key and get<std::string>() throws on another
    // type, so each check must come before the access it guards.
    if (!input->is_object() || !input->contains("code") || !input->at("code").is_string() ||
        !input->contains("code_verifier") || !input->at("code_verifier").is_string()) {
      RespondJson(message, 400, Error("give \"code\" and \"code_verifier\" as strings"));
      return;
    }
    const SignInDesk::Verdict verdict =
        state_.desk.Redeem(input->at("code").get<std::string>(), input->at("code_verifier").get<std::string>());
    // A refused code still gets status 200; callers must read "ok" or "verdict" to learn the
    // outcome.
    RespondJson(message, 200, {{"ok", verdict == SignInDesk::Verdict::kOk}, {"verdict", SignInDesk::Name(verdict)}});
  } else if (path == "/reset") {
    state_.scenario = Scenario::Defaults(state_.hosts);
    state_.journal.Clear();
    state_.desk.Clear();
    RespondJson(message, 200, {{"ok", true}});
  } else {
    RespondJson(message, 404, Error("unknown endpoint"));
  }
}

}  // namespace tilvesen::stand_in
