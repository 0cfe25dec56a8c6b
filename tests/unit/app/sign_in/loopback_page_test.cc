/*
 * Checks the HTML that the browser tab shows at the end of a sign-in. One test fixes the complete
 * English page byte by byte, one looks for the parts that change with language and outcome, and
 * one shows that the texts are escaped.
 */
#include <gtest/gtest.h>

#include "src/sign_in/loopback_page.h"

namespace tilvesen {
namespace {

// Any change to markup or style has to be repeated here, because the whole string is compared.
TEST(LoopbackPage, SuccessPageIsTheWholeSingleLine) {
  EXPECT_EQ(LoopbackPage::forLanguage("en").html(true),
            "<!doctype html><html lang=\"en\" dir=\"ltr\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>Sign-in complete \u2013 Tilvesen</title><style>"
            "body{font:1.25rem/1.6 system-ui,sans-serif;margin:0;padding:3rem 1.5rem;background:#fff;color:#0e1a3a}"
            "main{max-width:36rem;margin:auto;text-align:center}h1{color:#21409a}"
            "@media (prefers-color-scheme:dark){body{background:#0a1228;color:#e8eefa}h1{color:#6ccbf5}}"
            "</style></head><body><main><h1>Sign-in complete</h1>"
            "<p role=\"status\">You can go back to the Tilvesen app. You can close this tab.</p>"
            "</main></body></html>");
}

TEST(LoopbackPage, LanguagesDirectionAndTexts) {
  struct Case {
    const char* code;
    const char* dir;
    const char* successTitle;
    const char* failureBody;
  } cases[] = {
      {"tr", "ltr", "Giriş tamamlandı", "Tilvesen uygulamasına dönüp yeniden deneyin."},
      {"en", "ltr", "Sign-in complete", "Go back to the Tilvesen app and try again."},
      {"ar", "rtl", "اكتمل تسجيل الدخول", "عُد إلى تطبيق Tilvesen وأعد المحاولة."},
      // Any other language shows the Arabic texts under its own code.
      {"de", "ltr", "اكتمل تسجيل الدخول", "عُد إلى تطبيق Tilvesen وأعد المحاولة."},
  };
  for (const Case& c : cases) {
    const LoopbackPage page = LoopbackPage::forLanguage(c.code);
    const std::string ok = page.html(true);
    const std::string failed = page.html(false);
    // The code is written into lang as given, even for "de", whose texts fall back to Arabic while
    // its direction stays ltr.
    const std::string root = std::string("<html lang=\"") + c.code + "\" dir=\"" + c.dir + "\">";
    EXPECT_NE(ok.find(root), std::string::npos) << c.code;
    EXPECT_NE(ok.find(std::string("<h1>") + c.successTitle + "</h1>"), std::string::npos) << c.code;
    EXPECT_NE(failed.find(std::string("<p role=\"status\">") + c.failureBody + "</p>"), std::string::npos) << c.code;
    EXPECT_NE(failed.find("<title>" + page.failureTitle + " \u2013 Tilvesen</title>"), std::string::npos) << c.code;
    // Makes sure the two outcomes are not mixed: the failure title must be absent from the success
    // page.
    EXPECT_EQ(ok.find(page.failureTitle), std::string::npos) << c.code;
  }
}

TEST(LoopbackPage, TextsAreEscapedWhereverTheyAppear) {
  // html(true) uses the second and third values, so these carry the special characters; "F" and
  // "f" fill the failure pair.
  const LoopbackPage page{"en", "A<b>&\"'/", "x < y & z", "F", "f"};
  const std::string html = page.html(true);
  const std::string title = "A&lt;b&gt;&amp;&quot;&#39;&#47;";
  EXPECT_NE(html.find("<title>" + title + " \u2013 Tilvesen</title>"), std::string::npos);
  EXPECT_NE(html.find("<h1>" + title + "</h1>"), std::string::npos);
  EXPECT_NE(html.find("<p role=\"status\">x &lt; y &amp; z</p>"), std::string::npos);
  // The checks above would pass if a raw copy stood somewhere else in the page, so the unescaped
  // tag is ruled out for all of it.
  EXPECT_EQ(html.find("<b>"), std::string::npos);
}

}  // namespace
}  // namespace tilvesen
