/*
 * Checks the division of a monitor among nested stacks, with trees built by hand and results
 * compared as exact fractions. The builders make nodes, the fixture wraps a root in a monitor
 * entry and divides it, and a test then reads the placements back in the order they were appended.
 * Placements pile up in the fixture from one division to the next, so a test that divides more
 * than once sees them one after another unless it resets the list. The later cases go to the
 * limits of 32-bit numbers and of nesting depth.
 */
#include "layout/stack_division.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "layout/placement_list.h"
#include "tests/support/small_stack.h"

namespace {

// Small builders for trees, so each case reads like the description it stands for.
LayoutNode* win(std::int32_t amount = 1, bool fixed = false) {
  return new LayoutNode{Window, static_cast<std::int16_t>(fixed), amount, nullptr};
}
LayoutNode* px(std::int32_t pixels) { return win(pixels, true); }
LayoutNode* stackOf(NodeKind kind, std::int32_t amount, bool fixed,
                    std::initializer_list<LayoutNode*> items) {
  // A list cell needs its successor when it is made, so the items are walked from the back: the
  // cell made last holds the first item, and the list reads in the order written.
  NodeList* first = nullptr;
  for (auto it = std::rbegin(items); it != std::rend(items); ++it) first = new NodeList{*it, first};
  return new LayoutNode{kind, static_cast<std::int16_t>(fixed), amount, first};
}
LayoutNode* hs(std::initializer_list<LayoutNode*> items) {
  return stackOf(HStack, 1, false, items);
}
LayoutNode* vs(std::initializer_list<LayoutNode*> items) {
  return stackOf(VStack, 1, false, items);
}

// A length here is a share of the monitor plus a number of pixels, so {1/3, -100/3} means a third
// of the monitor less 33 1/3 pixels.
Measure m(Fraction share, Fraction pixels) { return {share, pixels}; }
constexpr Fraction zero{0, 1};
constexpr Fraction one{1, 1};
const Measure none = m(zero, zero);
const Measure whole = m(one, zero);

class StackDivision : public ::testing::Test {
 protected:
  // Divides root as the whole of monitor, after the monitors divided before.
  LayoutStatus layout(std::int32_t monitor, LayoutNode* root) {
    // The entry goes into the fixture before it is divided, so a test can reach the same tree
    // again through trees_.back(), as the one for stack areas does.
    trees_.emplace_back(new MonitorEntry{root, monitor, nullptr});
    return layoutMonitor(placements_, *trees_.back().first());
  }
  std::vector<WindowPlacement> placements() const {
    std::vector<WindowPlacement> all;
    placements_.forEach([&](const WindowPlacement& p) { all.push_back(p); });
    return all;
  }
  std::vector<DescriptionTree> trees_;
  PlacementSequence placements_;
};

TEST_F(StackDivision, RelativeAndFixedChildrenOfAVStack) {
  ASSERT_EQ(layout(1, vs({win(), win(2), px(100)})), LayoutStatus::Done);
  // The fixed window takes 100 pixels, which leaves 1 - 100px for weights 1 and 2. The first gets
  // a third of both parts, 1/3 - 100/3 px, and the second 2/3 - 200/3 px; together they end at 1 -
  // 100px, where the fixed one starts.
  std::vector<WindowPlacement> expected{
      {1, none, whole, none, m({1, 3}, {-100, 3})},
      {1, none, whole, m({1, 3}, {-100, 3}), m({2, 3}, {-200, 3})},
      {1, none, whole, m(one, {-100, 1}), m(zero, {100, 1})},
  };
  EXPECT_EQ(placements(), expected);
}

TEST_F(StackDivision, NestedStackInsideARelativeChild) {
  // MONITOR 2 HSTACK ( WINDOW VSTACK 2 ( WINDOW WINDOW 50! ) WINDOW 200! )
  ASSERT_EQ(layout(2, hs({win(), stackOf(VStack, 2, false, {win(), px(50)}), px(200)})),
            LayoutStatus::Done);
  // The stack has weight 2 of 3 in what 200 pixels leave over: it starts after 1/3 - 200/3 px and
  // is 2/3 - 400/3 px wide. Its own windows share this left and width and divide the height.
  const Measure innerLeft = m({1, 3}, {-200, 3});
  const Measure innerWidth = m({2, 3}, {-400, 3});
  std::vector<WindowPlacement> expected{
      {2, none, m({1, 3}, {-200, 3}), none, whole},
      {2, innerLeft, innerWidth, none, m(one, {-50, 1})},
      {2, innerLeft, innerWidth, m(one, {-50, 1}), m(zero, {50, 1})},
      {2, m(one, {-200, 1}), m(zero, {200, 1}), none, whole},
  };
  EXPECT_EQ(placements(), expected);
}

TEST_F(StackDivision, StackAreasAreTheWindowsDivisionInTheOrderOfTheText) {
  // MONITOR 2 HSTACK ( WINDOW VSTACK 2 ( WINDOW HSTACK 50! ( WINDOW ) ) WINDOW 200! )
  LayoutNode* root =
      hs({win(), stackOf(VStack, 2, false, {win(), stackOf(HStack, 50, true, {win()})}), px(200)});
  ASSERT_EQ(layout(2, root), LayoutStatus::Done);
  struct Area {
    std::int32_t kind;
    Measure left, width, top, height;
    bool operator==(const Area&) const = default;
  };
  std::vector<Area> areas;
  ASSERT_EQ(
      layoutMonitorStacks(*trees_.back().first(),
                          [&](const LayoutNode& stack, Measure l, Measure w, Measure t, Measure h) {
                            areas.push_back({stack.kind, l, w, t, h});
                          }),
      LayoutStatus::Done);
  // The windows are numbered depth first: p[1] is the window directly in the VSTACK and p[2] the
  // one in the innermost HSTACK. That HSTACK therefore starts at p[1]'s height, 1 - 50px.
  const std::vector<WindowPlacement> p = placements();
  ASSERT_EQ(p.size(), 4u);
  // The inner stacks stand where the windows beside them leave room.
  const std::vector<Area> expected{
      {HStack, none, whole, none, whole},
      {VStack, p[1].left, p[1].width, none, whole},
      {HStack, p[2].left, p[2].width, p[1].height, m(zero, {50, 1})},
  };
  EXPECT_EQ(areas, expected);
}

TEST_F(StackDivision, StackInsideAFixedChild) {
  // HSTACK ( VSTACK 300! ( WINDOW WINDOW ) WINDOW )
  ASSERT_EQ(layout(1, hs({stackOf(VStack, 300, true, {win(), win()}), win()})), LayoutStatus::Done);
  // Across, the stack has share 0 and 300 pixels, while its height is still the whole monitor. So
  // its windows get halves of the height with no pixel part, and the window beside it gets 1 -
  // 300px.
  std::vector<WindowPlacement> expected{
      {1, none, m(zero, {300, 1}), none, m({1, 2}, zero)},
      {1, none, m(zero, {300, 1}), m({1, 2}, zero), m({1, 2}, zero)},
      {1, m(zero, {300, 1}), m(one, {-300, 1}), none, whole},
  };
  EXPECT_EQ(placements(), expected);
}

struct WidthCase {
  const char* description;
  // A function rather than a tree, so that a case's nodes are built when its turn comes in the
  // loop.
  LayoutNode* (*root)();
  std::vector<Measure> lefts, widths;
};

TEST_F(StackDivision, HorizontalEdgeCases) {
  const WidthCase cases[] = {
      {"root amount is not read: HSTACK 7! ( WINDOW WINDOW 2 )",
       [] {
         return stackOf(HStack, 7, true, {win(), win(2)});
       },
       {none, m({1, 3}, zero)},
       {m({1, 3}, zero), m({2, 3}, zero)}},
      {"fixed children only leave the rest uncovered",
       [] {
         return hs({px(300), px(200)});
       },
       {none, m(zero, {300, 1})},
       {m(zero, {300, 1}), m(zero, {200, 1})}},
      {"weight 0 beside a positive total",
       [] {
         return hs({win(0), win()});
       },
       {none, none},
       {none, whole}},
      {"zero pixels: the next sibling starts at the same place",
       [] {
         return hs({px(0), win()});
       },
       {none, none},
       {none, whole}},
      {"a fixed stack gives its own children share 0",
       [] {
         // The inner weights 1 and 2 divide 300 pixels into 100 and 200, with nothing of the
         // monitor's share in either. The last window starts at 300 pixels and takes the rest.
         return hs({stackOf(HStack, 300, true, {win(), win(2)}), win()});
       },
       {none, m(zero, {100, 1}), m(zero, {300, 1})},
       {m(zero, {100, 1}), m(zero, {200, 1}), m(one, {-300, 1})}},
      {"relative weights that sum to 0 share nothing; fixed children keep their pixels",
       [] {
         return hs({win(0), px(40), win(0)});
       },
       {none, none, m(zero, {40, 1})},
       {none, m(zero, {40, 1}), none}},
      {"weights that cancel out sum to 0 too",
       [] {
         // The total, not the single weight, decides: 5 + -5 is 0, so neither window gets a width
         // although neither weight is 0.
         return hs({win(5), win(-5)});
       },
       {none, none},
       {none, none}},
  };
  for (const WidthCase& c : cases) {
    // Starts the list afresh, so that the indexes below count this case's windows alone.
    placements_ = PlacementSequence();
    ASSERT_EQ(layout(1, c.root()), LayoutStatus::Done) << c.description;
    std::vector<WindowPlacement> got = placements();
    ASSERT_EQ(got.size(), c.lefts.size()) << c.description;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].left, c.lefts[i]) << c.description << ", window " << i + 1;
      EXPECT_EQ(got[i].width, c.widths[i]) << c.description << ", window " << i + 1;
      EXPECT_EQ(got[i].top, none);
      EXPECT_EQ(got[i].height, whole);
    }
  }
}

