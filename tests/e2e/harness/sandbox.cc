/*
 * Builds a private namespace through the "namespace" script and runs programs in it from outside.
 * Create starts the script, waits for its "ready" file, then finds the first process inside; the
 * later steps rely on that pid and on the session environment read after it. Run and Start put the
 * same nsenter prefix and a cleared environment before a command, one waiting for its end and the
 * other returning a handle. An InsideProcess refers back to its Sandbox to send signals, so it
 * must be destroyed first. The work folder holds logs and pid files and goes with the Sandbox.
 */
#include "e2e/harness/sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::vector<std::string>& BaseEnvironment() {
  static const std::vector<std::string> env{"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
                                            "LANG=C.UTF-8"};
  return env;
}

// A file that is missing or cannot be opened reads as empty text, which callers such as Stop and
// Create treat as "nothing there yet".
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

// Later KEY=VALUE entries replace earlier ones with the same key.
std::vector<std::string> Merge(std::vector<std::string> base, const std::vector<std::string>& extra) {
  // The key keeps its '=', so "LANG=tr_TR.UTF-8" removes "LANG=C.UTF-8" but leaves a "LANGUAGE="
  // entry alone.
  for (const std::string& entry : extra) {
    const std::string key = entry.substr(0, entry.find('=') + 1);
    std::erase_if(base, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
    base.push_back(entry);
  }
  return base;
}

std::string Seconds(std::chrono::milliseconds bound) {
  // Rounds up to whole seconds, so 1500 ms gives (1500 + 999) / 1000 = 2. The floor of 1 matters
  // because timeout takes 0 as no limit at all.
  return std::to_string(std::max<long long>(1, (bound.count() + 999) / 1000));
}

}  // namespace

std::unique_ptr<Sandbox> Sandbox::Create(const Paths& paths, Outcome& outcome, std::string& reason) {
  // Failure is assumed from the start, so an early return only has to set the reason. A refused
  // check alone changes this to kUnavailable.
  outcome = Outcome::kFailed;
  const std::string namespaceScript = (paths.scripts / "namespace").string();
  RunResult check = e2e::Run({namespaceScript, "check", paths.display}, BaseEnvironment(), 30s);
  if (!check.ok()) {
    outcome = Outcome::kUnavailable;
    reason = Trimmed(check.out.empty() ? check.err : check.out);
    return nullptr;
  }
  if (!fs::exists(paths.standIn)) {
    reason = "the stand-in service is not built: " + paths.standIn.string();
    return nullptr;
  }
  // Outside /tmp: the sandbox mounts a private /tmp of its own.
  const char* base = std::getenv("TILVESEN_E2E_WORK");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/var/tmp") + "/tilvesen-e2e-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so from here on pattern is the real
  // path.
  if (mkdtemp(pattern.data()) == nullptr) {
    reason = "cannot make a work folder " + pattern;
    return nullptr;
  }
  // The Sandbox owns the folder from here: an early return destroys it and removes the folder.
  // That is why the failure paths below read the log or the "failed" file into reason before
  // returning.
  std::unique_ptr<Sandbox> sandbox(new Sandbox(paths, pattern));
  sandbox->userNamespace_ = Trimmed(check.out) == "user";
  fs::create_directories(sandbox->work_ / "logs");

  const fs::path log = sandbox->work_ / "logs" / "sandbox.log";
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  std::string error;
  sandbox->namespace_ = ChildProcess::Start(
      {namespaceScript, "run", sandbox->work_.string(), paths.standIn.string(), "--display", paths.display},
      BaseEnvironment(), logFd, logFd, error);
  if (logFd >= 0) {
    close(logFd);
  }
  if (!sandbox->namespace_) {
    reason = "cannot start the namespace: " + error;
    return nullptr;
  }

  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // The script reports through files: "ready" ends the wait and "failed" carries its reason. The
  // exit check catches a script that died without writing either, and the deadline one that hangs.
  while (!fs::exists(sandbox->work_ / "ready")) {
    if (fs::exists(sandbox->work_ / "failed")) {
      reason = "the sandbox failed: " + Trimmed(ReadFile(sandbox->work_ / "failed"));
      return nullptr;
    }
    if (sandbox->namespace_->HasExited()) {
      reason = "the sandbox ended early: " + Trimmed(ReadFile(log));
      return nullptr;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      reason = "the sandbox was not ready within 60 s: " + Trimmed(ReadFile(log));
      return nullptr;
    }
    std::this_thread::sleep_for(20ms);
  }
  const pid_t unshare = sandbox->namespace_->pid();
  // The kernel lists a thread's child pids here, separated by spaces, and atoi takes the first. An
  // empty or unreadable list gives 0, which is refused below.
  const std::string children = "/proc/" + std::to_string(unshare) + "/task/" + std::to_string(unshare) + "/children";
  sandbox->init_ = static_cast<pid_t>(std::atoi(ReadFile(children).c_str()));
  if (sandbox->init_ <= 0) {
    reason = "cannot find the namespace's first process";
    return nullptr;
  }
  sandbox->env_ = Lines(ReadFile(sandbox->work_ / "session.env"));
  outcome = Outcome::kReady;
  return sandbox;
}

Sandbox::~Sandbox() { Shutdown(); }

