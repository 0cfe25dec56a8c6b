// The sandbox itself: what every end-to-end scenario relies on.
#include "e2e/harness/e2e_test.h"

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

using SandboxTest = E2eTest;

TEST_F(SandboxTest, WebKitLoadsTheHomePageOverHttpsWithTheTestCa) {
  // The probe stays a while after the load, so that the page's own report can leave before it ends.
  RunResult probe = RunInside({TILVESEN_E2E_WEBKIT_PROBE, hosts().Https("/"), "15", "stay"}, 90s);
  EXPECT_EQ(probe.out, "status=200\n") << probe.err;
  // A real page load: the sub-resources came too and the page's script ran.
  for (const char* path : {"/static/site.css", "/static/site.js", "/static/logo.svg"}) {
    EXPECT_TRUE(WaitForRequest(path, 10s)) << path;
  }
  std::optional<nlohmann::json> home = WaitForRequest("/", 1s);
  ASSERT_TRUE(home);
  EXPECT_THAT(home->at("headers").value("user-agent", ""), HasSubstr("AppleWebKit"));
  EXPECT_TRUE(WaitForReport([](const nlohmann::json& r) { return r.value("kind", "") == "load"; }, 10s));
}

TEST_F(SandboxTest, OnlyTheServiceHostsResolve) {
  for (const std::string& host : {hosts().main, hosts().www, hosts().accounts, hosts().auth, hosts().foreign}) {
    // The body goes to /dev/null and -w prints just the status code, so the output is exactly
    // "200". curl also verifies the certificate, so this covers the CA for each host name.
    RunResult fetch = RunInside({"curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}", "https://" + host + "/"}, 20s);
    EXPECT_EQ(fetch.out, "200") << host << ": " << fetch.err;
  }
  RunResult unknown = RunInside({"curl", "-sS", "-o", "/dev/null", "https://not-in-the-hosts-file.example/"}, 20s);
  // Exit code 6 is curl's "could not resolve host"; a name that resolved but refused the
  // connection would give 7.
  EXPECT_EQ(unknown.exitCode, 6) << "curl should fail to resolve: " << unknown.err;
  RunResult real = RunInside({"curl", "-sS", "-o", "/dev/null", "https://deb.debian.org/"}, 20s);
  EXPECT_EQ(real.exitCode, 6) << "a real host must not resolve inside: " << real.err;
}

TEST_F(SandboxTest, NetworkMonitorFollowsTheDefaultRoute) {
  std::unique_ptr<InsideProcess> probe = StartInside({TILVESEN_E2E_NETWORK_PROBE, "60"}, "network-probe");
  ASSERT_TRUE(probe);
  // Searches only from offset `after`, so a line printed before a mark cannot satisfy a later
  // wait.
  auto saw = [&](const std::string& line, std::size_t after) {
    const std::string out = probe->Output();
    return out.find(line, after) != std::string::npos;
  };
  ASSERT_TRUE(WaitUntil([&] { return saw("available=1\n", 0); }, 20s)) << probe->Output();
  // The mark is taken before the route changes, so the new line cannot be missed. Without it, the
  // last wait would pass at once on the available=1 printed at the start.
  std::size_t mark = probe->Output().size();
  ASSERT_TRUE(GoOffline());
  ASSERT_TRUE(WaitUntil([&] { return saw("available=0\n", mark); }, 20s)) << probe->Output();
  mark = probe->Output().size();
  ASSERT_TRUE(GoOnline());
  EXPECT_TRUE(WaitUntil([&] { return saw("available=1\n", mark); }, 20s)) << probe->Output();
}

TEST_F(SandboxTest, UrlsHandedToTheSystemLauncherReachTheTestBrowser) {
  const std::vector<std::string> urls{"https://example.org/x", "http://" + hosts().foreign + "/a?b=c",
                                      "mailto:destek@" + hosts().main, "tel:+902120000000", "sms:+905550000000"};
  for (const std::string& url : urls) {
    RunResult open = RunInside({"gio", "open", url}, 20s);
    EXPECT_TRUE(open.ok()) << url << ": " << open.err;
    // Waiting for each URL before opening the next fixes the order, which the whole-list
    // comparison below depends on. That comparison also catches duplicates and altered URLs.
    EXPECT_TRUE(WaitForBrowserUrl(url, 10s)) << url;
  }
  EXPECT_EQ(BrowserUrls(), urls);
}

