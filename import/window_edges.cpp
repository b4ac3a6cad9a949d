/*
 * Turns the groups of a grid file into windows with one monitor and four exact edges, or says in
 * diagnostics why a group is refused. readWindowEdges() makes a fresh GroupEdges for each group,
 * whose read() measures the trigger edges, then the grid edges, and compares the two rectangles.
 * The edges of the last fully measured group pass to the next one through a shared array, so that
 * text met again need not be evaluated again.
 */
#include "import/window_edges.h"

#include <array>
#include <limits>
#include <optional>
#include <string>

namespace {

// The sides repeat in the same order for trigger and grid edges, so the remainder names the side:
// key 5 gives 1, Right, as key 1 does.
bool horizontal(std::size_t key) {
  const std::size_t side = key % 4;  // Top, Right, Bottom, Left
  return side == 1 || side == 3;
}

// Gives nothing rather than a cut-off value: 2147483648/1 is refused, -2147483648/1 passes. The
// denominator is tested against the upper bound alone, which is enough while Rational keeps it
// positive.
std::optional<Fraction> narrowed(const Rational& r) {
  constexpr RationalInt largest = std::numeric_limits<std::int32_t>::max();
  constexpr RationalInt smallest = std::numeric_limits<std::int32_t>::min();
  if (r.num > largest || r.num < smallest || r.den > largest) return std::nullopt;
  return Fraction{static_cast<std::int32_t>(r.num), static_cast<std::int32_t>(r.den)};
}

// An edge read without fault: its text, and what it measures.
struct ReadEdge {
  // A view, not a copy, so the grid file has to outlive the array that holds it.
  std::string_view text;
  Measure measure{};
  std::int32_t monitor = 0;
};

// The edges of the group read before, by key: neighbours share edges, and
// the same text on the same axis measures the same.
using EarlierEdges = std::array<ReadEdge, edgeKeyCount>;

class GroupEdges {
 public:
  GroupEdges(const GridGroup& group, EarlierEdges& earlier, DiagnosticList& diagnostics)
      : group_(group), earlier_(earlier), diagnostics_(diagnostics) {}

  std::optional<ImportedWindow> read() {
    std::optional<Measure> edges[edgeKeyCount];
    for (std::size_t key = 0; key < edgeKeyCount; ++key) {
      // The converter writes a trigger edge's text again as the grid edge.
      if (key >= GridTop && edges[key - GridTop] &&
          group_.edges[key].text == group_.edges[key - GridTop].text) {
        // The trigger edge has already passed the monitor check in measure(), so its result is
        // taken over as it is.
        edges[key] = edges[key - GridTop];
        continue;
      }
      edges[key] = measure(key);
      if (!edges[key]) return std::nullopt;
    }
    // Stored after the whole group is measured, so a group refused above leaves the earlier edges
    // as they were. One refused below for its unequal rectangles still stores its edges, since
    // they were read without fault.
    for (std::size_t key = 0; key < edgeKeyCount; ++key)
      earlier_[key] = {group_.edges[key].text, *edges[key], *monitor_};
    for (std::size_t key = GridTop; key < edgeKeyCount; ++key) {
      if (*edges[key] != *edges[key - GridTop]) {
        return refuse(group_.edges[key - GridTop].offset,
                      "its " + std::string(edgeKeyNames[key - GridTop]) + " is not its " +
                          std::string(edgeKeyNames[key]) +
                          ", and a description gives each group one rectangle for both");
      }
    }
    ImportedWindow window;
    window.number = group_.number;
    window.offset = group_.offset;
    window.monitor = *monitor_;
    window.top = *edges[GridTop];
    window.right = *edges[GridRight];
    window.bottom = *edges[GridBottom];
    window.left = *edges[GridLeft];
    return window;
  }

 private:
  // Returns an empty result even when the list wants no more diagnostics of this kind, so the
  // group is left out either way. measure() ignores that result and returns its own, which has
  // another type.
  std::optional<ImportedWindow> refuse(std::size_t offset, const std::string& what) {
    if (diagnostics_.wants(DiagnosticKind::Unimportable)) {
      diagnostics_.add(DiagnosticKind::Unimportable, offset,
                       "group " + std::to_string(group_.number) + " cannot be imported: " + what);
    }
    return std::nullopt;
  }

