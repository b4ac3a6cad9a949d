// The POSIX replacement, with these promises in POSIX terms:
// - a path that names one of the process's open descriptors (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N) is written through that descriptor, at its
//   position and in its mode;
// - a device, pipe or other file that is not a regular file is written in place;
// - a regular file, or a path that names nothing yet, gets a temporary file
//   beside it (in the folder the file really is in), which replaces it only
//   when complete; the replacement keeps the file's mode and, where the
//   process may, its owner and group. A hard link to the old file keeps the
//   old contents.
// - where no file can be made or renamed beside it (a read-only folder, a full
//   inode table, another user's file in a sticky folder, a bind-mounted file),
//   the contents go to a temporary file elsewhere first and are copied into
//   the file once complete, after its room is reserved. Only a failure during
//   that final copy can leave the file part-written.
#include "output/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

namespace {

// Files that an uncommitted replacement made and a signal must remove: the
// temporary beside the target, and a target that did not exist before. Kept
// where a signal handler can reach them without allocating.
struct PendingRemoval {
  volatile std::sig_atomic_t armed = 0;
  int folder = -1;
  char name[PATH_MAX] = {};
};
PendingRemoval pendingRemovals[2];
enum Pending { TemporaryFile, CreatedTarget };

void arm(Pending which, int folder, const std::string& name) {
  PendingRemoval& p = pendingRemovals[which];
  p.folder = folder;
  std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  p.armed = 1;
}

void disarm(Pending which) { pendingRemovals[which].armed = 0; }

void removePending(Pending which) {
  PendingRemoval& p = pendingRemovals[which];
  if (p.armed) ::unlinkat(p.folder, p.name, 0);
  p.armed = 0;
}

constexpr int cleanedSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGPIPE};
struct sigaction previousActions[std::size(cleanedSignals)];
struct sigaction previousFileSizeAction;
bool signalsArmed = false;

extern "C" void removeAndRaise(int signal) {
  for (PendingRemoval& p : pendingRemovals) {
    if (p.armed) ::unlinkat(p.folder, p.name, 0);
  }
  // SA_RESETHAND has put back the default action: once this handler returns,
  // the signal ends the process as it would have without it.
  ::raise(signal);
}

void armSignals() {
  if (signalsArmed) return;
  struct sigaction action {};
  action.sa_handler = removeAndRaise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(cleanedSignals); ++i) {
    ::sigaction(cleanedSignals[i], nullptr, &previousActions[i]);
    // A signal the caller ignores (nohup) stays ignored.
    if (previousActions[i].sa_handler != SIG_IGN) ::sigaction(cleanedSignals[i], &action, nullptr);
  }
  // Beyond the file size limit a write should fail and be reported, not end the run.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &previousFileSizeAction);
  signalsArmed = true;
}

void disarmSignals() {
  if (!signalsArmed) return;
  for (std::size_t i = 0; i < std::size(cleanedSignals); ++i) ::sigaction(cleanedSignals[i], &previousActions[i], nullptr);
  ::sigaction(SIGXFSZ, &previousFileSizeAction, nullptr);
  signalsArmed = false;
}

// Holds the cleaned signals back while a step runs that must not stop half-way.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : cleanedSignals) sigaddset(&held, s);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The descriptor a path names when it is one of the process's own
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, ...), and open; -1 otherwise.
int namedDescriptor(std::string_view path) {
  if (path == "/dev/stdin") path = "/dev/fd/0";
  if (path == "/dev/stdout") path = "/dev/fd/1";
  if (path == "/dev/stderr") path = "/dev/fd/2";
  const std::string ownProc = std::string("/proc/").append(std::to_string(::getpid())).append("/fd/");
  for (std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                  std::string_view("/proc/thread-self/fd/"), std::string_view(ownProc)}) {
    if (path.substr(0, folder.size()) != folder) continue;
    std::string_view digits = path.substr(folder.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    int n = std::stoi(std::string(digits));
    return ::fcntl(n, F_GETFD) == -1 ? -1 : n;
  }
  return -1;
}

