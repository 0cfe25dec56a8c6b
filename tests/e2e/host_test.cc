// The web view host with the real program and the real browser engine: a test app library
// (tests/fixtures/host_app) sends the channel's commands and records every event and reply.
#include "e2e_test.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Match = std::function<bool(const json&)>;

// Web error statuses and HTTP facts the host reports.
constexpr int kCertificateCommonNameIsIncorrect = 1;
constexpr int kCannotConnect = 12;
constexpr int kHostNameNotResolved = 13;
constexpr int kOperationCanceled = 14;

constexpr std::size_t kMessageLimit = 1048576;  // UTF-16 code units of the message's JSON text

// A main host that no name server knows, and one that resolves to the stand-in, whose certificate
// does not name it.
const std::string kUnknownHost = "bilinmeyen.example";
const std::string kWrongNameHost = "yanlis-ad.example";

// Text the app would send: a name and version, then the details in brackets.
const std::string kUserAgentSuffix =
    "TilvesenApp/6.3.0 (platform=linux; app_version=6.3.0; app_build=63000; os_version=12)";

std::size_t Utf16Units(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char byte : utf8) {
    if ((byte & 0xC0) != 0x80) {
      units += byte >= 0xF0 ? 2 : 1;
    }
  }
  return units;
}

Match IsEvent(std::string name, Match args = nullptr) {
  return [name = std::move(name), args = std::move(args)](const json& line) {
    return line.value("event", std::string()) == name && line.contains("args") && line.at("args").is_object() &&
           (!args || args(line.at("args")));
  };
}

Match WithUrl(std::string url) {
  return [url = std::move(url)](const json& args) { return args.value("url", std::string()) == url; };
}

Match IsReply(std::string method) {
  return [method = std::move(method)](const json& line) { return line.value("reply", std::string()) == method; };
}

class HostTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    if (!fs::exists(E2eTest::AppPath()) || !fs::exists(TILVESEN_E2E_HOST_APP)) {
      GTEST_SKIP() << "tilvesen or the host fixture is not built";
    }
  }

  void TearDown() override {
    if (commands_ >= 0) {
      close(commands_);
      commands_ = -1;
    }
    if (runner_) {
      runner_->Stop(5s);
      runner_.reset();
    }
    if (HasFailure() && !folder_.empty()) {
      std::error_code ignored;
      fs::copy(folder_ / "events.jsonl", sandbox().workdir() / "logs" / "host-events.jsonl", ignored);
    }
    E2eTest::TearDown();
  }

  // A copy of the program whose data folder holds the host fixture as its app library, started
  // inside with its command pipe and event log in the work folder (which the sandbox sees; its
  // /tmp is private).
  bool StartRunner() {
    const fs::path bundle = sandbox().workdir() / "bundle";
    folder_ = sandbox().workdir() / "host";
    const fs::path built = E2eTest::AppPath().parent_path();
    std::error_code error;
    fs::create_directories(bundle / "data", error);
    fs::create_directories(folder_, error);
    fs::copy_file(E2eTest::AppPath(), bundle / "tilvesen", error);
    fs::create_directory_symlink(built / "lib", bundle / "lib", error);
    fs::create_directory_symlink(built / "data" / "assets", bundle / "data" / "assets", error);
    fs::create_symlink(TILVESEN_E2E_HOST_APP, bundle / "data" / "app.so", error);
    if (error) {
      ADD_FAILURE() << "cannot make the bundle: " << error.message();
      return false;
    }
    if (mkfifo((folder_ / "commands").c_str(), 0600) != 0) {
      ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
      return false;
    }
    runner_ = StartInside({(bundle / "tilvesen").string()}, "tilvesen",
                          {"TILVESEN_FIXTURE_DIR=" + folder_.string(), "GST_PLUGIN_PATH=" TILVESEN_E2E_GST_PLUGINS});
    if (!runner_) {
      return false;
    }
    if (!WaitForEvent([](const json& line) { return line.value("started", false); }, 60s)) {
      ADD_FAILURE() << "the host fixture did not start\n" << runner_->Output();
      return false;
    }
    // The fixture holds the pipe open for reading, so this open does not wait.
    commands_ = open((folder_ / "commands").c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (commands_ < 0 || fcntl(commands_, F_SETFL, 0) != 0) {
      ADD_FAILURE() << "cannot open the command pipe: " << std::strerror(errno);
      return false;
    }
    return true;
  }

  bool Send(const std::string& method, const json& args = nullptr) {
    json command{{"method", method}};
    if (!args.is_null()) {
      command["args"] = args;
    }
    const std::string line = command.dump() + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t n = write(commands_, line.data() + written, line.size() - written);
      if (n <= 0) {
        ADD_FAILURE() << "cannot send " << method << ": " << std::strerror(errno);
        return false;
      }
      written += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Script(const std::string& script) { return Send("executeScript", {{"script", script}}); }

  std::vector<json> Events() const {
    std::vector<json> lines;
    std::ifstream in(folder_ / "events.jsonl");
    for (std::string text; std::getline(in, text);) {
      json line = json::parse(text, nullptr, false);
      if (!line.is_discarded()) {
        lines.push_back(std::move(line));
      }
    }
    return lines;
  }

  // The position after the last recorded line: waits that start here see only what comes later.
  std::size_t Mark() const { return Events().size(); }

  // The first line at or after `from` that `match` accepts.
  std::optional<json> WaitForEvent(const Match& match, std::chrono::milliseconds bound, std::size_t from = 0) {
    std::optional<json> found;
    WaitUntil(
        [&] {
          std::vector<json> lines = Events();
          for (std::size_t i = from; i < lines.size(); ++i) {
            if (match(lines[i])) {
              found = std::move(lines[i]);
              return true;
            }
          }
          return false;
        },
        bound, 100ms);
    return found;
  }

  std::vector<json> EventsSince(std::size_t from, const Match& match) const {
    std::vector<json> lines = Events();
    std::vector<json> found;
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (match(lines[i])) {
        found.push_back(lines[i]);
      }
    }
    return found;
  }

  std::string Log(std::size_t from = 0) const {
    std::string text;
    std::vector<json> lines = Events();
    for (std::size_t i = from; i < lines.size(); ++i) {
      std::string line = lines[i].dump();
      if (line.size() > 300) {
        line = line.substr(0, 300) + "…";
      }
      text += line + "\n";
    }
    return text;
  }

  // "create" as the app sends it, with the main hosts and `extraMainHosts`.
  bool Create(const std::vector<std::string>& extraMainHosts = {}) {
    json mainHosts{hosts().main, hosts().www};
    for (const std::string& host : extraMainHosts) {
      mainHosts.push_back(host);
    }
    const json args{{"url", hosts().Https("/")},
                    {"userAgentSuffix", kUserAgentSuffix},
                    {"scripts", json::array()},
                    {"mainHosts", mainHosts},
                    {"frameHosts", {hosts().main, hosts().www, hosts().accounts, hosts().auth}},
                    {"background", {{"$int64", 4294967295LL}}},
                    {"dark", false},
                    {"devTools", false},
                    {"clearCache", false}};
    const std::size_t mark = Mark();
    if (!Send("create", args)) {
      return false;
    }
    std::optional<json> reply = WaitForEvent(IsReply("create"), 30s, mark);
    EXPECT_TRUE(reply) << Log(mark);
    return reply && reply->value("kind", std::string()) == "success";
  }

  // "loadStarted" for `url`, then the "loadFinished" that follows it.
  std::optional<json> WaitForLoad(const std::string& url, std::size_t from, std::chrono::milliseconds bound = 60s) {
    std::optional<json> started = WaitForEvent(IsEvent("loadStarted", WithUrl(url)), bound, from);
    if (!started) {
      ADD_FAILURE() << "no loadStarted for " << url << "\n" << Log(from);
      return std::nullopt;
    }
    std::vector<json> lines = Events();
    std::size_t at = from;
    while (at < lines.size() && lines[at] != *started) {
      ++at;
    }
    std::optional<json> finished = WaitForEvent(IsEvent("loadFinished"), bound, at + 1);
    if (!finished) {
      ADD_FAILURE() << "no loadFinished after loadStarted for " << url << "\n" << Log(from);
      return std::nullopt;
    }
    return finished->at("args");
  }

  // Opens an allowed page and waits until it finished loading successfully.
  bool Open(const std::string& url) {
    const std::size_t mark = Mark();
    if (!Send("load", {{"url", url}})) {
      return false;
    }
    std::optional<json> finished = WaitForLoad(url, mark);
    return finished && finished->value("success", false);
  }

  // The page's own report that its script ran (site.js), from `host`.
  bool WaitForPageScript(const std::string& page, const std::string& host, std::chrono::milliseconds bound = 30s) {
    return WaitUntil(
        [&] {
          for (const json& entry : service().Reports()) {
            const json& report = entry.value("report", json::object());
            if (entry.value("host", std::string()) == host && report.value("kind", std::string()) == "load" &&
                report.value("page", std::string()) == page) {
              return true;
            }
          }
          return false;
        },
        bound, 200ms);
  }

  // Posts `text` from the top page and waits for it: every message posted before it has arrived.
  bool PostMarker(const std::string& text) {
    const std::size_t mark = Mark();
    Script("window.chrome.webview.postMessage(" + json(text).dump() + ");");
    return WaitForEvent(
               IsEvent("webMessage",
                       [&](const json& args) { return args.value("json", std::string()) == json(text).dump(); }),
               30s, mark)
        .has_value();
  }

  // The top page posts its own address: true when it is `url`.
  bool PageIs(const std::string& url) {
    const std::size_t mark = Mark();
    Script("window.chrome.webview.postMessage(location.href);");
    std::optional<json> message = WaitForEvent(IsEvent("webMessage"), 30s, mark);
    EXPECT_TRUE(message) << "the page does not answer\n" << Log(mark);
    return message && message->at("args").value("json", std::string()) == json(url).dump();
  }

  void AddHostsEntry(const std::string& host) {
    std::ofstream hostsFile(sandbox().workdir() / "etc" / "hosts", std::ios::app);
    hostsFile << "127.0.0.1 " << host << "\n";
  }

 private:
  fs::path folder_;  // the fixture's command pipe and event log
  std::unique_ptr<InsideProcess> runner_;
  int commands_ = -1;
};