  // The edge of key as a share of its monitor's extent plus pixels.
  std::optional<Measure> measure(std::size_t key) {
    const EdgeExpression& expression = group_.edges[key];
    for (std::size_t other = 0; other < edgeKeyCount; ++other) {
      const ReadEdge& read = earlier_[other];
      // The axis has to match as well as the text: the stored edge was checked against the
      // placeholders of its own axis, not those of the other.
      if (horizontal(other) != horizontal(key) || read.text != expression.text) continue;
      if (monitor_ && *monitor_ != read.monitor) {
        refuse(expression.offset, "its edges name more than one monitor");
        return std::nullopt;
      }
      monitor_ = read.monitor;
      return read.measure;
    }
    const std::string name(edgeKeyNames[key]);
    std::string problem;
    std::size_t at = 0;
    const std::optional<LinearEdge> linear = evaluateLinear(expression, problem, at);
    if (!linear) {
      refuse(at, "its " + name + ": " + problem);
      return std::nullopt;
    }
    if (!linear->monitor) {
      refuse(expression.offset, "its " + name + " names no monitor");
      return std::nullopt;
    }
    if (linear->manyMonitors || (monitor_ && *monitor_ != *linear->monitor)) {
      refuse(expression.offset, "its edges name more than one monitor");
      return std::nullopt;
    }
    monitor_ = linear->monitor;
    const auto& c = linear->coefficients;
    auto of = [&](Placeholder p) { return c[static_cast<std::size_t>(p)]; };
    const bool across = horizontal(key);
    const Placeholder start = across ? Placeholder::Left : Placeholder::Top;
    const Placeholder end = across ? Placeholder::Right : Placeholder::Bottom;
    const Placeholder extent = across ? Placeholder::Width : Placeholder::Height;
    const Placeholder others[] = {across ? Placeholder::Top : Placeholder::Left,
                                  across ? Placeholder::Bottom : Placeholder::Right,
                                  across ? Placeholder::Height : Placeholder::Width};
    // The summed coefficients are tested, not the text, so terms of the other axis that cancel out
    // are accepted.
    for (Placeholder other : others) {
      if (of(other).num != 0) {
        refuse(expression.offset,
               "its " + name + " measures the monitor's " + (across ? "height" : "width"));
        return std::nullopt;
      }
    }
    // With right = left + width, an edge is (start + end) * left + (end + extent) * width +
    // pixels. The first sum has to be 1 for the edge to count from the monitor's own origin; the
    // second is its share. Half of left plus half of right gives 1/2 + 1/2 = 1 and a share of 1/2
    // + 0 = 1/2.
    const Rational origin = of(start) + of(end);
    if (origin.num != origin.den) {
      refuse(expression.offset, "its " + name + " is not counted from the monitor's " +
                                    (across ? "left" : "top") + " edge");
      return std::nullopt;
    }
    const std::optional<Fraction> share = narrowed(of(end) + of(extent));
    const std::optional<Fraction> pixels = narrowed(linear->pixels);
    if (!share || !pixels) {
      refuse(expression.offset, "its " + name + " is finer than exact 32-bit fractions");
      return std::nullopt;
    }
    return Measure{*share, *pixels};
  }

  const GridGroup& group_;
  EarlierEdges& earlier_;
  DiagnosticList& diagnostics_;
  // Empty until the first edge is measured; from then on the group's other edges have to name the
  // same monitor.
  std::optional<std::int32_t> monitor_;
};

}  // namespace

// Windows keep the order of their groups, but a refused group leaves no gap, so an index here need
// not be the group's index in the file.
std::vector<ImportedWindow> readWindowEdges(const GridFile& grid, DiagnosticList& diagnostics) {
  std::vector<ImportedWindow> windows;
  windows.reserve(grid.groups.size());
  EarlierEdges earlier{};
  for (const GridGroup& group : grid.groups) {
    if (std::optional<ImportedWindow> window = GroupEdges(group, earlier, diagnostics).read())
      windows.push_back(*window);
  }
  return windows;
}