// Where the file behind an open descriptor stands, as the kernel resolved it.
bool openedPath(int fd, std::string& path) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') return false;
  path.assign(target, static_cast<std::size_t>(n));
  return path.size() < 10 || path.compare(path.size() - 10, 10, " (deleted)") != 0;
}

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  std::string::size_type slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// ".NAME.XXXXXX", NAME shortened where the whole would pass the folder's name limit.
std::string temporaryName(int folder, const std::string& name) {
  long limit = ::fpathconf(folder, _PC_NAME_MAX);
  std::size_t room = (limit > 8 ? static_cast<std::size_t>(limit) : NAME_MAX) - 8;
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^ static_cast<unsigned long long>(::getpid());
    for (unsigned char& r : random) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      r = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string temporary(1, '.');
  temporary.append(name, 0, room).append(1, '.');
  for (unsigned char r : random) temporary += letters[r % (sizeof letters - 1)];
  return temporary;
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Reserves room for size bytes in fd, so that a full disk or a size limit shows
// before a byte of the old contents is overwritten; on failure the file keeps
// its old length.
int reserveRoom(int fd, off_t oldSize, off_t size) {
  int error = ::posix_fallocate(fd, 0, size);
  if (error != 0) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size != oldSize) (void)::ftruncate(fd, oldSize);
  }
  return error;
}

FileFailure failureOf(int error) { return error == 0 ? FileFailure{} : FileFailure{error, std::strerror(error)}; }

}  // namespace

struct FileReplacement::Platform {
  enum class Mode { None, Direct, Beside, Elsewhere };

  ~Platform() { abandon(); }
  int begin(const std::string& path);
  int beginBeside(int folder, const std::string& name, int existing);
  int beginElsewhere();
  void write(std::string_view bytes);
  int copyIntoTarget(int from);
  int commit();
  // Removes what was made for an uncommitted replacement, then closes.
  void abandon();
  // Closes what is open and puts back the signal actions.
  void close();

  Mode mode_ = Mode::None;
  int fd_ = -1;       // where the contents go
  int target_ = -1;   // the file itself, open for writing, when it exists
  int folder_ = -1;   // the folder of the temporary beside the target
  std::string name_;       // the target's name in folder_
  std::string temporary_;  // the temporary's name in folder_
  bool createdTarget_ = false;  // the target did not exist before begin
  int writeError_ = 0;          // the first failed write
};

FileReplacement::FileReplacement() : platform_(std::make_unique<Platform>()) {}

FileReplacement::~FileReplacement() = default;

FileFailure FileReplacement::begin(const std::string& path) { return failureOf(platform_->begin(path)); }

void FileReplacement::write(std::string_view bytes) { platform_->write(bytes); }

FileFailure FileReplacement::commit() { return failureOf(platform_->commit()); }

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && sameInode(first, second);
}

int FileReplacement::Platform::begin(const std::string& path) {
  if (int n = namedDescriptor(path); n >= 0) {
    std::fflush(nullptr);  // what the run printed before comes before the contents
    fd_ = ::fcntl(n, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return errno;
    mode_ = Mode::Direct;
    return 0;
  }
  armSignals();
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return errno;
    // Nothing there yet: a temporary beside it, renamed to the path when complete.
    std::string folder;
    splitPath(path, folder, name_);
    if (!name_.empty()) folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ >= 0 && beginBeside(folder_, name_, -1) == 0) return 0;
    {
      SignalsHeld held;
      target_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
      if (target_ < 0) return errno;
      createdTarget_ = true;
      arm(CreatedTarget, folder_ >= 0 ? folder_ : AT_FDCWD, folder_ >= 0 ? name_ : path);
    }
    return beginElsewhere();
  }
  struct stat followed {};
  createdTarget_ = ::stat(path.c_str(), &followed) != 0 && errno == ENOENT;  // a link to nothing yet
  // Only a file made through such a link needs noting before a signal comes;
  // opening anything else (a pipe, say) may wait, and must stay interruptible.
  std::optional<SignalsHeld> heldWhileCreating;
  if (createdTarget_) heldWhileCreating.emplace();
  target_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (target_ < 0) return errno;
  struct stat opened {};
  if (::fstat(target_, &opened) != 0) return errno;
  if (!S_ISREG(opened.st_mode)) {
    fd_ = target_;
    target_ = -1;
    mode_ = Mode::Direct;
    return 0;
  }
  // The folder that the file the kernel opened is really in, with the file still there.
  std::string real = path;
  if (openedPath(target_, real) || !S_ISLNK(link.st_mode)) {
    std::string folder;
    splitPath(real, folder, name_);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat there {};
    if (folder_ >= 0 && (::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !sameInode(there, opened))) {
      closeIfOpen(folder_);
    }
  }
  if (createdTarget_) arm(CreatedTarget, folder_ >= 0 ? folder_ : AT_FDCWD, folder_ >= 0 ? name_ : real);
  heldWhileCreating.reset();
  if (folder_ >= 0 && beginBeside(folder_, name_, target_) == 0) return 0;
  return beginElsewhere();
}

