// The POSIX replacement, with these promises in POSIX terms:
// - a link that another user planted in a sticky folder every user may write
//   is refused wherever it is on the way, as fs.protected_symlinks has the
//   kernel refuse it, whether that is on or off;
// - a path that leads through /proc's link to one of the process's open
//   descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, however spelt) is
//   written through that descriptor, at its position and in its mode;
// - a device, pipe or other file that is not a regular file is written in place;
// - a regular file, or a path that names nothing yet, gets a temporary file
//   beside it (in the folder the file really is in), unnamed until complete
//   where O_TMPFILE works, which replaces it only then; the replacement keeps
//   the file's mode (given after the last write, which would clear the
//   set-ID bits), its extended attributes (the access control list among
//   them) and, where the process may, its owner and group. A hard link to the
//   old file keeps the old contents. A new file gets what an ordinary create
//   gives it: the umask or the folder's default access control list.
// - where no file can be made or renamed beside it (a read-only folder, a full
//   inode table, another user's file in a sticky folder, a bind-mounted file),
//   or the old file has an attribute the new one cannot be given, the contents
//   go to a temporary file in $TMPDIR (else /tmp) first and are copied into
//   the file once complete, after its room is reserved and another writer's
//   lock is waited for, in one write. Only a failure or SIGKILL between that
//   write's start and the file's cut to length can leave it part-written.
// Nothing is flushed to the disk: the README says what a power cut can do.
#include "output/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "output/writeback.h"
#include "reader/source_location.h"

namespace {

constexpr int cleanedSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGPIPE};

}  // namespace

// Files that an uncommitted replacement made and a signal must remove, and the
// signal actions it put aside, where a signal handler can reach them without
// allocating.
struct InterruptCleanup::State {
  struct PendingRemoval {
    volatile std::sig_atomic_t armed = 0;
    int folder = -1;
    char name[PATH_MAX] = {};
  };
  enum Pending { TemporaryFile, CreatedTarget };

  void arm(Pending which, int folder, const std::string& name);
  void disarm(Pending which) { removals[which].armed = 0; }
  void removePending(Pending which);
  // Puts the handler in place of the cleaned signals' actions, and makes
  // writes beyond the file size limit fail rather than end the run.
  void armSignals();
  void disarmSignals();

  PendingRemoval removals[2];
  struct sigaction previousActions[std::size(cleanedSignals)] = {};
  struct sigaction previousFileSizeAction = {};
  bool signalsArmed = false;
  State* outer = nullptr;  // the cleanup that was innermost before this one
};

namespace {

// The innermost cleanup alive: a signal handler is given no other way to it.
std::atomic<InterruptCleanup::State*> innermostCleanup{nullptr};

extern "C" void removeAndRaise(int signal) {
  for (InterruptCleanup::State* c = innermostCleanup.load(); c != nullptr; c = c->outer) {
    for (InterruptCleanup::State::PendingRemoval& p : c->removals) {
      if (p.armed) ::unlinkat(p.folder, p.name, 0);
    }
  }
  // SA_RESETHAND has put back the default action: once this handler returns,
  // the signal ends the process as it would have without it.
  ::raise(signal);
}

}  // namespace

void InterruptCleanup::State::arm(Pending which, int folder, const std::string& name) {
  PendingRemoval& p = removals[which];
  p.folder = folder;
  std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  p.armed = 1;
}

void InterruptCleanup::State::removePending(Pending which) {
  PendingRemoval& p = removals[which];
  if (p.armed) ::unlinkat(p.folder, p.name, 0);
  p.armed = 0;
}

void InterruptCleanup::State::armSignals() {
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
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &previousFileSizeAction);
  signalsArmed = true;
}

void InterruptCleanup::State::disarmSignals() {
  if (!signalsArmed) return;
  for (std::size_t i = 0; i < std::size(cleanedSignals); ++i)
    ::sigaction(cleanedSignals[i], &previousActions[i], nullptr);
  ::sigaction(SIGXFSZ, &previousFileSizeAction, nullptr);
  signalsArmed = false;
}