TEST_F(SandboxTest, TestBrowserFollowsTheSignInPageToTheLoopbackReceiver) {
  // A stand-in for the app's one-shot receiver: any HTTP server on loopback that logs requests.
  std::unique_ptr<InsideProcess> receiver =
      StartInside({"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", "54321"}, "receiver");
  ASSERT_TRUE(receiver);
  // Without -f, curl succeeds on any HTTP answer, so this only waits until the server is
  // listening. The browser must not be sent there earlier.
  ASSERT_TRUE(WaitUntil([&] { return RunInside({"curl", "-s", "-o", "/dev/null", "http://127.0.0.1:54321/"}, 5s).ok(); },
                        20s));
  // The challenge is the unpadded base64url form of the verifier's SHA-256 hash, as S256 requires,
  // so the pair matches in the "ok" check below.
  const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";  // RFC 7636, appendix B
  const std::string state = "c3RhdGUtdG9rZW4tZm9yLXRoZS1zYW5kYm94LXRlc3Q";
  const std::string page = hosts().Https("/giris/uygulama") + "?state=" + state + "&code_challenge=" + challenge +
                           "&code_challenge_method=S256&port=54321";
  ASSERT_TRUE(RunInside({"gio", "open", page}, 20s).ok());
  // An entry here means the browser has already been through the sign-in page and reached the
  // receiver, so the sign-in record and the receiver's log can be read without more waiting.
  ASSERT_TRUE(WaitUntil([&] { return !BrowserFollowed().empty(); }, 30s));

  std::vector<nlohmann::json> signIns = service().SignIns();
  ASSERT_EQ(signIns.size(), 1u);
  const std::string code = signIns[0].at("code");
  EXPECT_EQ(signIns[0].at("code_challenge"), challenge);
  EXPECT_EQ(signIns[0].at("port"), 54321);
  // python's server has no such page: 404 is its answer, what counts is that the request got there.
  EXPECT_EQ(BrowserFollowed()[0], "404 http://127.0.0.1:54321/google-sign-in?state=" + state + "&code=" + code);
  // http.server writes its request log to stderr, hence the .err file.
  std::ifstream log(sandbox().workdir() / "logs" / "receiver.err");
  std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_THAT(logged, HasSubstr("GET /google-sign-in?state=" + state + "&code=" + code));

  auto verify = [&](const std::string& candidate) {
    return service().Post("/verify", {{"code", code}, {"code_verifier", candidate}}).body.value("verdict", "");
  };
  // The order matters. 43 characters is the shortest verifier PKCE allows, so this one is well
  // formed but wrong, while "short" fails on its form. Neither attempt uses up the code, as the
  // right verifier still gets "ok" after them; that success does, so repeating it gives
  // "already_used".
  EXPECT_EQ(verify(std::string(43, 'A')), "mismatch");
  EXPECT_EQ(verify("short"), "malformed_verifier");
  EXPECT_EQ(verify(verifier), "ok");
  EXPECT_EQ(verify(verifier), "already_used");
}

TEST_F(SandboxTest, ServiceStopsAndStartsAgain) {
  auto fetch = [&] { return RunInside({"curl", "-sS", "-o", "/dev/null", hosts().Https("/")}, 20s); };
  ASSERT_TRUE(fetch().ok());
  ASSERT_TRUE(StopService());
  // Exit code 7 is curl's failure to connect. The host name must therefore still resolve while the
  // service is down, or the code would be 6.
  EXPECT_EQ(fetch().exitCode, 7) << "connection should be refused";
  ASSERT_TRUE(StartService());
  EXPECT_TRUE(fetch().ok());
}

