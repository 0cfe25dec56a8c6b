// What the web process and the browser share about a document request refused before it went
// out: it is rewritten to an address of a scheme the browser answers itself, which names the
// frame kind and carries the original address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tilvesen::browser::request_refusal {

inline constexpr char kScheme[] = "tilvesen-refused";
// The message that brings the web processes new rules.
inline constexpr char kRulesMessage[] = "tilvesen-request-rules";

enum class FrameKind { Main, Frame };

struct Refused {
  FrameKind kind = FrameKind::Main;
  std::string uri;
};

// "tilvesen-refused:main:<escaped address>" or "tilvesen-refused:frame:<escaped address>".
std::string Encode(FrameKind kind, std::string_view uri);
// Nothing when `address` is not of that form.
std::optional<Refused> Decode(std::string_view address);

}  // namespace tilvesen::browser::request_refusal