TEST_F(StackDivision, VStackReducesTheSharesOfItsWeights) {
  ASSERT_EQ(layout(1, vs({win(2), win(4), px(30)})), LayoutStatus::Done);
  std::vector<WindowPlacement> got = placements();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].top, none);
  // The weights sum to 6, so 2/6 becomes 1/3 and takes 30 * 2/6 = 10 of the fixed pixels off; 4/6
  // becomes 2/3 and takes 20 off.
  EXPECT_EQ(got[0].height, m({1, 3}, {-10, 1}));
  EXPECT_EQ(got[1].top, m({1, 3}, {-10, 1}));
  EXPECT_EQ(got[1].height, m({2, 3}, {-20, 1}));
  EXPECT_EQ(got[2].top, m(one, {-30, 1}));
  EXPECT_EQ(got[2].height, m(zero, {30, 1}));
}

TEST_F(StackDivision, PlacementsFollowInputOrderAcrossMonitors) {
  ASSERT_EQ(layout(1, hs({win(), win()})), LayoutStatus::Done);
  ASSERT_EQ(layout(2, vs({win(), hs({win(), win(), win()})})), LayoutStatus::Done);
  std::vector<WindowPlacement> got = placements();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], (WindowPlacement{1, none, m({1, 2}, zero), none, whole}));
  EXPECT_EQ(got[1], (WindowPlacement{1, m({1, 2}, zero), m({1, 2}, zero), none, whole}));
  EXPECT_EQ(got[2], (WindowPlacement{2, none, whole, none, m({1, 2}, zero)}));
  // The inner HSTACK has the lower half of monitor 2, so its three windows share top and height
  // 1/2 and differ in their left alone.
  const Measure thirds[] = {none, m({1, 3}, zero), m({2, 3}, zero)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[3 + i],
              (WindowPlacement{2, thirds[i], m({1, 3}, zero), m({1, 2}, zero), m({1, 2}, zero)}))
        << i;
  }
}

