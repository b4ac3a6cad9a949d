#include "inspection/stack_room.h"

#include <string>

#include "geometry/pixel_rect.h"
#include "geometry/rational.h"
#include "inspection/figure_text.h"
#include "inspection/window_checks.h"
#include "layout/stack_division.h"

void checkStackRoom(DiagnosticList& diagnostics, const MonitorEntry* root,
                    const std::map<std::int32_t, MonitorGeometry>& monitors,
                    const std::vector<std::size_t>& stackOffsets) {
  if (!diagnostics.wants(DiagnosticKind::StackRoom)) return;
  std::size_t stack = 0;
  for (const MonitorEntry* e = root; e != nullptr; e = e->next) {
    const MonitorGeometry& m = monitors.at(e->monitor);
    const std::string where = monitorText(e->monitor, m);
    const auto weigh = [&](const LayoutNode& node, Measure, Measure width, Measure,
                           Measure height) {
      const std::size_t offset = stackOffsets.at(stack++);
      const bool across = node.kind == HStack;
      const Measure along = across ? width : height;
      const Rational extent = pixelValue(along.share, along.pixels, across ? m.width : m.height, 0);
      Rational fixed;
      bool hasRelative = false;
      for (const NodeList* cell = node.children; cell != nullptr; cell = cell->next) {
        if (cell->item->fixed != 0) {
          fixed = fixed + Rational::of(cell->item->amount);
        } else {
          hasRelative = true;
        }
      }
      const Rational left = extent - fixed;
      if (left.sign() == 0 || (left.sign() > 0 && hasRelative)) return;
      const char* dimension = across ? "width" : "height";
      diagnostics.add(DiagnosticKind::StackRoom, offset,
                      left.sign() < 0
                          ? "the fixed sizes in this stack need " + figureText(fixed) +
                                " pixels of " + dimension + ", " + figureText(-left) +
                                " more than the " + figureText(extent) + " it has on " + where
                          : "the fixed sizes in this stack take " + figureText(fixed) + " of the " +
                                figureText(extent) + " pixels of its " + dimension + " on " +
                                where + ", and no relative element takes the rest: " +
                                figureText(left) + " pixels are left empty");
    };
    // The description is divided before it is checked, so every stack is reached.
    if (layoutMonitorStacks(*e, weigh) != LayoutStatus::Done) return;
  }
}
