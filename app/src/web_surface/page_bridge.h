#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/task.h"
#include "src/web_surface/page_state.h"

namespace tilvesen {

// The app's side of the page bridge: decodes a page's request, runs the named handler and builds the
// reply ({"id", "result"} or {"id", "error": "handler_failed"}). A page is untrusted: what is not a
// well-formed request gets no reply, and nothing a page sends can throw out of here.
class PageBridge {
 public:
  static constexpr std::string_view kHandlerFailed = "handler_failed";

  struct Request {
    nlohmann::json id;  // an integer
    std::string name;
    nlohmann::json args;  // an array
  };

  // Runs the sign-in and gives its result: an object with "code" and "code_verifier", or null.
  using SignIn = std::function<engine::Task<nlohmann::json>()>;

  // Receives each page state the page reports.
  std::function<void(const PageState&)> onPageState;
  // Unset: "googleSignIn" answers null.
  SignIn googleSignIn;

  // None when the text is not JSON, not an object, or lacks an integer "id" or a string "name".
  // Arguments that are not an array count as none.
  static std::optional<Request> decode(std::string_view json);
  static std::string resultReply(const nlohmann::json& id, const nlohmann::json& result);
  static std::string errorReply(const nlohmann::json& id);

  // The reply's JSON text for one request, or none when it gets no reply. Handlers that fail give the
  // error reply. Touches nothing of this bridge after its handler has begun waiting, so the bridge may
  // go meanwhile.
  engine::Task<std::optional<std::string>> respond(std::string json);
  // One handler by name: "pageState", "googleSignIn"; any other name gives null.
  engine::Task<nlohmann::json> handle(std::string name, nlohmann::json args);
};

}  // namespace tilvesen
