#include "output/file_replacement.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openInPlace(const std::string& path, FileReplacement& replacement) {
  replacement.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return replacement.fd < 0 ? errno : 0;
}

mode_t creationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int beginReplacement(const std::string& path, FileReplacement& replacement) {
  replacement.targetPath = path;
  struct stat info {};
  mode_t mode = 0;
  if (::lstat(path.c_str(), &info) != 0) {
    mode = creationMode();
  } else {
    if (S_ISLNK(info.st_mode)) {
      // Replace what the link points at, not the link itself.
      char resolved[PATH_MAX];
      if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &info) != 0 || !S_ISREG(info.st_mode)) {
        return openInPlace(path, replacement);
      }
      replacement.targetPath = resolved;
    } else if (!S_ISREG(info.st_mode)) {
      return openInPlace(path, replacement);
    }
    mode = info.st_mode & 07777;
  }
  const std::string& target = replacement.targetPath;
  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = folder + "." + name + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return openInPlace(path, replacement);  // e.g. a folder we may not add files to
  ::fchmod(fd, mode);
  replacement.fd = fd;
  replacement.temporaryPath = temporary;
  return 0;
}

int endReplacement(const FileReplacement& replacement, int failed) {
  if (replacement.temporaryPath.empty()) return 0;
  if (failed == 0 && ::rename(replacement.temporaryPath.c_str(), replacement.targetPath.c_str()) == 0) return 0;
  int error = failed != 0 ? 0 : errno;
  ::unlink(replacement.temporaryPath.c_str());
  return error;
}
