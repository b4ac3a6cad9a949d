#include "output/whole_file_replacement.h"

FileFailure replaceWholeFile(const std::string& path, std::string_view bytes) {
  InterruptCleanup cleanup;
  FileReplacement replacement(cleanup);
  if (FileFailure failure = replacement.begin(path)) return failure;
  replacement.write(bytes);
  return replacement.commit();
}