void Sandbox::Shutdown() {
  // Without a first process there is nothing to enter, as when Create gave up early, so the polite
  // request is skipped.
  if (namespace_ && init_ > 0 && !namespace_->HasExited()) {
    // Ask everything but the first process to end, so that servers clean up after themselves.
    Run({"kill", "-TERM", "-1"}, 5s);
    std::this_thread::sleep_for(200ms);
  }
  // The first process dies with unshare, and the kernel then ends every process of the namespace.
  namespace_.reset();
  // Waits until the first process has left /proc, for at most 10 s, so that programs inside are no
  // longer writing to the work folder when it is removed.
  if (init_ > 0) {
    const fs::path proc = "/proc/" + std::to_string(init_);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (fs::exists(proc) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
  }
  std::error_code ignored;
  if (!work_.empty()) {
    fs::remove_all(work_, ignored);
  }
}

std::vector<std::string> Sandbox::Enter() const {
  // Only a prefix: callers append the command after the final "--", which keeps nsenter from
  // reading the command's own flags.
  std::vector<std::string> argv{"/usr/bin/nsenter", "--target", std::to_string(init_)};
  if (userNamespace_) {
    // Already root inside through the map; nsenter must not try setgroups, which the map denies.
    argv.push_back("--user");
    argv.push_back("--preserve-credentials");
  }
  for (const char* flag : {"--net", "--mount", "--pid", "--wd=/", "--"}) {
    argv.push_back(flag);
  }
  return argv;
}

std::vector<std::string> Sandbox::Environment(const std::vector<std::string>& extra) const {
  // Later layers win: the fixed base, then the session's entries, then the caller's. A test's
  // "LANG=tr_TR.UTF-8" therefore beats both.
  return Merge(Merge(BaseEnvironment(), env_), extra);
}

std::string Sandbox::Value(const std::string& key) const {
  for (const std::string& entry : env_) {
    // Comparing with the '=' included keeps a key from matching a longer one. A missing key and an
    // empty value both give an empty string.
    if (entry.rfind(key + "=", 0) == 0) {
      return entry.substr(key.size() + 1);
    }
  }
  return {};
}

RunResult Sandbox::Run(const std::vector<std::string>& argv, std::chrono::milliseconds bound,
                       const std::vector<std::string>& extraEnv) const {
  std::vector<std::string> command = Enter();
  command.push_back("/usr/bin/env");
  command.push_back("-i");
  for (const std::string& entry : Environment(extraEnv)) {
    command.push_back(entry);
  }
  // The bound is kept inside too: killing nsenter alone would leave the program running.
  for (const char* part : {"timeout", "-s", "KILL"}) {
    command.push_back(part);
  }
  command.push_back(Seconds(bound));
  command.insert(command.end(), argv.begin(), argv.end());
  // The outer limit is 5 s longer so that the inner one normally strikes first. With a bound of 10
  // s, timeout kills the program at 10 s and nsenter is given up at 15 s.
  return e2e::Run(command, BaseEnvironment(), bound + 5s);
}

std::unique_ptr<InsideProcess> Sandbox::Start(const std::vector<std::string>& argv, const std::string& name,
                                              const std::vector<std::string>& extraEnv, std::string& error) const {
  const fs::path pidFile = work_ / (name + ".pid");
  const fs::path out = work_ / "logs" / (name + ".out");
  const fs::path err = work_ / "logs" / (name + ".err");
  std::vector<std::string> command = Enter();
  command.push_back("/usr/bin/env");
  command.push_back("-i");
  for (const std::string& entry : Environment(extraEnv)) {
    command.push_back(entry);
  }
  // Notes its pid inside the namespace, so that it can be stopped from outside.
  for (const char* part : {"/bin/sh", "-c", "echo $$ > \"$0\"; exec \"$@\""}) {
    command.push_back(part);
  }
  // sh takes the first argument after its script as $0, here the pid file, and the rest as "$@".
  // Since exec keeps the pid, the number written by the shell is the program's own.
  command.push_back(pidFile.string());
  command.insert(command.end(), argv.begin(), argv.end());
  const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  std::unique_ptr<ChildProcess> entry = ChildProcess::Start(command, BaseEnvironment(), outFd, errFd, error);
  // The child has its own copies by now, so these are closed whether or not the start worked.
  for (int fd : {outFd, errFd}) {
    if (fd >= 0) {
      close(fd);
    }
  }
  if (!entry) {
    return nullptr;
  }
  return std::make_unique<InsideProcess>(*this, std::move(entry), pidFile, out);
}

void Sandbox::KeepArtifacts(const fs::path& to) const {
  std::error_code ignored;
  // Clears what an earlier run left at the target. Errors are ignored throughout, so one absent
  // file does not stop the others from being copied. Call it while the Sandbox lives, as its end
  // deletes the source.
  fs::remove_all(to, ignored);
  fs::create_directories(to, ignored);
  fs::copy(work_ / "logs", to / "logs", fs::copy_options::recursive, ignored);
  for (const char* file : {"browser-urls.log", "browser-follow.log", "session.env"}) {
    fs::copy(work_ / file, to / file, ignored);
  }
}

void InsideProcess::Stop(std::chrono::milliseconds grace) {
  if (entry_->HasExited()) {
    return;
  }
  const std::string pid = Trimmed(ReadFile(pidFile_));
  // Only a plain number is passed to kill. The file may still be empty if the shell has not
  // written it, and then the fallback at the end applies.
  if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos) {
    // The pid counts only within the namespace, so kill has to run inside as well.
    sandbox_.Run({"kill", "-TERM", pid}, 5s);
    if (entry_->Wait(grace)) {
      return;
    }
    sandbox_.Run({"kill", "-KILL", pid}, 5s);
    if (entry_->Wait(5s)) {
      return;
    }
  }
  // Last resort from outside, when no pid was noted or the program outlasted both signals: this
  // kills the process group of nsenter itself.
  entry_->SignalGroup(SIGKILL);
  entry_->Wait(5s);
}

std::string InsideProcess::Output() const { return ReadFile(outFile_); }

}  // namespace tilvesen::e2e
