// Hand-written grid files and what importing them gives: the description,
// or the diagnostics that say why there is none.

#include "import/grid_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Edges {
  std::string top, right, bottom, left;
};

// A grid file whose groups are numbered from 1 and have the trigger
// rectangle of their grid rectangle, written with spacing of its own.
std::string gridFile(const std::vector<Edges>& groups) {
  std::string text = "[Groups]\nNumberOfGroups=" + std::to_string(groups.size()) + "\n";
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Edges& e = groups[i];
    text += "\n[" + std::to_string(i + 1) + "]\n";
    for (const char* kind : {"Trigger", "Grid"}) {
      text += std::string(kind) + "Top = " + e.top + "\n" + kind + "Right = " + e.right + "\n" +
              kind + "Bottom = " + e.bottom + "\n" + kind + "Left = " + e.left + "\n";
    }
  }
  return text;
}

constexpr const char* heading = "# Imported from layout.grid by tessary-preview --import\n";

std::string imported(const std::string& grid, bool renumber = false) {
  const GridImport result = importGrid(grid, "layout.grid", renumber);
  return result.description ? *result.description
                            : formatDiagnostics(result.diagnostics, "layout.grid", result.text);
}

struct Case {
  const char* name;
  std::vector<Edges> groups;
  std::string expected;  // the description after the heading
};

