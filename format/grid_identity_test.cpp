// Formatting never changes what the converter makes of a description: for
// every fixture and example, and for thousands of randomly mutated accepted
// descriptions, the formatted text converts to the same grid file bytes (or,
// alike, to none), and formatting it again changes nothing.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "format/description_format.h"
#include "layout/description_layout.h"
#include "output/grid_writer.h"
#include "reader/parser.h"
#include "reader/text_reader.h"
#include "tests/mutated_descriptions.h"
#include "tests/program_run.h"

namespace {

struct Conversion {
  bool accepted = false;
  std::optional<std::string> grid;  // nothing where the converter writes no grid file
};

Conversion convert(std::string_view bytes) {
  Conversion c;
  const ReadDescription read = readDescription(bytes);
  c.accepted = read.result == ParseAccepted && read.failure == nullptr;
  if (!c.accepted) return c;
  const DescriptionLayout layout = layoutDescription(read.tree.first());
  if (layout.status == LayoutStatus::Done) {
    c.grid.emplace();
    TextOutput out(*c.grid);
    writeGridText(out, layout.placements);
    out.finish();
  }
  return c;
}

// Formats bytes with each keyword case; true when it was accepted and so formatted.
bool expectSameGrid(const std::string& bytes, const std::string& name) {
  const Conversion original = convert(bytes);
  for (KeywordCase keywordCase : {KeywordCase::Upper, KeywordCase::Lower, KeywordCase::Keep}) {
    const std::optional<FormattedDescription> formatted = formatDescription(bytes, {keywordCase});
    EXPECT_EQ(formatted.has_value(), original.accepted) << name;
    if (!formatted) return false;
    const Conversion after = convert(formatted->bytes);
    EXPECT_TRUE(after.accepted) << name << "\n" << formatted->bytes;
    EXPECT_EQ(after.grid, original.grid) << name << "\n" << formatted->bytes;
    const std::optional<FormattedDescription> again =
        formatDescription(formatted->bytes, {keywordCase});
    EXPECT_TRUE(again && again->bytes == formatted->bytes) << name << "\n" << formatted->bytes;
  }
  return true;
}

TEST(GridIdentity, EveryFixtureAndExample) {
  const std::vector<std::string> paths = descriptionPathsIn(FIXTURE_DIRS);
  ASSERT_GT(paths.size(), 30u);
  std::size_t formatted = 0;
  for (const std::string& path : paths) formatted += expectSameGrid(readFileBytes(path), path);
  EXPECT_GT(formatted, 10u);
}

// Pieces that keep a description readable where they are put between tokens,
// and some that may not: the mutations the converter still accepts are kept.
const std::vector<std::string> pieces = {
    " ",
    "\n",
    "\t",
    "\r\n",
    "\n\n\n",
    "# note\n",
    "#\n",
    " # (WINDOW) ! \n",
    "#\x01\xC3\xA9\n",
    "WINDOW ",
    "window 2 ",
    "HSTACK ( WINDOW ) ",
    "vstack 50! ( window window 3 ) ",
    "MONITOR 2 HSTACK ( WINDOW ) ",
    "0",
    "7",
    "!",
    "(",
    ")",
    "\r",
    std::string(1, '\0'),
    "\x1a",
    "Ww",
    "#",
};

TEST(GridIdentity, ThousandsOfMutatedAcceptedDescriptions) {
  std::vector<std::string> pool;
  for (const std::string& path : descriptionPathsIn(FIXTURE_DIRS)) {
    std::string bytes = readFileBytes(path);
    if (bytes.size() < 4000 && convert(bytes).accepted) pool.push_back(std::move(bytes));
  }
  ASSERT_FALSE(pool.empty());
  std::mt19937 random(20261218);
  std::size_t checked = 0;
  for (std::size_t attempt = 0; checked < 3000 && attempt < 200000; ++attempt) {
    const std::string& parent =
        pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    std::string child = mutatedOnce(parent, pieces, random);
    if (!convert(child).accepted) continue;
    ASSERT_TRUE(expectSameGrid(child, "mutant " + std::to_string(checked))) << child;
    ++checked;
    // Mutants breed too, so mutations pile up; the pool stays small enough to sample evenly.
    if (pool.size() < 2000) pool.push_back(std::move(child));
  }
  EXPECT_EQ(checked, 3000u);
}

}  // namespace