TEST_F(HostTest, MainHostPagesLoadWithTheirHttpStatus) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  std::optional<json> home = WaitForLoad(hosts().Https("/"), mark);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->value("url", std::string()), hosts().Https("/"));
  EXPECT_TRUE(home->value("success", false));
  EXPECT_EQ(home->value("webErrorStatus", -1), 0);
  EXPECT_EQ(home->value("httpStatusCode", -1), 200);

  std::optional<json> request = WaitForRequest("/", 10s);
  ASSERT_TRUE(request);
  const std::string agent = request->at("headers").value("user-agent", "");
  EXPECT_TRUE(agent.size() > kUserAgentSuffix.size() && agent.ends_with(" " + kUserAgentSuffix)) << agent;

  ASSERT_TRUE(WaitForPageScript("/", hosts().main));
  std::this_thread::sleep_for(1s);  // let the page paint
  Screenshot("home");

  const std::size_t before = Mark();
  ASSERT_TRUE(Send("load", {{"url", hosts().Https("/hata/404")}}));
  std::optional<json> missing = WaitForLoad(hosts().Https("/hata/404"), before);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->value("success", false));
  EXPECT_EQ(missing->value("httpStatusCode", -1), 404);
}

TEST_F(HostTest, NetworkFailuresGiveTheirWebErrorStatus) {
  AddHostsEntry(kWrongNameHost);
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create({kUnknownHost, kWrongNameHost}));
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  struct Case {
    std::string url;
    int status;
    bool stopService;
  };
  const std::vector<Case> cases{
      {"https://" + kUnknownHost + "/", kHostNameNotResolved, false},
      {"https://" + kWrongNameHost + "/", kCertificateCommonNameIsIncorrect, false},
      {hosts().Https("/gorunum"), kCannotConnect, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    if (c.stopService) {
      ASSERT_TRUE(StopService());
    }
    const std::size_t before = Mark();
    ASSERT_TRUE(Send("load", {{"url", c.url}}));
    std::optional<json> finished = WaitForLoad(c.url, before);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->value("success", true));
    EXPECT_EQ(finished->value("webErrorStatus", -1), c.status) << Log(before);
  }
}

