#include "import/layout_recovery.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "layout/greatest_common_divisor.h"
#include "output/grid_writer.h"

namespace {

// Axis 0 runs left to right, axis 1 top to bottom.
constexpr int across = 0;
constexpr int down = 1;

Measure startOf(const ImportedWindow& w, int axis) { return axis == across ? w.left : w.top; }
Measure endOf(const ImportedWindow& w, int axis) { return axis == across ? w.right : w.bottom; }

// A part of a monitor still to be divided, and the windows that fill it.
struct Room {
  Measure start[2];
  Measure end[2];
  std::size_t begin = 0, end_ = 0;  // its windows, in items
  std::size_t node = 0;             // the node that becomes its element
};

// A part a straight cut makes: where it starts and ends, and its windows in
// the sorted order of the sweep that found it.
struct Slab {
  Measure start, end;
  std::size_t begin, end_;
};

// The edge expression of a position, as the grid file writes it.
std::string positionText(std::int32_t monitor, Measure position, int axis) {
  MonitorPrefix prefix;
  EdgeText text;
  writeEdgeExpression(text, prefix.of(monitor), position.share.num, position.share.den,
                      position.pixels.num, position.pixels.den,
                      axis == across ? horizontalPlaceholders : verticalPlaceholders);
  std::string_view view = text.view();
  view.remove_suffix(1);  // the line end
  return std::string(view);
}

struct ChildSize {
  bool fixed = false;
  std::int32_t amount = 1;
};

__extension__ typedef __int128 WideInt;
__extension__ typedef unsigned __int128 WideUnsigned;

WideUnsigned magnitude(WideInt v) {
  return v < 0 ? WideUnsigned{0} - static_cast<WideUnsigned>(v) : static_cast<WideUnsigned>(v);
}

bool fitsInt32(WideInt v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The smallest whole numbers in the proportions of ratios (num, den pairs with
// positive den); nothing when they do not fit 32 bits.
std::optional<std::vector<std::int32_t>> smallestWeights(
    const std::vector<std::pair<WideInt, WideInt>>& ratios) {
  constexpr WideUnsigned limit = WideUnsigned{1} << 62;
  WideUnsigned common = 1;
  for (const auto& [num, den] : ratios) {
    const WideUnsigned d = magnitude(den);
    common = common / greatestCommonDivisor(common, d) * d;
    if (common >= limit) return std::nullopt;
  }
  std::vector<WideInt> scaled;
  WideUnsigned divisor = 0;
  for (const auto& [num, den] : ratios) {
    const WideInt factor = static_cast<WideInt>(common / magnitude(den));
    if (magnitude(num) >= limit / static_cast<WideUnsigned>(factor)) return std::nullopt;
    scaled.push_back(num * factor);
    divisor = greatestCommonDivisor(divisor, magnitude(scaled.back()));
  }
  std::vector<std::int32_t> weights;
  for (WideInt w : scaled) {
    const WideInt reduced = divisor > 1 ? w / static_cast<WideInt>(divisor) : w;
    if (!fitsInt32(reduced)) return std::nullopt;
    weights.push_back(static_cast<std::int32_t>(reduced));
  }
  return weights;
}

class MonitorRecovery {
 public:
  MonitorRecovery(const std::vector<ImportedWindow>& windows, std::int32_t monitor,
                  std::vector<std::size_t>& items, RecoveredLayout& layout,
                  DiagnosticList& diagnostics)
      : windows_(windows),
        monitor_(monitor),
        items_(items),
        layout_(layout),
        diagnostics_(diagnostics) {}

  // Divides the monitor whose windows are items[begin, end), leaving them in
  // the depth-first order of the result; false when it cannot be, with the
  // reason in diagnostics.
  bool recover(std::size_t begin, std::size_t end, std::size_t root) {
    for (std::size_t i = begin; i < end; ++i) {
      if (!withinMonitor(windows_[items_[i]])) return false;
    }
    Room whole;
    for (int axis : {across, down}) {
      whole.start[axis] = Measure{{0, 1}, {0, 1}};
      whole.end[axis] = Measure{{1, 1}, {0, 1}};
    }
    whole.begin = begin;
    whole.end_ = end;
    whole.node = root;
    std::vector<Room> work{whole};
    bool isRoot = true;
    while (!work.empty()) {
      Room room = work.back();
      work.pop_back();
      if (!divide(room, isRoot, work)) return false;
      isRoot = false;
    }
    return true;
  }

 private:
  const ImportedWindow& windowAt(std::size_t item) const { return windows_[items_[item]]; }

  bool refuse(const ImportedWindow& w, const std::string& what) {
    if (diagnostics_.wants(DiagnosticKind::Unimportable)) {
      diagnostics_.add(DiagnosticKind::Unimportable, w.offset,
                       "group " + std::to_string(w.number) + " cannot be imported: " + what);
    }
    return false;
  }

  std::string between(Measure a, Measure b, int axis) const {
    return positionText(monitor_, a, axis) + " to " + positionText(monitor_, b, axis);
  }

  bool gap(const ImportedWindow& beside, Measure from, Measure to, int axis) {
    return refuse(beside, "no window covers monitor " + std::to_string(monitor_) + " from " +
                              between(from, to, axis) + " beside it");
  }

  bool withinMonitor(const ImportedWindow& w) {
    static constexpr const char* startNames[] = {"left", "top"};
    static constexpr const char* endNames[] = {"right", "bottom"};
    static constexpr const char* extentNames[] = {"width", "height"};
    const Measure zero{{0, 1}, {0, 1}}, whole{{1, 1}, {0, 1}};
    for (int axis : {across, down}) {
      const std::string monitor = "monitor " + std::to_string(monitor_) + "'s ";
      if (comparePositions(startOf(w, axis), endOf(w, axis)) > 0)
        return refuse(w, std::string("its ") + extentNames[axis] + " is below zero");
      if (comparePositions(startOf(w, axis), zero) < 0)
        return refuse(w, "it reaches past " + monitor + startNames[axis] + " edge");
      if (comparePositions(endOf(w, axis), whole) > 0)
        return refuse(w, "it reaches past " + monitor + endNames[axis] + " edge");
    }
    return true;
  }

  // Cuts room along axis wherever a line crosses it whole. Room its windows
  // leave after a part goes to that part, which is then a stack of fixed
  // sizes that leaves it, as is the room when it is left at its end
  // (restLeft). False for room left at its start, which no stack leaves,
  // said in diagnostics. sorted gets the room's items in the sweep's order.
  bool sweep(const Room& room, int axis, std::vector<std::size_t>& sorted, std::vector<Slab>& slabs,
             bool& restLeft) {
    sorted.assign(items_.begin() + room.begin, items_.begin() + room.end_);
    std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
      const int byStart = comparePositions(startOf(windows_[a], axis), startOf(windows_[b], axis));
      if (byStart != 0) return byStart < 0;
      const int byEnd = comparePositions(endOf(windows_[a], axis), endOf(windows_[b], axis));
      return byEnd != 0 ? byEnd < 0 : a < b;
    });
    slabs.clear();
    const ImportedWindow& first = windows_[sorted.front()];
    if (comparePositions(startOf(first, axis), room.start[axis]) != 0)
      return gap(first, room.start[axis], startOf(first, axis), axis);
    Measure reach = endOf(first, axis);
    Slab slab{room.start[axis], reach, 0, 0};
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      const ImportedWindow& w = windows_[sorted[i]];
      if (comparePositions(startOf(w, axis), reach) >= 0) {
        slab.end = startOf(w, axis);
        slab.end_ = i;
        slabs.push_back(slab);
        slab = Slab{slab.end, slab.end, i, i};
        reach = slab.end;
      }
      if (comparePositions(endOf(w, axis), reach) > 0) reach = endOf(w, axis);
    }
    restLeft = comparePositions(reach, room.end[axis]) < 0;
    slab.end = reach;
    slab.end_ = sorted.size();
    slabs.push_back(slab);
    return true;
  }

