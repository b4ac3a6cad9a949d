#pragma once

#include <string>
#include <vector>

// Runs a program to its end with the given arguments, standard input (a path)
// and working folder (empty: this process's), and returns what it wrote and how
// it ended.
struct ProgramRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& standardInput = "/dev/null",
                      const std::string& folder = "");

// The names, without ".stack", of the layout descriptions in a folder, sorted.
std::vector<std::string> stackFileNames(const std::string& folder);
// A name as a test name may have it: hyphens become underscores.
std::string testNameOf(std::string name);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// A fresh folder under /tmp, removed with everything in it at the end of its scope.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A copy of a program in a fresh folder under /tmp that every user may enter
// and run, removed with its scope. Tests that act as another user run the
// copy: the tree may be cloned into a folder only its owner can reach.
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::string& program);
  const std::string& path() const { return path_; }

 private:
  TemporaryFolder folder_;
  std::string path_;
};
