#include "scenario.h"

#include <algorithm>
#include <set>

namespace tilvesen::stand_in {
namespace {

// The error texts in ParseCanned and Parse spell out this limit and the next one, so change them
// together.
constexpr std::size_t kMaxBody = 64 * 1024;
constexpr std::size_t kMaxFaults = 64;
constexpr int kMaxDelayMs = 120000;

using nlohmann::json;

// Needs an object, which callers test first. Unknown keys are refused, so a misspelt one is
// reported and not silently ignored.
bool HasOnlyKeys(const json& object, const std::set<std::string>& allowed, std::string& error) {
  for (const auto& [key, value] : object.items()) {
    if (allowed.count(key) == 0) {
      error = "unknown key \"" + key + "\"";
      return false;
    }
  }
  return true;
}

// A missing key counts as success and leaves the output alone, so the value it held before the
// call acts as the default.
bool ReadInt(const json& object, const char* key, int low, int high, int& out, std::string& error) {
  if (!object.contains(key)) {
    return true;
  }
  const json& value = object.at(key);
  // A value such as 200.0 is refused because it is not stored as an integer. The range is checked
  // in long long, before the cast to int could cut anything off.
  if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high) {
    error = std::string("\"") + key + "\" must be an integer from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  out = static_cast<int>(value.get<long long>());
  return true;
}

// The member's text, or `fallback` when it is absent; a member that is not text reads as "", which
// no caller accepts (json::value would throw instead).
std::string ReadName(const json& object, const char* key, const char* fallback) {
  if (!object.contains(key)) {
    return fallback;
  }
  const json& value = object.at(key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

// Space is refused too, since the lower bound is exclusive. Bytes from 0x80 up fail whether char
// is signed or not. An empty text passes, so callers that need content check for it.
bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool ReadContentType(const json& object, std::string& out, std::string& error) {
  const json& type = object.at("content_type");
  if (!type.is_string() || type.get<std::string>().size() > 100 ||
      type.get<std::string>().find_first_of("\r\n") != std::string::npos) {
    error = "\"content_type\" must be a short single-line string";
    return false;
  }
  out = type.get<std::string>();
  return true;
}

// {"status": 200, "json": {...}} or {"status": 200, "body": "raw text", "content_type": "..."}.
bool ParseCanned(const json& input, CannedResponse& out, std::string& error) {
  if (!input.is_object() || !HasOnlyKeys(input, {"status", "json", "body", "content_type"}, error)) {
    if (error.empty()) {
      error = "a manifest must be an object";
    }
    return false;
  }
  if (input.contains("json") && input.contains("body")) {
    error = "give either \"json\" or \"body\"";
    return false;
  }
  CannedResponse result;
  if (!ReadInt(input, "status", 200, 599, result.status, error)) {
    return false;
  }
  if (input.contains("json")) {
    result.body = input.at("json").dump();
  } else if (input.contains("body")) {
    if (!input.at("body").is_string()) {
      error = "\"body\" must be a string";
      return false;
    }
    result.body = input.at("body").get<std::string>();
  }
  if (input.contains("content_type")) {
    if (!ReadContentType(input, result.contentType, error)) {
      return false;
    }
  }
  if (result.body.size() > kMaxBody) {
    error = "a manifest body is limited to 64 KiB";
    return false;
  }
  out = std::move(result);
  return true;
}

bool ParseFault(const json& input, Fault& out, std::string& error) {
  if (!input.is_object() || !HasOnlyKeys(input, {"path", "host", "kind", "status", "content_type", "delay_ms", "location", "times"},
                                           error)) {
    if (error.empty()) {
      error = "a fault must be an object";
    }
    return false;
  }
  Fault fault;
  if (!input.contains("path") || !input.at("path").is_string() ||
      !IsAcceptablePath(input.at("path").get<std::string>())) {
    error = "a fault needs a \"path\" that starts with \"/\" (printable ASCII, at most 1024 characters)";
    return false;
  }
  fault.path = input.at("path").get<std::string>();
  if (input.contains("host")) {
    const json& host = input.at("host");
    if (!host.is_string() || host.get<std::string>().empty() || host.get<std::string>().size() > 253 ||
        !IsPrintableAscii(host.get<std::string>())) {
      error = "\"host\" must be a host name";
      return false;
    }
    fault.host = host.get<std::string>();
  }
  const std::string kind = ReadName(input, "kind", "");
  if (kind == "status") {
    fault.kind = FaultKind::kStatus;
  } else if (kind == "slow") {
    fault.kind = FaultKind::kSlow;
  } else if (kind == "reset") {
    fault.kind = FaultKind::kReset;
  } else if (kind == "redirect") {
    fault.kind = FaultKind::kRedirect;
    if (!input.contains("location") || !input.at("location").is_string() ||
        !IsAcceptablePath(input.at("location").get<std::string>())) {
      error = "a redirect needs a \"location\" that starts with \"/\" (printable ASCII, at most 1024 characters)";
      return false;
    }
    fault.location = input.at("location").get<std::string>();
  } else if (kind == "hang") {
    fault.kind = FaultKind::kHang;
  } else {
    error = "\"kind\" must be \"status\", \"slow\", \"reset\", \"redirect\" or \"hang\"";
    return false;
  }
  if (input.contains("content_type")) {
    std::string type;
    if (fault.kind != FaultKind::kStatus) {
      error = "only a \"status\" fault takes a \"content_type\"";
      return false;
    }
    if (!ReadContentType(input, type, error)) {
      return false;
    }
    fault.contentType = std::move(type);
  }
  if (!ReadInt(input, "status", 200, 599, fault.status, error) ||
      !ReadInt(input, "delay_ms", 0, kMaxDelayMs, fault.delayMs, error)) {
    return false;
  }
  if (input.contains("times")) {
    int times = 0;
    if (!ReadInt(input, "times", 1, 1000000, times, error)) {
      return false;
    }
    fault.remaining = times;
  }
  out = std::move(fault);
  return true;
}

bool ParseSignIn(const json& input, SignInBehaviour& out, std::string& error) {
  if (!input.is_object() || !HasOnlyKeys(input, {"redirect", "code"}, error)) {
    if (error.empty()) {
      error = "\"sign_in\" must be an object";
    }
    return false;
  }
  SignInBehaviour result;
  const std::string redirect = ReadName(input, "redirect", "normal");
  if (redirect == "normal") {
    result.redirect = SignInRedirect::kNormal;
  } else if (redirect == "without_code") {
    result.redirect = SignInRedirect::kWithoutCode;
  } else if (redirect == "empty_code") {
    result.redirect = SignInRedirect::kEmptyCode;
  } else if (redirect == "wrong_state") {
    result.redirect = SignInRedirect::kWrongState;
  } else if (redirect == "custom_code") {
    result.redirect = SignInRedirect::kCustomCode;
  } else {
    error = "\"redirect\" must be normal, without_code, empty_code, wrong_state or custom_code";
    return false;
  }
  if (input.contains("code")) {
    const json& code = input.at("code");
    if (result.redirect != SignInRedirect::kCustomCode || !code.is_string() ||
        code.get<std::string>().size() > 256 || !IsPrintableAscii(code.get<std::string>())) {
      error = "\"code\" goes with custom_code and is printable ASCII of at most 256 characters";
      return false;
    }
    result.code = code.get<std::string>();
  } else if (result.redirect == SignInRedirect::kCustomCode) {
    error = "custom_code needs \"code\"";
    return false;
  }
  out = std::move(result);
  return true;
}

}  // namespace

bool IsAcceptablePath(std::string_view path) {
  return !path.empty() && path.front() == '/' && path.size() <= 1024 && IsPrintableAscii(path);
}

// The release version also appears in both file names, so all three must change together.
Scenario Scenario::Defaults(const Hosts& hosts) {
  Scenario scenario;
  scenario.minimum.body = json{{"linux", "6.0.0"}, {"windows", "6.0.0"}}.dump();
  const std::string base = "https://" + hosts.main + "/indir/";
  scenario.release.body = json{{"version", "6.3.0"},
                               {"installer", base + "tilvesen_6.3.0_amd64.deb"},
                               {"url", base + "tilvesen-6.3.0.tar.gz"}}
                              .dump();
  return scenario;
}

std::optional<Scenario> Scenario::Parse(const json& input, const Hosts& hosts, std::string& error) {
  if (!input.is_object() || !HasOnlyKeys(input, {"minimum", "release", "faults", "sign_in", "load_beacon"}, error)) {
    if (error.empty()) {
      error = "a scenario must be a JSON object";
    }
    return std::nullopt;
  }
  Scenario scenario = Defaults(hosts);
  if (input.contains("minimum") && !ParseCanned(input.at("minimum"), scenario.minimum, error)) {
    error = "minimum: " + error;
    return std::nullopt;
  }
  if (input.contains("release") && !ParseCanned(input.at("release"), scenario.release, error)) {
    error = "release: " + error;
    return std::nullopt;
  }
  if (input.contains("faults")) {
    const json& faults = input.at("faults");
    if (!faults.is_array() || faults.size() > kMaxFaults) {
      error = "\"faults\" must be an array of at most 64 faults";
      return std::nullopt;
    }
    for (const json& item : faults) {
      Fault fault;
      if (!ParseFault(item, fault, error)) {
        error = "faults: " + error;
        return std::nullopt;
      }
      scenario.faults.push_back(std::move(fault));
    }
  }
  if (input.contains("sign_in") && !ParseSignIn(input.at("sign_in"), scenario.signIn, error)) {
    error = "sign_in: " + error;
    return std::nullopt;
  }
  if (input.contains("load_beacon")) {
    if (!input.at("load_beacon").is_boolean()) {
      error = "\"load_beacon\" must be true or false";
      return std::nullopt;
    }
    scenario.loadBeacon = input.at("load_beacon").get<bool>();
  }
  return scenario;
}

// Returns the first fault that fits the path exactly and, if it names a host, that host too. With
// a fault of times 2 followed by an unlimited one for the same path, calls one and two get the
// first and later calls get the second.
std::optional<Fault> Scenario::TakeFault(std::string_view host, std::string_view path) {
  for (Fault& fault : faults) {
    if (fault.path != path || (fault.host && *fault.host != host)) {
      continue;
    }
    if (fault.remaining) {
      // A used-up fault stays in the list and is passed over, so later entries get their turn.
      if (*fault.remaining == 0) {
        continue;
      }
      --*fault.remaining;
    }
    // This is a copy taken after the countdown, so its remaining value excludes the current use.
    return fault;
  }
  return std::nullopt;
}

}  // namespace tilvesen::stand_in
