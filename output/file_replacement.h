#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output/text_output.h"

// Why a file could not be written, in terms every platform can give: an errno
// value (EACCES, ENOSPC, ...) and the reason as the user reads it
// ("Permission denied").
struct FileFailure {
  int code = 0;  // 0: nothing failed
  std::string reason;

  explicit operator bool() const { return code != 0; }
};

// What an interrupt must undo while replacements run: the files they made
// and, on POSIX, the signal actions they put aside. The caller owns one for as
// long as its replacements live and passes it to each; a signal handler
// reaches it through the platform's one pointer to the innermost cleanup
// alive, so cleanups nest, each ending before the one made before it.
class InterruptCleanup {
 public:
  InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  // Puts back what the replacements put aside.
  ~InterruptCleanup();

  // What each platform keeps; only its own code sees inside.
  struct State;

 private:
  friend class FileReplacement;
  std::unique_ptr<State> state_;
};

// Where a file's new contents are written until they are complete, so that a
// failed write, a full disk or an interrupt never leaves a damaged file behind.
//
// The path is opened the way any program of the platform opens it for
// writing, so the system applies its own checks; what that open refuses is
// refused. A path that is one of the process's standard streams, a device or a
// pipe is written in place. A file gets its new contents beside it, and they
// replace it only when complete, keeping what the user set on the file (its
// owner, mode and access rights where the platform keeps them); where that
// cannot be done, the contents are copied into the file once complete. Each
// platform's implementation says how it keeps these promises.
class FileReplacement final : public ByteSink {
 public:
  // One replacement at a time per cleanup, which must outlive it.
  explicit FileReplacement(InterruptCleanup& cleanup);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes what an uncommitted replacement made and leaves the file as it was.
  ~FileReplacement();

  // Opens the place to write the contents of path. Until commit, an interrupt
  // removes what the replacement made before the process ends as it would
  // have, and a write beyond the file size limit fails.
  FileFailure begin(const std::string& path);

  // Writes the next bytes of the contents, once begin has succeeded. The first
  // failure is kept and returned by commit; later writes do nothing.
  void write(std::string_view bytes) override;

  // After every byte is written: puts the contents in place, or, after a
  // failed write, leaves the file as it was. Returns the first failure.
  FileFailure commit();

 private:
  struct Platform;
  std::unique_ptr<Platform> platform_;
};

// Whether two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);
