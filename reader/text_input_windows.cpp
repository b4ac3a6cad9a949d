// The reader's byte sources on Windows: handles opened with the wide calls.

#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/windows_error.h"
#include "platform/windows_path.h"
#include "reader/text_input.h"

namespace {

class HandleSource : public ByteSource {
 public:
  explicit HandleSource(HANDLE handle) : handle_(handle) {}
  ~HandleSource() override {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;

  long read(unsigned char* dest, std::size_t size) override {
    DWORD n = 0;
    if (::ReadFile(handle_, dest, size > INT_MAX ? INT_MAX : static_cast<DWORD>(size), &n,
                   nullptr)) {
      return static_cast<long>(n);
    }
    // A pipe whose writer has closed is at its end, not broken.
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE) return 0;
    errno = errnoOfWindowsError(error);
    return -1;
  }
  // The console in its line mode hands over a line per read; a Ctrl-Z typed
  // at the start of a line ends the input, whether the console reports it as
  // a read of nothing or as byte 26. NUL is a character device too, but no
  // console.
  bool isTerminal() const override {
    DWORD mode = 0;
    return ::GetConsoleMode(handle_, &mode) != 0;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<ByteSource> openFileSource(const char* path) {
  // Others may go on reading, writing or renaming the file meanwhile, as
  // they may on POSIX systems. A folder does not open as a file here.
  const std::wstring name = widePath(path);
  HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return std::make_unique<HandleSource>(handle);
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  const bool folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  errno = folder ? EISDIR : errnoOfWindowsError(error);
  return nullptr;
}

std::unique_ptr<ByteSource> standardInputSource() {
  return std::make_unique<HandleSource>(::GetStdHandle(STD_INPUT_HANDLE));
}

bool standardInputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
