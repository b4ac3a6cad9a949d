#include "import/layout_recovery.h"

#include <algorithm>
#include <cstdint>
#include <limits>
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
// the sorted order of the sweep that found it; none for room that no window
// covers.
struct Slab {
  Measure start, end;
  std::size_t begin, end_;
  bool empty() const { return begin == end_; }
};

// A part as its stack sizes it.
struct Part {
  Measure extent;
  bool empty;  // no window covers it
};

// The edge expression of a position, as the grid file writes it.
std::string positionText(std::int32_t monitor, Measure position, int axis) {
  MonitorPrefix prefix;
  EdgeText text;
  writeEdgeExpression(text, prefix.of(monitor), position.share.num, position.share.den,
                      position.pixels.num, position.pixels.den,
                      axis == across ? horizontalPlaceholders : verticalPlaceholders);
  std::string_view view = text.view();
  return std::string(view.substr(0, view.find_first_of("\r\n")));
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

bool fitsInt32(WideInt v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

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
  // Pixels per unit of share, as a fraction.
  using Ratio = std::pair<WideInt, WideInt>;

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

  // Cuts room along axis wherever a line crosses it whole, room that no
  // window covers becoming a part of its own. False for room left at the
  // start, which no stack leaves, said in diagnostics. sorted gets the room's
  // items in the sweep's order.
  bool sweep(const Room& room, int axis, std::vector<std::size_t>& sorted,
             std::vector<Slab>& slabs) {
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
      const Measure start = startOf(w, axis);
      if (comparePositions(start, reach) >= 0) {
        slab.end = reach;
        slab.end_ = i;
        slabs.push_back(slab);
        if (comparePositions(start, reach) > 0) slabs.push_back(Slab{reach, start, i, i});
        slab = Slab{start, start, i, i};
        reach = start;
      }
      if (comparePositions(endOf(w, axis), reach) > 0) reach = endOf(w, axis);
    }
    slab.end = reach;
    slab.end_ = sorted.size();
    slabs.push_back(slab);
    if (comparePositions(reach, room.end[axis]) < 0)
      slabs.push_back(Slab{reach, room.end[axis], sorted.size(), sorted.size()});
    return true;
  }

  // Joins each slab none of whose windows starts where the room starts across
  // the cut to the slab before it: the line before it runs through room that
  // a stack of fixed sizes left beside windows, not between two elements.
  void joinUnstarted(const Room& room, int axis, const std::vector<std::size_t>& sorted,
                     std::vector<Slab>& slabs) const {
    const int other = 1 - axis;
    auto starts = [&](const Slab& slab) {
      bool any = slab.empty();
      for (std::size_t i = slab.begin; i < slab.end_ && !any; ++i)
        any = startOf(windows_[sorted[i]], other) == room.start[other];
      return any;
    };
    std::size_t kept = 0;
    for (std::size_t s = 0; s < slabs.size(); ++s) {
      slabs[kept++] = slabs[s];
      // Room left joined to windows beside it is no longer room alone.
      while (kept > 1 && !starts(slabs[kept - 1])) {
        slabs[kept - 2].end = slabs[kept - 1].end;
        slabs[kept - 2].end_ = slabs[kept - 1].end_;
        --kept;
      }
    }
    slabs.resize(kept);
  }

  // Whether the slabs hold the windows in the order of their numbers.
  static bool inNumberOrder(const std::vector<std::size_t>& sorted,
                            const std::vector<Slab>& slabs) {
    std::size_t previousLast = 0;
    for (std::size_t s = 0; s < slabs.size(); ++s) {
      if (slabs[s].empty()) continue;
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

  // The slabs with those whose windows' numbers interleave joined, so that
  // they hold the windows in the order of their numbers: a cut that crosses
  // the whole room may still run inside one element.
  static std::vector<Slab> joinedByNumber(const std::vector<std::size_t>& sorted,
                                          const std::vector<Slab>& slabs) {
    struct Joined {
      Slab slab;
      std::size_t first, last;  // its windows' lowest and highest numbers
      bool any;
    };
    std::vector<Joined> joined;
    for (const Slab& slab : slabs) {
      Joined next{slab, 0, 0, !slab.empty()};
      if (next.any) {
        next.first = next.last = sorted[slab.begin];
        for (std::size_t i = slab.begin; i < slab.end_; ++i) {
          next.first = std::min(next.first, sorted[i]);
          next.last = std::max(next.last, sorted[i]);
        }
      }
      // Joins every slab back to the last one with a window numbered after
      // this slab's first, room left between them included.
      std::size_t keep = joined.size();
      for (std::size_t j = joined.size(); next.any && j-- > 0;) {
        if (joined[j].any && joined[j].last > next.first) keep = j;
      }
      for (std::size_t j = joined.size(); j-- > keep;) {
        Joined& earlier = joined[j];
        next.slab.start = earlier.slab.start;
        next.slab.begin = earlier.slab.begin;
        if (earlier.any) {
          next.first = next.any ? std::min(next.first, earlier.first) : earlier.first;
          next.last = next.any ? std::max(next.last, earlier.last) : earlier.last;
          next.any = true;
        }
      }
      joined.resize(keep);
      joined.push_back(next);
    }
    std::vector<Slab> result;
    for (const Joined& j : joined) result.push_back(j.slab);
    return result;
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
      if (!sweep(room, axis, sorted[axis], slabs[axis])) return false;
      joinUnstarted(room, axis, sorted[axis], slabs[axis]);
      for (const Slab& slab : slabs[axis]) restLeft[axis] = restLeft[axis] || slab.empty();
    }
    // A line that crosses the room whole and windows in the order of their
    // numbers; else room left, which only a stack in that direction leaves;
    // else any line, with the windows numbered anew.
    // Each part's windows must start where the room starts across the cut too.
    auto divides = [&](int axis) {
      if (slabs[axis].size() < 2) return false;
      const int other = 1 - axis;
      for (const Slab& slab : slabs[axis]) {
        bool starts = slab.empty();
        for (std::size_t i = slab.begin; i < slab.end_ && !starts; ++i)
          starts = startOf(windows_[sorted[axis][i]], other) == room.start[other];
        if (!starts) return false;
      }
      return true;
    };
    // Cuts joined where the numbers ask, in either direction, then cuts that
    // number the windows anew.
    std::vector<Slab> joined[2];
    std::vector<std::pair<int, const std::vector<Slab>*>> order;
    for (int axis : {across, down}) {
      joined[axis] = joinedByNumber(sorted[axis], slabs[axis]);
      if (joined[axis].size() > 1 && divides(axis)) order.emplace_back(axis, &joined[axis]);
    }
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      return !restLeft[a.first] && restLeft[b.first];
    });
    for (int axis : {across, down}) {
      if (divides(axis) && !inNumberOrder(sorted[axis], slabs[axis]))
        order.emplace_back(axis, &slabs[axis]);
    }
    if (order.empty()) return undivided(room);
    // The next way where the parts of one cannot be sized.
    for (std::size_t tried = 0; tried < order.size(); ++tried) {
      const bool last = tried + 1 == order.size();
      const auto [axis, cuts] = order[tried];
      if (split(room, axis, sorted[axis], *cuts, work, last)) return true;
    }
    return false;
  }

  static bool fills(const ImportedWindow& w, const Room& room) {
    for (int axis : {across, down}) {
      if (startOf(w, axis) != room.start[axis] || endOf(w, axis) != room.end[axis]) return false;
    }
    return true;
  }

  // Makes the room a stack of the slabs; false when they cannot be sized,
  // said in diagnostics if report.
  bool split(const Room& room, int axis, std::vector<std::size_t>& sorted,
             const std::vector<Slab>& cuts, std::vector<Room>& work, bool report) {
    const Measure extent = measureBetween(room.start[axis], room.end[axis]);
    const NodeKind kind = axis == across ? HStack : VStack;
    layout_.nodes[room.node].kind = kind;
    std::vector<Slab> slabs = cuts;
    std::vector<std::size_t> slabNodes;
    std::size_t failed = 0;
    std::string problem;
    auto arranged = [&](const std::vector<Slab>& tried, std::size_t& failedPart, std::string& why) {
      std::vector<Part> parts;
      for (const Slab& slab : tried)
        parts.push_back({measureBetween(slab.start, slab.end), slab.empty()});
      slabNodes.assign(tried.size(), noNode);
      return arrange(room.node, kind, extent, parts, 0, tried.size(), slabNodes, failedPart, why);
    };
    if (!arranged(slabs, failed, problem)) {
      bool found = false;
      std::size_t unusedFailed = 0;
      std::string unusedProblem;
      for (const std::vector<Slab>& tried : roomSplits(slabs)) {
        if (arranged(tried, unusedFailed, unusedProblem)) {
          slabs = tried;
          found = true;
          break;
        }
      }
      if (!found) {
        if (!report) return false;
        std::size_t first = sorted[slabs[failed].begin];
        for (std::size_t i = slabs[failed].begin; i < slabs[failed].end_; ++i)
          first = std::min(first, sorted[i]);
        return refuse(windows_[first], problem);
      }
    }
    // Each part keeps its windows in the order of their numbers.
    std::size_t at = room.begin;
    std::vector<Room> rooms;
    for (std::size_t s = 0; s < slabs.size(); ++s) {
      if (slabs[s].empty()) continue;
      std::sort(sorted.begin() + slabs[s].begin, sorted.begin() + slabs[s].end_);
      Room part = room;
      part.start[axis] = slabs[s].start;
      part.end[axis] = slabs[s].end;
      part.begin = at;
      for (std::size_t i = slabs[s].begin; i < slabs[s].end_; ++i) items_[at++] = sorted[i];
      part.end_ = at;
      part.node = slabNodes[s];
      rooms.push_back(part);
    }
    work.insert(work.end(), rooms.rbegin(), rooms.rend());
    return true;
  }

  // The slabs with one room left cut in two where a stack of whole pixels
  // would end, made of the parts of no share before it: room that a stack
  // leaves at its end and room that the stack around it leaves after it
  // touch, and the sweep sees them as one.
  static std::vector<std::vector<Slab>> roomSplits(const std::vector<Slab>& slabs) {
    constexpr std::size_t mostSplits = 16;
    std::vector<std::vector<Slab>> splits;
    for (std::size_t e = 1; e < slabs.size() && splits.size() < mostSplits; ++e) {
      if (!slabs[e].empty()) continue;
      const std::size_t before = splits.size();
      const Measure room = measureBetween(slabs[e].start, slabs[e].end);
      Fraction sum{0, 1};
      for (std::size_t from = e; from-- > 0 && splits.size() < mostSplits;) {
        const Measure part = measureBetween(slabs[from].start, slabs[from].end);
        if (part.share.num != 0 || isOverflow(part.pixels)) break;
        sum = addFractions(sum, part.pixels);
        // A stack starts with an element, never with room left.
        if (slabs[from].empty() || isOverflow(sum) || sum.den == 1 || sum.num < 0) continue;
        const std::int64_t whole = (std::int64_t{sum.num} + sum.den - 1) / sum.den;
        const Fraction rest = reduceFraction(whole * sum.den - sum.num, sum.den);
        if (isOverflow(rest) || comparePositions(Measure{{0, 1}, rest}, room) >= 0) continue;
        const Measure at{slabs[e].start.share, addFractions(slabs[e].start.pixels, rest)};
        if (isOverflow(at.pixels)) continue;
        std::vector<Slab> tried(slabs.begin(), slabs.begin() + static_cast<std::ptrdiff_t>(e));
        tried.push_back(Slab{slabs[e].start, at, slabs[e].begin, slabs[e].begin});
        tried.push_back(Slab{at, slabs[e].end, slabs[e].begin, slabs[e].begin});
        tried.insert(tried.end(), slabs.begin() + static_cast<std::ptrdiff_t>(e) + 1, slabs.end());
        splits.push_back(std::move(tried));
      }
      // The longest runs first: they leave the fewest parts to search through.
      std::reverse(splits.begin() + static_cast<std::ptrdiff_t>(before), splits.end());
    }
    return splits;
  }

  // Appends a child of the given size to parent after previous (noNode: as its first).
  std::size_t appendChild(std::size_t parent, std::size_t& previous, ChildSize size) {
    const std::size_t index = layout_.nodes.size();
    RecoveredNode child;
    child.fixed = size.fixed;
    child.amount = size.amount;
    layout_.nodes.push_back(child);
    if (previous == noNode) {
      layout_.nodes[parent].firstChild = index;
    } else {
      layout_.nodes[previous].nextSibling = index;
    }
    previous = index;
    return index;
  }

  // Makes the parts [first, last) the elements of parent, a stack of kind
  // whose extent is extent; slabNodes gets the node of each part that holds
  // windows. Where no weights divide them all as one stack does, runs of them
  // become stacks of their own, with fixed sizes or room left of their own:
  // false when that does not divide them either, with the part and why.
  bool arrange(std::size_t parent, NodeKind kind, Measure extent, const std::vector<Part>& parts,
               std::size_t first, std::size_t last, std::vector<std::size_t>& slabNodes,
               std::size_t& failed, std::string& problem) {
    const std::vector<Part> own(parts.begin() + static_cast<std::ptrdiff_t>(first),
                                parts.begin() + static_cast<std::ptrdiff_t>(last));
    std::vector<ChildSize> sizes;
    std::size_t failedPart = 0;
    if (sizeChildren(extent, own, sizes, failedPart, problem)) {
      std::size_t previous = noNode;
      for (std::size_t i = first; i < last; ++i) {
        if (!parts[i].empty) slabNodes[i] = appendChild(parent, previous, sizes[i - first]);
      }
      return true;
    }
    failed = first + failedPart;
    // Runs within runs could be tried without end on a contrived file.
    if (last - first < 2 || arrangements_ == 0) return false;
    --arrangements_;
    // The ratios of the parts that take a share, of the stack itself and of
    // no pixels, then none, for runs of fixed parts alone.
    std::vector<Ratio> ratios;
    for (std::size_t i = first; i < last; ++i) {
      if (parts[i].empty || parts[i].extent.share.num == 0) continue;
      const Ratio ratio = pixelsPerShare(parts[i].extent);
      if (std::find(ratios.begin(), ratios.end(), ratio) == ratios.end()) ratios.push_back(ratio);
    }
    // Those of room left or of a part that takes a share with the fixed parts
    // before it, as a stack of them takes a share.
    for (std::size_t i = first; i < last; ++i) {
      if (!parts[i].empty && parts[i].extent.share.num == 0) continue;
      Measure sum = parts[i].extent;
      for (std::size_t j = i; j-- > first && parts[j].extent.share.num == 0 && !parts[j].empty;) {
        sum = addMeasures(sum, parts[j].extent);
        if (isOverflow(sum.share) || isOverflow(sum.pixels) || sum.share.num == 0) break;
        const Ratio ratio = pixelsPerShare(sum);
        if (std::find(ratios.begin(), ratios.end(), ratio) == ratios.end()) ratios.push_back(ratio);
      }
    }
    // In a short stack, those of every run of parts.
    constexpr std::size_t shortStack = 32;
    if (last - first <= shortStack) {
      for (std::size_t from = first; from < last; ++from) {
        Measure sum = parts[from].extent;
        for (std::size_t to = from + 2; to <= last; ++to) {
          sum = addMeasures(sum, parts[to - 1].extent);
          if (isOverflow(sum.share) || isOverflow(sum.pixels)) break;
          if (sum.share.num == 0) continue;
          const Ratio ratio = pixelsPerShare(sum);
          if (std::find(ratios.begin(), ratios.end(), ratio) == ratios.end())
            ratios.push_back(ratio);
        }
      }
    }
    // The stack's own, which its elements have where it has no fixed ones.
    const Ratio candidates[] = {extent.share.num != 0 ? pixelsPerShare(extent) : Ratio{0, 0},
                                Ratio{0, 1}, Ratio{0, 0}};
    for (const Ratio& ratio : candidates) {
      if (std::find(ratios.begin(), ratios.end(), ratio) == ratios.end()) ratios.push_back(ratio);
    }
    for (const Ratio& ratio : ratios) {
      Runs runs;
      if (searchRuns(parent, kind, extent, parts, first, last, ratio, runs, first, 0, slabNodes))
        return true;
    }
    return false;
  }

  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

  // Takes the parts from i on as runs that each stand alone at ratio, after
  // runs: each part by itself where it can, else with the fixed runs before
  // it and the parts after it, trying each way until the runs divide as
  // stacks, or none is left.
  bool searchRuns(std::size_t parent, NodeKind kind, Measure extent, const std::vector<Part>& parts,
                  std::size_t first, std::size_t last, const Ratio& ratio, Runs& runs,
                  std::size_t i, std::size_t depth, std::vector<std::size_t>& slabNodes) {
    constexpr std::size_t deepestSearch = 256;
    const bool shared = extent.share.num != 0;
    while (i < last && standsAlone(parts[i], shared, ratio)) {
      runs.emplace_back(i, i + 1);
      ++i;
    }
    if (i == last) return tryRuns(parent, kind, extent, parts, first, last, runs, slabNodes);
    // Room left at the end is left by the stack itself, or by a stack of its last parts.
    if (parts[i].empty && i + 1 == last) {
      runs.emplace_back(i, i + 1);
      if (tryRuns(parent, kind, extent, parts, first, last, runs, slabNodes)) return true;
      runs.pop_back();
    }
    if (arrangements_ == 0 || depth == deepestSearch) return false;
    --arrangements_;
    auto fixedRun = [&](std::pair<std::size_t, std::size_t> run) {
      for (std::size_t j = run.first; j < run.second; ++j) {
        if (parts[j].extent.share.num != 0) return false;
      }
      return true;
    };
    std::size_t fixedBefore = 0;
    while (fixedBefore < runs.size() && runs[runs.size() - 1 - fixedBefore].first >= first &&
           fixedRun(runs[runs.size() - 1 - fixedBefore]))
      ++fixedBefore;
    const Runs before = runs;
    // A stack starts with an element, never with room left. Room left at the
    // end may also follow a stack of the parts before it, which then leaves
    // none of its own.
    const bool roomAtEnd = parts[i].empty && i + 1 == last;
    for (std::size_t back = parts[i].empty ? 1 : 0; back <= fixedBefore; ++back) {
      const std::size_t from = back == 0 ? i : before[before.size() - back].first;
      Measure sum = parts[from].extent;
      for (std::size_t to = from + 1; to <= last; ++to) {
        if (to > from + 1) sum = addMeasures(sum, parts[to - 1].extent);
        if (to - from < 2 || to < i || (to == i && !roomAtEnd) || isOverflow(sum.share) ||
            isOverflow(sum.pixels) || !standsAlone({sum, false}, shared, ratio))
          continue;
        runs.assign(before.begin(), before.end() - static_cast<std::ptrdiff_t>(back));
        runs.emplace_back(from, to);
        if (to == i) {
          // The room left is all that follows: searching on would find this run again.
          runs.emplace_back(i, last);
          if (tryRuns(parent, kind, extent, parts, first, last, runs, slabNodes)) return true;
          continue;
        }
        if (searchRuns(parent, kind, extent, parts, first, last, ratio, runs, to, depth + 1,
                       slabNodes))
          return true;
      }
    }
    runs = before;
    return false;
  }

  // Makes the runs the elements of parent, each of several parts a stack of
  // its own; false, with nothing made, when they do not divide so.
  bool tryRuns(std::size_t parent, NodeKind kind, Measure extent, const std::vector<Part>& parts,
               std::size_t first, std::size_t last, const Runs& runs,
               std::vector<std::size_t>& slabNodes) {
    // One run of them all, or each alone, would be the same stack again.
    if (runs.size() < 2 || runs.size() == last - first || arrangements_ == 0) return false;
    --arrangements_;
    std::vector<Part> runParts;
    for (const auto& [from, to] : runs) {
      Measure sum = parts[from].extent;
      for (std::size_t j = from + 1; j < to; ++j) sum = addMeasures(sum, parts[j].extent);
      runParts.push_back({sum, to - from == 1 && parts[from].empty});
    }
    std::vector<ChildSize> runSizes;
    std::size_t unused = 0;
    std::string unusedProblem;
    if (!sizeChildren(extent, runParts, runSizes, unused, unusedProblem)) return false;
    const std::size_t nodesBefore = layout_.nodes.size();
    std::size_t previous = noNode;
    bool arranged = true;
    for (std::size_t r = 0; r < runs.size() && arranged; ++r) {
      const auto [from, to] = runs[r];
      if (runParts[r].empty) continue;
      const std::size_t node = appendChild(parent, previous, runSizes[r]);
      if (to - from == 1) {
        slabNodes[from] = node;
        continue;
      }
      layout_.nodes[node].kind = kind;
      std::size_t innerFailed = 0;
      std::string innerProblem;
      arranged = arrange(node, kind, runParts[r].extent, parts, from, to, slabNodes, innerFailed,
                         innerProblem);
    }
    if (arranged) return true;
    layout_.nodes.resize(nodesBefore);
    layout_.nodes[parent].firstChild = noNode;
    return false;
  }

  // The pixels that come with each unit of share.
  static Ratio pixelsPerShare(Measure e) {
    WideInt num = WideInt{e.pixels.num} * e.share.den, den = WideInt{e.pixels.den} * e.share.num;
    if (den < 0) {
      num = -num;
      den = -den;
    }
    const auto g = static_cast<WideInt>(greatestCommonDivisor(magnitude(num), magnitude(den)));
    return g > 1 ? Ratio{num / g, den / g} : Ratio{num, den};
  }

  static bool hasRatio(Measure e, const Ratio& ratio) {
    if (isOverflow(e.share) || isOverflow(e.pixels) || e.share.num == 0) return false;
    return pixelsPerShare(e) == ratio;
  }

  // Whether a part can be an element of a stack on its own: in a stack of a
  // fixed size any part that holds windows, in one that takes a share a whole
  // number of pixels, or a share whose pixels come with it at the stack's ratio.
  static bool standsAlone(const Part& part, bool shared, const Ratio& ratio) {
    const Measure e = part.extent;
    if (part.empty) return false;
    return !shared || (e.share.num == 0 && e.pixels.den == 1) || hasRatio(e, ratio);
  }

  // The weights and fixed sizes that divide extent into parts as stack
  // division does, leaving room at the end if the last part is room left;
  // false with the part that cannot be sized, one that holds windows, and why.
  static bool sizeChildren(Measure extent, const std::vector<Part>& parts,
                           std::vector<ChildSize>& sizes, std::size_t& failed,
                           std::string& problem) {
    const bool restLeft = parts.back().empty;
    std::vector<Measure> extents;
    for (std::size_t i = 0; i + (restLeft ? 1 : 0) < parts.size(); ++i) {
      if (parts[i].empty) {
        failed = i > 0 ? i - 1 : i + 1;
        problem =
            "no window covers the room after it, and a stack leaves room only after its last "
            "part";
        return false;
      }
      extents.push_back(parts[i].extent);
    }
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
  std::size_t arrangements_ = 1000000;  // runs of parts still to try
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

// A clause for each run of groups on one monitor, the way a description that
// divides a monitor more than once numbers them: each clause's first window
// takes the monitor's top left corner, so a window there, not empty, begins
// a clause when one before it in the run took the corner already.
Clauses clausesByCorner(const std::vector<ImportedWindow>& windows) {
  const Measure origin{{0, 1}, {0, 1}};
  auto takesCorner = [&](const ImportedWindow& w) {
    return w.left == origin && w.top == origin && comparePositions(w.right, origin) > 0 &&
           comparePositions(w.bottom, origin) > 0;
  };
  Clauses clauses;
  bool cornerTaken = false;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const ImportedWindow& w = windows[i];
    const bool corner = takesCorner(w);
    if (clauses.empty() || windows[clauses.back().front()].monitor != w.monitor ||
        (corner && cornerTaken)) {
      clauses.emplace_back();
      cornerTaken = false;
    }
    clauses.back().push_back(i);
    cornerTaken = cornerTaken || corner;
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
  const Clauses corners = clausesByCorner(windows);
  RecoveredLayout covered = recoverClauses(windows, corners, byCover);
  diagnostics = covered.complete ? byCover : byMonitor;
  return covered.complete ? covered : layout;
}
