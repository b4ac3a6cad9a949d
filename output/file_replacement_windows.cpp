// The Windows replacement, with these promises in Windows terms:
// - "/dev/stdout", the name the programs give their standard output, is
//   written through that handle;
// - the path is opened for writing as any program opens it, so a read-only
//   file or one the access rights keep from the user is refused ("Permission
//   denied") and a folder too ("Is a directory");
// - a device (NUL, CON, COM1) or a pipe is written in place;
// - a file gets a temporary beside it, which replaces it only when complete:
//   ReplaceFileW where the file exists, so that its attributes, access rights
//   and creation time stay, and a plain move where it does not;
// - a file another program holds open without letting it be deleted is tried
//   again for a while, then refused with the old file intact;
// - the temporary is marked for deletion as soon as it is made, so that the
//   system removes it however the process ends (TerminateProcess, a crash);
//   the mark is lifted only for the commit, and Ctrl-C, Ctrl-Break or closing
//   the console then waits for the commit to end and removes the temporary
//   if it is still there; the process then ends as it would have.
#include "output/file_replacement.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include "platform/windows_error.h"
#include "platform/windows_path.h"

namespace {

// How long a file another program holds is waited for, in steps.
constexpr int attempts = 20;
constexpr DWORD pause = 50;  // milliseconds

const char* const heldOpenReason =
    "another program has it open and does not let it be replaced; close it there";

FileFailure failureOf(int code) { return FileFailure{code, std::strerror(code)}; }
FileFailure lastFailure() { return failureOf(errnoOfWindowsError(::GetLastError())); }

// What ReplaceFileW reports for a file another program holds open without
// delete sharing.
bool heldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
}

}  // namespace

