#include "layout/stack_division.h"

#include <vector>

namespace {

bool fits(Measure m) { return !isOverflow(m.share) && !isOverflow(m.pixels); }

// One stack being divided: what is left of its children and where the next
// one starts. The walk keeps these in a list of its own instead of the call
// stack, so that how deep stacks nest does not bound what can be divided.
struct OpenStack {
  const NodeList* next;  // the child to place next
  bool horizontal;       // divides the width (an HStack) or the height
  Measure cursor;        // where that child starts on the divided axis
  Fraction share;        // the stack's share of the divided axis
  Fraction freePixels;   // its pixels on that axis less those of its fixed children
  std::int64_t relativeTotal;
  Measure acrossStart;  // the other axis, the same for every child
  Measure acrossExtent;
  Measure childExtent{};  // the extent of the child placed last
  // Siblings of the same weight get the same extent: it is formed once for a run of them.
  bool weighted = false;
  std::int32_t lastWeight = 0;
  Measure weightedExtent{};
};

// Sums of amounts are exact: 32-bit amounts cannot overflow 64 bits in any list the parser accepts.
OpenStack openStack(const LayoutNode* node, Measure left, Measure width, Measure top,
                    Measure height) {
  std::int64_t relativeTotal = 0;
  std::int64_t fixedTotal = 0;
  for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next) {
    if (cell->item->fixed != 0) {
      fixedTotal += cell->item->amount;
    } else {
      relativeTotal += cell->item->amount;
    }
  }
  const bool horizontal = node->kind == HStack;
  const Measure start = horizontal ? left : top;
  const Measure extent = horizontal ? width : height;
  Fraction freePixels = overflowFraction;
  if (fixedTotal >= INT32_MIN && fixedTotal <= INT32_MAX) {
    freePixels =
        subtractFractions(extent.pixels, makeFraction(static_cast<std::int32_t>(fixedTotal)));
  }
  return {node->children,
          horizontal,
          start,
          extent.share,
          freePixels,
          relativeTotal,
          horizontal ? top : left,
          horizontal ? height : width};
}

// The extent of the stack's next child on the divided axis; false when it does not fit.
// Inline in both walks: it is on the converter's path for every window.
inline bool extentOf(OpenStack& s, const LayoutNode* child, Measure& extent) {
  if (child->fixed != 0) {
    extent = {makeFraction(0), makeFraction(child->amount)};
    return true;
  }
  if (s.relativeTotal == 0) {
    // Weights that sum to nothing share nothing: each relative child gets an empty extent.
    extent = {makeFraction(0), makeFraction(0)};
    return true;
  }
  if (isOverflow(s.freePixels)) return false;
  if (!s.weighted || s.lastWeight != child->amount) {
    s.weightedExtent = {scaleFraction(s.share, child->amount, s.relativeTotal),
                        scaleFraction(s.freePixels, child->amount, s.relativeTotal)};
    if (!fits(s.weightedExtent)) return false;
    s.weighted = true;
    s.lastWeight = child->amount;
  }
  extent = s.weightedExtent;
  return true;
}

// Moves the stack's cursor past the child placed last.
bool advance(OpenStack& s) {
  s.cursor = addMeasures(s.cursor, s.childExtent);
  return fits(s.cursor);
}

// Divides the area among the node's windows, depth first: sink.window(l, w,
// t, h) takes each window's area, false when it cannot; sink.stack(node, l,
// w, t, h) is told each stack's, before the stacks inside it.
template <typename Sink>
LayoutStatus divide(Sink& sink, const LayoutNode* node, Measure left, Measure width, Measure top,
                    Measure height) {
  if (node->kind != HStack && node->kind != VStack) {
    return sink.window(left, width, top, height) ? LayoutStatus::Done : LayoutStatus::OutOfMemory;
  }
  sink.stack(*node, left, width, top, height);
  std::vector<OpenStack> open;
  open.push_back(openStack(node, left, width, top, height));
  for (;;) {
    OpenStack& s = open.back();
    if (s.next == nullptr) {
      open.pop_back();
      if (open.empty()) return LayoutStatus::Done;
      if (!advance(open.back())) return LayoutStatus::TooFine;
      continue;
    }
    const LayoutNode* child = s.next->item;
    s.next = s.next->next;
    if (!extentOf(s, child, s.childExtent)) return LayoutStatus::TooFine;
    const Measure& l = s.horizontal ? s.cursor : s.acrossStart;
    const Measure& w = s.horizontal ? s.childExtent : s.acrossExtent;
    const Measure& t = s.horizontal ? s.acrossStart : s.cursor;
    const Measure& h = s.horizontal ? s.acrossExtent : s.childExtent;
    if (child->kind == HStack || child->kind == VStack) {
      sink.stack(*child, l, w, t, h);
      OpenStack inner = openStack(child, l, w, t, h);
      open.push_back(inner);  // s is not used again until this stack is done
      continue;
    }
    if (!sink.window(l, w, t, h)) return LayoutStatus::OutOfMemory;
    if (!advance(s)) return LayoutStatus::TooFine;
  }
}

// The windows' placements, appended to a list.
struct PlacementSink {
  PlacementSequence& placements;
  std::int32_t monitor;
  bool window(Measure l, Measure w, Measure t, Measure h) {
    return addPlacement(placements, monitor, l, w, t, h);
  }
  void stack(const LayoutNode&, Measure, Measure, Measure, Measure) {}
};

// The stacks' areas, each handed on.
struct StackSink {
  const StackArea& each;
  bool window(Measure, Measure, Measure, Measure) { return true; }
  void stack(const LayoutNode& node, Measure l, Measure w, Measure t, Measure h) {
    each(node, l, w, t, h);
  }
};

const Measure monitorStart{makeFraction(0), makeFraction(0)};
const Measure monitorWhole{makeFraction(1), makeFraction(0)};

}  // namespace

bool addPlacement(PlacementSequence& placements, std::int32_t monitor, Measure left, Measure width,
                  Measure top, Measure height) {
  return placements.append({monitor, left, width, top, height});
}

LayoutStatus layoutNode(PlacementSequence& placements, std::int32_t monitor, const LayoutNode* node,
                        Measure left, Measure width, Measure top, Measure height) {
  PlacementSink sink{placements, monitor};
  return divide(sink, node, left, width, top, height);
}

LayoutStatus layoutMonitor(PlacementSequence& placements, const MonitorEntry& entry) {
  return layoutNode(placements, entry.monitor, entry.node, monitorStart, monitorWhole, monitorStart,
                    monitorWhole);
}

LayoutStatus layoutMonitorStacks(const MonitorEntry& entry, const StackArea& each) {
  StackSink sink{each};
  return divide(sink, entry.node, monitorStart, monitorWhole, monitorStart, monitorWhole);
}
