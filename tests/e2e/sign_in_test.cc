// Sign-in through the default browser with the real program: the page asks, the test browser signs
// in at the stand-in service, the service sends it on to the app's loopback receiver.
#include "e2e/harness/e2e_test.h"

#include <gmock/gmock.h>
#include <glib.h>

#include <fstream>
#include <map>

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

class SignInTest : public E2eTest {
 protected:
  // The name of the X window holding the input focus.
  std::string FocusedWindow() {
    RunResult run = RunInside({"xdotool", "getwindowfocus", "getwindowname"}, 10s);
    std::string name = run.out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
      name.pop_back();
    }
    return name;
  }

  std::optional<std::string> QueryValue(const std::string& url, const char* name) {
    const std::size_t mark = url.find('?');
    if (mark == std::string::npos) {
      return std::nullopt;
    }
    GHashTable* params = g_uri_parse_params(url.c_str() + mark + 1, -1, "&", G_URI_PARAMS_NONE, nullptr);
    if (params == nullptr) {
      return std::nullopt;
    }
    const char* value = static_cast<const char*>(g_hash_table_lookup(params, name));
    std::optional<std::string> result = value ? std::optional<std::string>(value) : std::nullopt;
    g_hash_table_unref(params);
    return result;
  }

  // Files under `root` whose bytes contain any of `secrets`; `looked` counts the files read.
  static std::vector<std::string> FilesHolding(const fs::path& root, const std::vector<std::string>& secrets,
                                               int& looked) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_regular_file(ignored)) {
        continue;
      }
      std::ifstream in(it->path(), std::ios::binary);
      ++looked;
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const std::string& secret : secrets) {
        if (bytes.find(secret) != std::string::npos) {
          found.push_back(it->path().string());
          break;
        }
      }
    }
    return found;
  }
};

TEST_F(SignInTest, ThePageGetsTheCodeAndTheVerifierThroughTheSystemBrowser) {
  TILVESEN_E2E_REQUIRE_APP();
  // The home page sends the app to the bridge page, which asks for a sign-in as soon as it loads.
  ASSERT_TRUE(SetScenario(
      {{"faults",
        {{{"path", "/"}, {"kind", "redirect"}, {"location", "/kopru?handler=googleSignIn"}, {"times", 1}}}}}));
  const fs::path hold = sandbox().workdir() / "sign-in-hold";
  std::ofstream(hold).put('\n');
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitForMappedWindow("Tilvesen", 30s));
  ASSERT_TRUE(WaitUntil([&] { return !BrowserUrls().empty(); }, 30s));

  // While the user signs in, another window has the focus.
  auto other = StartInside({"xev", "-name", "Another window"}, "other-window");
  ASSERT_TRUE(other);
  ASSERT_TRUE(WaitForMappedWindow("Another window", 10s));
  ASSERT_TRUE(RunInside({"xdotool", "search", "--name", "^Another window$", "windowfocus", "--sync"}, 10s).ok());
  ASSERT_EQ(FocusedWindow(), "Another window");
  fs::remove(hold);

  std::optional<nlohmann::json> report = WaitForReport(
      [](const nlohmann::json& r) {
        return r.value("kind", "") == "bridge" && r.value("handler", "") == "googleSignIn";
      },
      60s);
  ASSERT_TRUE(report) << "no sign-in result reached the page";
  EXPECT_EQ(report->value("result", ""), "code,code_verifier") << report->dump();
  EXPECT_EQ(report->value("verified", false), true) << "the service did not accept the verifier";

  // The sign-in page, opened once in the default browser, with everything the service needs.
  const std::vector<std::string> urls = BrowserUrls();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_THAT(urls[0], StartsWith(hosts().Https("/giris/uygulama?state=")));
  const std::optional<std::string> state = QueryValue(urls[0], "state");
  const std::optional<std::string> challenge = QueryValue(urls[0], "code_challenge");
  const std::optional<std::string> port = QueryValue(urls[0], "port");
  ASSERT_TRUE(state && challenge && port) << urls[0];
  EXPECT_EQ(QueryValue(urls[0], "code_challenge_method"), "S256");
  EXPECT_EQ(state->size(), 43u);
  EXPECT_EQ(challenge->size(), 43u);
  const std::vector<std::string> followed = BrowserFollowed();
  ASSERT_EQ(followed.size(), 1u);
  EXPECT_THAT(followed[0], StartsWith("200 http://127.0.0.1:" + *port + "/google-sign-in?state=" + *state + "&code="));
  // The browser was told, in the app's language, that it may go back to the app.
  std::ifstream pageFile(sandbox().workdir() / "browser-last-page.html");
  const std::string page((std::istreambuf_iterator<char>(pageFile)), std::istreambuf_iterator<char>());
  const std::map<std::string, std::string> titles{
      {"<html lang=\"tr\" dir=\"ltr\">", "<h1>Giriş tamamlandı</h1>"},
      {"<html lang=\"en\" dir=\"ltr\">", "<h1>Sign-in complete</h1>"},
      {"<html lang=\"ar\" dir=\"rtl\">", "<h1>اكتمل تسجيل الدخول</h1>"},
  };
  bool known = false;
  for (const auto& [root, title] : titles) {
    if (page.find(root) != std::string::npos) {
      known = true;
      EXPECT_THAT(page, ::testing::HasSubstr(title));
    }
  }
  EXPECT_TRUE(known) << page;

  // What the service saw: the code it issued for this challenge, redeemed with a matching verifier.
  ServiceControl::Answer signIns = service().Get("/sign-ins");
  ASSERT_EQ(signIns.status, 200);
  const nlohmann::json& records = signIns.body.at("sign_ins");
  ASSERT_EQ(records.size(), 1u);
  const nlohmann::json& record = records[0];
  EXPECT_EQ(record.at("state"), *state);
  EXPECT_EQ(record.at("code_challenge"), *challenge);
  EXPECT_EQ(record.at("redeemed"), true);
  const std::string code = record.at("code");
  const std::string verifier = record.at("code_verifier");
  ASSERT_EQ(verifier.size(), 43u);

  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == "Tilvesen"; }, 10s))
      << "the window was not raised; focus is on " << FocusedWindow();
  Screenshot("signed-in");

  // Nothing of the sign-in's secrets in the app's output or in any file it wrote.
  const std::vector<std::string> secrets{*state, code, verifier};
  app()->Stop(5s);
  int looked = 0;
  for (const std::string& holder : FilesHolding(sandbox().workdir() / "logs", secrets, looked)) {
    EXPECT_EQ(fs::path(holder).filename().string().rfind("tilvesen.", 0), std::string::npos) << holder;
  }
  EXPECT_TRUE(fs::exists(sandbox().workdir() / "logs" / "tilvesen.err"));
  for (const char* folder : {"HOME", "XDG_RUNTIME_DIR"}) {
    int here = 0;
    EXPECT_THAT(FilesHolding(sandbox().Value(folder), secrets, here), ::testing::IsEmpty()) << folder;
    looked += here;
  }
  // The app's own files are among those read: its preferences and the browser's profile.
  EXPECT_TRUE(fs::exists(fs::path(sandbox().Value("XDG_DATA_HOME")) / "Tessaro" / "Tilvesen"));
  EXPECT_GT(looked, 10);
  RunResult tmp = RunInside({"grep", "-rlF", "-e", *state, "-e", code, "-e", verifier, "/tmp"}, 30s);
  EXPECT_EQ(tmp.exitCode, 1) << tmp.out;
}

}  // namespace
}  // namespace tilvesen::e2e
