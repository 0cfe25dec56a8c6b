// The stand-in service, seen from inside the sandbox the way the app sees it.
#include "e2e/harness/e2e_test.h"

#include <gmock/gmock.h>

#include <regex>

namespace tilvesen::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// What one curl run gave. When no HTTP answer arrives curl writes the status as 000, so status is
// 0 and curlExit tells what went wrong.
struct Fetched {
  int curlExit = -1;
  int status = 0;
  double seconds = 0;
  std::string body;
  // Taken from stderr, so curl's own error message lands here too when a transfer fails.
  std::string headers;
};

// Neither helper asserts anything, so a test can expect a failed transfer just as it expects a
// good answer.
class StandInTest : public E2eTest {
 protected:
  // curl inside the sandbox; `extra` goes before the URL.
  Fetched Fetch(const std::string& url, std::vector<std::string> extra = {}) {
    // Headers go to stderr to keep them apart from the body on stdout. -w adds one last line with
    // the status and the total time, and -S keeps error messages that -s alone would silence.
    std::vector<std::string> argv{"curl", "-sS", "-D", "/dev/stderr", "-w", "\n%{http_code} %{time_total}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(url);
    RunResult run = RunInside(argv, 60s);
    Fetched fetched;
    fetched.curlExit = run.exitCode;
    fetched.headers = run.err;
    // The last newline is the one -w wrote, as nothing after it contains another, so a body may
    // hold newlines of its own or be empty. "a\nb\n200 0.012" gives the body "a\nb", status 200
    // and 0.012 seconds.
    const std::size_t cut = run.out.rfind('\n');
    if (cut != std::string::npos) {
      fetched.body = run.out.substr(0, cut);
      std::sscanf(run.out.c_str() + cut + 1, "%d %lf", &fetched.status, &fetched.seconds);
    }
    return fetched;
  }

  // The value of the first Location header, or an empty string when there is none. The name must
  // start a line, so Content-Location does not match, and the value ends before the carriage
  // return.
  std::string Location(const Fetched& fetched) {
    std::smatch match;
    static const std::regex location("(?:^|\n)[Ll]ocation: ([^\r\n]*)");
    return std::regex_search(fetched.headers, match, location) ? match[1].str() : "";
  }
};

TEST_F(StandInTest, ServesTheSiteOnEveryHost) {
  struct Case {
    std::string url;
    int status;
    std::string contentType;
    std::string contains;
  };
  // Besides the ordinary pages, the last rows cover errors: /hata/ answers with the status in its
  // path, but a path that is no number gets the same 404 page as an unknown one.
  const std::vector<Case> cases{
      {hosts().Https("/"), 200, "text/html", "Hoş geldiniz"},
      {"https://" + hosts().www + "/", 200, "text/html", "Google ile giriş yap"},
      {hosts().Https("/gorunum"), 200, "text/html", "data-theme=\"dark\""},
      {hosts().Https("/baglantilar"), 200, "text/html", "href=\"mailto:"},
      {hosts().Https("/cerceveler"), 200, "text/html", "https://" + hosts().accounts + "/cerceve"},
      {hosts().Https("/kamera"), 200, "text/html", "data-feature=\"camera\""},
      {hosts().Https("/konum"), 200, "text/html", "data-feature=\"geolocation\""},
      {hosts().Https("/kopru"), 200, "text/html", "bridge-result"},
      {hosts().Https("/indirmeler"), 200, "text/html", "data-feature=\"downloads\""},
      {hosts().Https("/dosya/kayit"), 200, "application/x-tilvesen-kayit", "TVSN"},
      {hosts().Https("/dosya/ek?ad=a.txt"), 200, "text/plain", "ders notlar"},
      {hosts().Https("/static/site.css"), 200, "text/css", ":root.dark"},
      {hosts().Https("/static/site.js"), 200, "text/javascript", "flutterInAppWebViewPlatformReady"},
      {hosts().Https("/static/logo.svg"), 200, "image/svg+xml", "<svg"},
      {hosts().Https("/indir/minimum.json"), 200, "application/json", "\"linux\""},
      {hosts().Https("/indir/linux.json"), 200, "application/json", "\"installer\""},
      {"https://" + hosts().accounts + "/cerceve", 200, "text/html", "Hesap girişi"},
      {"https://" + hosts().auth + "/cerceve", 200, "text/html", "Hesap girişi"},
      {"https://" + hosts().foreign + "/makale", 200, "text/html", "Başka bir site"},
      {hosts().Https("/yok"), 404, "text/html", "Sayfa bulunamadı"},
      {hosts().Https("/hata/503"), 503, "text/html", "Hata 503"},
      {hosts().Https("/hata/418"), 418, "text/html", "Hata 418"},
      {hosts().Https("/hata/abc"), 404, "text/html", "Sayfa bulunamadı"},
      {hosts().Https("/../../etc/passwd"), 404, "text/html", "Sayfa bulunamadı"},
  };
  for (const Case& c : cases) {
    // Without --path-as-is curl would resolve the dot segments itself and ask for /etc/passwd, so
    // the service would never see the "/../../" row as written.
    Fetched fetched = Fetch(c.url, {"--path-as-is"});
    EXPECT_EQ(fetched.status, c.status) << c.url;
    // A substring is enough here, which leaves room for a charset after the type.
    EXPECT_THAT(fetched.headers, HasSubstr("Content-Type: " + c.contentType)) << c.url;
    EXPECT_THAT(fetched.body, HasSubstr(c.contains)) << c.url;
  }
  // Fetch does not pass -L, so curl stops at the redirect and the 301 itself can be checked. The
  // query has to survive the move to https.
  Fetched plain = Fetch("http://" + hosts().main + "/gorunum?a=1");
  EXPECT_EQ(plain.status, 301);
  EXPECT_EQ(Location(plain), hosts().Https("/gorunum?a=1"));
}

// The name must come back percent-encoded: a slash stays %2F and a line feed stays %0A, so a name
// can neither add a folder nor end the header line early.
TEST_F(StandInTest, AttachmentsCarryTheGivenNameEncoded) {
  const struct {
    const char* query;
    const char* disposition;
  } cases[] = {
      {"?ad=ders-notlari.txt", "attachment; filename*=UTF-8''ders-notlari.txt"},
      {"?ad=..%2Fx", "attachment; filename*=UTF-8''..%2Fx"},
      {"?ad=sat%01%0Air%1B%22.txt", "attachment; filename*=UTF-8''sat%01%0Air%1B%22.txt"},
      {"?ad=%C3%A7%20a", "attachment; filename*=UTF-8''%C3%A7%20a"},
      {"", "attachment"},
  };
  for (const auto& c : cases) {
    Fetched fetched = Fetch(hosts().Https(std::string("/dosya/ek") + c.query));
    EXPECT_EQ(fetched.status, 200) << c.query;
    // The closing line break makes the comparison reach the end of the header. Without it the last
    // row, a bare "attachment", would also match an answer that carries a file name.
    EXPECT_THAT(fetched.headers, HasSubstr(std::string("Content-Disposition: ") + c.disposition + "\r\n")) << c.query;
  }
}

TEST_F(StandInTest, RecordsRequestsAndReports) {
  Fetch(hosts().Https("/gorunum?x=1"), {"-A", "ProbeAgent/1.0 (test)"});
  std::optional<nlohmann::json> seen = WaitForRequest("/gorunum", 5s);
  ASSERT_TRUE(seen);
  // The record keeps header names in lower case, whatever case the client sent.
  EXPECT_EQ(seen->at("headers").at("user-agent"), "ProbeAgent/1.0 (test)");
  EXPECT_EQ(seen->at("query"), "x=1");
  EXPECT_EQ(seen->at("host"), hosts().main);

  // The body is pushed after these as the value of --data-binary, so that option has to stay last.
  // curl would read a body starting with "@" as a file name; none here does.
  const std::vector<std::string> post{"-H", "Content-Type: text/plain", "--data-binary"};
  auto report = [&](const std::string& body) {
    std::vector<std::string> extra = post;
    extra.push_back(body);
    return Fetch(hosts().Https("/rapor"), extra).status;
  };
  EXPECT_EQ(report(R"({"kind":"bridge","result":null})"), 204);
  EXPECT_EQ(report("not json"), 400);
  EXPECT_EQ(report("[1,2]"), 400);
  // Leading spaces are legal in JSON, so these 70002 bytes would parse; it is their size that is
  // refused.
  EXPECT_EQ(report(std::string(70000, ' ') + "{}"), 413);
  EXPECT_EQ(Fetch(hosts().Https("/rapor")).status, 405);
  // Only the first post was accepted. The three refused bodies and the GET must leave no report
  // behind.
  std::vector<nlohmann::json> reports = service().Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].at("report").at("kind"), "bridge");
}

