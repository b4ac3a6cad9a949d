#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Runs a Windows program to its end, as cmd would start it, with its
// standard input from a file and its standard output and error captured.
struct ProgramRun {
  DWORD status = 0;
  std::string out;
  std::string err;
};

ProgramRun runProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      const std::wstring& standardInput = L"NUL", const std::wstring& folder = L"");

// A program started and left running, its standard input and output piped
// (on a console of its own, CREATE_NEW_CONSOLE, those of the console).
class RunningProgram {
 public:
  RunningProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                 DWORD creationFlags = CREATE_NO_WINDOW);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD id() const { return process_.dwProcessId; }
  // The next line it writes, without its line end; empty at its end.
  std::string readLine();
  // The next count bytes it writes, fewer at its end.
  std::string readBytes(std::size_t count);
  // Writes bytes to its standard input, which stays open; false when it cannot.
  bool write(const std::string& bytes);
  // Ends it at once, as Task Manager would.
  void terminate();
  // Closes its standard input and waits for its end; its exit status.
  DWORD finish();

 private:
  PROCESS_INFORMATION process_{};
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
};

// The command line that gives these arguments to CommandLineToArgvW.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

std::string readFileBytes(const std::wstring& path);
void writeFileBytes(const std::wstring& path, const std::string& bytes);
// The text with each LF as CR LF, as the programs' text mode writes it.
std::string withCrLf(const std::string& text);
std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide);

// A fresh folder in the temporary folder, removed with what it holds at the
// end of its scope.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::wstring path(const std::wstring& name = L"") const { return path_ + L"\\" + name; }
  // The names in the folder, sorted.
  std::vector<std::wstring> entries() const;

 private:
  std::wstring path_;
};