InterruptCleanup::InterruptCleanup() : state_(std::make_unique<State>()) {
  state_->outer = innermostCleanup.load();
  innermostCleanup.store(state_.get());
}

InterruptCleanup::~InterruptCleanup() { innermostCleanup.store(state_->outer); }

namespace {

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

// The name /proc gives an open descriptor of the process.
std::string procLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool sameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  std::string::size_type slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor a path leads to when it is one of the process's own, or -1:
// the path, followed link by link as the kernel follows it, ends in /proc's
// folder of the process's descriptors (/dev/stdout, /dev//stdout, /dev/fd/1,
// /proc/self/fd/1, a link to any of them). The folder is told by what it is,
// not by how it is spelt; the descriptor by the number in that folder, so that
// of two descriptors on one file (standard input and output both /dev/null)
// the one named is taken.
int descriptorNamed(const std::string& path) {
  struct stat own {};
  struct stat threadOwn {};
  const bool hasOwn = ::stat("/proc/self/fd", &own) == 0;
  const bool hasThreadOwn = ::stat("/proc/thread-self/fd", &threadOwn) == 0;
  if (!hasOwn && !hasThreadOwn) return -1;
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::string folder;
    std::string name;
    splitPath(current, folder, name);
    struct stat parent {};
    if (::stat(folder.c_str(), &parent) != 0) return -1;
    if ((hasOwn && sameInode(parent, own)) || (hasThreadOwn && sameInode(parent, threadOwn))) {
      int n = -1;
      const char* end = name.data() + name.size();
      if (name.empty() || std::from_chars(name.data(), end, n).ptr != end || n < 0) return -1;
      return ::fcntl(n, F_GETFD) == -1 ? -1 : n;
    }
    struct stat link {};
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return -1;
    char target[PATH_MAX];
    ssize_t size = ::readlink(current.c_str(), target, sizeof target);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) return -1;
    const std::string next(target, static_cast<std::size_t>(size));
    current = next.front() == '/' ? next : folder + "/" + next;
  }
  return -1;
}

// Whether the way to path, followed link by link as the kernel follows it,
// crosses a link that another user planted in a sticky folder every user may
// write: one that belongs to neither the caller nor the folder's owner. The
// kernel refuses to follow such a link only where fs.protected_symlinks is on;
// this refuses it whatever the setting. Where the way breaks off, the open
// says why.
bool crossesAPlantedLink(const std::string& path) {
  const uid_t caller = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  std::vector<std::string> ahead;  // the names still to follow, the next one last
  auto pushNames = [&ahead](const std::string& names) {
    std::vector<std::string> split;
    for (std::string::size_type at = 0; at <= names.size();) {
      std::string::size_type slash = std::min(names.find('/', at), names.size());
      if (slash > at) split.push_back(names.substr(at, slash - at));
      at = slash + 1;
    }
    ahead.insert(ahead.end(), split.rbegin(), split.rend());
  };
  // The folders reached hold no link, so NAME/.. is the folder NAME is in.
  std::string reached = !path.empty() && path.front() == '/' ? "" : ".";
  pushNames(path);
  for (int links = 0; !ahead.empty();) {
    const std::string next = reached + "/" + ahead.back();
    ahead.pop_back();
    struct stat entry {};
    if (::lstat(next.c_str(), &entry) != 0) return false;
    if (!S_ISLNK(entry.st_mode)) {
      reached = next;
      continue;
    }
    struct stat folder {};
    if (++links > 40 || ::stat(reached.empty() ? "/" : reached.c_str(), &folder) != 0) return false;
    constexpr mode_t everyoneMayAdd = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & everyoneMayAdd) == everyoneMayAdd && entry.st_uid != folder.st_uid &&
        entry.st_uid != caller)
      return true;
    char target[PATH_MAX];
    ssize_t size = ::readlink(next.c_str(), target, sizeof target);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) return false;
    if (target[0] == '/') reached.clear();
    pushNames(std::string(target, static_cast<std::size_t>(size)));
  }
  return false;
}

