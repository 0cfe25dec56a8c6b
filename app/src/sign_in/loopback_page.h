#pragma once

#include <string>
#include <string_view>

namespace tilvesen {

// The page the loopback receiver shows in the system browser once a sign-in has reached it.
struct LoopbackPage {
  std::string lang;
  std::string successTitle;
  std::string successBody;
  std::string failureTitle;
  std::string failureBody;

  // The texts for a language code: Turkish, English, and Arabic for any other; `lang` is the code.
  static LoopbackPage forLanguage(std::string_view languageCode);

  // One line of HTML; `ok` picks the success texts.
  std::string html(bool ok) const;
};

// Text made safe inside HTML elements and double- or single-quoted attributes.
std::string escapeHtml(std::string_view text);

}  // namespace tilvesen