TEST_F(SandboxTest, AccessibilityBusAndScreenshotsWork) {
  // Any GTK program on this display shows up on the accessibility bus.
  std::unique_ptr<InsideProcess> probe =
      StartInside({TILVESEN_E2E_WEBKIT_PROBE, hosts().Https("/"), "90", "stay"}, "webkit-probe");
  ASSERT_TRUE(probe);
  EXPECT_TRUE(WaitForAccessibleWindow("WebKit probe", 45s)) << AccessibleTree();
  EXPECT_TRUE(WaitForMappedWindow("WebKit probe", 20s));
  EXPECT_TRUE(WaitUntil([&] { return probe->Output() == "status=200\n"; }, 30s)) << probe->Output();
  // The web content's own tree is on the bus too: the page's document, named after its title.
  EXPECT_TRUE(WaitForAccessibleName("Ana sayfa – Tilvesen", 10s)) << AccessibleTree();
  // Painting follows the load a little later; a blank display compresses to a couple of KiB.
  std::optional<fs::path> shot;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shot = Screenshot("probe");
        return shot && fs::file_size(*shot) > 20000;
      },
      20s, 500ms));
}

TEST_F(SandboxTest, KillingTheWebProcessLeavesTheProgramRunning) {
  // "stay" is needed: without it the probe would quit after printing its status, leaving no web
  // process to kill and no program to find running.
  std::unique_ptr<InsideProcess> probe =
      StartInside({TILVESEN_E2E_WEBKIT_PROBE, hosts().Https("/"), "90", "stay"}, "webkit-probe");
  ASSERT_TRUE(probe);
  ASSERT_TRUE(WaitUntil([&] { return probe->Output() == "status=200\n"; }, 45s)) << probe->Output();
  EXPECT_TRUE(KillWebProcess());
  // The brackets keep the search from matching a process that merely carries this pattern in its
  // arguments: the regular expression matches "WebKitWebProcess", not the literal
  // "[W]ebKitWebProcess".
  EXPECT_FALSE(RunInside({"pgrep", "-f", "[W]ebKitWebProcess"}, 10s).ok()) << "no web process is left";
  EXPECT_TRUE(probe->Running());
  // A second kill must report failure, which shows that the true result above meant a process was
  // really found.
  EXPECT_FALSE(KillWebProcess()) << "nothing left to kill";
}

// Teardown ends every process of the namespace and removes the work folder.
TEST(SandboxLifetime, NothingIsLeftRunning) {
  Sandbox::Outcome outcome = Sandbox::Outcome::kFailed;
  std::string reason;
  std::unique_ptr<Sandbox> sandbox = Sandbox::Create({TILVESEN_E2E_SANDBOX_DIR, TILVESEN_E2E_STAND_IN}, outcome, reason);
  // Only an unavailable sandbox skips the test; any other missing sandbox fails it below with the
  // reason.
  if (outcome == Sandbox::Outcome::kUnavailable) {
    GTEST_SKIP() << reason;
  }
  ASSERT_TRUE(sandbox) << reason;
  // Something that would outlive an ordinary teardown: an orphan started in the background.
  ASSERT_TRUE(sandbox->Run({"sh", "-c", "setsid sleep 600 >/dev/null 2>&1 &"}, 10s).ok());
  // The path and the namespace are read now because the sandbox object is gone when they are
  // checked.
  const fs::path work = sandbox->workdir();
  const std::string pidNamespace = fs::read_symlink("/proc/" + std::to_string(sandbox->init()) + "/ns/pid");
  // Counts the processes whose ns/pid link names the sandbox's PID namespace. The scan runs over
  // the outer /proc, so it still works once the sandbox has ended.
  auto members = [&] {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      std::error_code error;
      // The error_code overload matters: /proc also holds entries that are not processes, and a
      // process may exit during the scan. Those are not counted instead of throwing.
      const fs::path link = fs::read_symlink(entry.path() / "ns" / "pid", error);
      count += (!error && link.string() == pidNamespace) ? 1 : 0;
    }
    return count;
  };
  // Also proves that the count finds processes at all; otherwise the zero below would mean
  // nothing.
  EXPECT_GE(members(), 5);  // first process, service, Xvfb, buses, sleep
  // The checks follow with no wait, so the destructor must not return before the processes have
  // ended and the folder is removed.
  sandbox.reset();
  EXPECT_EQ(members(), 0);
  EXPECT_FALSE(fs::exists(work));
}

}  // namespace
}  // namespace tilvesen::e2e