TEST_F(HostTest, LinksGetTheVerdictOfTheirUrl) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  const std::string links = hosts().Https("/baglantilar");
  ASSERT_TRUE(Open(links));
  ASSERT_TRUE(WaitForPageScript("/baglantilar", hosts().main));

  auto click = [&](const std::string& id) {
    return Script("document.getElementById(" + json(id).dump() + ").click();");
  };

  // Refused without a word: nothing reaches the app, and the page stays.
  std::size_t before = Mark();
  for (const char* id : {"link-file", "link-data", "link-javascript"}) {
    ASSERT_TRUE(click(id));
    // A navigation the page starts is judged when its load begins; a later click would replace it.
    std::this_thread::sleep_for(1500ms);
  }
  // Handed out: one "openExternal" each, and the page stays.
  const std::vector<std::pair<std::string, std::string>> external{
      {"link-other", "https://" + hosts().foreign + "/makale"},
      {"link-mailto", "mailto:destek@" + hosts().main + "?subject=Merhaba"},
      {"link-tel", "tel:+902120000000"},
      {"link-sms", "sms:+905550000000"},
      {"link-blank-other", "https://" + hosts().foreign + "/yeni"},
  };
  for (const auto& [id, url] : external) {
    SCOPED_TRACE(id);
    const std::size_t at = Mark();
    ASSERT_TRUE(click(id));
    EXPECT_TRUE(WaitForEvent(IsEvent("openExternal", WithUrl(url)), 20s, at)) << Log(at);
  }
  std::this_thread::sleep_for(2s);  // room for anything the refused links might still cause
  EXPECT_TRUE(EventsSince(before, IsEvent("loadStarted")).empty()) << Log(before);
  EXPECT_EQ(EventsSince(before, IsEvent("openExternal")).size(), external.size()) << Log(before);
  EXPECT_TRUE(PageIs(links));

  // An http link to a main host: cancelled, then opened as https.
  before = Mark();
  ASSERT_TRUE(click("link-http"));
  std::optional<json> upgraded = WaitForLoad(hosts().Https("/gorunum"), before);
  ASSERT_TRUE(upgraded);
  EXPECT_TRUE(upgraded->value("success", false));
  EXPECT_TRUE(EventsSince(before, IsEvent("loadStarted", WithUrl("http://" + hosts().main + "/gorunum"))).empty());
  const Match cancelled = [](const json& args) {
    return !args.value("success", true) && args.value("webErrorStatus", -1) == kOperationCanceled;
  };
  EXPECT_FALSE(EventsSince(before, IsEvent("loadFinished", cancelled)).empty())
      << Log(before);

  // Same view: the www host is a main host, and so is a link that asks for a new window.
  for (const auto& [id, url] :
       std::vector<std::pair<std::string, std::string>>{{"link-main", "https://" + hosts().www + "/gorunum"},
                                                        {"link-blank-main", hosts().Https("/gorunum?yeni=1")}}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(Open(links));
    ASSERT_TRUE(WaitForPageScript("/baglantilar", hosts().main));
    before = Mark();
    ASSERT_TRUE(click(id));
    std::optional<json> opened = WaitForLoad(url, before);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->value("success", false));
    EXPECT_EQ(opened->value("url", std::string()), url);
    EXPECT_TRUE(EventsSince(before, IsEvent("openExternal")).empty()) << Log(before);
  }
}

TEST_F(HostTest, FramesLoadOnlyFromFrameHostsAndCannotPostToTheApp) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  ASSERT_TRUE(Open(hosts().Https("/cerceveler")));

  EXPECT_TRUE(WaitForPageScript("/cerceve", hosts().accounts));
  EXPECT_TRUE(WaitForPageScript("/cerceve", hosts().auth));
  // A frame on another host is stopped before its document runs (its first request may go out).
  std::this_thread::sleep_for(2s);
  for (const json& entry : service().Reports()) {
    EXPECT_NE(entry.value("host", std::string()), hosts().foreign) << entry.dump();
  }
  for (const json& request : RequestsFor("/static/site.js")) {
    EXPECT_NE(request.value("host", std::string()), hosts().foreign) << request.dump();
  }

  // A frame of the page's own document loads.
  ASSERT_TRUE(
      Script("var f = document.createElement('iframe');"
             "f.srcdoc = '<script>parent.tilvesenReport({kind: \"srcdoc\"});<\\/script>';"
             "document.body.appendChild(f);"));
  EXPECT_TRUE(WaitForReport([](const json& report) { return report.value("kind", std::string()) == "srcdoc"; }, 20s));

  // A frame on a frame host tries every way to post to the app.
  const std::size_t before = Mark();
  ASSERT_TRUE(
      Script("var f = document.createElement('iframe');"
             "f.src = " +
             json("https://" + hosts().accounts + "/cerceve/mesaj").dump() +
             ";"
             "document.body.appendChild(f);"));
  std::optional<json> tried =
      WaitForReport([](const json& report) { return report.value("kind", std::string()) == "frame-post"; }, 30s);
  ASSERT_TRUE(tried);
  // Its own document's bridge event is the one attempt that always goes out.
  EXPECT_EQ(tried->at("attempts").value("ownEvent", std::string()), "sent") << tried->dump();
  ASSERT_TRUE(PostMarker("after-the-frame"));
  std::this_thread::sleep_for(1s);
  const std::vector<json> messages = EventsSince(before, IsEvent("webMessage"));
  EXPECT_EQ(messages.size(), 1u) << "the frame's attempts: " << tried->dump() << "\n" << Log(before);
}

