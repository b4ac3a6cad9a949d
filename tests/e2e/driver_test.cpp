// How the converter behaves as a command: arguments, where it reads, and what
// it leaves on disk when something goes wrong.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/terminal_session.h"

namespace {

const std::string usage = "Use: Tessary input.stack output.grid\n";
const std::string emptyGrid = "[Groups]\r\n\r\n  NumberOfGroups = 0\r\n\r\n";
const std::string twoColumns = "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n";

std::string fixtureGrid(const std::string& name) {
  return readFileBytes(std::string(FIXTURE_DIR) + "/" + name + ".grid");
}

class Driver : public ::testing::Test {
 protected:
  ProgramRun tessary(const std::vector<std::string>& arguments,
                     const std::string& input = "/dev/null") {
    return runProgram(TESSARY_BINARY, arguments, input, folder.path(""));
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  bool folderIsEmpty() const { return std::filesystem::is_empty(folder.path("")); }
  TemporaryFolder folder;
};

TEST_F(Driver, AnyArgumentCountButTwoGivesTheUsageAndTouchesNothing) {
  const std::vector<std::vector<std::string>> argumentLists{
      {}, {"in.stack"}, {"in.stack", "out.grid", "extra"}};
  for (const auto& arguments : argumentLists) {
    ProgramRun run = tessary(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, usage);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(folderIsEmpty());
  }
}

TEST_F(Driver, AnArgumentBeginningWithAHyphenIsAPath) {
  writeFileBytes(path("-in.stack"), twoColumns);
  ProgramRun run = tessary({"-in.stack", "--out.grid"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFileBytes(path("--out.grid")), fixtureGrid("weighted-columns"));
}

TEST_F(Driver, ReadsStandardInputWhenTheInputCannotBeOpened) {
  writeFileBytes(path("typed.stack"), "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\r\n");
  ProgramRun run = tessary({"missing.stack", "out.grid"}, path("typed.stack"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFileBytes(path("out.grid")), fixtureGrid("weighted-columns"));

  ProgramRun empty = tessary({"missing.stack", "empty.grid"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "YYE: syntax error\n");
  EXPECT_EQ(readFileBytes(path("empty.grid")), emptyGrid);
}

// On a terminal a missing input would look like a hang: the converter says
// what it does before it reads, and what it reads converts as from a file.
TEST_F(Driver, ReadingTheTerminalForAMissingInputIsSaidFirst) {
  TerminalSession session(TESSARY_BINARY, {"missing.stack", "out.grid"}, path(""), {});
  ASSERT_TRUE(
      session.waitFor("Tessary: cannot open missing.stack; reading the description from the "
                      "terminal, end it with Ctrl-D\r\n"))
      << session.shown();
  session.type("MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n\x04");
  EXPECT_EQ(session.finish(), 0) << session.shown();
  EXPECT_EQ(readFileBytes(path("out.grid")), fixtureGrid("weighted-columns"));

  writeFileBytes(path("in.stack"), twoColumns);
  TerminalSession opened(TESSARY_BINARY, {"in.stack", "opened.grid"}, path(""), {});
  EXPECT_EQ(opened.finish(), 0);
  EXPECT_EQ(opened.shown(), "");
  EXPECT_EQ(readFileBytes(path("opened.grid")), fixtureGrid("weighted-columns"));

  // A name that carries a terminal's control sequence is shown, not obeyed.
  TerminalSession escaped(TESSARY_BINARY, {"\x1b[2Jmissing.stack", "escaped.grid"}, path(""), {});
  ASSERT_TRUE(escaped.waitFor("Tessary: cannot open \\x1B[2Jmissing.stack; reading"))
      << escaped.shown();
  escaped.type("\x04");
  EXPECT_EQ(escaped.finish(), 0) << escaped.shown();
}

TEST_F(Driver, ARefusedDescriptionReplacesAnExistingGridWithZeroGroups) {
  writeFileBytes(path("in.stack"), "MONITOR 1 HSTACK ( )");
  writeFileBytes(path("out.grid"), fixtureGrid("nested-pixels"));
  ProgramRun run = tessary({"in.stack", "out.grid"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "YYE: syntax error\n");
  EXPECT_EQ(readFileBytes(path("out.grid")), emptyGrid);
}

TEST_F(Driver, TheSamePathForInputAndOutputIsReadFirstThenReplaced) {
  writeFileBytes(path("layout"), twoColumns);
  ProgramRun run = tessary({"layout", "layout"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFileBytes(path("layout")), fixtureGrid("weighted-columns"));
}

TEST_F(Driver, AnInputThatCannotBeReadIsFatalAndLeavesTheGridUntouched) {
  std::filesystem::create_directory(path("folder.stack"));
  writeFileBytes(path("out.grid"), "previous grid");
  ProgramRun run = tessary({"folder.stack", "out.grid"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "input in flex scanner failed\n");
  EXPECT_EQ(readFileBytes(path("out.grid")), "previous grid");
}

TEST_F(Driver, ATokenTooLargeForMemoryIsFatalAndLeavesTheGridUntouched) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  // A comment with no newline grows the buffer until the address space runs out.
  writeFileBytes(path("out.grid"), "previous grid");
  const std::string command =
      "ulimit -v 200000; { printf '#'; head -c 300000000 /dev/zero | tr '\\0' x; } | '" +
      std::string(TESSARY_BINARY) + "' missing.stack out.grid";
  ProgramRun run = runProgram("/bin/sh", {"-c", command}, "/dev/null", path(""));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "fatal error - scanner input buffer overflow\n");
  EXPECT_EQ(readFileBytes(path("out.grid")), "previous grid");
#endif
}

TEST_F(Driver, ALayoutTooFineToWriteLeavesTheGridUntouched) {
  std::filesystem::copy_file(std::string(FIXTURE_DIR) + "/too-fine.stack", path("in.stack"));
  writeFileBytes(path("out.grid"), "previous grid");
  ProgramRun run = tessary({"in.stack", "out.grid"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Tessary: monitor 3 is divided too finely for exact 32-bit fractions\n");
  EXPECT_EQ(readFileBytes(path("out.grid")), "previous grid");
}

TEST_F(Driver, AGridFileThatCannotBeWrittenIsReported) {
  writeFileBytes(path("in.stack"), twoColumns);
  ProgramRun full = tessary({"in.stack", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "Tessary: cannot write /dev/full: No space left on device\n");

  ProgramRun missing = tessary({"in.stack", "no/such/folder/out.grid"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "Tessary: cannot write no/such/folder/out.grid: No such file or directory\n");
}

std::string windows(int n) {
  std::string text = "MONITOR 1 HSTACK (";
  for (int i = 0; i < n; ++i) text += " WINDOW";
  return text + " )\n";
}
std::string monitors(int m) {
  std::string text;
  for (int i = 0; i < m; ++i) text += "MONITOR " + std::to_string(i) + " VSTACK ( WINDOW )\n";
  return text;
}
std::string nested(int k) {
  std::string text = "MONITOR 1 ";
  for (int i = 0; i < k; ++i) text += i % 2 ? "VSTACK ( " : "HSTACK ( ";
  text += "WINDOW";
  for (int i = 0; i < k; ++i) text += " )";
  return text + "\n";
}

TEST_F(Driver, ConvertsTheDeepestDescriptionsAndRefusesOneLevelMore) {
  struct DepthCase {
    std::string deepest, tooDeep;
    int groups;
  };
  const DepthCase cases[] = {
      {windows(9994), windows(9995), 9994},
      {monitors(9993), monitors(9994), 9993},
      {nested(4997), nested(4998), 1},
  };
  for (const DepthCase& c : cases) {
    writeFileBytes(path("deepest.stack"), c.deepest);
    ProgramRun accepted = tessary({"deepest.stack", "deepest.grid"});
    EXPECT_EQ(accepted.status, 0);
    EXPECT_EQ(accepted.out, "");
    EXPECT_EQ(accepted.err, "");
    std::string grid = readFileBytes(path("deepest.grid"));
    EXPECT_NE(grid.find("NumberOfGroups = " + std::to_string(c.groups) + "\r\n"),
              std::string::npos);
    EXPECT_NE(grid.find(std::string("[").append(std::to_string(c.groups)).append("]\r\n")),
              std::string::npos);

    writeFileBytes(path("deeper.stack"), c.tooDeep);
    ProgramRun refused = tessary({"deeper.stack", "deeper.grid"});
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.out, "YYE: memory exhausted\n");
    EXPECT_EQ(readFileBytes(path("deeper.grid")), emptyGrid);
  }
}

}  // namespace