// Where the file behind an open descriptor stands, as the kernel resolved it.
bool openedPath(int fd, std::string& path) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(procLink(fd).c_str(), target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') return false;
  path.assign(target, static_cast<std::size_t>(n));
  return path.size() < 10 || path.compare(path.size() - 10, 10, " (deleted)") != 0;
}

// ".NAME.XXXXXX", NAME shortened where the whole would pass the folder's name limit.
std::string temporaryName(int folder, const std::string& name) {
  long limit = ::fpathconf(folder, _PC_NAME_MAX);
  std::size_t room = (limit > 8 ? static_cast<std::size_t>(limit) : NAME_MAX) - 8;
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed =
        static_cast<unsigned long long>(now.tv_nsec) ^ static_cast<unsigned long long>(::getpid());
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

// Reserves room for size bytes in fd, so that a full disk or a size limit shows
// before a byte of the old contents is overwritten; on failure the file keeps
// its old length. A file system that cannot reserve (ext2) gets the room past
// the old end written with zeros instead, which allocates it there; the old
// contents' own blocks are already there, except where the old file has holes.
int reserveRoom(int fd, off_t oldSize, off_t size) {
  int error = ::fallocate(fd, 0, 0, size) == 0 ? 0 : errno;
  if (error == EOPNOTSUPP) {
    static const char zeros[1 << 16] = {};
    error = 0;
    for (off_t at = oldSize; at < size && error == 0;) {
      std::size_t piece =
          static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(sizeof zeros)));
      ssize_t n = ::pwrite(fd, zeros, piece, at);
      if (n < 0 && errno != EINTR) error = errno;
      if (n > 0) at += n;
    }
  }
  if (error != 0) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size != oldSize) (void)::ftruncate(fd, oldSize);
  }
  return error;
}

