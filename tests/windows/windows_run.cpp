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

ProgramRun runProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      const std::wstring& standardInput, const std::wstring& folder) {
  HANDLE in = ::CreateFileW(standardInput.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                            OPEN_EXISTING, 0, nullptr);
  HANDLE outRead, outWrite, errRead, errWrite;
  ::CreatePipe(&outRead, &outWrite, &inheritable, 0);
  ::CreatePipe(&errRead, &errWrite, &inheritable, 0);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::wstring line = commandLine(program, arguments);
  PROCESS_INFORMATION process{};
  ProgramRun run;
  run.status = static_cast<DWORD>(-1);
  // No console of its own: a program started from one that has none would
  // otherwise get a new one.
  const bool started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
  if (started) {
    // Both pipes are drained together, so that neither fills while the other waits.
    std::string err;
    HANDLE errReader = ::CreateThread(
        nullptr, 0,
        [](LPVOID context) -> DWORD {
          auto* pipe = static_cast<std::pair<HANDLE, std::string*>*>(context);
          *pipe->second = readAll(pipe->first);
          return 0;
        },
        new std::pair<HANDLE, std::string*>(errRead, &run.err), 0, nullptr);
    run.out = readAll(outRead);
    ::WaitForSingleObject(errReader, INFINITE);
    ::CloseHandle(errReader);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  return run;
}

RunningProgram::RunningProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                               DWORD creationFlags) {
  HANDLE inRead, outWrite;
  ::CreatePipe(&inRead, &input_, &inheritable, 0);
  ::CreatePipe(&output_, &outWrite, &inheritable, 0);
  ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = commandLine(program, arguments);
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, creationFlags, nullptr, nullptr, &startup,
                        &process_)) {
    process_ = {};
  }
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

DWORD RunningProgram::finish() {
  DWORD status = static_cast<DWORD>(-1);
  if (input_ != nullptr) ::CloseHandle(input_);
  input_ = nullptr;
  if (process_.hProcess != nullptr) {
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    ::GetExitCodeProcess(process_.hProcess, &status);
    ::CloseHandle(process_.hProcess);
    ::CloseHandle(process_.hThread);
    process_ = {};
  }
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
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

TemporaryFolder::TemporaryFolder() {
  wchar_t base[MAX_PATH + 1];
  ::GetTempPathW(MAX_PATH + 1, base);
  for (unsigned attempt = 0;; ++attempt) {
    path_ = std::wstring(base) + L"tessary-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount64() + attempt);
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
    if (attempt > 100) throw std::runtime_error("cannot create a temporary folder");
  }
}

TemporaryFolder::~TemporaryFolder() {
  // What a test marked read-only is removable again.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(L"\\\\?\\" + path_, ignored)) {
    ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(L"\\\\?\\" + path_, ignored);
}

std::vector<std::wstring> TemporaryFolder::entries() const {
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}
