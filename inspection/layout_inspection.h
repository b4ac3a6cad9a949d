#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/monitor_geometry.h"
#include "geometry/pixel_rect.h"
#include "inspection/diagnostics.h"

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

  // A window of no or negative width or height has no room to fill: it is
  // marked where it stands.
  bool hasRoom() const { return grid.width.sign() > 0 && grid.height.sign() > 0; }
};

// Where the windows lie, edges in desktop pixels, so that a picture can take
// in those reaching past their monitors without a walk of its own.
struct WindowBounds {
  double left = 0, top = 0, right = 0, bottom = 0;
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
  // Each window of a group that can be placed, with room or without, in group
  // order: as many as the grid file has groups, where each is complete.
  virtual void forEachWindow(const std::function<void(const WindowView&)>& visit) const = 0;
  // The grid file the converter writes for the input, or nothing where it
  // writes none (a grid file read back, or a layout it cannot divide).
  virtual std::optional<std::string> gridText() const = 0;
  // The rectangle every window's edges lie in; nothing without windows.
  const std::optional<WindowBounds>& windowBounds() const { return windowBounds_; }

 protected:
  // Widens windowBounds() to hold rect, between its edges whichever way round.
  void includeInBounds(const PixelRect& rect);

  std::optional<WindowBounds> windowBounds_;
  DiagnosticList diagnostics_;
  std::map<std::int32_t, MonitorGeometry> monitors_;
  std::string text_;
};
