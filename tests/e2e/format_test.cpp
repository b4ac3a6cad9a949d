// tessary-preview --format as a command: printing, rewriting in place through
// the safe replacement, and --check for CI.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

constexpr const char* untidy = "monitor 1 hstack(window   window 2)\n";
constexpr const char* tidy = "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n";

class Format : public ::testing::Test {
 protected:
  ProgramRun format(const std::vector<std::string>& arguments,
                    const std::string& input = "/dev/null") {
    std::vector<std::string> all{"--format"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(TESSARY_PREVIEW_BINARY, all, input, folder.path(""));
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  TemporaryFolder folder;
};

TEST_F(Format, PrintsEachInputFormatted) {
  writeFileBytes(path("a.stack"), untidy);
  writeFileBytes(path("b.stack"), "MONITOR 2 VSTACK ( WINDOW )");
  ProgramRun run = format({"a.stack", "b.stack"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(tidy) + "MONITOR 2 VSTACK ( WINDOW )\n");
  EXPECT_EQ(readFileBytes(path("a.stack")), untidy);
  ProgramRun stdinRun = format({"--keyword-case", "lower", "-"}, path("a.stack"));
  EXPECT_EQ(stdinRun.out, "monitor 1 hstack ( window window 2 )\n");
}

TEST_F(Format, CheckSaysWhichAreNotFormattedAndExitsWithOne) {
  writeFileBytes(path("untidy.stack"), untidy);
  writeFileBytes(path("tidy.stack"), tidy);
  ProgramRun run = format({"--check", "tidy.stack", "untidy.stack"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tessary-preview: untidy.stack is not formatted\n");
  EXPECT_EQ(format({"--check", "tidy.stack"}).status, 0);
  EXPECT_EQ(readFileBytes(path("untidy.stack")), untidy);
}

TEST_F(Format, InPlaceRewritesKeepingTheFileMode) {
  writeFileBytes(path("a.stack"), untidy);
  ASSERT_EQ(::chmod(path("a.stack").c_str(), 0640), 0);
  ProgramRun run = format({"-i", "a.stack"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFileBytes(path("a.stack")), tidy);
  struct stat info {};
  ASSERT_EQ(::stat(path("a.stack").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(format({"--check", "a.stack"}).status, 0);
}

TEST_F(Format, WhatCannotBeFormattedIsSaidAndLeftAsItIs) {
  writeFileBytes(path("bad.stack"), "MONITOR 1 HSTACK ( WINDOW 300 ! )\n");
  ProgramRun refused = format({"-i", "bad.stack"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "tessary-preview: bad.stack is left as it is: the converter refuses it "
            "(tessary-preview --check says why)\n");
  EXPECT_EQ(readFileBytes(path("bad.stack")), "MONITOR 1 HSTACK ( WINDOW 300 ! )\n");
  EXPECT_EQ(format({"missing.stack"}).err,
            "tessary-preview: cannot read missing.stack: No such file or directory\n");
  struct Wrong {
    std::vector<std::string> arguments;
    std::string err;
  };
  for (const Wrong& w : std::vector<Wrong>{
           {{"-i", "--check", "bad.stack"},
            "tessary-preview: --format takes -i or --check, not both\n"},
           {{"-i", "-"}, "tessary-preview: -i rewrites files; standard input has none\n"},
           {{"--keyword-case", "title", "bad.stack"},
            "tessary-preview: --keyword-case takes upper, lower or keep, not 'title'\n"},
           {{}, "tessary-preview: --format needs the descriptions to format\n"},
           {{"--scale", "2", "bad.stack"},
            "tessary-preview: unknown option with --format: --scale\n"},
       }) {
    ProgramRun run = format(w.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, w.err);
  }
}

}  // namespace