int FileReplacement::Platform::beginBeside(int folder, const std::string& name, int existing) {
  {
    // A signal between making the file and noting it must not leave it behind.
    SignalsHeld held;
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_ = temporaryName(folder, name);
      fd_ = ::openat(folder, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
      temporary_.clear();
      return errno;
    }
    arm(TemporaryFile, folder, temporary_);
  }
  struct stat old {};
  if (existing >= 0 && ::fstat(existing, &old) == 0) {
    // Keep the owner and group where the process may; the set-user-ID and
    // set-group-ID bits only with the owner and the group they were set for.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    struct stat now {};
    mode_t mode = old.st_mode & 07777;
    if (::fstat(fd_, &now) != 0 || now.st_uid != old.st_uid) mode &= ~S_ISUID;
    if (now.st_gid != old.st_gid) mode &= ~S_ISGID;
    ::fchmod(fd_, mode);
  } else {
    ::fchmod(fd_, newFileMode());
  }
  mode_ = Mode::Beside;
  return 0;
}

int FileReplacement::Platform::beginElsewhere() {
  fd_ = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    char pattern[] = "/tmp/tessary-XXXXXX";
    fd_ = ::mkostemp(pattern, O_CLOEXEC);
    if (fd_ >= 0) ::unlink(pattern);  // a file without a name leaves nothing behind
  }
  if (fd_ < 0) return errno;
  mode_ = Mode::Elsewhere;
  return 0;
}

int FileReplacement::Platform::copyIntoTarget(int from) {
  SignalsHeld held;
  ::flock(target_, LOCK_EX);  // another writer that locks waits for this one
  struct stat source {};
  struct stat old {};
  if (::fstat(from, &source) != 0 || ::fstat(target_, &old) != 0) return errno;
  if (int error = reserveRoom(target_, old.st_size, source.st_size)) return error;
  static char block[1 << 20];
  for (off_t at = 0; at < source.st_size;) {
    ssize_t n = ::pread(from, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::pwrite(target_, block + done, static_cast<std::size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      done += w;
    }
    at += n;
  }
  if (::ftruncate(target_, source.st_size) != 0) return errno;
  int error = ::close(target_) != 0 ? errno : 0;
  target_ = -1;
  return error;
}

void FileReplacement::Platform::write(std::string_view bytes) {
  while (!bytes.empty() && writeError_ == 0) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno != EINTR) writeError_ = errno;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int FileReplacement::Platform::commit() {
  int error = writeError_;
  if (mode_ == Mode::Direct) {
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
  } else if (mode_ == Mode::Beside) {
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    int renameError = 0;
    if (error == 0) {
      SignalsHeld held;
      if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) {
        disarm(TemporaryFile);
        disarm(CreatedTarget);
      } else {
        renameError = errno;
      }
    }
    if (renameError != 0 && target_ < 0) error = renameError;
    if (renameError != 0 && target_ >= 0) {
      // The file may be written but not replaced here: copy the complete contents in.
      int from = ::openat(folder_, temporary_.c_str(), O_RDONLY | O_CLOEXEC);
      error = from < 0 ? errno : copyIntoTarget(from);
      if (from >= 0) ::close(from);
      if (error == 0) removePending(TemporaryFile);
    }
  } else if (mode_ == Mode::Elsewhere) {
    if (error == 0) error = copyIntoTarget(fd_);
  }
  if (error != 0) {
    abandon();
    return error;
  }
  disarm(CreatedTarget);
  close();
  return 0;
}

void FileReplacement::Platform::abandon() {
  removePending(TemporaryFile);
  if (createdTarget_) removePending(CreatedTarget);
  close();
}

void FileReplacement::Platform::close() {
  createdTarget_ = false;
  closeIfOpen(fd_);
  closeIfOpen(target_);
  closeIfOpen(folder_);
  disarmSignals();
  mode_ = Mode::None;
}
