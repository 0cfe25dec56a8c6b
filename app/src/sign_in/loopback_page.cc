/*
 * Builds the small page that ends a sign-in in the browser. forLanguage picks the texts, and html
 * chooses the success or failure pair, passes it through escapeHtml and joins it with the inline
 * style into one string.
 */
#include "src/sign_in/loopback_page.h"

#include <utility>

namespace tilvesen {
namespace {

// Kept inline because the receiver's Content-Security-Policy header allows inline styles and
// blocks other resources, so an outside stylesheet, font or image would not load.
constexpr std::string_view kStyle =
    "body{font:1.25rem/1.6 system-ui,sans-serif;margin:0;padding:3rem 1.5rem;background:#fff;color:#0e1a3a}"
    "main{max-width:36rem;margin:auto;text-align:center}h1{color:#21409a}"
    "@media (prefers-color-scheme:dark){body{background:#0a1228;color:#e8eefa}h1{color:#6ccbf5}}";

}  // namespace

// The braces fill the fields in declaration order: lang, success title and body, then failure
// title and body. Swapped strings would still compile.
LoopbackPage LoopbackPage::forLanguage(std::string_view languageCode) {
  std::string lang(languageCode);
  if (languageCode == "tr") {
    return {std::move(lang), "Giriş tamamlandı", "Tilvesen uygulamasına dönebilirsiniz. Bu sekmeyi kapatabilirsiniz.",
            "Giriş tamamlanamadı", "Tilvesen uygulamasına dönüp yeniden deneyin."};
  }
  if (languageCode == "en") {
    return {std::move(lang), "Sign-in complete", "You can go back to the Tilvesen app. You can close this tab.",
            "Sign-in could not be completed", "Go back to the Tilvesen app and try again."};
  }
  return {std::move(lang), "اكتمل تسجيل الدخول", "يمكنك العودة إلى تطبيق Tilvesen. يمكنك إغلاق علامة التبويب هذه.",
          "تعذّر إكمال تسجيل الدخول", "عُد إلى تطبيق Tilvesen وأعد المحاولة."};
}

std::string LoopbackPage::html(bool ok) const {
  const std::string title = escapeHtml(ok ? successTitle : failureTitle);
  const std::string message = escapeHtml(ok ? successBody : failureBody);
  const std::string_view dir = lang == "ar" ? "rtl" : "ltr";
  std::string page;
  // The title counts twice because it goes into both the title element and the heading.
  page.reserve(700 + 2 * title.size() + message.size());
  page += "<!doctype html><html lang=\"";
  page += lang;
  page += "\" dir=\"";
  page += dir;
  page +=
      "\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
  page += title;
  page += " \u2013 Tilvesen</title><style>";
  page += kStyle;
  page += "</style></head><body><main><h1>";
  page += title;
  page += "</h1><p role=\"status\">";
  page += message;
  page += "</p></main></body></html>";
  return page;
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Looks at each input byte once, so an inserted ampersand is not escaped again: a&b becomes
  // a&amp;b. Turkish and Arabic letters outside ASCII consist of UTF-8 bytes from 0x80 up and pass
  // unchanged.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '/':
        out += "&#47;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace tilvesen
