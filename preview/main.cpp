// tessary-preview: draws a layout description or a grid file as a picture of
// its windows on monitors of a chosen size, and with --check finds and
// explains every mistake in it before it is loaded.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "checks/layout_inspection.h"
#include "driver/program_start.h"
#include "output/file_replacement.h"
#include "preview/png_picture.h"
#include "preview/svg_picture.h"
#include "reader/source_location.h"
#include "reader/text_input.h"

namespace {

constexpr std::size_t largestInput = std::size_t{1} << 30;

constexpr const char* usage =
    "Use: tessary-preview [OPTION]... INPUT OUTPUT\n"
    "     tessary-preview --check [OPTION]... INPUT...\n";

constexpr const char* help =
    "Draws the windows of a layout description or a grid file as a picture: SVG,\n"
    "or PNG for an OUTPUT that ends in .png. With --check, finds the mistakes in\n"
    "each INPUT and draws nothing.\n"
    "\n"
    "  --check                 check each INPUT; diagnostics only, no picture\n"
    "  --werror                count warnings as errors\n"
    "  --monitor N=WxH[+X+Y]   give monitor N a size and an origin; others are\n"
    "                          1920x1080, left to right in ascending number\n"
    "  --scale F               scale a PNG picture by F (default 1)\n"
    "  --help                  show this help and exit\n"
    "  --version               show the version and exit\n"
    "\n"
    "INPUT and OUTPUT may be - for standard input and output.\n"
    "Exit status: 0 when no input has an error, 1 when one has, cannot be read,\n"
    "or the picture cannot be written, 2 for a wrong command line.\n";

void report(const std::string& message) { std::fprintf(stderr, "tessary-preview: %s\n", message.c_str()); }

struct Options {
  bool check = false;
  bool werror = false;
  double scale = 1;
  std::map<std::int32_t, MonitorGeometry> monitors;
  std::vector<std::string> paths;
};

enum class Request { Run, Help, Version, Wrong };

Request parseOptions(const std::vector<std::string>& arguments, Options& options) {
  bool pathsOnly = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (pathsOnly || argument == "-" || argument.empty() || argument.front() != '-') {
      options.paths.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      pathsOnly = true;
    } else if (argument == "--help") {
      return Request::Help;
    } else if (argument == "--version") {
      return Request::Version;
    } else if (argument == "--check") {
      options.check = true;
    } else if (argument == "--werror") {
      options.werror = true;
    } else if (argument == "--monitor" || argument.substr(0, 10) == "--monitor=" || argument == "--scale" ||
               argument.substr(0, 8) == "--scale=") {
      const bool monitor = argument.substr(0, 9) == "--monitor";
      const std::string_view name = monitor ? "--monitor" : "--scale";
      std::string_view value;
      if (argument.size() > name.size()) {
        value = argument.substr(name.size() + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        report(std::string(name) + (monitor ? " needs N=WIDTHxHEIGHT[+X+Y]" : " needs a factor"));
        return Request::Wrong;
      }
      if (monitor) {
        std::int32_t number = 0;
        MonitorGeometry geometry;
        std::string error;
        if (!parseMonitorOption(value, number, geometry, error)) {
          report(error);
          return Request::Wrong;
        }
        options.monitors[number] = geometry;
      } else {
        auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), options.scale);
        if (failure != std::errc() || end != value.data() + value.size() || !(options.scale > 0) ||
            options.scale > 100) {
          report("--scale takes a factor above 0 and at most 100, not '" + std::string(value) + "'");
          return Request::Wrong;
        }
      }
    } else {
      report("unknown option " + std::string(argument));
      std::fputs(usage, stderr);
      return Request::Wrong;
    }
  }
  if (options.check ? options.paths.empty() : options.paths.size() != 2) {
    std::fputs(usage, stderr);
    return Request::Wrong;
  }
  return Request::Run;
}

std::string displayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