// The temporary that a console control event must remove. The handler runs
// on a thread of its own, so it and the steps that make, name and rename the
// temporary take turns through the lock.
struct InterruptCleanup::State {
  State() { ::InitializeCriticalSection(&lock); }
  ~State() { ::DeleteCriticalSection(&lock); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void arm(const std::wstring& temporary) {
    std::wcsncpy(path, temporary.c_str(), std::size(path) - 1);
    armed = true;
  }
  void removePending() {
    if (armed) ::DeleteFileW(path);
    armed = false;
  }

  CRITICAL_SECTION lock;
  bool armed = false;
  wchar_t path[32768] = {};
  bool handlerSet = false;
  State* outer = nullptr;  // the cleanup that was innermost before this one
};

namespace {

// The innermost cleanup alive: a control handler is given no other way to it.
std::atomic<InterruptCleanup::State*> innermostCleanup{nullptr};

class Held {
 public:
  explicit Held(InterruptCleanup::State& state) : lock_(state.lock) {
    ::EnterCriticalSection(&lock_);
  }
  ~Held() { ::LeaveCriticalSection(&lock_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

BOOL WINAPI removeTemporary(DWORD) {
  for (InterruptCleanup::State* c = innermostCleanup.load(); c != nullptr; c = c->outer) {
    Held held(*c);
    c->removePending();
  }
  // Not handled: the next handler, in the end the system's, ends the process.
  return FALSE;
}

// Marks the temporary for deletion, or lifts the mark; false where the system
// will not (a file system that cannot, or a handle without DELETE access).
bool markForDeletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// What the temporary's and the backup's names add to the file's.
constexpr std::size_t backupNameRoom = std::char_traits<wchar_t>::length(L"~.XXXXXX.tmp.old");

std::wstring folderOf(const std::wstring& path) {
  std::wstring::size_type end = path.find_last_of(L"\\/");
  if (end == std::wstring::npos)
    return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L"";
  return path.substr(0, end + 1);
}

// "~NAME.XXXXXX.tmp" beside the file, NAME shortened to keep it and its
// backup name ("~NAME.XXXXXX.tmp.old") within the 255 characters a name may
// have.
std::wstring temporaryPath(const std::wstring& path, unsigned attempt) {
  const std::wstring folder = folderOf(path);
  const std::wstring name = path.substr(folder.size()).substr(0, 255 - backupNameRoom);
  static constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long seed = ::GetTickCount64() ^
                            (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
                            (static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL);
  std::wstring temporary = folder + L"~" + name + L".";
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    temporary += letters[(seed >> 33) % (std::size(letters) - 1)];
  }
  return temporary + L".tmp";
}

}  // namespace

InterruptCleanup::InterruptCleanup() : state_(std::make_unique<State>()) {
  state_->outer = innermostCleanup.load();
  innermostCleanup.store(state_.get());
}

InterruptCleanup::~InterruptCleanup() {
  if (state_->handlerSet) ::SetConsoleCtrlHandler(removeTemporary, FALSE);
  innermostCleanup.store(state_->outer);
}

struct FileReplacement::Platform {
  enum class Mode { None, Direct, Beside };
  using State = InterruptCleanup::State;

  explicit Platform(State& cleanup) : cleanup_(cleanup) {}
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  ~Platform() { abandon(); }
  FileFailure begin(const std::string& path);
  FileFailure beginBeside();
  void write(std::string_view bytes);
  FileFailure commit();
  FileFailure replaceTarget();
  void abandon();
  void close();

  State& cleanup_;  // the temporary a control event must remove
  Mode mode_ = Mode::None;
  HANDLE out_ = INVALID_HANDLE_VALUE;  // where the contents go
  bool ownsOut_ = false;               // standard output stays open
  std::wstring target_;
  std::wstring temporary_;
  bool targetExists_ = false;
  DWORD writeError_ = 0;  // the first failed write
  bool marked_ = false;   // the temporary is marked for deletion
};

FileReplacement::FileReplacement(InterruptCleanup& cleanup)
    : platform_(std::make_unique<Platform>(*cleanup.state_)) {}

FileReplacement::~FileReplacement() = default;

FileFailure FileReplacement::begin(const std::string& path) { return platform_->begin(path); }

void FileReplacement::write(std::string_view bytes) { platform_->write(bytes); }

FileFailure FileReplacement::commit() { return platform_->commit(); }

bool sameFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = ::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool known = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return identity(a, first) && identity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

FileFailure FileReplacement::Platform::begin(const std::string& path) {
  if (path == "/dev/stdout") {
    std::fflush(nullptr);  // what the run printed before comes before the contents
    out_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    mode_ = Mode::Direct;
    return {};
  }
  target_ = widePath(path, backupNameRoom);
  const DWORD attributes = ::GetFileAttributesW(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return failureOf(EISDIR);
  // Opening it for writing lets the system say whether this user may write it.
  HANDLE opened = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SHARING_VIOLATION;
  for (int attempt = 0; attempt < attempts && error == ERROR_SHARING_VIOLATION; ++attempt) {
    if (attempt > 0) ::Sleep(pause);
    opened = ::CreateFileW(target_.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = opened == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
  }
  if (error == ERROR_SHARING_VIOLATION) return FileFailure{EBUSY, heldOpenReason};
  if (error != 0 && error != ERROR_FILE_NOT_FOUND) return failureOf(errnoOfWindowsError(error));
  targetExists_ = error == 0;
  if (targetExists_ && ::GetFileType(opened) != FILE_TYPE_DISK) {
    out_ = opened;
    ownsOut_ = true;
    mode_ = Mode::Direct;
    return {};
  }
  if (targetExists_) ::CloseHandle(opened);
  return beginBeside();
}

FileFailure FileReplacement::Platform::beginBeside() {
  if (!cleanup_.handlerSet) cleanup_.handlerSet = ::SetConsoleCtrlHandler(removeTemporary, TRUE);
  // A control event between making the temporary and noting it must not leave it behind.
  Held held(cleanup_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryPath(target_, attempt);
    // DELETE access lets it be marked for deletion; delete sharing lets the
    // control handler remove it by name while it is open.
    out_ = ::CreateFileW(temporary_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out_ != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (out_ == INVALID_HANDLE_VALUE) {
    FileFailure failure = lastFailure();
    temporary_.clear();
    return failure;
  }
  ownsOut_ = true;
  cleanup_.arm(temporary_);
  // However the process ends before the commit, closing its handles removes
  // the temporary. Where the file system will not mark it, the control
  // handler and abandon still remove it by name.
  marked_ = markForDeletion(out_, true);
  mode_ = Mode::Beside;
  return {};
}

void FileReplacement::Platform::write(std::string_view bytes) {
  while (!bytes.empty() && writeError_ == 0) {
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD n = 0;
    if (!::WriteFile(out_, bytes.data(), piece, &n, nullptr)) writeError_ = ::GetLastError();
    bytes.remove_prefix(n);
  }
}

FileFailure FileReplacement::Platform::commit() {
  FileFailure failure;
  if (writeError_ != 0) failure = failureOf(errnoOfWindowsError(writeError_));
  if (mode_ == Mode::Beside && !failure) {
    // The contents reach the disk before they take the file's name.
    if (!::FlushFileBuffers(out_)) failure = lastFailure();
    {
      // From lifting the mark to the rename, a control event waits its turn.
      Held held(cleanup_);
      if (!failure && marked_ && !markForDeletion(out_, false)) failure = lastFailure();
      if (!failure) marked_ = false;
      // ReplaceFileW opens the temporary sharing it with no other handle.
      ::CloseHandle(out_);
      out_ = INVALID_HANDLE_VALUE;
    }
    if (!failure) failure = replaceTarget();
  }
  if (failure) {
    abandon();
    return failure;
  }
  close();
  return {};
}

FileFailure FileReplacement::Platform::replaceTarget() {
  // With a backup name, ReplaceFileW leaves every failure with both files
  // under their own names, or with the old one under the backup name, from
  // where it is put back; without one, a failure can leave no file at all.
  const std::wstring backup = temporary_ + L".old";
  DWORD error = 0;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) ::Sleep(pause);
    Held held(cleanup_);
    if (!targetExists_) {
      if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH)) {
        cleanup_.armed = false;
        return {};
      }
      error = ::GetLastError();
      // Made meanwhile by someone else: replaced as any existing file is.
      targetExists_ = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
      if (!targetExists_) return failureOf(errnoOfWindowsError(error));
    }
    if (::ReplaceFileW(target_.c_str(), temporary_.c_str(), backup.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      cleanup_.armed = false;
      ::DeleteFileW(backup.c_str());
      return {};
    }
    error = ::GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
      ::MoveFileExW(backup.c_str(), target_.c_str(), 0);
    if (error == ERROR_FILE_NOT_FOUND) {
      targetExists_ = false;  // removed meanwhile
      continue;
    }
    // Access denied may pass too: a file that another program is closing
    // is pending deletion.
    if (!heldByAnother(error) && error != ERROR_ACCESS_DENIED) break;
  }
  if (heldByAnother(error)) return FileFailure{EBUSY, heldOpenReason};
  return failureOf(errnoOfWindowsError(error));
}

void FileReplacement::Platform::abandon() {
  {
    Held held(cleanup_);
    // Closing a temporary marked for deletion removes it; removing it by name
    // covers one the mark was lifted from, or never reached.
    if (mode_ == Mode::Beside && out_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(out_);
      out_ = INVALID_HANDLE_VALUE;
    }
    cleanup_.removePending();
  }
  close();
}

void FileReplacement::Platform::close() {
  if (out_ != INVALID_HANDLE_VALUE && ownsOut_) ::CloseHandle(out_);
  out_ = INVALID_HANDLE_VALUE;
  ownsOut_ = false;
  marked_ = false;
  mode_ = Mode::None;
}
