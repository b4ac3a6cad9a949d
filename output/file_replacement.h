#pragma once

#include <string>

// Where a file's new contents are written until they are complete. For a regular
// file, or a path that names nothing yet, that is a temporary file beside it,
// moved over the path only once every byte is written, so a failed write leaves
// the old file as it was. Other paths (devices, pipes) are written in place.
struct FileReplacement {
  int fd = -1;
  std::string targetPath;     // the file that the contents end up in
  std::string temporaryPath;  // empty when writing in place
};

// Opens the place to write; returns 0 or the errno of the failure.
int beginReplacement(const std::string& path, FileReplacement& replacement);

// After the stream on fd has been closed: moves the temporary file into place,
// or, when failed is nonzero, removes it. Returns 0 or the errno of the move.
int endReplacement(const FileReplacement& replacement, int failed);