TEST_F(StandInTest, SignInPageRedirectsToTheLoopbackWithAFreshCode) {
  // S256 challenges are SHA-256 digests in base64url: 32 bytes make 43 characters without padding.
  // This one has the right length and alphabet but is not derived from a verifier.
  const std::string challenge(43, 'c');
  auto page = [&](const std::string& query) { return Fetch(hosts().Https("/giris/uygulama") + "?" + query); };
  const std::string good = "state=s1&code_challenge=" + challenge + "&code_challenge_method=S256&port=40000";

  Fetched first = page(good);
  EXPECT_EQ(first.status, 302);
  // Used with regex_match, so the whole address must fit and an extra parameter would fail. The
  // group captures the code, which is redeemed further down.
  const std::regex redirect(R"(http://127\.0\.0\.1:40000/google-sign-in\?state=s1&code=([A-Za-z0-9_-]{43}))");
  std::smatch match;
  const std::string location = Location(first);
  ASSERT_TRUE(std::regex_match(location, match, redirect)) << location;
  const std::string code = match[1];
  const std::string second = Location(page(good));
  EXPECT_NE(second, location) << "every sign-in gets its own code";

  // Each query breaks one rule of the good one: no state, a short challenge, another method, then
  // a port that is absent, zero, above 65535 or followed by letters. "12ab" catches a number
  // parser that stops at the first letter and accepts 12.
  for (const std::string& bad : std::vector<std::string>{
           std::string("code_challenge=") + challenge + "&code_challenge_method=S256&port=40000",
           std::string("state=s1&code_challenge=short&code_challenge_method=S256&port=40000"),
           "state=s1&code_challenge=" + challenge + "&code_challenge_method=plain&port=40000",
           "state=s1&code_challenge=" + challenge + "&code_challenge_method=S256",
           "state=s1&code_challenge=" + challenge + "&code_challenge_method=S256&port=0",
           "state=s1&code_challenge=" + challenge + "&code_challenge_method=S256&port=70000",
           "state=s1&code_challenge=" + challenge + "&code_challenge_method=S256&port=12ab",
       }) {
    EXPECT_EQ(page(bad).status, 400) << bad;
  }

  struct Variant {
    nlohmann::json signIn;
    // Matched against the whole address, so for without_code nothing may follow the state. In
    // wrong_state the lookahead rejects exactly "s1": "state=s1&code=" fails, while
    // "state=s12&code=" is allowed.
    std::string expected;  // regular expression for the Location
  };
  const std::vector<Variant> variants{
      {{{"redirect", "without_code"}}, R"(http://127\.0\.0\.1:40000/google-sign-in\?state=s1)"},
      {{{"redirect", "empty_code"}}, R"(http://127\.0\.0\.1:40000/google-sign-in\?state=s1&code=)"},
      {{{"redirect", "wrong_state"}}, R"(http://127\.0\.0\.1:40000/google-sign-in\?state=(?!s1&)[^&]+&code=[A-Za-z0-9_-]{43})"},
      {{{"redirect", "custom_code"}, {"code", "abc.def"}}, R"(http://127\.0\.0\.1:40000/google-sign-in\?state=s1&code=abc\.def)"},
  };
  for (const Variant& v : variants) {
    // Each scenario replaces the one before it, so the variants do not add up.
    ASSERT_TRUE(SetScenario({{"sign_in", v.signIn}}));
    const std::string got = Location(page(good));
    EXPECT_TRUE(std::regex_match(got, std::regex(v.expected))) << v.signIn.dump() << " gave " << got;
  }

  // The page completes the sign-in with the service: the verifier must match the challenge.
  auto complete = [&](const std::string& verifier) {
    // The code is the one from the first redirect, issued for the challenge of 43 "c" characters.
    return Fetch(hosts().Https("/giris/tamamla"),
                 {"-H", "Content-Type: text/plain", "--data-binary",
                  nlohmann::json{{"code", code}, {"code_verifier", verifier}}.dump()});
  };
  // The verifier has an acceptable length, but its SHA-256 is not that challenge.
  EXPECT_EQ(complete(std::string(43, 'v')).status, 400);
  EXPECT_EQ(Fetch(hosts().Https("/giris/tamamla"), {"--data-binary", "{"}).status, 400);
}

