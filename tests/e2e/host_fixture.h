// The web view host with the real program and the real browser engine: a test app library
// (tests/fixtures/host_app) sends the channel's commands and records every event and reply.
#pragma once

#include "e2e/harness/e2e_test.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

namespace tilvesen::e2e {

namespace fs = std::filesystem;
using nlohmann::json;
using Match = std::function<bool(const json&)>;

// Web error statuses and HTTP facts the host reports.
inline constexpr int kCertificateCommonNameIsIncorrect = 1;
inline constexpr int kCannotConnect = 12;
inline constexpr int kHostNameNotResolved = 13;
inline constexpr int kOperationCanceled = 14;

inline constexpr std::size_t kMessageLimit = 1048576;  // UTF-16 code units of the message's JSON text

// A main host that no name server knows, and one that resolves to the stand-in, whose certificate
// does not name it.
inline const std::string kUnknownHost = "bilinmeyen.example";
inline const std::string kWrongNameHost = "yanlis-ad.example";

// Text the app would send: a name and version, then the details in brackets.
inline const std::string kUserAgentSuffix =
    "TilvesenApp/6.3.0 (platform=linux; app_version=6.3.0; app_build=63000; os_version=12)";

inline std::size_t Utf16Units(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char byte : utf8) {
    if ((byte & 0xC0) != 0x80) {
      units += byte >= 0xF0 ? 2 : 1;
    }
  }
  return units;
}

inline Match IsEvent(std::string name, Match args = nullptr) {
  return [name = std::move(name), args = std::move(args)](const json& line) {
    return line.value("event", std::string()) == name && line.contains("args") && line.at("args").is_object() &&
           (!args || args(line.at("args")));
  };
}

inline Match WithUrl(std::string url) {
  return [url = std::move(url)](const json& args) { return args.value("url", std::string()) == url; };
}

inline Match IsReply(std::string method) {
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

}  // namespace tilvesen::e2e
