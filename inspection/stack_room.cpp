#include "inspection/stack_room.h"

#include <algorithm>
#include <string>

#include "geometry/rational.h"
#include "inspection/figure_text.h"
#include "inspection/window_checks.h"

namespace {

struct Area {
  const LayoutNode* node;
  Rational width, height;
  std::int32_t monitor;
  bool known;  // false inside a stack whose figures grew too large to weigh
};

// Small enough that a product with a 32-bit amount and a sum of such stays
// far inside 128 bits.
bool modest(const Rational& r) {
  constexpr RationalInt bound = RationalInt{1} << 62;
  return r.num < bound && -r.num < bound && r.den < bound;
}

}  // namespace

void checkStackRoom(DiagnosticList& diagnostics, const MonitorEntry* root,
                    const std::map<std::int32_t, MonitorGeometry>& monitors,
                    const std::vector<std::size_t>& stackOffsets) {
  std::vector<Area> pending;
  for (const MonitorEntry* e = root; e != nullptr; e = e->next) {
    const MonitorGeometry& m = monitors.at(e->monitor);
    pending.push_back({e->node, Rational::of(m.width), Rational::of(m.height), e->monitor, true});
  }
  std::reverse(pending.begin(), pending.end());
  std::size_t stack = 0;
  // Each stack before its children, as their keywords stand in the text.
  while (!pending.empty()) {
    const Area area = pending.back();
    pending.pop_back();
    if (area.node->kind == Window) continue;
    const std::size_t offset = stackOffsets.at(stack++);
    if (!area.known || !modest(area.width) || !modest(area.height)) {
      // The stacks inside keep their place in the order of the text, unweighed.
      std::vector<Area> children;
      for (const NodeList* cell = area.node->children; cell != nullptr; cell = cell->next) {
        children.push_back({cell->item, area.width, area.height, area.monitor, false});
      }
      pending.insert(pending.end(), children.rbegin(), children.rend());
      continue;
    }
    const bool across = area.node->kind == HStack;
    const Rational extent = across ? area.width : area.height;
    Rational fixed;
    std::int64_t weights = 0;
    bool hasRelative = false;
    for (const NodeList* cell = area.node->children; cell != nullptr; cell = cell->next) {
      if (cell->item->fixed != 0) {
        fixed = fixed + Rational::of(cell->item->amount);
      } else {
        hasRelative = true;
        weights += cell->item->amount;
      }
    }
    const Rational left = extent - fixed;
    const char* dimension = across ? "width" : "height";
    const std::string where = monitorText(area.monitor, monitors.at(area.monitor));
    if ((left.sign() < 0 || (left.sign() > 0 && !hasRelative)) &&
        diagnostics.wants(DiagnosticKind::StackRoom)) {
      diagnostics.add(DiagnosticKind::StackRoom, offset,
                      left.sign() < 0
                          ? "the fixed sizes in this stack need " + figureText(fixed) +
                                " pixels of " + dimension + ", " + figureText(-left) +
                                " more than the " + figureText(extent) + " it has on " + where
                          : "the fixed sizes in this stack take " + figureText(fixed) + " of the " +
                                figureText(extent) + " pixels of its " + dimension + " on " +
                                where + ", and no relative element takes the rest: " +
                                figureText(left) + " pixels are left empty");
    }
    std::vector<Area> children;
    for (const NodeList* cell = area.node->children; cell != nullptr; cell = cell->next) {
      const LayoutNode* child = cell->item;
      Rational along = Rational::of(child->amount);
      if (child->fixed == 0) {
        along =
            weights != 0 ? left * Rational::of(child->amount) / Rational::of(weights) : Rational{};
      }
      children.push_back(
          {child, across ? along : area.width, across ? area.height : along, area.monitor, true});
    }
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}