LayoutNode* binarySplits(int levels) {
  // The deeper split stands first, so the first window placed is the deepest one, halved once for
  // each level.
  return levels == 0 ? win() : hs({binarySplits(levels - 1), win()});
}

TEST_F(StackDivision, RefusesALayoutTooFineFor32BitFractions) {
  // Thirty nested halvings give shares of 1/2^30; one more would need 2^31.
  EXPECT_EQ(layout(1, binarySplits(30)), LayoutStatus::Done);
  EXPECT_EQ(placements().front().width, m({1, 1 << 30}, zero));
  EXPECT_EQ(layout(2, binarySplits(31)), LayoutStatus::TooFine);
}

TEST_F(StackDivision, RefusesPixelSumsBeyond32Bits) {
  // Either amount fits in 32 bits, whose largest signed value is 2147483647, but their sum of
  // 4000000000 does not.
  EXPECT_EQ(layout(1, hs({px(2000000000), px(2000000000)})), LayoutStatus::TooFine);
}

TEST_F(StackDivision, WeightsWhoseSumLeaves32BitsStillDivideExactly) {
  // The weights sum to 4000000000 as well, but a weight counts only as a part of the total:
  // 2000000000/4000000000 is 1/2, which fits.
  ASSERT_EQ(layout(1, hs({win(2000000000), win(2000000000)})), LayoutStatus::Done);
  EXPECT_EQ(placements()[1].left, m({1, 2}, zero));
}

TEST_F(StackDivision, DividesTheDeepestNestingTheParserAllows) {
  LayoutNode* node = hs({win()});
  // One stack from the line above and 4996 more make 4997 nested stacks. Each has a single child
  // of weight 1, so the window at the bottom still gets the whole monitor.
  for (int level = 1; level < 4997; ++level) node = (level % 2 ? vs : hs)({node});
  // Starts as a failure, so that Done can come only from the call inside the lambda.
  LayoutStatus status = LayoutStatus::OutOfMemory;
  ASSERT_TRUE(runOnSmallStack([&] { status = layout(1, node); }));
  ASSERT_EQ(status, LayoutStatus::Done);
  ASSERT_EQ(placements_.size(), 1u);
  EXPECT_EQ(placements_[0], (WindowPlacement{1, none, whole, none, whole}));
}

}  // namespace
