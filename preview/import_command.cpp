#include "preview/import_command.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "import/grid_import.h"
#include "output/whole_file_replacement.h"
#include "preview/input_bytes.h"
#include "reader/source_location.h"

namespace {

void report(const std::string& message) {
  std::fprintf(stderr, "tessary-preview: %s\n", message.c_str());
}

struct ImportRequest {
  bool renumber = false;
  std::optional<std::string> input;
  std::optional<std::string> output;
};

bool parseImportOptions(const std::vector<std::string>& arguments, ImportRequest& request) {
  bool pathsOnly = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const bool path = pathsOnly || argument == "-" || argument.empty() || argument.front() != '-';
    if (path) {
      if (request.input) {
        report("--import takes one grid file; the description goes to standard output or to -o");
        return false;
      }
      request.input.emplace(argument);
    } else if (argument == "--") {
      pathsOnly = true;
    } else if (argument == "--import") {
    } else if (argument == "--renumber") {
      request.renumber = true;
    } else if (argument == "-o" || argument == "--output" || argument.substr(0, 9) == "--output=") {
      if (argument.size() > 8) {
        request.output.emplace(argument.substr(9));
      } else if (i + 1 < arguments.size()) {
        request.output = arguments[++i];
      } else {
        report(std::string(argument) + " needs the name of the description to write");
        return false;
      }
    } else {
      report("unknown option with --import: " + std::string(argument));
      return false;
    }
  }
  if (!request.input) {
    report("--import needs the grid file to import");
    return false;
  }
  return true;
}

}  // namespace

bool asksForImport(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (arguments[i] == "--import") return true;
  }
  return false;
}

int runImportCommand(const std::vector<std::string>& arguments) {
  ImportRequest request;
  if (!parseImportOptions(arguments, request)) return 2;
  const std::string& input = *request.input;
  const std::string name = input == "-" ? "<stdin>" : input;
  if (request.output && input != "-" && *request.output != "-" &&
      sameFile(input, *request.output)) {
    report(shownText(*request.output) +
           " is the grid file; the description needs a name of its own");
    return 1;
  }
  std::string bytes;
  if (const int failure = readInput(input, bytes)) {
    report("cannot read " + shownText(name) + ": " +
           (failure < 0 ? std::string("it is larger than ") + largestInputText
                        : std::strerror(failure)));
    return 1;
  }
  const GridImport imported = importGrid(bytes, name, request.renumber);
  std::fputs(formatDiagnostics(imported.diagnostics, name, imported.text).c_str(), stderr);
  if (!imported.description) return 1;
  if (!imported.renumbered.empty()) {
    report("the groups are renumbered: " +
           renumberingText(imported.renumbered, imported.renumbered.size()));
  }
  const std::string& description = *imported.description;
  if (!request.output || *request.output == "-") {
    std::fwrite(description.data(), 1, description.size(), stdout);
    return std::fflush(stdout) != 0 || std::ferror(stdout) ? 1 : 0;
  }
  if (const FileFailure failure = replaceWholeFile(*request.output, description)) {
    report("cannot write " + shownText(*request.output) + ": " + failure.reason);
    return 1;
  }
  return 0;
}