TEST_F(HostTest, CameraIsAllowedAndGeolocationDenied) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  ASSERT_TRUE(Open(hosts().Https("/kamera")));
  std::optional<json> camera =
      WaitForReport([](const json& report) { return report.value("feature", std::string()) == "camera"; }, 30s);
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->value("outcome", std::string()), "granted");

  ASSERT_TRUE(Open(hosts().Https("/konum")));
  std::optional<json> location =
      WaitForReport([](const json& report) { return report.value("feature", std::string()) == "geolocation"; }, 30s);
  ASSERT_TRUE(location);
  // 1 is PERMISSION_DENIED; a position that is merely unavailable would be 2.
  EXPECT_EQ(location->value("outcome", std::string()), "error:1");
}

TEST_F(HostTest, PageMessagesReachTheAppUpToTheLimitAndRepliesReachThePage) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  ASSERT_TRUE(WaitForPageScript("/", hosts().main));

  std::size_t before = Mark();
  ASSERT_TRUE(Script("window.chrome.webview.postMessage({selam: 'dünya', sayı: 1});"));
  std::optional<json> message = WaitForEvent(IsEvent("webMessage"), 30s, before);
  ASSERT_TRUE(message) << Log(before);
  EXPECT_EQ(json::parse(message->at("args").value("json", std::string()), nullptr, false),
            (json{{"selam", "dünya"}, {"sayı", 1}}));

  // Lengths of the JSON text (the string and its two quotes), in UTF-16 code units: "ş" is one
  // unit (two UTF-8 bytes), "😀" is two (one code point).
  struct Case {
    std::string name;
    std::string expression;
    std::size_t units;
  };
  const std::vector<Case> cases{
      {"ascii-at-limit", "'a'.repeat(1048574)", kMessageLimit},
      {"two-byte-at-limit", "'\\u015f'.repeat(1048574)", kMessageLimit},
      {"ascii-over-limit", "'a'.repeat(1048575)", kMessageLimit + 1},
      {"surrogates-over-limit", "'\\ud83d\\ude00'.repeat(524287) + 'a'", kMessageLimit + 1},
  };
  before = Mark();
  for (const Case& c : cases) {
    ASSERT_TRUE(Script("window.chrome.webview.postMessage(" + c.expression + ");"));
  }
  ASSERT_TRUE(PostMarker("after-the-long-messages"));
  std::vector<std::size_t> arrived;
  for (const json& line : EventsSince(before, IsEvent("webMessage"))) {
    arrived.push_back(Utf16Units(line.at("args").value("json", std::string())));
  }
  const std::size_t markerUnits = json("after-the-long-messages").dump().size();
  EXPECT_EQ(arrived, (std::vector<std::size_t>{kMessageLimit, kMessageLimit, markerUnits}));

  ASSERT_TRUE(
      Script("window.chrome.webview.addEventListener('message', function (e) {"
             "  window.tilvesenReport({kind: 'message', data: e.data}); });"));
  std::this_thread::sleep_for(500ms);  // the listener is in place before the reply is posted
  ASSERT_TRUE(Send("postMessage", {{"json", R"({"id":7,"result":{"ok":true,"metin":"çğü"}})"}}));
  std::optional<json> delivered =
      WaitForReport([](const json& report) { return report.value("kind", std::string()) == "message"; }, 30s);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->at("data"), (json{{"id", 7}, {"result", {{"ok", true}, {"metin", "çğü"}}}}));
}

TEST_F(HostTest, AKilledWebProcessIsReportedAndTheNextLoadWorks) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  const std::size_t before = Mark();
  ASSERT_TRUE(KillWebProcess());
  std::optional<json> failed = WaitForEvent(IsEvent("processFailed"), 30s, before);
  ASSERT_TRUE(failed) << Log(before);
  EXPECT_EQ(failed->at("args").value("kind", -1), 1);

  ASSERT_TRUE(Open(hosts().Https("/gorunum")));
  EXPECT_TRUE(WaitForPageScript("/gorunum", hosts().main));
  EXPECT_EQ(EventsSince(before, IsEvent("processFailed")).size(), 1u) << Log(before);
}

}  // namespace
}  // namespace tilvesen::e2e
