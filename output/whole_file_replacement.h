#pragma once

#include <string>
#include <string_view>

#include "output/file_replacement.h"

// Creates or replaces the file at path with bytes, only once they are all
// written; on failure an existing file is left as it was.
FileFailure replaceWholeFile(const std::string& path, std::string_view bytes);
