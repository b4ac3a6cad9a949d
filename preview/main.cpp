// tessary-preview: draws a layout description or a grid file as a picture of
// its windows on monitors of a chosen size, and with --check points out the
// mistakes it finds in it before it is loaded.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program_start.h"
#include "inspection/close_word.h"
#include "inspection/inspect_layout.h"
#include "output/file_replacement.h"
#include "picture/svg_picture.h"
#include "preview/format_command.h"
#include "preview/import_command.h"
#include "preview/input_bytes.h"
#include "preview/png_picture.h"
#include "reader/source_location.h"
#include "reader/text_input.h"

namespace {

constexpr const char* usage =
    "Use: tessary-preview [OPTION]... INPUT OUTPUT\n"
    "     tessary-preview --check [OPTION]... INPUT...\n"
    "     tessary-preview --format [-i | --check] [--keyword-case CASE] INPUT...\n"
    "     tessary-preview --import [--renumber] GRID [-o DESCRIPTION]\n";

constexpr const char* help =
    "Draws the windows of a layout description or a grid file as a picture: SVG\n"
    "for an OUTPUT that ends in .svg, PNG for one that ends in .png. With --check,\n"
    "finds the mistakes in each INPUT and draws nothing.\n"
    "\n"
    "  --check                 check each INPUT; diagnostics only, no picture\n"
    "  --werror                count warnings as errors\n"
    "  --monitor N=WxH[+X+Y]   give monitor N a size and an origin; others are\n"
    "                          1920x1080, left to right in ascending number\n"
    "  --picture svg|png       the picture's format, whatever OUTPUT's name\n"
    "  --scale F               scale a PNG picture by F (default 1)\n"
    "  --dark                  draw the picture in dark colours\n"
    "  --format                print each INPUT in the one layout of the language:\n"
    "                          only whitespace and the case of keywords change\n"
    "    -i                    rewrite the files instead\n"
    "    --check               only say which are not formatted (exit status 1)\n"
    "    --keyword-case CASE   upper (default), lower or keep\n"
    "  --import                print the layout description whose conversion gives\n"
    "                          the grid file GRID, or say why none does\n"
    "    -o DESCRIPTION        write it to the file DESCRIPTION instead\n"
    "    --renumber            where no description numbers the groups as GRID\n"
    "                          does, give the one that numbers them anew\n"
    "  --help                  show this help and exit\n"
    "  --version               show the version and exit\n"
    "\n"
    "INPUT and OUTPUT may be - for standard input and output.\n"
    "Exit status: 0 when no input has an error, 1 when one has, cannot be read,\n"
    "or the picture cannot be written, 2 for a wrong command line.\n";

void report(const std::string& message) {
  std::fprintf(stderr, "tessary-preview: %s\n", message.c_str());
}

constexpr std::string_view optionNames[] = {"--check",    "--werror", "--monitor",      "--picture",
                                            "--scale",    "--format", "--keyword-case", "--import",
                                            "--renumber", "--help",   "--version",      "--dark"};

enum class PictureFormat { FromName, Svg, Png };

struct Options {
  bool check = false;
  PictureFormat format = PictureFormat::FromName;
  bool werror = false;
  double scale = 1;
  PictureScheme scheme = PictureScheme::light;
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
    } else if (argument == "--dark") {
      options.scheme = PictureScheme::dark;
    } else if (argument == "--monitor" || argument.substr(0, 10) == "--monitor=" ||
               argument == "--scale" || argument.substr(0, 8) == "--scale=" ||
               argument == "--picture" || argument.substr(0, 10) == "--picture=") {
      const bool monitor = argument.substr(0, 9) == "--monitor";
      const bool format = argument.substr(0, 9) == "--picture";
      const std::string_view name = monitor ? "--monitor" : format ? "--picture" : "--scale";
      std::string_view value;
      if (argument.size() > name.size()) {
        value = argument.substr(name.size() + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        report(std::string(name) + (monitor  ? " needs N=WIDTHxHEIGHT[+X+Y]"
                                    : format ? " needs svg or png"
                                             : " needs a factor"));
        return Request::Wrong;
      }
      if (format) {
        if (value != "svg" && value != "png") {
          report("--picture takes svg or png, not '" + std::string(value) + "'");
          return Request::Wrong;
        }
        options.format = value == "svg" ? PictureFormat::Svg : PictureFormat::Png;
      } else if (monitor) {
        std::int32_t number = 0;
        MonitorGeometry geometry;
        std::string error;
        if (!parseMonitorOption(value, number, geometry, error)) {
          report(error);
          return Request::Wrong;
        }
        options.monitors[number] = geometry;
      } else {
        auto [end, failure] =
            std::from_chars(value.data(), value.data() + value.size(), options.scale);
        if (failure != std::errc() || end != value.data() + value.size() || !(options.scale > 0) ||
            options.scale > 100) {
          report("--scale takes a factor above 0 and at most 100, not '" + std::string(value) +
                 "'");
          return Request::Wrong;
        }
      }
    } else {
      const std::string_view given = argument.substr(0, argument.find('='));
      if (std::optional<std::string_view> meant = closeWord(given, optionNames)) {
        report("unknown option " + std::string(argument) + "; did you mean " + std::string(*meant) +
               "?");
      } else {
        report("unknown option " + std::string(argument));
      }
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

// The format a picture's name asks for: .svg or .png in any case, SVG for a
// name without an extension (a device, "-"); nothing for any other extension,
// which would get a picture it does not name.
std::optional<PictureFormat> formatOfName(std::string_view output) {
  std::string_view name = output.substr(output.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return PictureFormat::Svg;
  std::string extension;
  for (char c : name.substr(dot + 1))
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "svg") return PictureFormat::Svg;
  if (extension == "png") return PictureFormat::Png;
  return std::nullopt;
}

// Writes the picture of layout to output, replacing a file there only once it
// is complete; false with the reason in error when it cannot.
bool writePicture(const LayoutInspection& layout, const std::string& output, PictureFormat format,
                  double scale, PictureScheme scheme, std::string& error) {
  InterruptCleanup cleanup;
  FileReplacement replacement(cleanup);
  FileFailure failure = replacement.begin(output == "-" ? "/dev/stdout" : output);
  if (failure) {
    error = failure.reason;
    return false;
  }
  auto writeAll = [&](std::string_view bytes) { replacement.write(bytes); };
  if (format == PictureFormat::Png) {
    std::string svg;
    writeSvgPicture(
        layout, [&](std::string_view piece) { svg += piece; }, scheme);
    const DesktopArea desktop = pictureArea(layout);
    std::string png;
    if (!renderPng(svg, desktop.width, desktop.height, scale, png, error)) return false;
    writeAll(png);
  } else {
    writeSvgPicture(layout, writeAll, scheme);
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
    report(shownText(*output) + " is the input; the picture needs a name of its own");
    return 1;
  }
  PictureFormat format = options.format;
  if (output != nullptr && format == PictureFormat::FromName) {
    std::optional<PictureFormat> named = formatOfName(*output);
    if (!named) {
      report("cannot tell the picture's format from the name " + *output +
             ": name it .svg or .png, or give --picture svg or --picture png");
      return 2;
    }
    format = *named;
  }
  std::string bytes;
  if (int failure = readInput(input, bytes)) {
    report("cannot read " + shownText(name) + ": " +
           (failure < 0 ? std::string("it is larger than ") + largestInputText
                        : std::strerror(failure)));
    return 1;
  }
  std::unique_ptr<LayoutInspection> layout = inspectLayout(bytes, options.monitors);
  DiagnosticList diagnostics = layout->diagnostics();
  if (options.werror) diagnostics.countWarningsAsErrors();
  std::fputs(formatDiagnostics(diagnostics, name, layout->text()).c_str(), stderr);
  if (diagnostics.errors() > 0) return 1;
  if (output == nullptr) return 0;
  std::string error;
  if (!writePicture(*layout, *output, format, options.scale, options.scheme, error)) {
    report("cannot write " + shownText(*output) + ": " + error);
    return 1;
  }
  return 0;
}

int run(const std::vector<std::string>& arguments) {
  if (asksForFormat(arguments)) return runFormatCommand(arguments);
  if (asksForImport(arguments)) return runImportCommand(arguments);
  Options options;
  switch (parseOptions(arguments, options)) {
    case Request::Help:
      std::fputs(usage, stdout);
      std::fputs("\n", stdout);
      std::fputs(help, stdout);
      if (!canRenderPng())
        std::fputs("This build draws no PNG pictures: an OUTPUT that ends in .png is refused.\n",
                   stdout);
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
