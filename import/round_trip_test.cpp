// Converting a description, importing its grid file and converting what the
// import gives yields the same grid file: for every fixture and example, and
// for thousands of generated descriptions.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "import/grid_import.h"
#include "layout/description_layout.h"
#include "output/grid_writer.h"
#include "reader/parser.h"
#include "reader/text_reader.h"
#include "tests/mutated_descriptions.h"
#include "tests/program_run.h"

namespace {

// The grid file the converter writes, when it accepts the description and
// places a window.
std::optional<std::string> convert(std::string_view bytes) {
  const ReadDescription read = readDescription(bytes);
  if (read.result != ParseAccepted || read.failure != nullptr) return std::nullopt;
  const DescriptionLayout layout = layoutDescription(read.tree.first());
  if (layout.status != LayoutStatus::Done || layout.placements.size() == 0) return std::nullopt;
  std::string grid;
  TextOutput out(grid);
  writeGridText(out, layout.placements);
  out.finish();
  return grid;
}

// Why the import of a converted description fails or differs; empty when it
// gives the same grid file back.
std::string roundTrip(const std::string& grid) {
  const GridImport imported = importGrid(grid, "converted.grid", false);
  if (!imported.description)
    return formatDiagnostics(imported.diagnostics, "converted.grid", imported.text);
  const std::optional<std::string> again = convert(*imported.description);
  if (!again) return "the description does not convert:\n" + *imported.description;
  if (*again != grid) return "another grid file comes of:\n" + *imported.description;
  return {};
}

// Weights of 2^31 and more wrap around to negative numbers: a window then
// reaches past its monitor or has a width below zero, which the import
// refuses, and a share whose weights add up to less than zero is written
// with its sign in the denominator, which the import writes as a positive
// weight of the same rectangle.
const std::set<std::string> negativeWeights = {"negative-weights", "hidden-fraction",
                                               "wrapped-numbers"};

TEST(RoundTrip, EveryFixtureAndExample) {
  std::size_t tripped = 0;
  for (const std::string& path : descriptionPathsIn(FIXTURE_DIRS)) {
    const std::optional<std::string> grid = convert(readFileBytes(path));
    if (!grid) continue;
    const std::string name = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 7);
    const std::string problem = roundTrip(*grid);
    EXPECT_EQ(!problem.empty(), negativeWeights.count(name) > 0) << path << "\n" << problem;
    ++tripped;
  }
  EXPECT_GT(tripped, 20u);
}

// Stacks of fixed sizes that leave room, inside stacks that take a share:
// room left that ends where the stack around it ends, room left that touches
// the room the stack around it leaves, and a line that crosses the room a
// stack left beside the windows of another element.
TEST(RoundTrip, StacksThatLeaveRoomInsideOthers) {
  const char* const descriptions[] = {
      "MONITOR 1 VSTACK ( VSTACK 42! ( VSTACK 27! ( WINDOW VSTACK ( WINDOW 3 WINDOW ) ) ) "
      "WINDOW 365! )",
      "MONITOR 2 VSTACK ( VSTACK 71! ( WINDOW 20! VSTACK 3! ( WINDOW WINDOW 2 WINDOW 5 ) ) "
      "HSTACK 6 ( HSTACK 3 ( WINDOW 7 WINDOW WINDOW ) ) )",
      "MONITOR 2 HSTACK ( WINDOW VSTACK ( HSTACK 3 ( WINDOW 103! WINDOW 236! ) "
      "HSTACK ( WINDOW WINDOW 254! ) ) )",
      "MONITOR 0 HSTACK ( HSTACK 131! ( HSTACK 32! ( WINDOW 2 WINDOW 5 WINDOW WINDOW ) ) "
      "WINDOW 3 )",
      "MONITOR 1 VSTACK ( VSTACK 332! ( WINDOW WINDOW VSTACK ( WINDOW 29! ) ) )",
      "MONITOR 0 VSTACK ( VSTACK 4 ( VSTACK 193! ( VSTACK 5 ( WINDOW 16! ) VSTACK 7 ( WINDOW "
      "22! ) ) ) )",
      "MONITOR 2 HSTACK ( WINDOW VSTACK 4 ( HSTACK 349! ( WINDOW 29! ) VSTACK ( HSTACK ( "
      "HSTACK 6 ( WINDOW 128! ) WINDOW 3 ) ) ) )",
      "MONITOR 2 HSTACK ( HSTACK 4 ( WINDOW VSTACK ( HSTACK 3 ( HSTACK 103! ( WINDOW ) "
      "WINDOW 236! WINDOW 397! WINDOW 31! ) HSTACK ( WINDOW WINDOW 254! VSTACK ( WINDOW ) ) ) ) )",
  };
  for (const char* description : descriptions) {
    const std::optional<std::string> grid = convert(description);
    ASSERT_TRUE(grid) << description;
    EXPECT_EQ(roundTrip(*grid), "") << description;
  }
}

