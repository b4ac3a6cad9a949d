#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "checks/diagnostics.h"
#include "geometry/monitor_geometry.h"
#include "geometry/pixel_rect.h"

// One input, a layout description or a grid file, read as the programs read
// it and placed on monitors of a chosen geometry: what is wrong with it, and
// where each of its windows lands. The preview, its check mode and the editor
// all show this.

// One window as it is drawn.
struct WindowView {
  long long group = 0;  // its group number in the grid file
  std::int32_t monitor = 0;
  PixelRect grid;
  PixelRect trigger;
  bool triggerDiffers = false;
  // What made it, in text(): the WINDOW element of a description, or the
  // section line of a grid file.
  std::size_t sourceOffset = 0;
  std::size_t sourceLength = 0;
};

class LayoutInspection {
 public:
  virtual ~LayoutInspection() = default;

  // Located in text(), in the order of their positions.
  const DiagnosticList& diagnostics() const { return diagnostics_; }
  // Every monitor the input names, with its size and origin.
  const std::map<std::int32_t, MonitorGeometry>& monitors() const { return monitors_; }
  // The text the positions point into.
  std::string_view text() const { return text_; }
  // Each window that can be drawn (one of no width or height cannot), in group order.
  virtual void forEachWindow(const std::function<void(const WindowView&)>& visit) const = 0;
  // The grid file the converter writes for the input, or nothing where it
  // writes none (a grid file read back, or a layout it cannot divide).
  virtual std::optional<std::string> gridText() const = 0;

 protected:
  DiagnosticList diagnostics_;
  std::map<std::int32_t, MonitorGeometry> monitors_;
  std::string text_;
};

// Reads bytes, which must outlive the result, at the given monitor geometry
// (others 1920x1080, left to right): as a grid file when they start with its
// [Groups] section, else as a description.
std::unique_ptr<LayoutInspection> inspectLayout(std::string_view bytes,
                                                const std::map<std::int32_t, MonitorGeometry>& given);
