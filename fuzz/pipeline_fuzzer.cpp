// Runs any bytes through the whole conversion (text-mode input, scanner,
// parser, division, writer into memory) and checks what must hold for every
// input. The sanitizers check that nothing is touched out of bounds and that
// nothing leaks, the tree included.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "layout/placement_list.h"
#include "layout/stack_division.h"
#include "output/grid_writer.h"
#include "geometry/rational.h"
#include "reader/layout_tree.h"
#include "reader/parser.h"
#include "reader/scan_helpers.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Measures compared by value, whatever the signs of their denominators.
bool sameValue(Fraction a, Fraction b) { return RationalInt{a.num} * b.den == RationalInt{b.num} * a.den; }
bool sameValue(Measure a, Measure b) { return sameValue(a.share, b.share) && sameValue(a.pixels, b.pixels); }
Measure plus(Measure a, Measure b) {
  return {addFractions(a.share, b.share), addFractions(a.pixels, b.pixels)};
}

bool hasNegativeAmount(const LayoutNode* node) {
  if (node->amount < 0) return true;
  for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next) {
    if (hasNegativeAmount(cell->item)) return true;
  }
  return false;
}

void checkFraction(Fraction f, bool positiveDenominator) {
  check(f.den != 0);
  check(greatestCommonDivisor(f.num, f.den) == 1);
  if (positiveDenominator) check(f.den > 0);
}

// Walks one monitor's tree alongside its placements, in the order they were
// appended, and checks how the windows tile each stack.
class TilingCheck {
 public:
  explicit TilingCheck(std::size_t first) : next_(first) {}
  std::size_t next() const { return next_; }

  struct Span {
    Measure start[2];                // along the horizontal and the vertical axis
    std::optional<Measure> extent[2];  // unknown where weights that sum to 0 leave room unassigned
  };

  Span walk(const LayoutNode* node) {
    if (node->kind == Window) {
      const WindowPlacement& p = PlacementList[next_++];
      return {{p.left, p.top}, {p.width, p.height}};
    }
    const int axis = node->kind == HStack ? 0 : 1;
    const int across = 1 - axis;
    std::int64_t relativeTotal = 0;
    for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next) {
      if (cell->item->fixed == 0) relativeTotal += cell->item->amount;
    }
    std::optional<Span> span;
    std::optional<Measure> cursor;
    bool extentKnown = true;
    for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next) {
      Span child = walk(cell->item);
      if (!span) {
        span = child;
        cursor = child.start[axis];
      }
      // Every child spans the same room across the divided axis.
      check(sameValue(child.start[across], span->start[across]));
      if (child.extent[across]) {
        if (span->extent[across]) check(sameValue(*child.extent[across], *span->extent[across]));
        span->extent[across] = child.extent[across];
      }
      // Children follow each other without gap or overlap along it.
      if (cursor) check(sameValue(child.start[axis], *cursor));
      if (cursor && child.extent[axis]) {
        cursor = plus(*cursor, *child.extent[axis]);
      } else {
        cursor.reset();
        extentKnown = false;
      }
    }
    span->extent[axis].reset();
    if (extentKnown && relativeTotal > 0) {
      Measure extent{subtractFractions(cursor->share, span->start[axis].share),
                     subtractFractions(cursor->pixels, span->start[axis].pixels)};
      span->extent[axis] = extent;
    }
    return *span;
  }

 private:
  std::size_t next_;
};

std::size_t countWindows(const LayoutNode* node) {
  if (node->kind == Window) return 1;
  std::size_t n = 0;
  for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next) n += countWindows(cell->item);
  return n;
}

void checkGridText(const std::string& text, std::size_t groups) {
  const std::string header = "[Groups]\r\n\r\n  NumberOfGroups = " + std::to_string(groups) + "\r\n\r\n";
  check(text.compare(0, header.size(), header) == 0);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      check(i > 0 && text[i - 1] == '\r');
      ++lines;
    }
  }
  check(lines == 4 + 10 * groups);
  check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PlacementList.clear();
  const std::int32_t result = parseText(std::string(reinterpret_cast<const char*>(data), size));
  check(result == ParseAccepted || result == ParseSyntaxError || result == ParseMemoryExhausted);
  if (result == ParseMemoryExhausted) check(descriptionRoot == nullptr);

  bool written = true;
  if (result == ParseAccepted) {
    check(descriptionRoot != nullptr);
    for (const MonitorEntry* entry = descriptionRoot; entry != nullptr && written; entry = entry->next) {
      const std::size_t first = PlacementList.size();
      const LayoutStatus status = layoutMonitor(*entry);
      check(status != LayoutStatus::OutOfMemory);
      if (status == LayoutStatus::TooFine) {
        written = false;
        break;
      }
      check(PlacementList.size() - first == countWindows(entry->node));
      const bool positive = !hasNegativeAmount(entry->node);
      for (std::size_t i = first; i < PlacementList.size(); ++i) {
        const WindowPlacement& p = PlacementList[i];
        check(p.monitor == entry->monitor);
        for (const Measure* m : {&p.left, &p.width, &p.top, &p.height}) {
          checkFraction(m->share, positive);
          checkFraction(m->pixels, positive);
        }
      }
      TilingCheck tiling(first);
      TilingCheck::Span whole = tiling.walk(entry->node);
      check(tiling.next() == PlacementList.size());
      const Measure origin{{0, 1}, {0, 1}};
      const Measure full{{1, 1}, {0, 1}};
      for (int axis = 0; axis < 2; ++axis) {
        check(sameValue(whole.start[axis], origin));
        if (whole.extent[axis]) check(sameValue(*whole.extent[axis], full));
      }
    }
  } else {
    check(PlacementList.size() == 0);
  }
  if (written) {
    std::string text;
    TextOutput out(text);
    writeGridText(out, PlacementList);
    out.finish();
    checkGridText(text, PlacementList.size());
  }
  releaseDescription();
  return 0;
}