const std::vector<Case> descriptions = {
    {"sidebar",
     {{"[Monitor1Top]", "[Monitor1Left]+300", "[Monitor1Bottom]", "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]-200", "[Monitor1Left]+300"},
      {"[Monitor1Bottom]-200", "[Monitor1Right]", "[Monitor1Bottom]", "[Monitor1Left]+300"}},
     "MONITOR 1 HSTACK (\n  WINDOW 300!\n  VSTACK ( WINDOW WINDOW 200! )\n)\n"},
    // Both cuts cross the whole monitor; the numbers say the rows come first.
    {"grid 2x2 by rows",
     {{"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width]/2", "[Monitor1Top]+[Monitor1Height]/2",
       "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Top]+[Monitor1Height]/2",
       "[Monitor1Left] + [Monitor1Width]/2"},
      {"[Monitor1Top]+[Monitor1Height]/2", "[Monitor1Left] + [Monitor1Width]/2", "[Monitor1Bottom]",
       "[Monitor1Left]"},
      {"[Monitor1Top]+[Monitor1Height]/2", "[Monitor1Right]", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width]/2"}},
     "MONITOR 1 VSTACK (\n  HSTACK ( WINDOW WINDOW )\n  HSTACK ( WINDOW WINDOW )\n)\n"},
    {"grid 2x2 by columns",
     {{"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width]/2", "[Monitor1Top]+[Monitor1Height]/2",
       "[Monitor1Left]"},
      {"[Monitor1Top]+[Monitor1Height]/2", "[Monitor1Left] + [Monitor1Width]/2", "[Monitor1Bottom]",
       "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Top]+[Monitor1Height]/2",
       "[Monitor1Left] + [Monitor1Width]/2"},
      {"[Monitor1Top]+[Monitor1Height]/2", "[Monitor1Right]", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width]/2"}},
     "MONITOR 1 HSTACK (\n  VSTACK ( WINDOW WINDOW )\n  VSTACK ( WINDOW WINDOW )\n)\n"},
    // Thirds of the width less fixed panels at both ends: the smallest whole
    // weights that give 2/9 and 4/9 of what the panels leave are 1 and 2.
    {"fixed panels and weights",
     {{"[Monitor2Top]", "[Monitor2Left] + 250", "[Monitor2Bottom]", "[Monitor2Left]"},
      {"[Monitor2Top]", "[Monitor2Left] + [Monitor2Width] / 3 + 460/3", "[Monitor2Bottom]",
       "[Monitor2Left] + 250"},
      {"[Monitor2Top]", "[Monitor2Right] - 40", "[Monitor2Bottom]",
       "[Monitor2Left] + [Monitor2Width] / 3 + 460/3"},
      {"[Monitor2Top]", "[Monitor2Right]", "[Monitor2Bottom]", "[Monitor2Right] - 40"}},
     "MONITOR 2 HSTACK ( WINDOW 250! WINDOW WINDOW 2 WINDOW 40! )\n"},
    // A fixed panel within the right half: the half's own stack holds it, and
    // its weights are the smallest that give the shares of the half.
    {"a stack within a stack",
     {{"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 2", "[Monitor1Bottom]",
       "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 2 + 100", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width] / 2"},
      {"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 3 * 2 + 200/3", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width] / 2 + 100"},
      {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width] / 3 * 2 + 200/3"}},
     "MONITOR 1 HSTACK (\n  WINDOW\n  HSTACK ( WINDOW 100! WINDOW WINDOW 2 )\n)\n"},
    // A fixed stack of fixed windows leaves the rest of its monitor empty.
    {"room left after fixed sizes",
     {{"[Monitor1Top]", "[Monitor1Left] + 300", "[Monitor1Top] + 200", "[Monitor1Left]"}},
     "MONITOR 1 HSTACK (\n  VSTACK 300! ( WINDOW 200! )\n)\n"},
    {"three monitors",
     {{"[Monitor3Top]", "[Monitor3Right]", "[Monitor3Bottom]", "[Monitor3Left]"},
      {"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 3", "[Monitor1Bottom]",
       "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width] / 3"},
      {"[Monitor2Top]", "[Monitor2Right]", "[Monitor2Top] + [Monitor2Height] / 4 * 3",
       "[Monitor2Left]"},
      {"[Monitor2Top] + [Monitor2Height] / 4 * 3", "[Monitor2Right]", "[Monitor2Bottom]",
       "[Monitor2Left]"}},
     "MONITOR 3 HSTACK ( WINDOW )\nMONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n"
     "MONITOR 2 VSTACK ( WINDOW 3 WINDOW )\n"},
    // Windows on top of others: the monitor divided twice.
    {"a monitor divided twice",
     {{"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]", "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Left]+[Monitor1Width]/2", "[Monitor1Bottom]", "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]", "[Monitor1Left]+[Monitor1Width]/2"}},
     "MONITOR 1 HSTACK ( WINDOW )\nMONITOR 1 HSTACK ( WINDOW WINDOW )\n"},
};

TEST(GridImport, HandWrittenGridFiles) {
  for (const Case& c : descriptions)
    EXPECT_EQ(imported(gridFile(c.groups)), heading + c.expected) << c.name;
}

const Edges whole{"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]", "[Monitor1Left]"};
const Edges leftHalf{"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 2", "[Monitor1Bottom]",
                     "[Monitor1Left]"};
const Edges rightHalf{"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]",
                      "[Monitor1Left] + [Monitor1Width] / 2"};

// Five windows about a middle one, no line crossing the monitor between them.
std::vector<Edges> pinwheel() {
  const std::string x1 = "[Monitor1Left] + [Monitor1Width] / 3";
  const std::string x2 = "[Monitor1Left] + [Monitor1Width] / 3 * 2";
  const std::string y1 = "[Monitor1Top] + [Monitor1Height] / 3";
  const std::string y2 = "[Monitor1Top] + [Monitor1Height] / 3 * 2";
  return {{"[Monitor1Top]", x2, y1, "[Monitor1Left]"},
          {"[Monitor1Top]", "[Monitor1Right]", y2, x2},
          {y2, "[Monitor1Right]", "[Monitor1Bottom]", x1},
          {y1, x1, "[Monitor1Bottom]", "[Monitor1Left]"},
          {y1, x2, y2, x1}};
}

struct Refusal {
  const char* name;
  std::string grid;
  std::string expected;  // what is said on standard error
};

std::vector<Refusal> refusals() {
  Edges swapped = leftHalf;
  std::string differs = gridFile({swapped, rightHalf});
  differs.replace(differs.find("TriggerRight = [Monitor1Left] + [Monitor1Width] / 2"),
                  std::string("TriggerRight = [Monitor1Left] + [Monitor1Width] / 2").size(),
                  "TriggerRight = [Monitor1Left] + [Monitor1Width] / 3");
  const Edges twoMonitors{"[Monitor1Top]", "[Monitor2Left] + [Monitor1Width] / 2",
                          "[Monitor1Bottom]", "[Monitor1Left]"};
  // Weights that give these shares add up to 2039 * 2053 * 2063, past 32 bits.
  const std::vector<Edges> fine{
      {"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 4186067 * 4184877", "[Monitor1Bottom]",
       "[Monitor1Left]"},
      {"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 4206457 * 4206456", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width] / 4186067 * 4184877"},
      {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]",
       "[Monitor1Left] + [Monitor1Width] / 4206457 * 4206456"}};
  return {
      {"trigger and grid rectangles differ", differs,
       "layout.grid:6:16: error: group 1 cannot be imported: its TriggerRight is not its "
       "GridRight, and a description gives each group one rectangle for both\n"
       "TriggerRight = [Monitor1Left] + [Monitor1Width] / 3\n"
       "               ^\n"},
      {"overlapping windows", gridFile({leftHalf, whole}),
       "layout.grid:14:1: error: group 2 cannot be imported: it overlaps group 1\n[2]\n^\n"},
      {"a gap", gridFile({rightHalf}),
       "layout.grid:4:1: error: group 1 cannot be imported: no window covers monitor 1 from "
       "[Monitor1Left] to [Monitor1Left] + [Monitor1Width] / 2 beside it\n[1]\n^\n"},
      {"a pinwheel", gridFile(pinwheel()),
       "layout.grid:4:1: error: group 1 cannot be imported: no straight line divides groups 1, "
       "2, 3, 4 and 5 of monitor 1 without cutting one of them, and a stack is divided so\n"
       "[1]\n^\n"},
      {"edges that name two monitors", gridFile({twoMonitors, rightHalf}),
       "layout.grid:6:16: error: group 1 cannot be imported: its edges name more than one "
       "monitor\n"
       "TriggerRight = [Monitor2Left] + [Monitor1Width] / 2\n"
       "               ^\n"},
      {"shares no 32-bit weights give", gridFile(fine),
       "layout.grid:4:1: error: group 1 cannot be imported: no 32-bit weights give its stack's "
       "shares\n[1]\n^\n"},
      {"a product of placeholders",
       gridFile({{"[Monitor1Top]", "[Monitor1Width] * [Monitor1Width]", "[Monitor1Bottom]",
                  "[Monitor1Left]"}}),
       "layout.grid:6:34: error: group 1 cannot be imported: its TriggerRight: a placeholder "
       "times a placeholder is no edge of one monitor\n"
       "TriggerRight = [Monitor1Width] * [Monitor1Width]\n"
       "                                 ^\n"},
      {"an edge not counted from its monitor",
       gridFile({{"[Monitor1Top]", "[Monitor1Width]", "[Monitor1Bottom]", "[Monitor1Left]"}}),
       "layout.grid:6:16: error: group 1 cannot be imported: its TriggerRight is not counted "
       "from the monitor's left edge\n"
       "TriggerRight = [Monitor1Width]\n"
       "               ^\n"},
      // The same text as an edge read in the group before, where it does not belong.
      {"an edge of the other axis read before",
       gridFile(
           {leftHalf, {leftHalf.right, "[Monitor1Right]", "[Monitor1Bottom]", leftHalf.right}}),
       "layout.grid:15:14: error: group 2 cannot be imported: its TriggerTop measures the "
       "monitor's width\n"
       "TriggerTop = [Monitor1Left] + [Monitor1Width] / 2\n"
       "             ^\n"},
      {"an edge of another monitor read before",
       gridFile(
           {leftHalf, {"[Monitor2Top]", "[Monitor2Right]", "[Monitor2Bottom]", leftHalf.right}}),
       "layout.grid:18:15: error: group 2 cannot be imported: its edges name more than one "
       "monitor\n"
       "TriggerLeft = [Monitor1Left] + [Monitor1Width] / 2\n"
       "              ^\n"},
      {"no groups", "[Groups]\nNumberOfGroups = 0\n",
       "layout.grid:1:1: error: a grid file of no groups comes from no description\n"
       "[Groups]\n^\n"},
  };
}

TEST(GridImport, WhatCannotBeExpressedIsSaid) {
  for (const Refusal& r : refusals()) {
    const GridImport result = importGrid(r.grid, "layout.grid", false);
    EXPECT_FALSE(result.description) << r.name;
    EXPECT_EQ(formatDiagnostics(result.diagnostics, "layout.grid", result.text), r.expected)
        << r.name;
  }
}

TEST(GridImport, WarningsOfTheGridReaderRefuseTheImport) {
  std::string grid = gridFile({whole});
  grid.replace(grid.find("NumberOfGroups=1"), 16, "NumberOfGroups=2");
  EXPECT_EQ(imported(grid),
            "layout.grid:2: error: NumberOfGroups is 2 but the file has 1 groups\n"
            "NumberOfGroups=2\n^\n");
}

// A 2x2 grid numbered clockwise: no depth-first order gives those numbers.
const std::vector<Edges> clockwise = {
    {"[Monitor1Top]", "[Monitor1Left] + [Monitor1Width]/2", "[Monitor1Top]+[Monitor1Height]/2",
     "[Monitor1Left]"},
    {"[Monitor1Top]", "[Monitor1Right]", "[Monitor1Top]+[Monitor1Height]/2",
     "[Monitor1Left] + [Monitor1Width]/2"},
    {"[Monitor1Top]+[Monitor1Height]/2", "[Monitor1Right]", "[Monitor1Bottom]",
     "[Monitor1Left] + [Monitor1Width]/2"},
    {"[Monitor1Top]+[Monitor1Height]/2", "[Monitor1Left] + [Monitor1Width]/2", "[Monitor1Bottom]",
     "[Monitor1Left]"}};

TEST(GridImport, NumbersNoDescriptionGivesAreRenumberedOnlyWhenAsked) {
  EXPECT_EQ(imported(gridFile(clockwise)),
            "layout.grid:4:1: error: the groups' numbers are not the order in which any "
            "description numbers these windows; tessary-preview --import --renumber gives the "
            "description that numbers them 4 \u2192 3, 3 \u2192 4\n[1]\n^\n");
  const GridImport result = importGrid(gridFile(clockwise), "layout.grid", true);
  ASSERT_TRUE(result.description);
  EXPECT_EQ(*result.description,
            "# Imported from layout.grid by tessary-preview --import --renumber\n"
            "MONITOR 1 VSTACK (\n  HSTACK ( WINDOW WINDOW )\n  HSTACK ( WINDOW WINDOW )\n)\n");
  EXPECT_EQ(renumberingText(result.renumbered, 10), "4 \u2192 3, 3 \u2192 4");
}

TEST(GridImport, NumbersThatRunPastTheGroupsAreRenumbered) {
  std::string grid = gridFile({leftHalf, rightHalf});
  grid.replace(grid.find("[2]"), 3, "[7]");
  const GridImport result = importGrid(grid, "layout.grid", true);
  ASSERT_TRUE(result.description);
  EXPECT_EQ(renumberingText(result.renumbered, 10), "7 \u2192 2");
}

}  // namespace
