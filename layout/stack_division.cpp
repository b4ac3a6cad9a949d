#include "layout/stack_division.h"

#include <optional>

#include "layout/placement_list.h"

namespace {

// Sums of amounts are exact: 32-bit amounts cannot overflow 64 bits in any list the parser accepts.
struct StackTotals {
  std::int64_t relativeTotal = 0;
  std::int64_t fixedTotal = 0;
};

StackTotals sumAmounts(const NodeList* children) {
  StackTotals totals;
  for (const NodeList* cell = children; cell != nullptr; cell = cell->next) {
    if (cell->item->fixed != 0) {
      totals.fixedTotal += cell->item->amount;
    } else {
      totals.relativeTotal += cell->item->amount;
    }
  }
  return totals;
}

bool fits(Measure m) { return !isOverflow(m.share) && !isOverflow(m.pixels); }

// Divides the extent of one axis among the children; start and extent are that axis's
// Measures, and the callback lays out one child given its start and extent.
template <typename LayoutChild>
LayoutStatus divideStack(const NodeList* children, Measure start, Measure extent, LayoutChild layoutChild) {
  StackTotals totals = sumAmounts(children);
  Fraction freePixels = overflowFraction;
  if (totals.fixedTotal >= INT32_MIN && totals.fixedTotal <= INT32_MAX) {
    freePixels = subtractFractions(extent.pixels, makeFraction(static_cast<std::int32_t>(totals.fixedTotal)));
  }
  Measure cursor = start;
  // Siblings of the same weight get the same extent: it is formed once for a run of them.
  std::optional<std::int32_t> lastWeight;
  Measure weightedExtent{};
  for (const NodeList* cell = children; cell != nullptr; cell = cell->next) {
    const LayoutNode* child = cell->item;
    Measure childExtent;
    if (child->fixed != 0) {
      childExtent = {makeFraction(0), makeFraction(child->amount)};
    } else if (totals.relativeTotal == 0) {
      // Weights that sum to nothing share nothing: each relative child gets an empty extent.
      childExtent = {makeFraction(0), makeFraction(0)};
    } else {
      if (isOverflow(freePixels)) return LayoutStatus::TooFine;
      if (lastWeight != child->amount) {
        weightedExtent = {scaleFraction(extent.share, child->amount, totals.relativeTotal),
                          scaleFraction(freePixels, child->amount, totals.relativeTotal)};
        if (!fits(weightedExtent)) return LayoutStatus::TooFine;
        lastWeight = child->amount;
      }
      childExtent = weightedExtent;
    }
    LayoutStatus status = layoutChild(child, cursor, childExtent);
    if (status != LayoutStatus::Done) return status;
    cursor = addMeasures(cursor, childExtent);
    if (!fits(cursor)) return LayoutStatus::TooFine;
  }
  return LayoutStatus::Done;
}

}  // namespace

bool addPlacement(std::int32_t monitor, Measure left, Measure width, Measure top, Measure height) {
  return PlacementList.append({monitor, left, width, top, height});
}

LayoutStatus layoutNode(std::int32_t monitor, const LayoutNode* node, Measure left, Measure width, Measure top,
                        Measure height) {
  switch (node->kind) {
    case HStack:
      return divideStack(node->children, left, width, [&](const LayoutNode* child, Measure start, Measure extent) {
        return layoutNode(monitor, child, start, extent, top, height);
      });
    case VStack:
      return divideStack(node->children, top, height, [&](const LayoutNode* child, Measure start, Measure extent) {
        return layoutNode(monitor, child, left, width, start, extent);
      });
    default:
      return addPlacement(monitor, left, width, top, height) ? LayoutStatus::Done : LayoutStatus::OutOfMemory;
  }
}

LayoutStatus layoutMonitor(const MonitorEntry& entry) {
  Measure start{makeFraction(0), makeFraction(0)};
  Measure whole{makeFraction(1), makeFraction(0)};
  return layoutNode(entry.monitor, entry.node, start, whole, start, whole);
}
