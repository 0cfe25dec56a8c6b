#pragma once

#include "hosts.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tilvesen::stand_in {

// A fixed answer for one endpoint, such as a manifest.
struct CannedResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
};

// kHang: after delayMs, a page that, once it has loaded and reported {"kind":"hang"}, runs a
// script that never yields.
enum class FaultKind { kStatus, kSlow, kReset, kRedirect, kHang };

// Makes requests for one path (on one host, or on every host) fail in a chosen way.
struct Fault {
  std::string path;
  std::optional<std::string> host;
  FaultKind kind = FaultKind::kStatus;
  int status = 500;
  std::optional<std::string> contentType;  // only for kStatus: the error page's, when given
  int delayMs = 0;
  std::string location;  // only for kRedirect: a path on the same host
  std::optional<int> remaining;  // none: every time
};

enum class SignInRedirect { kNormal, kWithoutCode, kEmptyCode, kWrongState, kCustomCode };

struct SignInBehaviour {
  SignInRedirect redirect = SignInRedirect::kNormal;
  std::string code;  // only for kCustomCode
};

// What a test chose: manifest contents, failing paths and how the sign-in page behaves.
struct Scenario {
  CannedResponse minimum;
  CannedResponse release;
  std::vector<Fault> faults;
  SignInBehaviour signIn;
  // The home page tells the service when its load event fired (POST /olcum/yuklendi), so that a
  // benchmark can time it from the request log.
  bool loadBeacon = false;

  static Scenario Defaults(const Hosts& hosts);
  // Replaces the parts present in `input`; everything is checked before anything changes.
  // Returns an error text for input that is not acceptable.
  static std::optional<Scenario> Parse(const nlohmann::json& input, const Hosts& hosts, std::string& error);

  // The fault for a request, if any; counts down faults that apply a limited number of times.
  std::optional<Fault> TakeFault(std::string_view host, std::string_view path);
};

// A request path as a control input: absolute, printable ASCII, bounded.
bool IsAcceptablePath(std::string_view path);

}  // namespace tilvesen::stand_in
