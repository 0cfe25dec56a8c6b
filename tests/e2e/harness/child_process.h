#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilvesen::e2e {

struct RunResult {
  int exitCode = -1;  // 128 + signal when killed; -1 when it could not start
  bool timedOut = false;
  std::string out;
  std::string err;

  bool ok() const { return exitCode == 0 && !timedOut; }
};

// A program started with exactly the given environment, in its own process group, that is
// killed when the harness dies. Destruction kills the group and reaps the process.
class ChildProcess {
 public:
  // outFd/errFd: where its stdout and stderr go (-1: /dev/null). They are not taken over.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                             int outFd, int errFd, std::string& error);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once it has ended within `bound`, else none.
  std::optional<int> Wait(std::chrono::milliseconds bound);
  bool HasExited() { return Wait(std::chrono::milliseconds(0)).has_value(); }
  void SignalGroup(int signal) const;

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  pid_t pid_;
  std::optional<int> status_;
};

// Runs a program to its end, at most `bound`, and captures its output.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              std::chrono::milliseconds bound);

}  // namespace tilvesen::e2e
