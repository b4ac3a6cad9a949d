// tessary-preview: draws the windows of a layout description or a grid file as
// an SVG picture, for monitors of a chosen size.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/file_replacement.h"
#include "preview/description_grid.h"
#include "preview/grid_reader.h"
#include "preview/monitor_geometry.h"
#include "preview/svg_picture.h"

namespace {

constexpr const char* usage = "Use: tessary-preview INPUT OUTPUT.svg [--monitor N=WIDTHxHEIGHT[+X+Y]]...\n";

void report(const std::string& message) { std::fprintf(stderr, "tessary-preview: %s\n", message.c_str()); }

// Reads the whole file; returns 0 or the errno of the failure (a folder fails here).
int readWholeFile(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char block[65536];
  int error = 0;
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return error;
}

bool isGridFile(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && text.substr(start, 8) == "[Groups]";
}

// Writes the picture to path, replacing a file there only once it is complete.
int writeWholeFile(const std::string& path, const std::string& bytes) {
  FileReplacement replacement;
  int error = replacement.begin(path);
  if (error != 0) return error;
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    ssize_t n = ::write(replacement.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  return replacement.commit(error);
}

struct Arguments {
  std::string input, output;
  std::map<std::int32_t, MonitorGeometry> monitors;
};

bool parseArguments(int argc, char** argv, Arguments& arguments) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    std::string_view value;
    if (argument == "--monitor") {
      if (i + 1 == argc) {
        report("--monitor needs N=WIDTHxHEIGHT[+X+Y]");
        return false;
      }
      value = argv[++i];
    } else if (argument.substr(0, 10) == "--monitor=") {
      value = argument.substr(10);
    } else {
      paths.emplace_back(argument);
      continue;
    }
    std::int32_t number = 0;
    MonitorGeometry geometry;
    std::string error;
    if (!parseMonitorOption(value, number, geometry, error)) {
      report(error);
      return false;
    }
    arguments.monitors[number] = geometry;
  }
  if (paths.size() != 2) {
    std::fputs(usage, stderr);
    return false;
  }
  arguments.input = paths[0];
  arguments.output = paths[1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parseArguments(argc, argv, arguments)) return 2;

  std::string bytes;
  if (int failure = readWholeFile(arguments.input, bytes)) {
    report("cannot read " + arguments.input + ": " + std::strerror(failure));
    return 1;
  }
  std::string gridText;
  std::string error;
  if (isGridFile(bytes)) {
    gridText = std::move(bytes);
  } else if (!descriptionToGrid(bytes, arguments.input, gridText, error)) {
    report(error);
    return 1;
  }
  GridFile grid;
  if (!readGridText(gridText, grid, error)) {
    report(error);
    return 1;
  }

  const std::map<std::int32_t, MonitorGeometry> monitors = arrangeMonitors(grid.monitors, arguments.monitors);
  const PlaceholderValue value = placeholderValues(monitors);
  std::vector<PictureGroup> groups;
  for (const GridGroup& g : grid.groups) {
    std::optional<PixelRect> trigger = evaluateRect(g, TriggerTop, value, error);
    std::optional<PixelRect> area = trigger ? evaluateRect(g, GridTop, value, error) : std::nullopt;
    if (!area) {
      report(error);
      return 1;
    }
    if (!area->width.isPositive() || !area->height.isPositive()) {
      report("warning: group " + std::to_string(g.number) + " is not drawn: its width is " + svgNumber(area->width) +
             " and its height " + svgNumber(area->height));
      continue;
    }
    groups.push_back({g.number, *area, *trigger});
  }
  std::vector<PictureMonitor> pictureMonitors;
  for (const auto& [number, m] : monitors) pictureMonitors.push_back({number, *m.x, *m.y, m.width, m.height});

  if (int failure = writeWholeFile(arguments.output, svgPicture(pictureMonitors, groups))) {
    report("cannot write " + arguments.output + ": " + std::strerror(failure));
    return 1;
  }
  return 0;
}
