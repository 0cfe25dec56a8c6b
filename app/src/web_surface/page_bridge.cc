#include "src/web_surface/page_bridge.h"

#include <utility>

namespace tilvesen {
namespace {

using Json = nlohmann::json;

std::string dumped(const nlohmann::ordered_json& reply) {
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<PageBridge::Request> PageBridge::decode(std::string_view json) {
  // The parser keeps its own stack, so deep nesting cannot exhaust the thread's.
  Json value = Json::parse(json.begin(), json.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    return std::nullopt;
  }
  const auto id = value.find("id");
  const auto name = value.find("name");
  if (id == value.end() || !id->is_number_integer() || name == value.end() || !name->is_string()) {
    return std::nullopt;
  }
  Request request{*id, name->get<std::string>(), Json::array()};
  const auto args = value.find("args");
  if (args != value.end() && args->is_array()) {
    request.args = std::move(*args);
  }
  return request;
}

std::string PageBridge::resultReply(const Json& id, const Json& result) {
  nlohmann::ordered_json reply;
  reply["id"] = id;
  reply["result"] = result;
  return dumped(reply);
}

std::string PageBridge::errorReply(const Json& id) {
  nlohmann::ordered_json reply;
  reply["id"] = id;
  reply["error"] = kHandlerFailed;
  return dumped(reply);
}

engine::Task<std::optional<std::string>> PageBridge::respond(std::string json) {
  std::optional<Request> request;
  try {
    request = decode(json);
  } catch (...) {
    request.reset();
  }
  if (!request) {
    co_return std::nullopt;
  }
  const Json id = request->id;
  bool failed = false;
  Json result;
  try {
    std::string name = std::move(request->name);
    Json args = std::move(request->args);
    result = co_await handle(std::move(name), std::move(args));
  } catch (...) {
    failed = true;
  }
  try {
    co_return failed ? errorReply(id) : resultReply(id, result);
  } catch (...) {
    // A result that cannot be written is the handler's failure.
    co_return errorReply(id);
  }
}

engine::Task<Json> PageBridge::handle(std::string name, Json args) {
  if (name == "pageState") {
    // Read in place: copying a value is recursive, and a page may nest its values deeply.
    static const Json none;
    const Json& first = args.is_array() && !args.empty() ? args.front() : none;
    if (std::optional<PageState> state = PageState::fromBridge(first); state && onPageState) {
      onPageState(*state);
    }
    co_return nullptr;
  }
  if (name == "googleSignIn") {
    if (!googleSignIn) {
      co_return nullptr;
    }
    // A copy: the bridge may go while the sign-in waits.
    SignIn signIn = googleSignIn;
    co_return co_await signIn();
  }
  co_return nullptr;
}

}  // namespace tilvesen
