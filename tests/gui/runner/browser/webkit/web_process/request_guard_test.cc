// The browser's request guard against the URL rules' own case table, in both frame kinds: no
// address the rules refuse leaves the browser, and every address they allow does. The session
// sends everything through the fixture's server as its proxy, which sees each request and
// connection that leaves.
#include "gui/runner/browser/webkit/webkit_backend_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "unit/runner/host/url_rules_cases.h"
#include "host/url_rules.h"

namespace tilvesen::browser {
namespace {

using host::cases::kFrames;
using host::cases::kMain;

// Only addresses with a host reach the network; the rest make no request to refuse.
bool MakesRequest(const std::string& url) {
  const host::ParsedUrl parsed = host::ParseUrl(url);
  return (parsed.scheme == "http" || parsed.scheme == "https") && !parsed.host.empty();
}

// Fresh: the environment starts its engine; prepared: the engine started before the rules were
// known, and they reach its web process by message.
class RequestGuardTest : public WebKitBackendTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool PrepareFirst() const override { return GetParam(); }
  std::optional<RequestRules> Rules() const override {
    return RequestRules{{kMain.begin(), kMain.end()}, {kFrames.begin(), kFrames.end()}};
  }

  void SetUp() override {
    WebKitBackendTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    g_signal_connect(server_.get(), "request-read", G_CALLBACK(OnRequestRead), this);
    auto* controller = static_cast<BrowserController*>(controller_.get());
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port_);
    WebKitNetworkProxySettings* settings =
        webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(
        controller->page()->website_data_manager(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
  }

  static void OnRequestRead(SoupServer*, SoupServerMessage* message, gpointer data) {
    auto* self = static_cast<RequestGuardTest*>(data);
    GUri* uri = soup_server_message_get_uri(message);
    const char* host = uri != nullptr ? g_uri_get_host(uri) : nullptr;
    self->proxied_.push_back(host != nullptr ? host : "");
  }

  WebKitWebView* View() const {
    auto* controller = static_cast<BrowserController*>(controller_.get());
    return controller->page()->widget();
  }

  std::vector<std::string> proxied_;  // the host of each request that left
};

TEST_P(RequestGuardTest, TopDocumentsAreRefusedExactlyWhereTheRulesRefuseThem) {
  // Navigations the page starts: an address the view is handed is connected to before any
  // decision, which is why the host judges those itself first.
  webkit_web_view_load_html(View(), "<html><body>top</body></html>", "https://m.example/");
  ASSERT_TRUE(WaitForCompletions(1));
  int compared = 0;
  for (const auto& c : host::cases::kMainCases) {
    if (!MakesRequest(c.url)) {
      continue;
    }
    SCOPED_TRACE(c.url);
    const std::size_t starts = main_starts_.size();
    const std::size_t done = completions_.size();
    proxied_.clear();
    web_view_->ExecuteScript("location.href = " + nlohmann::json(c.url).dump() + ";");
    // An address the engine cannot parse is never loaded at all.
    if (!RunUntil([&] { return completions_.size() > done; }, 4000)) {
      EXPECT_EQ(main_starts_.size(), starts) << "started but never completed";
      continue;
    }
    ASSERT_GT(main_starts_.size(), starts);
    // The engine's own form of the address is what the rules judge.
    const std::string requested = main_starts_[starts];
    const bool allowed = host::ClassifyMainUrl(requested, kMain) == host::UrlDisposition::Allow;
    const WebErrorStatus status = completions_[done].web_error_status;
    if (allowed && status == WebErrorStatus::Unknown && proxied_.empty()) {
      // The engine could not use the address (a port it reads as out of range): no request.
      continue;
    }
    EXPECT_EQ(!proxied_.empty(), allowed)
        << requested << " status " << static_cast<int>(status) << " first seen "
        << (proxied_.empty() ? "" : proxied_[0]);
    ++compared;
  }
  EXPECT_GE(compared, 12);
}

TEST_P(RequestGuardTest, FrameDocumentsAreRefusedExactlyWhereTheRulesRefuseThem) {
  webkit_web_view_load_html(View(), "<html><body>top</body></html>", "https://m.example/");
  ASSERT_TRUE(WaitForCompletions(1));
  int compared = 0;
  for (const auto& c : host::cases::kFrameCases) {
    if (!MakesRequest(c.url)) {
      continue;
    }
    SCOPED_TRACE(c.url);
    const std::size_t messages = messages_.size();
    const std::size_t frames = frame_starts_.size();
    proxied_.clear();
    // The page reports the frame's address in the engine's own form.
    web_view_->ExecuteScript(
        "(() => { const f = document.createElement('iframe');"
        "f.src = " +
        nlohmann::json(c.url).dump() +
        ";"
        "document.body.appendChild(f); window.chrome.webview.postMessage(f.src); })();");
    ASSERT_TRUE(RunUntil([&] { return messages_.size() > messages; }));
    const std::string requested =
        nlohmann::json::parse(messages_[messages].json).get<std::string>();
    const bool allowed = host::IsAllowedFrameUrl(requested, kFrames);
    // Either it leaves, or it is refused (reported at once) or blocked as mixed content (not).
    RunUntil(
        [&] {
          return !proxied_.empty() ||
                 std::find(frame_starts_.begin() + static_cast<std::ptrdiff_t>(frames),
                           frame_starts_.end(), requested) != frame_starts_.end();
        },
        3000);
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(!proxied_.empty(), allowed) << requested;
    ++compared;
  }
  EXPECT_GE(compared, 6);
}

TEST_P(RequestGuardTest, ARefusedLinkIsNeitherRequestedNorConnectedTo) {
  webkit_web_view_load_html(
      View(), "<html><body><a id=a href='https://other.example/x'>x</a></body></html>",
      "https://m.example/");
  ASSERT_TRUE(WaitForCompletions(1));
  proxied_.clear();
  // A real click: the engine would open a connection for it before any decision.
  web_view_->ExecuteScript(
      "const r = document.getElementById('a').getBoundingClientRect();"
      "document.getElementById('a').dispatchEvent(new MouseEvent('click', {bubbles: true,"
      "  cancelable: true, clientX: r.left + 2, clientY: r.top + 2}));");
  ASSERT_TRUE(RunUntil([&] { return completions_.size() > 1; }));
  RunUntil([] { return false; }, 1000);
  EXPECT_TRUE(proxied_.empty()) << proxied_.front();
  EXPECT_EQ(main_starts_.back(), "https://other.example/x");
}

TEST_P(RequestGuardTest, AnAddressTheDelegateRefusesIsNeverHandedToTheEngine) {
  cancel_main_ = [](const std::string& uri) { return uri == "https://other.example/"; };
  web_view_->Navigate("https://other.example/");
  ASSERT_TRUE(WaitForCompletions(1));
  RunUntil([] { return false; }, 1000);
  EXPECT_TRUE(proxied_.empty()) << proxied_.front();
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::OperationCanceled);
  EXPECT_EQ(main_starts_, std::vector<std::string>{"https://other.example/"});
}

TEST_P(RequestGuardTest, NewRulesReachTheRunningWebProcess) {
  webkit_web_view_load_html(View(), "<html><body>top</body></html>", "https://m.example/");
  ASSERT_TRUE(WaitForCompletions(1));
  auto go = [&](const std::string& url) {
    proxied_.clear();
    const std::size_t done = completions_.size();
    web_view_->ExecuteScript("location.href = " + nlohmann::json(url).dump() + ";");
    return RunUntil([&] { return completions_.size() > done; });
  };
  ASSERT_TRUE(go("https://other.example/"));
  EXPECT_TRUE(proxied_.empty());
  environment_->SetRequestRules({{"m.example", "other.example"}, {"m.example"}});
  ASSERT_TRUE(go("https://other.example/"));
  EXPECT_EQ(proxied_, std::vector<std::string>{"other.example"});
}

struct Process {
  int parent = 0;
  std::string name;
};

// The processes running now, by id: their parent and command name.
std::map<int, Process> Processes() {
  std::map<int, Process> processes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
      continue;
    }
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    processes[std::stoi(id)] = {parent, line.substr(open + 1, close - open - 1)};
  }
  return processes;
}

