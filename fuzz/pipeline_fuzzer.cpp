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
#include <vector>

#include "layout/greatest_common_divisor.h"
#include "layout/placement_list.h"
#include "layout/stack_division.h"
#include "output/grid_writer.h"
#include "reader/layout_tree.h"
#include "reader/parser.h"
#include "tests/support/scan_helpers.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Measures compared by value, whatever the signs of their denominators.
bool sameValue(Fraction a, Fraction b) {
  return std::int64_t{a.num} * b.den == std::int64_t{b.num} * a.den;
}
bool sameValue(Measure a, Measure b) {
  return sameValue(a.share, b.share) && sameValue(a.pixels, b.pixels);
}

// Calls visit for every node of the tree, each before its children; the walk
// keeps its own list of nodes, so no depth of nesting exhausts the call stack.
template <typename Visit>
void forEachNode(const LayoutNode* root, Visit visit) {
  std::vector<const LayoutNode*> pending{root};
  while (!pending.empty()) {
    const LayoutNode* node = pending.back();
    pending.pop_back();
    visit(node);
    for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next)
      pending.push_back(cell->item);
  }
}

bool hasNegativeAmount(const LayoutNode* root) {
  bool negative = false;
  forEachNode(root, [&](const LayoutNode* node) { negative = negative || node->amount < 0; });
  return negative;
}

std::size_t countWindows(const LayoutNode* root) {
  std::size_t n = 0;
  forEachNode(root, [&](const LayoutNode* node) { n += node->kind == Window; });
  return n;
}

std::uint64_t magnitude(std::int32_t v) {
  return static_cast<std::uint64_t>(v < 0 ? -std::int64_t{v} : v);
}

void checkFraction(Fraction f, bool positiveDenominator) {
  check(f.den != 0);
  check(greatestCommonDivisor(magnitude(f.num), magnitude(f.den)) == 1);
  if (positiveDenominator) check(f.den > 0);
}

// Walks one monitor's tree alongside its placements, in the order they were
// appended, and checks how the windows tile each stack.
class TilingCheck {
 public:
  TilingCheck(const PlacementSequence& placements, std::size_t first)
      : placements_(placements), next_(first) {}
  std::size_t next() const { return next_; }

  struct Span {
    Measure start[2];                  // along the horizontal and the vertical axis
    std::optional<Measure> extent[2];  // unknown where weights that sum to 0 leave room unassigned
  };

  // The span of the node's windows, checked stack by stack, children in list
  // order; the stacks still open are kept in a list of their own.
  Span walk(const LayoutNode* root) {
    std::vector<OpenStack> open;
    const LayoutNode* node = root;
    for (;;) {
      if (node->kind != Window) {
        open.push_back(openStack(node));
        node = open.back().next->item;
        open.back().next = open.back().next->next;
        continue;
      }
      const WindowPlacement& p = placements_[next_++];
      Span done{{p.left, p.top}, {p.width, p.height}};
      for (;;) {
        if (open.empty()) return done;
        OpenStack& s = open.back();
        takeChild(s, done);
        if (s.next != nullptr) break;
        done = finish(s);
        open.pop_back();
      }
      node = open.back().next->item;
      open.back().next = open.back().next->next;
    }
  }

 private:
  struct OpenStack {
    const NodeList* next;  // the child to walk next
    int axis;              // 0: an HStack divides the horizontal axis; 1: a VStack
    std::int64_t relativeTotal = 0;
    std::optional<Span> span;
    std::optional<Measure> cursor;
    bool extentKnown = true;
  };

  static OpenStack openStack(const LayoutNode* node) {
    OpenStack s{node->children, node->kind == HStack ? 0 : 1, 0, std::nullopt, std::nullopt, true};
    for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next) {
      if (cell->item->fixed == 0) s.relativeTotal += cell->item->amount;
    }
    return s;
  }

  static void takeChild(OpenStack& s, const Span& child) {
    const int axis = s.axis;
    const int across = 1 - axis;
    if (!s.span) {
      s.span = child;
      s.cursor = child.start[axis];
    }
    // Every child spans the same room across the divided axis.
    check(sameValue(child.start[across], s.span->start[across]));
    if (child.extent[across]) {
      if (s.span->extent[across]) check(sameValue(*child.extent[across], *s.span->extent[across]));
      s.span->extent[across] = child.extent[across];
    }
    // Children follow each other without gap or overlap along it.
    if (s.cursor) check(sameValue(child.start[axis], *s.cursor));
    if (s.cursor && child.extent[axis]) {
      s.cursor = addMeasures(*s.cursor, *child.extent[axis]);
    } else {
      s.cursor.reset();
      s.extentKnown = false;
    }
  }

  static Span finish(OpenStack& s) {
    const int axis = s.axis;
    s.span->extent[axis].reset();
    if (s.extentKnown && s.relativeTotal > 0) {
      Measure extent{subtractFractions(s.cursor->share, s.span->start[axis].share),
                     subtractFractions(s.cursor->pixels, s.span->start[axis].pixels)};
      s.span->extent[axis] = extent;
    }
    return *s.span;
  }

  const PlacementSequence& placements_;
  std::size_t next_;
};

void checkGridText(const std::string& text, std::size_t groups) {
  const std::string header =
      "[Groups]\r\n\r\n  NumberOfGroups = " + std::to_string(groups) + "\r\n\r\n";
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
  const ReadDescription read = parseText(std::string(reinterpret_cast<const char*>(data), size));
  const std::int32_t result = read.result;
  check(result == ParseAccepted || result == ParseSyntaxError || result == ParseMemoryExhausted);
  if (result == ParseMemoryExhausted) check(read.tree.first() == nullptr);
  check(read.expected.empty() == (result != ParseSyntaxError));

  PlacementSequence placements;
  bool written = true;
  if (result == ParseAccepted) {
    check(read.tree.first() != nullptr);
    for (const MonitorEntry* entry = read.tree.first(); entry != nullptr && written;
         entry = entry->next) {
      const std::size_t first = placements.size();
      const LayoutStatus status = layoutMonitor(placements, *entry);
      check(status != LayoutStatus::OutOfMemory);
      if (status == LayoutStatus::TooFine) {
        written = false;
        break;
      }
      check(placements.size() - first == countWindows(entry->node));
      const bool positive = !hasNegativeAmount(entry->node);
      for (std::size_t i = first; i < placements.size(); ++i) {
        const WindowPlacement& p = placements[i];
        check(p.monitor == entry->monitor);
        for (const Measure* m : {&p.left, &p.width, &p.top, &p.height}) {
          checkFraction(m->share, positive);
          checkFraction(m->pixels, positive);
        }
      }
      TilingCheck tiling(placements, first);
      TilingCheck::Span whole = tiling.walk(entry->node);
      check(tiling.next() == placements.size());
      const Measure origin{{0, 1}, {0, 1}};
      const Measure full{{1, 1}, {0, 1}};
      for (int axis = 0; axis < 2; ++axis) {
        check(sameValue(whole.start[axis], origin));
        if (whole.extent[axis]) check(sameValue(*whole.extent[axis], full));
      }
    }
  }
  if (written) {
    std::string text;
    TextOutput out(text);
    writeGridText(out, placements);
    out.finish();
    checkGridText(text, placements.size());
  }
  return 0;
}
