// The deepest description the language allows, read, divided, checked, drawn
// and released by both programs on a call stack far smaller than any
// platform's main thread: no walk over the tree needs room per level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/support/small_stack.h"

namespace {

// Stacks inside each other, alternating in kind, the innermost holding one
// window; unclosed leaves out that many closing parentheses at the end.
std::string nestedStacks(int depth, int unclosed = 0) {
  std::string text = "MONITOR 1 ";
  for (int level = 0; level < depth; ++level) text += level % 2 ? "VSTACK ( " : "HSTACK ( ";
  text += "WINDOW";
  for (int level = unclosed; level < depth; ++level) text += " )";
  return text + "\n";
}

constexpr int deepestNesting = 4997;

class StackDepth : public ::testing::Test {
 protected:
  // Runs program with its main thread's stack limited to smallStackBytes.
  ProgramRun onSmallStack(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> shell{
        "-c", "ulimit -s " + std::to_string(smallStackBytes / 1024) + " && exec \"$@\"", "sh",
        program};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return runProgram("/bin/sh", shell, "/dev/null", folder.path(""));
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  TemporaryFolder folder;
};

TEST_F(StackDepth, TheDeepestNestingConvertsChecksAndDrawsLikeOneWindow) {
  writeFileBytes(path("deep.stack"), nestedStacks(deepestNesting));
  writeFileBytes(path("flat.stack"), nestedStacks(1));

  ProgramRun converted = onSmallStack(TESSARY_BINARY, {"deep.stack", "deep.grid"});
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(converted.out + converted.err, "");
  ASSERT_EQ(runProgram(TESSARY_BINARY, {path("flat.stack"), path("flat.grid")}).status, 0);
  EXPECT_EQ(readFileBytes(path("deep.grid")), readFileBytes(path("flat.grid")));

  ProgramRun checked = onSmallStack(TESSARY_PREVIEW_BINARY, {"--check", "deep.stack"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "");

  ProgramRun drawn = onSmallStack(TESSARY_PREVIEW_BINARY, {"deep.stack", "deep.svg"});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  ASSERT_EQ(runProgram(TESSARY_PREVIEW_BINARY, {path("flat.stack"), path("flat.svg")}).status, 0);
  EXPECT_EQ(readFileBytes(path("deep.svg")), readFileBytes(path("flat.svg")));
}

TEST_F(StackDepth, ARefusedDeepDescriptionReleasesWhatItBuilt) {
  // One level too many, and the deepest with its last stack left open: the
  // second leaves a complete tree 4996 stacks deep for the parser to release.
  const std::string emptyGrid = "[Groups]\r\n\r\n  NumberOfGroups = 0\r\n\r\n";
  struct Refused {
    std::string description, converterSays, checkSays;
  } cases[] = {
      {nestedStacks(deepestNesting + 1), "YYE: memory exhausted\n", "stacks nested too deeply"},
      {nestedStacks(deepestNesting, 1), "YYE: syntax error\n", "1 stack is still open"},
  };
  for (const Refused& c : cases) {
    writeFileBytes(path("refused.stack"), c.description);
    ProgramRun converted = onSmallStack(TESSARY_BINARY, {"refused.stack", "refused.grid"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.out, c.converterSays);
    EXPECT_EQ(readFileBytes(path("refused.grid")), emptyGrid);
    ProgramRun checked = onSmallStack(TESSARY_PREVIEW_BINARY, {"--check", "refused.stack"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.err.find(c.checkSays), std::string::npos) << checked.err;
  }
}

}  // namespace
