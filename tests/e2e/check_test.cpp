// tessary-preview --check as a command: what it reads, and the exit status
// that scripts run it for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

class Check : public ::testing::Test {
 protected:
  ProgramRun check(const std::vector<std::string>& arguments,
                   const std::string& input = "/dev/null") {
    std::vector<std::string> all{"--check"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(TESSARY_PREVIEW_BINARY, all, input, folder.path(""));
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  TemporaryFolder folder;
};

TEST_F(Check, ExitsWithOneWhenAnyInputHasAnErrorAndChecksEveryInput) {
  writeFileBytes(path("good.stack"), "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n");
  writeFileBytes(path("bad.stack"), "MONITOR 1 HSTACK ( )\n");
  writeFileBytes(path("odd.stack"), "MONITOR 1 HSTACK ( WINDOW 0 WINDOW )\n");
  ProgramRun good = check({"good.stack"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.err, "");
  ProgramRun all = check({"bad.stack", "good.stack", "odd.stack"});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.err,
            "bad.stack:1:20: error: syntax error at ')': expected WINDOW, HSTACK or VSTACK\n"
            "MONITOR 1 HSTACK ( )\n"
            "                   ^\n"
            "odd.stack:1:20: warning: window 1 has no width on monitor 1 (1920x1080): it is 0x1080 "
            "at (0, 0), and "
            "the picture marks where it stands\n");
  EXPECT_EQ(check({"odd.stack"}).status, 0);
  EXPECT_EQ(check({"--werror", "odd.stack"}).status, 1);
}

TEST_F(Check, AnInputThatCannotBeReadIsSaidPlainlyAndStandardInputOnlyOnRequest) {
  writeFileBytes(path("typed.stack"), "MONITOR 1 HSTACK ( WINDOW , )\n");
  // A mistyped name is not a reason to wait for standard input.
  ProgramRun missing = check({"missing.stack"}, path("typed.stack"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tessary-preview: cannot read missing.stack: No such file or directory\n");
  ProgramRun folderInput = check({"."});
  EXPECT_EQ(folderInput.status, 1);
  EXPECT_EQ(folderInput.err, "tessary-preview: cannot read .: Is a directory\n");

  ProgramRun typed = check({"-"}, path("typed.stack"));
  EXPECT_EQ(typed.status, 1);
  EXPECT_EQ(typed.err.substr(0, typed.err.find('\n')),
            "<stdin>:1:27: error: syntax error at ',': expected WINDOW, HSTACK, VSTACK, ')' or the "
            "window's "
            "number");
}

TEST_F(Check, ControlBytesInANameAreShownEscapedAsInTheText) {
  const std::string name = "\x1b[2Jlayout\x07.stack";
  const std::string shown = "\\x1B[2Jlayout\\x07.stack";
  writeFileBytes(path(name), "MONITOR 1 HSTACK ( )\n");
  ProgramRun bad = check({name});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
            shown + ":1:20: error: syntax error at ')': expected WINDOW, HSTACK or VSTACK");
  ProgramRun missing = check({"\x1b[2J.stack"});
  EXPECT_EQ(missing.err,
            "tessary-preview: cannot read \\x1B[2J.stack: No such file or directory\n");

  writeFileBytes(path("good.stack"), "MONITOR 1 HSTACK ( WINDOW )\n");
  ProgramRun unwritable =
      runProgram(TESSARY_PREVIEW_BINARY, {"good.stack", "\x1b[2J/out.svg"}, "/dev/null", path(""));
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err,
            "tessary-preview: cannot write \\x1B[2J/out.svg: No such file or directory\n");
  ProgramRun itself = runProgram(TESSARY_PREVIEW_BINARY, {name, name}, "/dev/null", path(""));
  EXPECT_EQ(itself.err,
            "tessary-preview: " + shown + " is the input; the picture needs a name of its own\n");
}

TEST_F(Check, AWrongCommandLineExitsWithTwo) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--monitor", "1=wide", "a.stack"}, {"--colour", "a.stack"}}) {
    ProgramRun run = check(arguments);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
    EXPECT_NE(run.err.find("tessary-preview"), std::string::npos) << run.err;
  }
}

TEST_F(Check, TheGeometryChecksUseTheGivenMonitors) {
  writeFileBytes(path("wide.stack"), "MONITOR 2 HSTACK ( WINDOW 2400! WINDOW )\n");
  EXPECT_EQ(check({"--monitor", "2=2560x1440", "wide.stack"}).err, "");
  EXPECT_EQ(check({"wide.stack"}).err,
            "wide.stack:1:11: warning: the fixed sizes in this stack need 2400 pixels of width, "
            "480 more than the "
            "1920 it has on monitor 2 (1920x1080)\n"
            "wide.stack:1:20: warning: window 1 reaches past the right edge of monitor 2 "
            "(1920x1080): it is "
            "2400x1080 at (0, 0)\n"
            "wide.stack:1:33: warning: window 2 has a negative width on monitor 2 (1920x1080): it "
            "is -480x1080 at "
            "(2400, 0), and the picture marks where it stands\n");
}

}  // namespace
