#include "preview/format_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "format/description_format.h"
#include "output/whole_file_replacement.h"
#include "preview/input_bytes.h"
#include "reader/source_location.h"

namespace {

void report(const std::string& message) {
  std::fprintf(stderr, "tessary-preview: %s\n", message.c_str());
}

struct FormatRequest {
  bool inPlace = false;
  bool check = false;
  FormatOptions options;
  std::vector<std::string> paths;
};

bool parseFormatOptions(const std::vector<std::string>& arguments, FormatRequest& request) {
  bool pathsOnly = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (pathsOnly || argument == "-" || argument.empty() || argument.front() != '-') {
      request.paths.emplace_back(argument);
    } else if (argument == "--") {
      pathsOnly = true;
    } else if (argument == "--format") {
    } else if (argument == "-i" || argument == "--in-place") {
      request.inPlace = true;
    } else if (argument == "--check") {
      request.check = true;
    } else if (argument == "--keyword-case" || argument.substr(0, 15) == "--keyword-case=") {
      std::string_view value;
      if (argument.size() > 14) {
        value = argument.substr(15);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        report("--keyword-case needs upper, lower or keep");
        return false;
      }
      const std::optional<KeywordCase> keywordCase = keywordCaseNamed(value);
      if (!keywordCase) {
        report("--keyword-case takes upper, lower or keep, not '" + std::string(value) + "'");
        return false;
      }
      request.options.keywordCase = *keywordCase;
    } else {
      report("unknown option with --format: " + std::string(argument));
      return false;
    }
  }
  if (request.paths.empty()) {
    report("--format needs the descriptions to format");
    return false;
  }
  if (request.inPlace && request.check) {
    report("--format takes -i or --check, not both");
    return false;
  }
  for (const std::string& path : request.paths) {
    if (request.inPlace && path == "-") {
      report("-i rewrites files; standard input has none");
      return false;
    }
  }
  return true;
}

int formatOne(const std::string& path, const FormatRequest& request) {
  const std::string name = path == "-" ? "<stdin>" : path;
  std::string bytes;
  if (const int failure = readInput(path, bytes)) {
    report("cannot read " + shownText(name) + ": " +
           (failure < 0 ? std::string("it is larger than ") + largestInputText
                        : std::strerror(failure)));
    return 1;
  }
  const std::optional<FormattedDescription> formatted = formatDescription(bytes, request.options);
  if (!formatted) {
    report(name + " is left as it is: the converter refuses it (tessary-preview --check says why)");
    return 1;
  }
  if (request.check) {
    if (formatted->bytes == bytes) return 0;
    report(name + " is not formatted");
    return 1;
  }
  if (!request.inPlace) {
    std::fwrite(formatted->bytes.data(), 1, formatted->bytes.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
  }
  if (formatted->bytes == bytes) return 0;
  if (const FileFailure failure = replaceWholeFile(path, formatted->bytes)) {
    report("cannot write " + shownText(name) + ": " + failure.reason);
    return 1;
  }
  return 0;
}

}  // namespace

bool asksForFormat(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (arguments[i] == "--format") return true;
  }
  return false;
}

int runFormatCommand(const std::vector<std::string>& arguments) {
  FormatRequest request;
  if (!parseFormatOptions(arguments, request)) return 2;
  int status = 0;
  for (const std::string& path : request.paths) status = std::max(status, formatOne(path, request));
  if (std::fflush(stdout) != 0) return 1;
  return status;
}
