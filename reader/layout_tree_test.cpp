#include "reader/layout_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "tests/support/small_stack.h"

// Every release in this test binary is recorded, so the tests can check that a
// tree is released completely and in the order its walk promises.
namespace {
std::vector<void*>* releases = nullptr;
}

namespace {
void recordAndRelease(void* p) {
  if (releases != nullptr && p != nullptr) {
    std::vector<void*>* log = releases;
    releases = nullptr;  // the log's own growth is not a release of the tree
    log->push_back(p);
    releases = log;
  }
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { recordAndRelease(p); }
void operator delete(void* p, std::size_t) noexcept { recordAndRelease(p); }

namespace {

LayoutNode* window() { return new LayoutNode{Window, 0, 1, nullptr}; }
LayoutNode* stack(NodeKind kind, std::vector<LayoutNode*> items) {
  NodeList* first = nullptr;
  for (auto it = items.rbegin(); it != items.rend(); ++it) first = new NodeList{*it, first};
  return new LayoutNode{kind, 0, 1, first};
}

struct RecordedReleases {
  std::vector<void*> log;
  RecordedReleases() { releases = &log; }
  ~RecordedReleases() { releases = nullptr; }
};

TEST(FreeDescription, NullReleasesNothing) {
  RecordedReleases recorded;
  freeDescription(nullptr);
  EXPECT_TRUE(recorded.log.empty());
}

TEST(FreeDescription, ReleasesChildrenBeforeParentAndEachCellAfterItsSubtree) {
  // MONITOR 1 HSTACK ( WINDOW VSTACK ( WINDOW ) )
  LayoutNode* first = window();
  LayoutNode* inner = window();
  LayoutNode* vstack = stack(VStack, {inner});
  LayoutNode* hstack = stack(HStack, {first, vstack});
  NodeList* firstCell = hstack->children;
  NodeList* vstackCell = firstCell->next;
  NodeList* innerCell = vstack->children;
  auto* entry = new MonitorEntry{hstack, 1, nullptr};

  RecordedReleases recorded;
  freeDescription(entry);
  std::vector<void*> expected{first,  firstCell,  inner,  innerCell,
                              vstack, vstackCell, hstack, entry};
  EXPECT_EQ(recorded.log, expected);
}

TEST(FreeDescription, ReleasesEveryEntryOfTheChainInOrder) {
  auto* third = new MonitorEntry{stack(HStack, {window()}), 3, nullptr};
  auto* second = new MonitorEntry{stack(VStack, {window()}), 2, third};
  auto* first = new MonitorEntry{stack(HStack, {window()}), 1, second};

  RecordedReleases recorded;
  freeDescription(first);
  ASSERT_EQ(recorded.log.size(), 12u);  // four records per monitor
  EXPECT_EQ(recorded.log[3], first);
  EXPECT_EQ(recorded.log[7], second);
  EXPECT_EQ(recorded.log[11], third);
}

TEST(FreeDescription, ReleasesTheDeepestNestingTheParserAllows) {
  constexpr int depth = 4997;
  LayoutNode* node = stack(HStack, {window()});
  for (int level = 1; level < depth; ++level) node = stack(level % 2 ? VStack : HStack, {node});
  auto* entry = new MonitorEntry{node, 1, nullptr};

  RecordedReleases recorded;
  ASSERT_TRUE(runOnSmallStack([&] { freeDescription(entry); }));
  EXPECT_EQ(recorded.log.size(), 2u * depth + 2);
  EXPECT_EQ(recorded.log.back(), entry);
}

}  // namespace
