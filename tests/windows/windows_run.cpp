#include "tests/windows/windows_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A handle the child may inherit.
SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

std::string readAll(HANDLE handle) {
  std::string bytes;
  char block[4096];
  DWORD n = 0;
  while (::ReadFile(handle, block, sizeof block, &n, nullptr) && n > 0) bytes.append(block, n);
  return bytes;
}

}  // namespace

std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::wstring line = L"\"" + program + L"\"";
  for (const std::wstring& argument : arguments) {
    line += L" \"";
    // Backslashes are literal except before a quote, where they double.
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L"\"";
  }
  return line;
}

namespace {

// A pipe whose one end the child inherits: the read end for its input, the
// write end for its output.
void childPipe(HANDLE& read, HANDLE& write, bool childReads) {
  ::CreatePipe(&read, &write, &inheritable, 0);
  ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// Starts program with these standard handles; its process handles are null
// when it cannot be started.
PROCESS_INFORMATION startProcess(const std::wstring& program,
                                 const std::vector<std::wstring>& arguments, HANDLE in, HANDLE out,
                                 HANDLE err, DWORD creationFlags, const std::wstring& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // On a console of its own, its streams are that console's.
  startup.dwFlags = (creationFlags & CREATE_NEW_CONSOLE) != 0 ? 0 : STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring line = commandLine(program, arguments);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, creationFlags,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    process = {};
  }
  return process;
}

DWORD waitForEnd(PROCESS_INFORMATION& process) {
  DWORD status = static_cast<DWORD>(-1);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  process = {};
  return status;
}

struct Drain {
  HANDLE pipe;
  std::string bytes;
};

DWORD WINAPI drain(LPVOID context) {
  auto* d = static_cast<Drain*>(context);
  d->bytes = readAll(d->pipe);
  return 0;
}

}  // namespace

ProgramRun runProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      const std::wstring& standardInput, const std::wstring& folder) {
  HANDLE in = ::CreateFileW(standardInput.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inheritable, OPEN_EXISTING, 0, nullptr);
  HANDLE outRead, outWrite, errRead, errWrite;
  childPipe(outRead, outWrite, false);
  childPipe(errRead, errWrite, false);
  // No console of its own: a program started from one that has none would
  // otherwise get a new one.
  PROCESS_INFORMATION process =
      startProcess(program, arguments, in, outWrite, errWrite, CREATE_NO_WINDOW, folder);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
  ProgramRun run;
  run.status = static_cast<DWORD>(-1);
  if (process.hProcess != nullptr) {
    // Both pipes are drained together, so that neither fills while the other waits.
    Drain err{errRead, {}};
    HANDLE errReader = ::CreateThread(nullptr, 0, drain, &err, 0, nullptr);
    run.out = readAll(outRead);
    ::WaitForSingleObject(errReader, INFINITE);
    ::CloseHandle(errReader);
    run.err = std::move(err.bytes);
    run.status = waitForEnd(process);
  }
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  return run;
}

RunningProgram::RunningProgram(const std::wstring& program,
                               const std::vector<std::wstring>& arguments, DWORD creationFlags) {
  HANDLE inRead, outWrite;
  childPipe(inRead, input_, true);
  childPipe(output_, outWrite, false);
  process_ = startProcess(program, arguments, inRead, outWrite, ::GetStdHandle(STD_ERROR_HANDLE),
                          creationFlags, L"");
  ::CloseHandle(inRead);
  ::CloseHandle(outWrite);
}

RunningProgram::~RunningProgram() { finish(); }

std::string RunningProgram::readLine() {
  std::string line;
  char c;
  DWORD n = 0;
  while (::ReadFile(output_, &c, 1, &n, nullptr) && n == 1 && c != '\n') line += c;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string RunningProgram::readBytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  DWORD n = 0;
  while (got < count &&
         ::ReadFile(output_, bytes.data() + got, static_cast<DWORD>(count - got), &n, nullptr) &&
         n > 0) {
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

bool RunningProgram::write(const std::string& bytes) {
  DWORD n = 0;
  return input_ != nullptr &&
         ::WriteFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
         n == bytes.size();
}

void RunningProgram::terminate() {
  if (process_.hProcess != nullptr) ::TerminateProcess(process_.hProcess, 255);
}

DWORD RunningProgram::finish() {
  if (input_ != nullptr) ::CloseHandle(input_);
  input_ = nullptr;
  const DWORD status = process_.hProcess != nullptr ? waitForEnd(process_) : static_cast<DWORD>(-1);
  if (output_ != nullptr) ::CloseHandle(output_);
  output_ = nullptr;
  return status;
}

std::string readFileBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFileBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

std::string withCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

std::wstring wide(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

std::string utf8(const std::wstring& wide) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  return text;
}

TemporaryFolder::TemporaryFolder() {
  wchar_t base[MAX_PATH + 1];
  ::GetTempPathW(MAX_PATH + 1, base);
  for (unsigned attempt = 0;; ++attempt) {
    path_ = std::wstring(base) + L"tessary-test-" + std::to_wstring(::GetCurrentProcessId()) +
            L"-" + std::to_wstring(::GetTickCount64() + attempt);
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
    if (attempt > 100) throw std::runtime_error("cannot create a temporary folder");
  }
}

TemporaryFolder::~TemporaryFolder() {
  // What a test marked read-only is removable again.
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(L"\\\\?\\" + path_, ignored)) {
    ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(L"\\\\?\\" + path_, ignored);
}

std::vector<std::wstring> TemporaryFolder::entries() const {
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}