  // Whether the slabs hold the windows in the order of their numbers.
  static bool inNumberOrder(const std::vector<std::size_t>& sorted,
                            const std::vector<Slab>& slabs) {
    std::size_t previousLast = 0;
    for (std::size_t s = 0; s < slabs.size(); ++s) {
      std::size_t first = sorted[slabs[s].begin], last = first;
      for (std::size_t i = slabs[s].begin; i < slabs[s].end_; ++i) {
        first = std::min(first, sorted[i]);
        last = std::max(last, sorted[i]);
      }
      if (s > 0 && first < previousLast) return false;
      previousLast = last;
    }
    return true;
  }

  bool divide(const Room& room, bool isRoot, std::vector<Room>& work) {
    RecoveredNode& node = layout_.nodes[room.node];
    if (room.end_ - room.begin == 1 && fills(windowAt(room.begin), room)) {
      if (isRoot) {
        // A monitor's clause holds a stack: one window is a stack of one.
        node.kind = HStack;
        node.firstChild = layout_.nodes.size();
        RecoveredNode window;
        window.window = items_[room.begin];
        layout_.nodes.push_back(window);
      } else {
        node.kind = Window;
        node.window = items_[room.begin];
      }
      return true;
    }
    std::vector<std::size_t> sorted[2];
    std::vector<Slab> slabs[2];
    bool restLeft[2] = {false, false};
    for (int axis : {across, down}) {
      if (!sweep(room, axis, sorted[axis], slabs[axis], restLeft[axis])) return false;
    }
    // A line that crosses the room whole and windows in the order of their
    // numbers; else room left at an end, which only a stack in that
    // direction leaves; else any line, with the windows numbered anew.
    auto divides = [&](int axis) { return slabs[axis].size() > 1 || restLeft[axis]; };
    int chosen = -1;
    for (int pass = 0; pass < 3 && chosen < 0; ++pass) {
      for (int axis : {across, down}) {
        if (chosen >= 0 || !divides(axis)) continue;
        const bool numbered = inNumberOrder(sorted[axis], slabs[axis]);
        if ((pass == 0 && numbered && !restLeft[axis]) || (pass == 1 && numbered) || pass == 2)
          chosen = axis;
      }
    }
    if (chosen < 0) return undivided(room);
    return split(room, chosen, sorted[chosen], slabs[chosen], restLeft[chosen], work);
  }