TEST_F(StandInTest, FailuresOnDemand) {
  // One scenario holds all the faults; each is tied to its own path, so the checks below do not
  // disturb one another. A fault without "times" is not used up by a request.
  ASSERT_TRUE(SetScenario({{"faults",
                            {{{"path", "/"}, {"kind", "status"}, {"status", 503}, {"times", 1}},
                             {{"path", "/indir/linux.json"}, {"kind", "reset"}},
                             {{"path", "/indir/minimum.json"}, {"kind", "slow"}, {"delay_ms", 1500}},
                             {{"path", "/gorunum"}, {"host", hosts().www}, {"kind", "status"}, {"status", 500}},
                             {{"path", "/baglantilar"}, {"kind", "redirect"}, {"location", "/kopru?handler=x"}},
                             {{"path", "/kamera"},
                              {"kind", "status"},
                              {"status", 503},
                              {"content_type", "application/octet-stream"}},
                             {{"path", "/konum"}, {"kind", "hang"}}}}}));
  // The order matters: this request uses up the single 503, and the next one gets the normal page.
  EXPECT_EQ(Fetch(hosts().Https("/")).status, 503);
  EXPECT_EQ(Fetch(hosts().Https("/")).status, 200) << "a fault with times=1 applies once";
  Fetched moved = Fetch(hosts().Https("/baglantilar"));
  EXPECT_EQ(moved.status, 302);
  EXPECT_EQ(Location(moved), hosts().Https("/kopru?handler=x"));
  Fetched reset = Fetch(hosts().Https("/indir/linux.json"));
  // 56 is curl's code for a failure while receiving: the connection was made and then broken off.
  EXPECT_EQ(reset.curlExit, 56) << reset.headers;
  Fetched slow = Fetch(hosts().Https("/indir/minimum.json"));
  EXPECT_EQ(slow.status, 200);
  // The delay is 1500 ms; the bound sits a little lower to allow for differences in timing. The
  // paced answer below, 1200 ms against 1.1 s, does the same.
  EXPECT_GE(slow.seconds, 1.4);
  EXPECT_EQ(Fetch("https://" + hosts().www + "/gorunum").status, 500);
  EXPECT_EQ(Fetch(hosts().Https("/gorunum")).status, 200) << "the fault names the www host only";
  Fetched unshown = Fetch(hosts().Https("/kamera"));
  EXPECT_EQ(unshown.status, 503);
  EXPECT_THAT(unshown.headers, HasSubstr("Content-Type: application/octet-stream"));
  // The answer itself is complete, with status 200. The hang is an endless loop in the page's
  // script, which curl does not run, so this call returns.
  Fetched hanging = Fetch(hosts().Https("/konum"));
  EXPECT_EQ(hanging.status, 200);
  EXPECT_THAT(hanging.body, HasSubstr("kind: 'hang'"));
  EXPECT_THAT(hanging.body, HasSubstr("for (;;) {}"));
  EXPECT_EQ(Fetch(hosts().Https("/kopar")).curlExit, 56);
  Fetched paced = Fetch(hosts().Https("/yavas?ms=1200"));
  EXPECT_EQ(paced.status, 200);
  EXPECT_GE(paced.seconds, 1.1);
  // A client that gives up on a slow answer leaves the service healthy.
  EXPECT_EQ(Fetch(hosts().Https("/yavas?ms=5000"), {"--max-time", "1"}).curlExit, 28);
  EXPECT_TRUE(service().Healthy());
}