// The guard does its work from inside the web processes' sandbox: each web process of this
// browser runs under the sandbox's launcher, and a refused document still never leaves.
TEST_P(RequestGuardTest, TheGuardWorksInsideTheWebProcessSandbox) {
  EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(View())));
  webkit_web_view_load_html(View(), "<html><body>top</body></html>", "https://m.example/");
  ASSERT_TRUE(WaitForCompletions(1));
  proxied_.clear();
  web_view_->ExecuteScript("location.href = 'https://other.example/';");
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_EQ(completions_[1].web_error_status, WebErrorStatus::OperationCanceled);
  EXPECT_TRUE(proxied_.empty()) << proxied_.front();

  const std::map<int, Process> processes = Processes();
  int web_processes = 0;
  for (const auto& [id, process] : processes) {
    // The kernel keeps 15 characters of a command's name.
    if (process.name != std::string("WebKitWebProcess").substr(0, 15)) {
      continue;
    }
    bool sandboxed = false;
    bool ours = false;
    for (int at = process.parent; at > 1 && processes.count(at) != 0;
         at = processes.at(at).parent) {
      sandboxed = sandboxed || processes.at(at).name == "bwrap";
      if (at == getpid()) {
        ours = true;
        break;
      }
    }
    if (ours) {
      ++web_processes;
      EXPECT_TRUE(sandboxed) << "web process " << id << " runs outside the sandbox";
    }
  }
  EXPECT_GE(web_processes, 1);
}

TEST(RequestGuardMissing, AnEnvironmentWithRulesIsNotMadeWithoutTheGuard) {
  gtk_init(nullptr, nullptr);
  GtkOverlay* overlay = GTK_OVERLAY(g_object_ref_sink(gtk_overlay_new()));
  BrowserBackend backend(overlay, "/nonexistent/web-process");
  bool called = false;
  EXPECT_EQ(
      backend.CreateEnvironment({{}, RequestRules{{"m.example"}, {}}},
                                [&](ResultCode, std::shared_ptr<Environment>) { called = true; }),
      kFail);
  RunUntil([] { return false; }, 100);
  EXPECT_FALSE(called);
  g_object_unref(overlay);
}

INSTANTIATE_TEST_SUITE_P(FreshAndPrepared, RequestGuardTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Prepared" : "Fresh";
                         });

}  // namespace
}  // namespace tilvesen::browser