// Reads the whole input, standard input for "-", up to largestInput bytes;
// returns 0, or an errno or -1 (too large) with bytes left partial.
int readInput(const std::string& path, std::string& bytes) {
  // Standard input stays open for the whole run: "-" named again reads its end.
  static const std::unique_ptr<ByteSource> standardInput = standardInputSource();
  std::unique_ptr<ByteSource> file = path == "-" ? nullptr : openFileSource(path.c_str());
  ByteSource* source = path == "-" ? standardInput.get() : file.get();
  if (source == nullptr) return errno;
  static unsigned char block[1 << 16];
  for (;;) {
    long n = source->read(block, sizeof block);
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (bytes.size() + static_cast<std::size_t>(n) > largestInput) return -1;
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
  }
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Writes the picture of layout to output, replacing a file there only once it
// is complete; false with the reason in error when it cannot.
bool writePicture(const LayoutInspection& layout, const std::string& output, double scale, std::string& error) {
  FileReplacement replacement;
  FileFailure failure = replacement.begin(output == "-" ? "/dev/stdout" : output);
  if (failure) {
    error = failure.reason;
    return false;
  }
  auto writeAll = [&](std::string_view bytes) { replacement.write(bytes); };
  if (endsWith(output, ".png")) {
    std::string svg;
    writeSvgPicture(layout, [&](std::string_view piece) { svg += piece; });
    const DesktopArea desktop = desktopArea(layout.monitors());
    std::string png;
    if (!renderPng(svg, desktop.width, desktop.height, scale, png, error)) return false;
    writeAll(png);
  } else {
    writeSvgPicture(layout, writeAll);
  }
  failure = replacement.commit();
  if (failure) error = failure.reason;
  return !failure;
}

// Reads, checks and, unless only checking, draws one input; the exit status it earns.
int handle(const std::string& input, const Options& options) {
  const std::string name = displayName(input);
  const std::string* output = options.check ? nullptr : &options.paths[1];
  if (output != nullptr && input != "-" && *output != "-" && sameFile(input, *output)) {
    report(shownName(*output) + " is the input; the picture needs a name of its own");
    return 1;
  }
  std::string bytes;
  if (int failure = readInput(input, bytes)) {
    report("cannot read " + shownName(name) + ": " + (failure < 0 ? "it is larger than 1 GiB" : std::strerror(failure)));
    return 1;
  }
  std::unique_ptr<LayoutInspection> layout = inspectLayout(bytes, options.monitors);
  const DiagnosticList& diagnostics = layout->diagnostics();
  std::fputs(formatDiagnostics(diagnostics, name, layout->text()).c_str(), stderr);
  if (diagnostics.errors() > 0 || (options.werror && diagnostics.warnings() > 0)) return 1;
  if (output == nullptr) return 0;
  std::string error;
  if (!writePicture(*layout, *output, options.scale, error)) {
    report("cannot write " + shownName(*output) + ": " + error);
    return 1;
  }
  return 0;
}

int run(const std::vector<std::string>& arguments) {
  Options options;
  switch (parseOptions(arguments, options)) {
    case Request::Help:
      std::fputs(usage, stdout);
      std::fputs("\n", stdout);
      std::fputs(help, stdout);
      if (!canRenderPng()) std::fputs("This build draws no PNG pictures: an OUTPUT that ends in .png is refused.\n", stdout);
      return 0;
    case Request::Version:
      std::fputs("tessary-preview " TESSARY_VERSION "\n", stdout);
      return 0;
    case Request::Wrong:
      return 2;
    case Request::Run:
      break;
  }
  if (!options.check) return handle(options.paths[0], options);
  int status = 0;
  for (const std::string& input : options.paths) status = std::max(status, handle(input, options));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(startProgram(argc, argv));
  } catch (const std::bad_alloc&) {
    // What was being written is abandoned on the way out; the old file stays.
    std::fputs("tessary-preview: out of memory\n", stderr);
    return 1;
  }
}