TEST_F(StandInTest, ManifestsFollowTheScenario) {
  const nlohmann::json release{{"version", "6.4.0"}, {"installer", hosts().Https("/indir/tilvesen_6.4.0_amd64.deb")}};
  ASSERT_TRUE(SetScenario({{"release", {{"json", release}}}, {"minimum", {{"status", 404}}}}));
  // Compared as parsed JSON, so spacing and key order do not matter.
  EXPECT_EQ(nlohmann::json::parse(Fetch(hosts().Https("/indir/linux.json")).body), release);
  EXPECT_EQ(Fetch(hosts().Https("/indir/minimum.json")).status, 404);
  // A given body is sent as it stands, even when it is not JSON. This scenario does not name
  // "release", so the 6.4.0 manifest set above gives way to the default one.
  ASSERT_TRUE(SetScenario({{"minimum", {{"body", "{not json"}, {"content_type", "text/plain"}}}}));
  Fetched raw = Fetch(hosts().Https("/indir/minimum.json"));
  EXPECT_EQ(raw.body, "{not json");
  EXPECT_THAT(raw.headers, HasSubstr("Content-Type: text/plain"));
  EXPECT_THAT(Fetch(hosts().Https("/indir/linux.json")).body, HasSubstr("6.3.0")) << "unnamed parts are reset";
}