// Writes size bytes at offset into fd, in as few calls as the kernel takes them.
int writeAt(int fd, const char* bytes, std::size_t size, off_t offset) {
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The names of a file's extended attributes, or nullopt when they cannot be read.
std::optional<std::vector<std::string>> attributeNames(int fd) {
  std::vector<char> list;
  for (;;) {
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    list.resize(static_cast<std::size_t>(size));
    size = ::flistxattr(fd, list.data(), list.size());
    if (size >= 0) {
      list.resize(static_cast<std::size_t>(size));
      break;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    names.emplace_back(list.data() + at);
    at += names.back().size() + 1;
  }
  return names;
}

std::optional<std::vector<char>> attributeValue(int fd, const std::string& name) {
  std::vector<char> value;
  for (;;) {
    ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    size = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// Gives the file at to the extended attributes of the file at from, its access
// control list and security labels among them, and none other; false where
// one cannot be read, set or removed. The file capabilities are not carried
// over: a write clears them, as it clears the set-ID bits.
bool carryAttributes(int from, int to) {
  constexpr std::string_view clearedByAWrite = "security.capability";
  std::optional<std::vector<std::string>> names = attributeNames(from);
  std::optional<std::vector<std::string>> present = attributeNames(to);
  if (!names || !present) return false;
  for (const std::string& name : *names) {
    if (name == clearedByAWrite) continue;
    std::optional<std::vector<char>> value = attributeValue(from, name);
    if (!value) return false;
    // One the new file already has (a security label its folder gives) needs no right to set.
    if (attributeValue(to, name) == value) continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  // What the new file got from its folder (a default access control list) and the old one lacks.
  for (const std::string& name : *present) {
    if (std::find(names->begin(), names->end(), name) != names->end()) continue;
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  return true;
}

FileFailure failureOf(int error) {
  return error == 0 ? FileFailure{} : FileFailure{error, std::strerror(error)};
}

}  // namespace

struct FileReplacement::Platform {
  enum class Mode { None, Direct, Beside, Elsewhere };
  using State = InterruptCleanup::State;

  explicit Platform(State& cleanup) : cleanup_(cleanup) {}
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  ~Platform() { abandon(); }
  int begin(const std::string& path);
  int beginBeside(int folder, const std::string& name, int existing);
  // Opens fd_ on a new file in folder, unnamed where it can be.
  int makeTemporary(int folder, const std::string& name, mode_t mode);
  // Gives the temporary the owner and extended attributes of the existing
  // file, and notes the mode it is to have; false where it cannot have them all.
  bool takeOver(int existing);
  // Links the unnamed temporary into folder_ under a temporary name.
  int nameTemporary();
  int beginElsewhere();
  void write(std::string_view bytes);
  int copyIntoTarget(int from);
  int commit();
  // What an error means to the user: where the temporary folder failed, it says so.
  FileFailure failure(int error) const;
  // Renames the complete temporary over the target, or copies it in.
  int placeBeside();
  // Removes what was made for an uncommitted replacement, then closes.
  void abandon();
  // Closes what is open and puts back the signal actions.
  void close();

  State& cleanup_;  // what a signal must remove, and the actions put aside
  Mode mode_ = Mode::None;
  int fd_ = -1;                  // where the contents go
  int target_ = -1;              // the file itself, open for writing, when it exists
  int folder_ = -1;              // the folder of the temporary beside the target
  std::string name_;             // the target's name in folder_
  std::string temporary_;        // the temporary's name in folder_, once it has one
  bool unnamed_ = false;         // the temporary beside has no name yet
  bool createdTarget_ = false;   // the target did not exist before begin
  int writeError_ = 0;           // the first failed write
  std::string temporaryFolder_;  // where the temporary elsewhere is, once begun
  std::string failedIn_;         // the temporary folder, when the failure was there
  // The old file's mode, given to the temporary after its last write: an
  // ordinary user's write clears the set-user-ID and set-group-ID bits.
  std::optional<mode_t> keptMode_;
};

FileReplacement::FileReplacement(InterruptCleanup& cleanup)
    : platform_(std::make_unique<Platform>(*cleanup.state_)) {}

FileReplacement::~FileReplacement() = default;

FileFailure FileReplacement::begin(const std::string& path) {
  platform_->failedIn_.clear();
  return platform_->failure(platform_->begin(path));
}

void FileReplacement::write(std::string_view bytes) { platform_->write(bytes); }

FileFailure FileReplacement::commit() { return platform_->failure(platform_->commit()); }

FileFailure FileReplacement::Platform::failure(int error) const {
  FileFailure failure = failureOf(error);
  if (failure && !failedIn_.empty())
    failure.reason = "the temporary folder " + shownText(failedIn_) + ": " + failure.reason;
  return failure;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         sameInode(first, second);
}

int FileReplacement::Platform::begin(const std::string& path) {
  if (crossesAPlantedLink(path)) return EACCES;
  if (int n = descriptorNamed(path); n >= 0) {
    std::fflush(nullptr);  // what the run printed before comes before the contents
    fd_ = ::fcntl(n, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return errno;
    mode_ = Mode::Direct;
    return 0;
  }
  cleanup_.armSignals();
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
      cleanup_.arm(State::CreatedTarget, folder_ >= 0 ? folder_ : AT_FDCWD,
                   folder_ >= 0 ? name_ : path);
    }
    return beginElsewhere();
  }
  struct stat followed {};
  createdTarget_ =
      ::stat(path.c_str(), &followed) != 0 && errno == ENOENT;  // a link to nothing yet
  // Only a file made through such a link needs noting before a signal comes;
  // opening anything else (a pipe, say) may wait, and must stay interruptible.
  std::optional<SignalsHeld> heldWhileCreating;
  if (createdTarget_) heldWhileCreating.emplace();
  // A name that was no link when checked is not followed should one be put there since.
  const int unlessALink = S_ISLNK(link.st_mode) ? 0 : O_NOFOLLOW;
  target_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | unlessALink, 0666);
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
    if (folder_ >= 0 && (::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                         !sameInode(there, opened))) {
      closeIfOpen(folder_);
    }
  }
  if (createdTarget_)
    cleanup_.arm(State::CreatedTarget, folder_ >= 0 ? folder_ : AT_FDCWD,
                 folder_ >= 0 ? name_ : real);
  heldWhileCreating.reset();
  if (folder_ >= 0 && beginBeside(folder_, name_, target_) == 0) return 0;
  return beginElsewhere();
}

int FileReplacement::Platform::beginBeside(int folder, const std::string& name, int existing) {
  // A new file is made as an ordinary create makes it: the umask or the
  // folder's default access control list decides its rights. A replacement
  // starts private and takes over the old file's.
  if (int error = makeTemporary(folder, name, existing >= 0 ? 0600 : 0666)) return error;
  if (existing >= 0 && !takeOver(existing)) {
    // What cannot be carried over stays on the old file, written in place.
    cleanup_.removePending(State::TemporaryFile);
    closeIfOpen(fd_);
    temporary_.clear();
    unnamed_ = false;
    return EPERM;
  }
  mode_ = Mode::Beside;
  return 0;
}

int FileReplacement::Platform::makeTemporary(int folder, const std::string& name, mode_t mode) {
  // Unnamed until it is complete, where the kernel allows it and /proc can
  // give it its name then: a run killed before leaves nothing behind.
  fd_ = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd_ >= 0) {
    struct stat opened {};
    struct stat linked {};
    if (::fstat(fd_, &opened) == 0 && ::stat(procLink(fd_).c_str(), &linked) == 0 &&
        sameInode(opened, linked)) {
      unnamed_ = true;
      return 0;
    }
    closeIfOpen(fd_);
  }
  // A signal between making the file and noting it must not leave it behind.
  SignalsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryName(folder, name);
    fd_ = ::openat(folder, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                   mode);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    int error = errno;
    temporary_.clear();
    return error;
  }
  cleanup_.arm(State::TemporaryFile, folder, temporary_);
  return 0;
}