  static bool fills(const ImportedWindow& w, const Room& room) {
    for (int axis : {across, down}) {
      if (startOf(w, axis) != room.start[axis] || endOf(w, axis) != room.end[axis]) return false;
    }
    return true;
  }

  bool split(const Room& room, int axis, std::vector<std::size_t>& sorted,
             const std::vector<Slab>& slabs, bool restLeft, std::vector<Room>& work) {
    std::vector<Measure> extents;
    for (const Slab& slab : slabs) extents.push_back(measureBetween(slab.start, slab.end));
    const Measure extent = measureBetween(room.start[axis], room.end[axis]);
    std::vector<ChildSize> sizes;
    std::size_t failed = 0;
    std::string problem;
    if (!sizeChildren(extent, extents, restLeft, sizes, failed, problem)) {
      std::size_t first = sorted[slabs[failed].begin];
      for (std::size_t i = slabs[failed].begin; i < slabs[failed].end_; ++i)
        first = std::min(first, sorted[i]);
      return refuse(windows_[first], problem);
    }
    layout_.nodes[room.node].kind = axis == across ? HStack : VStack;
    // Each part keeps its windows in the order of their numbers.
    std::size_t at = room.begin;
    std::size_t previous = noNode;
    std::vector<Room> parts;
    for (std::size_t s = 0; s < slabs.size(); ++s) {
      std::sort(sorted.begin() + slabs[s].begin, sorted.begin() + slabs[s].end_);
      Room part = room;
      part.start[axis] = slabs[s].start;
      part.end[axis] = slabs[s].end;
      part.begin = at;
      for (std::size_t i = slabs[s].begin; i < slabs[s].end_; ++i) items_[at++] = sorted[i];
      part.end_ = at;
      part.node = layout_.nodes.size();
      RecoveredNode child;
      child.fixed = sizes[s].fixed;
      child.amount = sizes[s].amount;
      layout_.nodes.push_back(child);
      if (previous == noNode) {
        layout_.nodes[room.node].firstChild = part.node;
      } else {
        layout_.nodes[previous].nextSibling = part.node;
      }
      previous = part.node;
      parts.push_back(part);
    }
    work.insert(work.end(), parts.rbegin(), parts.rend());
    return true;
  }

