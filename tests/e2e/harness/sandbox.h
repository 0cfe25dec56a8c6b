#pragma once

#include "e2e/harness/child_process.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tilvesen::e2e {

class Sandbox;

// A long-running program inside a sandbox. Its output goes to WORKDIR/logs/<name>.out and .err.
class InsideProcess {
 public:
  InsideProcess(const Sandbox& sandbox, std::unique_ptr<ChildProcess> entry, std::filesystem::path pidFile,
                std::filesystem::path outFile)
      : sandbox_(sandbox), entry_(std::move(entry)), pidFile_(std::move(pidFile)), outFile_(std::move(outFile)) {}
  ~InsideProcess() { Stop(std::chrono::seconds(3)); }
  InsideProcess(const InsideProcess&) = delete;
  InsideProcess& operator=(const InsideProcess&) = delete;

  bool Running() { return !entry_->HasExited(); }
  std::optional<int> Wait(std::chrono::milliseconds bound) { return entry_->Wait(bound); }
  // SIGTERM, then SIGKILL when it has not ended within `grace`.
  void Stop(std::chrono::milliseconds grace);
  std::string Output() const;

 private:
  const Sandbox& sandbox_;
  std::unique_ptr<ChildProcess> entry_;  // nsenter, which lives as long as the program inside
  std::filesystem::path pidFile_;
  std::filesystem::path outFile_;
};

// One private namespace (network, mounts, processes; a user namespace too when not root) with
// the stand-in service, a display, a session bus and the accessibility bus in it. Destruction
// ends every process in it.
class Sandbox {
 public:
  enum class Outcome { kReady, kUnavailable, kFailed };

  struct Paths {
    std::filesystem::path scripts;  // tests/e2e/sandbox
    std::filesystem::path standIn;  // the stand-in service program
    std::string display = "xvfb";   // or "wayland": a headless compositor and no X server
  };

  static std::unique_ptr<Sandbox> Create(const Paths& paths, Outcome& outcome, std::string& reason);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& workdir() const { return work_; }
  // The namespace's first process, as seen from outside.
  pid_t init() const { return init_; }
  const std::filesystem::path& scripts() const { return paths_.scripts; }
  // The session's environment (HOME, XDG_*, DISPLAY, buses) plus `extra` (KEY=VALUE, overriding).
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;
  std::string Value(const std::string& key) const;

  // Runs a program inside to its end; it is killed inside when `bound` has passed.
  RunResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds bound,
                const std::vector<std::string>& extraEnv = {}) const;
  std::unique_ptr<InsideProcess> Start(const std::vector<std::string>& argv, const std::string& name,
                                       const std::vector<std::string>& extraEnv, std::string& error) const;
  // Copies logs and the browser's records to `to`, for a failed test.
  void KeepArtifacts(const std::filesystem::path& to) const;

 private:
  Sandbox(Paths paths, std::filesystem::path work) : paths_(std::move(paths)), work_(std::move(work)) {}
  std::vector<std::string> Enter() const;
  void Shutdown();

  Paths paths_;
  std::filesystem::path work_;
  std::unique_ptr<ChildProcess> namespace_;  // unshare; its child is the namespace's first process
  pid_t init_ = 0;
  bool userNamespace_ = false;
  std::vector<std::string> env_;
};

}  // namespace tilvesen::e2e