bool FileReplacement::Platform::takeOver(int existing) {
  struct stat old {};
  if (::fstat(existing, &old) != 0) return false;
  // Keep the owner and group where the process may; the set-user-ID and
  // set-group-ID bits only with the owner and the group they were set for.
  if (::fchown(fd_, old.st_uid, old.st_gid) != 0)
    (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
  struct stat now {};
  mode_t mode = old.st_mode & 07777;
  if (::fstat(fd_, &now) != 0 || now.st_uid != old.st_uid) mode &= ~S_ISUID;
  if (now.st_gid != old.st_gid) mode &= ~S_ISGID;
  keptMode_ = mode;
  return carryAttributes(existing, fd_);
}

int FileReplacement::Platform::nameTemporary() {
  const std::string link = procLink(fd_);
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryName(folder_, name_);
    if (::linkat(AT_FDCWD, link.c_str(), folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      cleanup_.arm(State::TemporaryFile, folder_, temporary_);
      unnamed_ = false;
      return 0;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  temporary_.clear();
  return error;
}

int FileReplacement::Platform::beginElsewhere() {
  // Where coreutils put their temporary files: the folder TMPDIR names, else /tmp.
  const char* named = std::getenv("TMPDIR");
  temporaryFolder_ = named != nullptr && *named != '\0' ? named : "/tmp";
  fd_ = ::open(temporaryFolder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    std::string pattern = temporaryFolder_ + "/tessary-XXXXXX";
    // A file without a name leaves nothing behind; a signal must not come between.
    SignalsHeld held;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(pattern.c_str());
  }
  if (fd_ < 0) {
    const int error = errno;
    failedIn_ = temporaryFolder_;
    return error;
  }
  mode_ = Mode::Elsewhere;
  return 0;
}

int FileReplacement::Platform::copyIntoTarget(int from) {
  // Another writer that locks waits for this one, and this one for it. While
  // it waits a signal ends the run as before, the file as it was; only the
  // copy itself runs to its end.
  while (::flock(target_, LOCK_EX) != 0 && errno == EINTR) {
  }
  SignalsHeld held;
  struct stat source {};
  struct stat old {};
  if (::fstat(from, &source) != 0 || ::fstat(target_, &old) != 0) return errno;
  const std::size_t size = static_cast<std::size_t>(source.st_size);
  // Mapped and read in before the first byte of the old contents is
  // overwritten, the new ones then go in with one write.
  void* mapped = size == 0 ? MAP_FAILED
                           : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, from, 0);
  if (int error = reserveRoom(target_, old.st_size, source.st_size)) {
    if (mapped != MAP_FAILED) ::munmap(mapped, size);
    return error;
  }
  int error = 0;
  if (mapped != MAP_FAILED) {
    error = writeAt(target_, static_cast<const char*>(mapped), size, 0);
    ::munmap(mapped, size);
  } else {
    // Where the address space has no room for them: block by block.
    static char block[1 << 20];
    for (off_t at = 0; at < source.st_size && error == 0;) {
      ssize_t n = ::pread(from, block, sizeof block, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      error = writeAt(target_, block, static_cast<std::size_t>(n), at);
      at += n;
    }
  }
  // Cut last: until the new contents are all in, the file keeps its length.
  if (error == 0 && ::ftruncate(target_, source.st_size) != 0) error = errno;
  if (error != 0) return error;
  error = ::close(target_) != 0 ? errno : 0;
  target_ = -1;
  return error;
}

void FileReplacement::Platform::write(std::string_view bytes) {
  while (!bytes.empty() && writeError_ == 0) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno != EINTR) writeError_ = errno;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    if (n > 0 && target_ >= 0 && mode_ == Mode::Beside) startWritebackAsItGrows(fd_, n);
  }
}

int FileReplacement::Platform::commit() {
  int error = writeError_;
  if (mode_ == Mode::Direct) {
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
  } else if (mode_ == Mode::Beside) {
    if (error == 0) error = placeBeside();
  } else if (mode_ == Mode::Elsewhere) {
    // The file size limit is the process's, not the folder's.
    if (error != 0 && error != EFBIG) failedIn_ = temporaryFolder_;
    if (error == 0) error = copyIntoTarget(fd_);
  }
  if (error != 0) {
    abandon();
    return error;
  }
  cleanup_.disarm(State::CreatedTarget);
  close();
  return 0;
}

int FileReplacement::Platform::placeBeside() {
  if (keptMode_ && ::fchmod(fd_, *keptMode_) != 0) return errno;
  int error = 0;
  {
    // From naming the temporary to its rename, nothing stops half-way.
    SignalsHeld held;
    if (unnamed_) error = nameTemporary();
    if (error == 0) {
      error = ::close(fd_) == 0 ? 0 : errno;
      fd_ = -1;
      if (error != 0) return error;
      if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) {
        cleanup_.disarm(State::TemporaryFile);
        cleanup_.disarm(State::CreatedTarget);
        return 0;
      }
      error = errno;
    }
  }
  if (target_ < 0) return error;
  // The contents are complete but cannot be put in place beside the file: copy them in.
  int from = fd_ >= 0 ? fd_ : ::openat(folder_, temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return errno;
  error = copyIntoTarget(from);
  if (from != fd_) ::close(from);
  if (error == 0) cleanup_.removePending(State::TemporaryFile);
  return error;
}

void FileReplacement::Platform::abandon() {
  cleanup_.removePending(State::TemporaryFile);
  if (createdTarget_) cleanup_.removePending(State::CreatedTarget);
  close();
}

void FileReplacement::Platform::close() {
  createdTarget_ = false;
  closeIfOpen(fd_);
  closeIfOpen(target_);
  closeIfOpen(folder_);
  unnamed_ = false;
  keptMode_.reset();
  cleanup_.disarmSignals();
  mode_ = Mode::None;
}