  // The weights and fixed sizes that divide extent into extents as stack
  // division does, leaving the rest of it if restLeft; false with the part
  // that cannot be sized and why.
  static bool sizeChildren(Measure extent, const std::vector<Measure>& extents, bool restLeft,
                           std::vector<ChildSize>& sizes, std::size_t& failed,
                           std::string& problem) {
    if (isOverflow(extent.share) || isOverflow(extent.pixels)) {
      failed = 0;
      problem = "its stack is finer than exact 32-bit fractions";
      return false;
    }
    const bool shared = extent.share.num != 0;
    sizes.assign(extents.size(), {});
    std::int64_t fixedTotal = 0;
    std::vector<std::size_t> relative;
    for (std::size_t i = 0; i < extents.size(); ++i) {
      const Measure e = extents[i];
      failed = i;
      if (isOverflow(e.share) || isOverflow(e.pixels)) {
        problem = "its part is finer than exact 32-bit fractions";
        return false;
      }
      if (!shared && e.share.num != 0) {
        problem = "its part takes a share of the monitor where its stack has a fixed size";
        return false;
      }
      const bool fixed = shared ? e.share.num == 0 : e.pixels.den == 1;
      if (shared && fixed && e.pixels.den != 1) {
        problem = "its part is " + std::to_string(e.pixels.num) + "/" +
                  std::to_string(e.pixels.den) +
                  " pixels beside parts that take a share, and a fixed size is whole pixels";
        return false;
      }
      if (fixed) {
        sizes[i] = {true, e.pixels.num};
        fixedTotal += e.pixels.num;
      } else {
        relative.push_back(i);
      }
    }
    if (!fitsInt32(fixedTotal)) {
      failed = 0;
      problem = "the fixed sizes of its stack add up to more than 32 bits hold";
      return false;
    }
    if (relative.empty()) return true;
    if (restLeft) {
      failed = relative.front();
      problem =
          "its stack leaves room at its end, which only a stack of fixed sizes leaves, "
          "and its part takes a share";
      return false;
    }
    const Fraction freePixels =
        subtractFractions(extent.pixels, makeFraction(static_cast<std::int32_t>(fixedTotal)));
    std::vector<std::pair<WideInt, WideInt>> ratios;
    for (std::size_t i : relative) {
      const Fraction part = shared ? extents[i].share : extents[i].pixels;
      const Fraction whole = shared ? extent.share : freePixels;
      WideInt num = WideInt{part.num} * whole.den, den = WideInt{part.den} * whole.num;
      if (den < 0) {
        num = -num;
        den = -den;
      }
      ratios.emplace_back(num, den);
    }
    failed = relative.front();
    if (isOverflow(freePixels) || (freePixels.num == 0 && !shared)) {
      problem = "its stack leaves no pixels to share";
      return false;
    }
    const std::optional<std::vector<std::int32_t>> weights = smallestWeights(ratios);
    WideInt total = 0;
    if (weights) {
      for (std::int32_t w : *weights) total += w;
    }
    if (!weights || !fitsInt32(total) || total == 0) {
      problem = "no 32-bit weights give its stack's shares";
      return false;
    }
    for (std::size_t r = 0; r < relative.size(); ++r) {
      const std::size_t i = relative[r];
      const std::int32_t amount = (*weights)[r];
      sizes[i] = {false, amount};
      const Measure divided{scaleFraction(extent.share, amount, static_cast<std::int64_t>(total)),
                            scaleFraction(freePixels, amount, static_cast<std::int64_t>(total))};
      if (divided != extents[i]) {
        failed = i;
        problem = "its pixels beside its share are not what a weight gives it in its stack";
        return false;
      }
    }
    return true;
  }

  // Why a room of several windows that no straight line crosses cannot be divided.
  bool undivided(const Room& room) {
    constexpr std::size_t mostPairsCompared = 4000;
    const std::size_t count = room.end_ - room.begin;
    if (count <= mostPairsCompared) {
      for (std::size_t i = room.begin; i < room.end_; ++i) {
        for (std::size_t j = i + 1; j < room.end_; ++j) {
          const ImportedWindow& a = windowAt(i);
          const ImportedWindow& b = windowAt(j);
          bool overlap = true;
          for (int axis : {across, down}) {
            overlap = overlap && comparePositions(startOf(a, axis), endOf(b, axis)) < 0 &&
                      comparePositions(startOf(b, axis), endOf(a, axis)) < 0;
          }
          if (overlap) return refuse(b, "it overlaps group " + std::to_string(a.number));
        }
      }
    }
    std::size_t first = room.begin;
    for (std::size_t i = room.begin; i < room.end_; ++i) {
      if (items_[i] < items_[first]) first = i;
    }
    if (!tiles(room)) {
      return refuse(windowAt(first),
                    "the windows of monitor " + std::to_string(monitor_) + " around it " +
                        (count <= mostPairsCompared ? "leave a gap" : "overlap or leave a gap"));
    }
    std::vector<long long> numbers;
    for (std::size_t i = room.begin; i < room.end_; ++i) numbers.push_back(windowAt(i).number);
    std::sort(numbers.begin(), numbers.end());
    std::string named;
    constexpr std::size_t mostNamed = 8;
    for (std::size_t i = 0; i < numbers.size() && i < mostNamed; ++i) {
      if (i > 0) named += i + 1 == numbers.size() ? " and " : ", ";
      named += std::to_string(numbers[i]);
    }
    if (numbers.size() > mostNamed)
      named += " and " + std::to_string(numbers.size() - mostNamed) + " more";
    return refuse(windowAt(first), "no straight line divides groups " + named + " of monitor " +
                                       std::to_string(monitor_) +
                                       " without cutting one of them, and a stack is divided so");
  }

