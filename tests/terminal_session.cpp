#include "tests/terminal_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

TerminalSession::TerminalSession(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& folder,
                                 const std::vector<std::string>& environment) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = 200;
  pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("cannot open a pseudo-terminal");
  if (pid_ == 0) {
    if (::chdir(folder.c_str()) == 0) ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
}

void TerminalSession::type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t n = ::write(terminal_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot type into the pseudo-terminal");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool TerminalSession::readSome(int milliseconds) {
  struct pollfd ready {
    terminal_, POLLIN, 0
  };
  int polled = ::poll(&ready, 1, milliseconds);
  if (polled <= 0) return polled == 0 || errno == EINTR;
  char block[4096];
  ssize_t n = ::read(terminal_, block, sizeof block);
  if (n < 0 && errno == EINTR) return true;
  // Linux reports the end of a pseudo-terminal whose other side is closed as EIO.
  if (n <= 0) return false;
  shown_.append(block, static_cast<std::size_t>(n));
  return true;
}

bool TerminalSession::waitFor(std::string_view text, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    std::size_t at = shown_.find(text, consumed_);
    if (at != std::string::npos) {
      consumed_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline || !readSome(50)) return false;
  }
}

int TerminalSession::finish(int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() < deadline) closed = !readSome(50);
  int status = 0;
  if (::waitpid(pid_, &status, closed ? 0 : WNOHANG) != pid_) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
