/*
 * Starts programs with a given environment, waits for them within time limits and collects their
 * output. Start forks and hands back a ChildProcess that owns the pid; Wait reaps it and stores
 * the exit code in status_, which the destructor and SignalGroup check before touching the pid
 * again. Run builds on these: it connects two pipes, reads them while polling for the exit, then
 * kills the group if time runs out.
 */
#include "e2e/harness/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tilvesen::e2e {
namespace {

// The result borrows the strings' own storage, so the vector passed in must outlive it. The
// closing null pointer is how execve finds the end of the list.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) {
    out.push_back(const_cast<char*>(s.c_str()));
  }
  out.push_back(nullptr);
  return out;
}

// Follows the shell's convention: exit(3) gives 3, and death by SIGKILL (9) gives 128 + 9 = 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Setting -1 makes a second Reset or the destructor harmless; otherwise it could close a
  // descriptor that has since reused the number.
  void Reset() {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

// Null means an empty argv or a failed fork. A program that cannot be executed still yields a
// ChildProcess, whose exit code is then 127. execve does not search PATH, so argv[0] has to be a
// path.
std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& env, int outFd, int errFd,
                                                  std::string& error) {
  if (argv.empty()) {
    error = "nothing to run";
    return nullptr;
  }
  // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    // Parent and child both set the group, so it exists before either goes on, whichever runs
    // first.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, the death signal would not come; a changed parent
    // pid reveals that.
    if (getppid() != parent) {
      _exit(127);
    }
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(outFd >= 0 ? outFd : devNull, STDOUT_FILENO);
    dup2(errFd >= 0 ? errFd : devNull, STDERR_FILENO);
    // Runs after the dup2 calls, since the descriptors they copy from may be closed here. The
    // program starts with only 0, 1 and 2 open.
    close_range(3, ~0U, 0);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
  if (status_) {
    return;
  }
  SignalGroup(SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void ChildProcess::SignalGroup(int signal) const {
  // Once reaped, the pid may belong to another process, so nothing is sent.
  if (!status_) {
    kill(-pid_, signal);
    kill(pid_, signal);
  }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!status_) {
    int status = 0;
    // Polled before the deadline is checked, so a bound of zero still makes one real check, which
    // HasExited relies on.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = ExitCodeOf(status);
      break;
    }
    if (done < 0 && errno != EINTR) {
      // Nothing is left to reap, so -1 is stored and later calls return at once.
      status_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              std::chrono::milliseconds bound) {
  RunResult result;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    result.err = "pipe failed";
    return result;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    result.err = "pipe failed";
    return result;
  }
  Fd outRead(outPipe[0]), outWrite(outPipe[1]), errRead(errPipe[0]), errWrite(errPipe[1]);
  std::string error;
  std::unique_ptr<ChildProcess> child = ChildProcess::Start(argv, env, outWrite.get(), errWrite.get(), error);
  // The parent's write ends must go, or the reads below would not see end of file after the child
  // exits.
  outWrite.Reset();
  errWrite.Reset();
  if (!child) {
    result.err = error;
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + bound;
  pollfd fds[2] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  bool exited = false;
  // Reads until both pipes close, or until the program itself has ended: something it started in
  // the background may hold the pipes open for much longer.
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    // Waits at most 100 ms so that an exit is noticed even if the pipes stay open. After the exit
    // it only drains what is already there.
    const int waitMs = exited ? 0 : static_cast<int>(std::min<long long>(left.count(), 100));
    const int ready = poll(fds, 2, waitMs);
    if (ready < 0 && errno != EINTR) {
      break;
    }
    if (ready == 0 && exited) {
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll skips negative descriptors, so the closed pipe drops out while the other is still
        // read.
        fds[i].fd = -1;
        --open;
      }
    }
    if (!exited) {
      exited = child->HasExited();
    }
  }
  if (result.timedOut) {
    child->SignalGroup(SIGKILL);
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Allows at least one second even when the deadline has passed, so a process just killed can
  // still be reaped and report 137.
  std::optional<int> code = child->Wait(std::max(left, std::chrono::milliseconds(1000)));
  if (!code) {
    result.timedOut = true;
    child->SignalGroup(SIGKILL);
    code = child->Wait(std::chrono::milliseconds(5000));
  }
  result.exitCode = code.value_or(-1);
  return result;
}

}  // namespace tilvesen::e2e
