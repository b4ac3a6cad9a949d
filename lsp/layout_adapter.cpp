/*
 * Turns a document's bytes into the plain values the server shows, by two separate paths.
 * analyseLayout inspects the text and copies out its diagnostics and monitor areas, while
 * divideLayout reads and lays out the same bytes and keeps only the placements. placedWindow joins
 * the two results, so both must come from the same text. gridSection needs the division alone. No
 * state is shared between calls.
 */
#include "lsp/layout_adapter.h"

#include "geometry/monitor_geometry.h"
#include "geometry/pixel_rect.h"
#include "inspection/description_inspection.h"
#include "inspection/inspect_layout.h"
#include "inspection/layout_inspection.h"
#include "layout/description_layout.h"
#include "layout/placement_list.h"
#include "output/grid_writer.h"
#include "reader/text_reader.h"

struct PlacedDivision {
  PlacementSequence placements;
};

namespace {

CheckDiagnostic checkDiagnostic(const Diagnostic& d) {
  CheckDiagnostic c;
  c.error = d.severity == Severity::Error;
  c.placed = d.hasPosition;
  // Without a column, the range falls back to the start of the line with length 0, so a reader of
  // offset has to look at wholeLine too.
  c.wholeLine = !d.hasColumn;
  c.offset = d.hasColumn ? d.offset : d.position.lineStart;
  c.length = d.hasColumn ? d.length : 0;
  c.message = d.message;
  for (const Diagnostic& note : d.notes) c.notes.push_back({note.offset, note.message});
  for (const Fix& fix : d.fixes) c.fixes.push_back({fix.title, fix.offset, fix.length, fix.text});
  return c;
}

}  // namespace

std::size_t windowCount(const PlacedDivision& division) { return division.placements.size(); }

// Takes a window index below windowCount. The at() lookup throws std::out_of_range if the analysis
// has no such monitor, as can happen when it was made from another text.
PlacedWindow placedWindow(const PlacedDivision& division, const LayoutAnalysis& analysis,
                          std::size_t window) {
  const WindowPlacement& p = division.placements[window];
  const MonitorArea& m = analysis.monitors.at(p.monitor);
  // Edges pass the monitor's origin to land in desktop pixels; sizes pass 0, since they don't
  // shift with the monitor.
  const Rational left = pixelValue(p.left.share, p.left.pixels, m.width, m.x);
  const Rational top = pixelValue(p.top.share, p.top.pixels, m.height, m.y);
  const Rational width = pixelValue(p.width.share, p.width.pixels, m.width, 0);
  const Rational height = pixelValue(p.height.share, p.height.pixels, m.height, 0);
  return {static_cast<long long>(window + 1),
          p.monitor,
          left.toDouble(),
          top.toDouble(),
          width.toDouble(),
          height.toDouble()};
}

LayoutAnalysis analyseLayout(std::string_view bytes, const std::vector<std::string>& monitors) {
  std::map<std::int32_t, MonitorGeometry> given;
  for (const std::string& setting : monitors) {
    std::int32_t number = 0;
    MonitorGeometry geometry;
    std::string error;
    // A setting that fails to parse is skipped and its error dropped; monitorSettingError gives
    // the reason. A repeated number keeps the last geometry.
    if (parseMonitorOption(setting, number, geometry, error)) given[number] = geometry;
  }
  LayoutAnalysis analysis;
  const std::unique_ptr<LayoutInspection> inspection = inspectLayout(bytes, given);
  analysis.gridFile = dynamic_cast<const DescriptionInspection*>(inspection.get()) == nullptr;
  analysis.refused = inspection->diagnostics().errors() > 0;
  analysis.text = inspection->text();
  for (const Diagnostic& d : inspection->diagnostics().shown())
    analysis.diagnostics.push_back(checkDiagnostic(d));
  for (const auto& [number, m] : inspection->monitors()) {
    analysis.monitors[number] = {m.x.value_or(0), m.y.value_or(0), m.width, m.height};
  }
  return analysis;
}

std::shared_ptr<const PlacedDivision> divideLayout(std::string_view bytes) {
  auto division = std::make_shared<PlacedDivision>();
  const ReadDescription read = readDescription(bytes);
  // On any failure the division stays empty but is never null.
  if (read.result == ParseAccepted && read.failure == nullptr) {
    DescriptionLayout layout = layoutDescription(read.tree.first());
    if (layout.status == LayoutStatus::Done) division->placements = std::move(layout.placements);
  }
  return division;
}

std::optional<std::string> monitorSettingError(std::string_view setting) {
  std::int32_t number = 0;
  MonitorGeometry geometry;
  std::string error;
  if (parseMonitorOption(setting, number, geometry, error)) return std::nullopt;
  return error;
}

std::string gridSection(const PlacedDivision& division, std::size_t window) {
  std::string grid;
  TextOutput out(grid);
  writeGroupSection(out, window + 1, division.placements[window]);
  out.finish();
  // Shown as text, without the blank line that parts it from the next group.
  std::string section;
  // Carriage returns go first, or the loop below would not see the blank line: "a\r\n\r\n" becomes
  // "a\n\n", then "a\n".
  for (const char c : grid) {
    if (c != '\r') section += c;
  }
  while (section.size() >= 2 && section.back() == '\n' && section[section.size() - 2] == '\n')
    section.pop_back();
  return section;
}

std::string areaText(double left, double top, double width, double height) {
  return pixelText(width) + "x" + pixelText(height) + " at (" + pixelText(left) + ", " +
         pixelText(top) + ")";
}
