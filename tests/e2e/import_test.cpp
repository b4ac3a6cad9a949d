// tessary-preview --import as a command: the description on standard output
// or in a file replaced whole, the diagnostics and status of a refusal, and
// --renumber.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

class Import : public ::testing::Test {
 protected:
  ProgramRun run(const std::vector<std::string>& arguments) {
    return runProgram(TESSARY_PREVIEW_BINARY, arguments, "/dev/null", folder.path(""));
  }
  // The grid file the converter writes for a description.
  std::string converted(const std::string& description, const std::string& name) {
    writeFileBytes(path(name + ".stack"), description);
    EXPECT_EQ(
        runProgram(TESSARY_BINARY, {name + ".stack", name + ".grid"}, "/dev/null", path("")).status,
        0);
    return path(name + ".grid");
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  TemporaryFolder folder;
};

TEST_F(Import, WritesTheDescriptionWhoseConversionIsTheGridFile) {
  const std::string grid =
      converted("MONITOR 1 HSTACK ( WINDOW 300! VSTACK ( WINDOW WINDOW 200! ) )\n", "sidebar");
  const ProgramRun printed = run({"--import", "sidebar.grid"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.err, "");
  EXPECT_EQ(printed.out,
            "# Imported from sidebar.grid by tessary-preview --import\n"
            "MONITOR 1 HSTACK (\n  WINDOW 300!\n  VSTACK ( WINDOW WINDOW 200! )\n)\n");

  // -o replaces a file only once the description is complete, keeping its mode.
  writeFileBytes(path("again.stack"), "old");
  ASSERT_EQ(chmod(path("again.stack").c_str(), 0640), 0);
  const ProgramRun written = run({"--import", "sidebar.grid", "-o", "again.stack"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readFileBytes(path("again.stack")), printed.out);
  struct stat status {};
  ASSERT_EQ(stat(path("again.stack").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  ASSERT_EQ(runProgram(TESSARY_BINARY, {"again.stack", "again.grid"}, "/dev/null", path("")).status,
            0);
  EXPECT_EQ(readFileBytes(path("again.grid")), readFileBytes(grid));
}

TEST_F(Import, SaysWhyAGridFileCannotBeImportedAndWritesNothing) {
  writeFileBytes(path("overlap.grid"),
                 "[Groups]\nNumberOfGroups = 2\n\n[1]\n"
                 "TriggerTop=[Monitor1Top]\nTriggerRight=[Monitor1Left]+[Monitor1Width]/2\n"
                 "TriggerBottom=[Monitor1Bottom]\nTriggerLeft=[Monitor1Left]\n"
                 "GridTop=[Monitor1Top]\nGridRight=[Monitor1Left]+[Monitor1Width]/2\n"
                 "GridBottom=[Monitor1Bottom]\nGridLeft=[Monitor1Left]\n\n[2]\n"
                 "TriggerTop=[Monitor1Top]\nTriggerRight=[Monitor1Right]\n"
                 "TriggerBottom=[Monitor1Bottom]\nTriggerLeft=[Monitor1Left]\n"
                 "GridTop=[Monitor1Top]\nGridRight=[Monitor1Right]\n"
                 "GridBottom=[Monitor1Bottom]\nGridLeft=[Monitor1Left]\n");
  writeFileBytes(path("kept.stack"), "kept");
  const ProgramRun refused = run({"--import", "overlap.grid", "-o", "kept.stack"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "overlap.grid:14:1: error: group 2 cannot be imported: it overlaps group 1\n[2]\n^\n");
  EXPECT_EQ(readFileBytes(path("kept.stack")), "kept");

  const ProgramRun missing = run({"--import", "missing.grid"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tessary-preview: cannot read missing.grid: No such file or directory\n");
}

TEST_F(Import, RenumbersOnlyWhenAsked) {
  // Two monitors, the second's window numbered first.
  const std::string grid =
      converted("MONITOR 2 HSTACK ( WINDOW ) MONITOR 1 HSTACK ( WINDOW )\n", "two");
  std::string swapped = readFileBytes(grid);
  swapped.replace(swapped.find("[1]"), 3, "[3]");
  writeFileBytes(path("swapped.grid"), swapped);
  const ProgramRun refused = run({"--import", "swapped.grid"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("tessary-preview --import --renumber gives the description that "
                             "numbers them 2 \u2192 1, 3 \u2192 2"),
            std::string::npos)
      << refused.err;
  const ProgramRun renumbered = run({"--import", "--renumber", "swapped.grid"});
  EXPECT_EQ(renumbered.status, 0);
  EXPECT_EQ(renumbered.err, "tessary-preview: the groups are renumbered: 2 \u2192 1, 3 \u2192 2\n");
  EXPECT_EQ(renumbered.out,
            "# Imported from swapped.grid by tessary-preview --import --renumber\n"
            "MONITOR 1 HSTACK ( WINDOW )\nMONITOR 2 HSTACK ( WINDOW )\n");
}

TEST_F(Import, AWrongCommandLineIsStatusTwo) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--import"},
                                                    {"--import", "a.grid", "b.grid"},
                                                    {"--import", "a.grid", "-o"},
                                                    {"--import", "--colour", "a.grid"}}) {
    const ProgramRun wrong = run(arguments);
    EXPECT_EQ(wrong.status, 2) << arguments.back();
    EXPECT_EQ(wrong.err.rfind("tessary-preview: ", 0), 0u) << wrong.err;
  }
  converted("MONITOR 1 HSTACK ( WINDOW )\n", "same");
  const ProgramRun same = run({"--import", "same.grid", "-o", "same.grid"});
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(
      same.err,
      "tessary-preview: same.grid is the grid file; the description needs a name of its own\n");
}

}  // namespace