  // Whether the room's windows cover it whole, given that none overlap: then
  // every corner of a window is a corner of an even number of them, but for
  // the room's own four corners.
  bool tiles(const Room& room) const {
    std::vector<std::pair<Measure, Measure>> corners;
    auto add = [&](Measure left, Measure right, Measure top, Measure bottom) {
      for (Measure x : {left, right}) {
        for (Measure y : {top, bottom}) corners.emplace_back(x, y);
      }
    };
    for (std::size_t i = room.begin; i < room.end_; ++i) {
      const ImportedWindow& w = windowAt(i);
      add(w.left, w.right, w.top, w.bottom);
    }
    add(room.start[across], room.end[across], room.start[down], room.end[down]);
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) {
      const int x = comparePositions(a.first, b.first);
      return x != 0 ? x < 0 : comparePositions(a.second, b.second) < 0;
    });
    for (std::size_t i = 0; i < corners.size();) {
      std::size_t j = i;
      while (j < corners.size() && corners[j] == corners[i]) ++j;
      if ((j - i) % 2 != 0) return false;
      i = j;
    }
    return true;
  }

  const std::vector<ImportedWindow>& windows_;
  std::int32_t monitor_;
  std::vector<std::size_t>& items_;
  RecoveredLayout& layout_;
  DiagnosticList& diagnostics_;
};

}  // namespace

namespace {

using Clauses = std::vector<std::vector<std::size_t>>;

RecoveredLayout recoverClauses(const std::vector<ImportedWindow>& windows, const Clauses& clauses,
                               DiagnosticList& diagnostics) {
  RecoveredLayout layout;
  layout.complete = true;
  for (const std::vector<std::size_t>& clause : clauses) {
    const std::int32_t monitor = windows[clause.front()].monitor;
    const std::size_t root = layout.nodes.size();
    layout.nodes.emplace_back();
    layout.monitors.push_back({monitor, root});
    const std::size_t begin = layout.order.size();
    layout.order.insert(layout.order.end(), clause.begin(), clause.end());
    MonitorRecovery recovery(windows, monitor, layout.order, layout, diagnostics);
    if (!recovery.recover(begin, layout.order.size(), root)) layout.complete = false;
  }
  return layout;
}

// One clause per monitor, in the order of each monitor's first group.
Clauses clausesByMonitor(const std::vector<ImportedWindow>& windows) {
  std::map<std::int32_t, std::size_t> clauseOf;
  Clauses clauses;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto [place, added] = clauseOf.emplace(windows[i].monitor, clauses.size());
    if (added) clauses.emplace_back();
    clauses[place->second].push_back(i);
  }
  return clauses;
}

// A clause for each run of groups on one monitor that covers it whole, the
// way a description that divides a monitor twice numbers them: a run ends
// where its windows' corners are the monitor's, each other corner shared by
// an even number of windows.
Clauses clausesByCover(const std::vector<ImportedWindow>& windows) {
  using Corner = std::pair<Measure, Measure>;
  auto before = [](const Corner& a, const Corner& b) {
    const int x = comparePositions(a.first, b.first);
    return x != 0 ? x < 0 : comparePositions(a.second, b.second) < 0;
  };
  std::map<Corner, bool, decltype(before)> odd(before);
  auto toggle = [&](Measure left, Measure right, Measure top, Measure bottom) {
    for (Measure x : {left, right}) {
      for (Measure y : {top, bottom}) {
        auto [place, added] = odd.emplace(Corner{x, y}, true);
        if (!added) odd.erase(place);
      }
    }
  };
  const Measure zero{{0, 1}, {0, 1}}, whole{{1, 1}, {0, 1}};
  Clauses clauses;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const ImportedWindow& w = windows[i];
    if (clauses.empty() || odd.empty() || windows[clauses.back().front()].monitor != w.monitor) {
      odd.clear();
      toggle(zero, whole, zero, whole);
      clauses.emplace_back();
    }
    clauses.back().push_back(i);
    toggle(w.left, w.right, w.top, w.bottom);
  }
  return clauses;
}

}  // namespace

RecoveredLayout recoverLayout(const std::vector<ImportedWindow>& windows,
                              DiagnosticList& diagnostics) {
  DiagnosticList byMonitor = diagnostics;
  RecoveredLayout layout = recoverClauses(windows, clausesByMonitor(windows), byMonitor);
  if (layout.complete) {
    diagnostics = byMonitor;
    return layout;
  }
  // Windows that overlap may come from a monitor divided more than once.
  DiagnosticList byCover = diagnostics;
  RecoveredLayout covered = recoverClauses(windows, clausesByCover(windows), byCover);
  diagnostics = covered.complete ? byCover : byMonitor;
  return covered.complete ? covered : layout;
}
