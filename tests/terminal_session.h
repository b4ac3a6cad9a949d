#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

// A program run on a pseudo-terminal of its own, as a person at a terminal
// runs it: what it shows is read back, and keys are typed into it.
class TerminalSession {
 public:
  // Starts program with the arguments in folder, its environment only the
  // variables given ("NAME=value").
  TerminalSession(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, const std::vector<std::string>& environment);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void type(std::string_view keys);
  // Reads what the terminal shows until text has appeared after what earlier
  // waits consumed, for at most seconds; true when it did.
  bool waitFor(std::string_view text, int seconds = 10);
  // Everything the terminal has shown so far.
  const std::string& shown() const { return shown_; }
  // Reads to the end and waits for the program: its exit status, or -1.
  int finish(int seconds = 10);

 private:
  // Reads what is there within milliseconds; false at the end of the output.
  bool readSome(int milliseconds);

  int terminal_ = -1;
  pid_t pid_ = -1;
  std::string shown_;
  std::size_t consumed_ = 0;
};
