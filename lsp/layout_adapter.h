#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one place the language server meets the reader, the checks and the
// geometry: a document's text goes in, and plain values come out with all the
// server shows of it, each document's its own, kept side by side. Offsets
// point into the text as text mode reads it (see reader/text_mode_offsets.h
// for the document's bytes).

struct CheckNote {
  std::size_t offset = 0;
  std::string message;
};

// An edit that mends a diagnostic: length bytes from offset become text.
struct CheckFix {
  std::string title;
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string text;
};

struct CheckDiagnostic {
  bool error = true;       // else a warning
  bool placed = true;      // false: about the input as a whole
  bool wholeLine = false;  // about a line of a grid file, not a place in it
  std::size_t offset = 0;
  std::size_t length = 0;  // of what it is about; 0 where the check does not say
  std::string message;     // as tessary-preview --check words it
  std::vector<CheckNote> notes;
  std::vector<CheckFix> fixes;  // made where the check found it
};

// A window of a divided description, in desktop pixels.
struct PlacedWindow {
  long long group = 0;
  std::int32_t monitor = 0;
  double left = 0, top = 0, width = 0, height = 0;
};

struct MonitorArea {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

struct PlacedDivision;

struct LayoutAnalysis {
  bool gridFile = false;  // a grid file read back, not a description
  bool refused = false;   // an error: the converter writes no groups
  std::string text;
  std::vector<CheckDiagnostic> diagnostics;
  std::map<std::int32_t, MonitorArea> monitors;
};

// A description's windows as the converter divides it; none where it does not.
std::shared_ptr<const PlacedDivision> divideLayout(std::string_view bytes);

// Checks bytes at the monitors given in the --monitor syntax (others
// 1920x1080, left to right), as tessary-preview --check does.
LayoutAnalysis analyseLayout(std::string_view bytes, const std::vector<std::string>& monitors);

// The windows of a division, one for each WINDOW, in order, on the analysis's
// monitors. Placed when asked for, so that a change to a large description
// costs only its checks.
std::size_t windowCount(const PlacedDivision& division);
PlacedWindow placedWindow(const PlacedDivision& division, const LayoutAnalysis& analysis,
                          std::size_t window);

// Why a monitor in the --monitor syntax ("2=1080x1920+1920+0") cannot be taken, or nothing.
std::optional<std::string> monitorSettingError(std::string_view setting);

// The grid file's section for a window of a division, with LF line ends.
std::string gridSection(const PlacedDivision& division, std::size_t window);

// "960x1080 at (0, 0)", as the checks word a rectangle.
std::string areaText(double left, double top, double width, double height);