TEST_F(StandInTest, TheHomePageBeaconsItsLoadEventOnlyWhenAsked) {
  EXPECT_THAT(Fetch(hosts().Https("/")).body, ::testing::Not(HasSubstr("/olcum/yuklendi")));
  ASSERT_TRUE(SetScenario({{"load_beacon", true}}));
  EXPECT_THAT(Fetch(hosts().Https("/")).body, HasSubstr("sendBeacon('/olcum/yuklendi'"));
  EXPECT_THAT(Fetch(hosts().Https("/gorunum")).body, ::testing::Not(HasSubstr("/olcum/yuklendi")));
  // curl runs no scripts, so the home page fetched above sent no beacon itself. This post is the
  // only one, which is why exactly one record is expected below.
  EXPECT_EQ(Fetch(hosts().Https("/olcum/yuklendi"), {"-X", "POST", "--data", ""}).status, 204);
  std::vector<nlohmann::json> beacons = RequestsFor("/olcum/yuklendi");
  ASSERT_EQ(beacons.size(), 1u);
  EXPECT_EQ(beacons[0].value("method", ""), "POST");
  EXPECT_TRUE(beacons[0].contains("time_ms"));
}

TEST_F(StandInTest, ControlInputIsValidated) {
  // A valid fault goes in first and has no "times", so it keeps answering 503. The last check
  // relies on it to show that no refused input replaced or cleared the scenario.
  ASSERT_TRUE(SetScenario({{"faults", {{{"path", "/"}, {"kind", "status"}, {"status", 503}}}}}));
  // A braced list of pairs that each start with a string becomes a JSON object. The empty array is
  // spelled out because plain {} would be null. Most rows spoil a single field: wrong type, out of
  // range (99 and 600 for a status), unknown, missing, or not allowed with that kind.
  const std::vector<nlohmann::json> refused{
      nlohmann::json::array(),
      {{"unknown", 1}},
      {{"faults", {{{"path", "relative"}, {"kind", "status"}}}}},
      {{"faults", {{{"path", "/a b"}, {"kind", "status"}}}}},
      {{"faults", {{{"path", "/" + std::string(1100, 'a')}, {"kind", "status"}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "explode"}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "status"}, {"status", 99}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "status"}, {"status", 600}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "status"}, {"status", "503"}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "slow"}, {"delay_ms", -1}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "slow"}, {"delay_ms", 1000000000}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "status"}, {"times", 0}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "status"}, {"extra", true}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "redirect"}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "hang"}, {"content_type", "text/plain"}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "status"}, {"content_type", "text/plain\r\nX-Evil: 1"}}}}},
      {{"faults", {{{"path", "/"}, {"kind", "redirect"}, {"location", "https://elsewhere.example/"}}}}},
      {{"faults", "all"}},
      {{"minimum", {{"json", 1}, {"body", "1"}}}},
      {{"minimum", {{"body", 5}}}},
      {{"minimum", {{"body", std::string(70 * 1024, 'x')}}}},
      {{"minimum", {{"content_type", "text/plain\r\nX-Evil: 1"}}}},
      {{"release", "6.3.0"}},
      {{"sign_in", {{"redirect", "sideways"}}}},
      {{"sign_in", {{"redirect", "custom_code"}}}},
      {{"sign_in", {{"redirect", "normal"}, {"code", "x"}}}},
      {{"load_beacon", 1}},
  };
  for (const nlohmann::json& input : refused) {
    ServiceControl::Answer answer = service().Post("/scenario", input);
    // Some inputs are tens of kilobytes long, so the failure message shows only the first 200
    // characters.
    EXPECT_EQ(answer.status, 400) << input.dump().substr(0, 200);
    EXPECT_TRUE(answer.body.contains("error")) << input.dump().substr(0, 200);
  }
  // The brackets balance, so this is well-formed JSON nested 100 deep, and the refusal is not
  // about syntax. It goes through curl as raw text.
  std::string deep(100, '[');
  deep += std::string(100, ']');
  RunResult nested = RunInside({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H",
                                "Content-Type: application/json", "--data-binary", deep, "http://127.0.0.1:8470/scenario"},
                               10s);
  EXPECT_EQ(nested.out, "400");
  // With no Content-Type given, curl labels the body as a form, and that label alone has to be
  // enough for the 415.
  RunResult wrongType = RunInside({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--data-binary", "{}",
                                   "http://127.0.0.1:8470/scenario"},
                                  10s);
  EXPECT_EQ(wrongType.out, "415") << "a form post from a web page is refused";
  EXPECT_EQ(service().Get("/nothing").status, 404);
  EXPECT_EQ(Fetch(hosts().Https("/")).status, 503) << "refused input leaves the scenario as it was";
}

}  // namespace
}  // namespace tilvesen::e2e
