#ifndef _WIN32
#include "health/BoundedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace quelvar::health {
namespace {

constexpr size_t kOutputKept = 2048;

// Owns one end of a pipe.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  int* put() { return &fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// "NAME=value" for every variable, ours replacing inherited ones of the same name.
std::vector<std::string> Environment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : extra) {
      if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
          entry[name.size()] == '=') {
        replaced = true;
      }
    }
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

// Writes what fits without blocking. A reader that has gone away must not
// raise SIGPIPE for the whole process: the signal is held for this thread
// and consumed.
void WriteInput(int fd, const std::string& input) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = ::write(fd, input.data() + written, input.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  if (written < input.size() && errno == EPIPE) {
    const timespec none{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// False once every writer has closed the pipe.
bool ReadAvailable(int fd, std::string& output) {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return false;
    if (n < 0) return true;
    if (output.size() < kOutputKept) {
      output.append(buffer, std::min(static_cast<size_t>(n), kOutputKept - output.size()));
    }
  }
}

}  // namespace

ProcessOutcome RunBounded(const std::string& command, const std::string& input,
                          const std::vector<std::pair<std::string, std::string>>& environment,
                          std::chrono::milliseconds limit) {
  ProcessOutcome outcome;
  Fd in_read, in_write, out_read, out_write;
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  *in_read.put() = in_pipe[0];
  *in_write.put() = in_pipe[1];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  *out_read.put() = out_pipe[0];
  *out_write.put() = out_pipe[1];

  // Everything the child needs is built before fork: after it, a child of a
  // threaded process may only make async-signal-safe calls.
  const std::vector<std::string> env_entries = Environment(environment);
  std::vector<char*> envp;
  for (const auto& entry : env_entries) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};

  const pid_t pid = fork();
  if (pid < 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  if (pid == 0) {
    setpgid(0, 0);  // its own group, so that a timeout ends what it started too
    signal(SIGPIPE, SIG_DFL);
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(out_pipe[1], STDERR_FILENO);
    execve("/bin/sh", const_cast<char* const*>(argv), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here: whichever runs first, the group exists before a kill
  outcome.started = true;
  in_read.Close();
  out_write.Close();
  fcntl(in_write.get(), F_SETFL, O_NONBLOCK);
  fcntl(out_read.get(), F_SETFL, O_NONBLOCK);
  WriteInput(in_write.get(), input);
  in_write.Close();

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  bool output_open = true;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.timed_out = true;
      break;
    }
    pollfd watch{out_read.get(), POLLIN, 0};
    if (!output_open || poll(&watch, 1, 50) <= 0) {
      // A closed pipe polls ready at once: wait for the process instead.
      if (!output_open) usleep(50 * 1000);
      continue;
    }
    output_open = ReadAvailable(out_read.get(), outcome.output);
  }
  ReadAvailable(out_read.get(), outcome.output);
  if (!outcome.timed_out) {
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return outcome;
}

}  // namespace quelvar::health
#endif