// A random description: up to three monitor clauses, a monitor sometimes
// divided twice, stacks nested up to four deep, weights and fixed sizes.
// Within a stack of known pixels the fixed sizes take at most half of them,
// so no window's extent falls below zero. A stack has an element of a weight
// or, as often as one in four, fixed sizes alone that leave room at its end:
// fewer pixels than it has where it has a number of pixels alone.
class DescriptionMaker {
 public:
  explicit DescriptionMaker(std::uint32_t seed) : random_(seed) {}

  std::string make() {
    std::string text;
    const int clauses = pick(1, 3);
    for (int c = 0; c < clauses; ++c)
      text += "MONITOR " + std::to_string(pick(0, 2)) + " " + stack(0, std::nullopt) + "\n";
    return text;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // pixels: the stack's extent where it is a number of pixels alone.
  std::string stack(int depth, std::optional<long long> pixels) {
    std::string text = pick(0, 1) ? "HSTACK (" : "VSTACK (";
    const int elements = pick(1, 4);
    const bool leavesRoom = pick(0, 3) == 0 && (!pixels || *pixels > elements);
    const long long largestFixed = leavesRoom ? (pixels ? (*pixels - 1) / elements : 400)
                                   : pixels   ? *pixels / (2 * elements)
                                              : 400;
    std::vector<std::pair<bool, long long>> sizes;  // fixed, amount
    long long fixedTotal = 0, weightTotal = 0;
    for (int e = 0; e < elements; ++e) {
      const int kind = pick(0, 9);
      if (leavesRoom || (largestFixed > 0 && kind < 2 && (e + 1 < elements || weightTotal > 0))) {
        sizes.emplace_back(true, pick(1, static_cast<int>(largestFixed)));
        fixedTotal += sizes.back().second;
      } else {
        sizes.emplace_back(false, kind < 5 ? pick(1, 7) : 1);
        weightTotal += sizes.back().second;
      }
    }
    for (const auto& [fixed, amount] : sizes) {
      std::string size;
      if (fixed || amount != 1) size = ' ' + std::to_string(amount) + (fixed ? "!" : "");
      if (depth < 4 && pick(0, 2) == 0) {
        std::optional<long long> inner;
        if (fixed) inner = amount;
        if (!fixed && pixels) inner = (*pixels - fixedTotal) * amount / weightTotal;
        const std::string element = stack(depth + 1, inner);
        text.append(" ").append(element, 0, 6).append(size).append(element, 6);
      } else {
        text += " WINDOW" + size;
      }
    }
    return text + " )";
  }

  std::mt19937 random_;
};

TEST(RoundTrip, ThousandsOfGeneratedDescriptions) {
  DescriptionMaker maker(20261219);
  std::size_t tripped = 0;
  for (int attempt = 0; attempt < 5000 && tripped < 3000; ++attempt) {
    const std::string description = maker.make();
    const std::optional<std::string> grid = convert(description);
    if (!grid) continue;
    const std::string problem = roundTrip(*grid);
    ASSERT_EQ(problem, "") << description;
    ++tripped;
  }
  EXPECT_EQ(tripped, 3000u);
}

}  // namespace
