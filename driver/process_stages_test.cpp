#include "driver/process_stages.h"

#include <gtest/gtest.h>

#include <memory>

#include "reader/parser.h"
#include "reader/scanner.h"

namespace {

// The process scanner binds to its input at its first call, once per process:
// one test alone reads through it.
TEST(ProcessStages, ParseReadsScannerInputAndReportsItsOutcomeOnceOnStandardOutput) {
  scannerInput =
      new TextInput(std::make_unique<MemorySource>("MONITOR 7 HSTACK ( WINDOW 300! ) ,"));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(parseDescription(), ParseSyntaxError);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "YYE: syntax error\n");
  // The stray comma follows a complete description, which stays for the run
  // to release; the comma leaves the number before it in tokenValue.
  ASSERT_NE(descriptionRoot, nullptr);
  EXPECT_EQ(descriptionRoot->monitor, 7);
  EXPECT_EQ(tokenValue, RPAREN);
  freeDescription(descriptionRoot);
}

TEST(ProcessStages, LayoutFillsPlacementListFromDescriptionRoot) {
  auto* window = new LayoutNode{Window, 0, 1, nullptr};
  auto* stack = new LayoutNode{HStack, 0, 1, new NodeList{window, nullptr}};
  descriptionRoot = new MonitorEntry{
      stack, 2,
      new MonitorEntry{new LayoutNode{VStack, 0, 1,
                                      new NodeList{new LayoutNode{Window, 0, 1, nullptr}, nullptr}},
                       3, nullptr}};
  EXPECT_EQ(layoutMonitors().status, LayoutStatus::Done);
  ASSERT_EQ(PlacementList.size(), 2u);
  EXPECT_EQ(PlacementList[0].monitor, 2);
  EXPECT_EQ(PlacementList[1].monitor, 3);
  freeDescription(descriptionRoot);
}

TEST(ProcessStagesDeathTest, ScannerFatalWritesItsMessageToStandardErrorAndEndsWithStatus2) {
  EXPECT_EXIT(scannerFatal("input in flex scanner failed"), ::testing::ExitedWithCode(2),
              "^input in flex scanner failed\n$");
}

}  // namespace
