#include "e2e/harness/service_control.h"

#include <gio/gunixsocketaddress.h>
#include <libsoup/soup.h>

namespace tilvesen::e2e {
namespace {

template <typename T>
struct Unref {
  void operator()(T* object) const {
    if (object != nullptr) {
      g_object_unref(object);
    }
  }
};

template <typename T>
using Owned = std::unique_ptr<T, Unref<T>>;

std::vector<nlohmann::json> ListOf(const ServiceControl::Answer& answer, const char* key) {
  // The order matters: the body must be known to be an object before its key is looked up, and a
  // body that failed to parse is no object.
  if (answer.status != 200 || !answer.body.is_object() || !answer.body.contains(key) ||
      !answer.body.at(key).is_array()) {
    return {};
  }
  return answer.body.at(key).get<std::vector<nlohmann::json>>();
}

}  // namespace

ServiceControl::Answer ServiceControl::Send(const char* method, const std::string& path,
                                            const std::string* body) const {
  Answer answer;
  // A fresh session each time: the service may have been restarted behind the same socket.
  Owned<GSocketAddress> address(g_unix_socket_address_new(socketPath_.c_str()));
  Owned<SoupSession> session(
      SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "remote-connectable", address.get(), "timeout", 10, nullptr)));
  // The host only completes the URL; the session connects to the socket address given above.
  Owned<SoupMessage> message(soup_message_new(method, ("http://localhost" + path).c_str()));
  if (!message) {
    return answer;
  }
  // Null means no body at all, unlike an empty string. The message keeps its own reference to the
  // bytes, so ours is dropped at once.
  if (body != nullptr) {
    GBytes* bytes = g_bytes_new(body->data(), body->size());
    soup_message_set_request_body_from_bytes(message.get(), "application/json", bytes);
    g_bytes_unref(bytes);
  }
  GError* error = nullptr;
  GBytes* reply = soup_session_send_and_read(session.get(), message.get(), nullptr, &error);
  if (reply == nullptr) {
    g_clear_error(&error);
    return answer;
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(reply, &size));
  answer.status = static_cast<int>(soup_message_get_status(message.get()));
  // With exceptions off, a reply that is not JSON gives a discarded value while the status stays
  // usable, which is enough for Healthy.
  answer.body = nlohmann::json::parse(data, data + size, nullptr, false);
  g_bytes_unref(reply);
  return answer;
}

ServiceControl::Answer ServiceControl::Get(const std::string& path) const { return Send("GET", path, nullptr); }

ServiceControl::Answer ServiceControl::Post(const std::string& path, const nlohmann::json& body) const {
  // Send takes a pointer, so the text needs a name that lives until the call returns.
  const std::string text = body.dump();
  return Send("POST", path, &text);
}

std::vector<nlohmann::json> ServiceControl::Requests() const { return ListOf(Get("/requests"), "requests"); }

std::vector<nlohmann::json> ServiceControl::Reports() const { return ListOf(Get("/reports"), "reports"); }

std::vector<nlohmann::json> ServiceControl::SignIns() const { return ListOf(Get("/sign-ins"), "sign_ins"); }

bool ServiceControl::SetScenario(const nlohmann::json& scenario, std::string* error) const {
  Answer answer = Post("/scenario", scenario);
  if (answer.status == 200) {
    return true;
  }
  if (error != nullptr) {
    *error = answer.body.is_object() ? answer.body.value("error", std::string("no answer")) : "no answer";
  }
  return false;
}

}  // namespace tilvesen::e2e
