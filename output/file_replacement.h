#pragma once

#include <string>

// Where a file's new contents are written until they are complete, so that a
// failed write, a full disk or a signal never leaves a damaged file behind.
//
// The path is opened the way any program opens it for writing, so the kernel
// applies its own checks (permissions, protected links in sticky folders);
// what that open refuses is refused. Then:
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
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes what an uncommitted replacement made.
  ~FileReplacement();

  // Opens the place to write the contents of path; returns 0 or the errno of
  // the failure. Until commit, an interrupt, hang-up, termination or broken
  // pipe removes the temporary files before the process ends as the signal
  // would, and a write beyond the file size limit fails with EFBIG.
  int begin(const std::string& path);

  // Where to write the contents, once begin has succeeded.
  int fd() const { return fd_; }

  // After every byte is written to fd(): puts the contents in place, or, when
  // failed is an errno, removes the temporary files and leaves the file as it
  // was. Returns 0 or the errno of the first failure.
  int commit(int failed);

 private:
  enum class Mode { None, Direct, Beside, Elsewhere };

  int beginBeside(int folder, const std::string& name, int existing);
  int beginElsewhere();
  int copyIntoTarget(int from);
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
};
