// Runs the converter on every NAME.stack here and compares what it does with the
// files beside it: NAME.grid (the grid file; absent: no file is written),
// NAME.out and NAME.err (standard output and error; absent: nothing) and
// NAME.status (the exit status; absent: 0).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

std::string optionalFile(const std::filesystem::path& path, const std::string& otherwise = "") {
  return std::filesystem::exists(path) ? readFileBytes(path) : otherwise;
}

class Fixture : public ::testing::TestWithParam<std::string> {};

TEST_P(Fixture, ConvertsAsRecorded) {
  const std::filesystem::path base = std::filesystem::path(FIXTURE_DIR) / GetParam();
  TemporaryFolder folder;
  const std::string grid = folder.path("out.grid");
  ProgramRun run = runProgram(TESSARY_BINARY, {base.string() + ".stack", grid});

  EXPECT_EQ(run.status, std::stoi(optionalFile(base.string() + ".status", "0")));
  EXPECT_EQ(run.out, optionalFile(base.string() + ".out"));
  EXPECT_EQ(run.err, optionalFile(base.string() + ".err"));
  const std::string expectedGrid = base.string() + ".grid";
  if (std::filesystem::exists(expectedGrid)) {
    EXPECT_EQ(readFileBytes(grid), readFileBytes(expectedGrid));
  } else {
    EXPECT_FALSE(fileExists(grid));
  }
}

INSTANTIATE_TEST_SUITE_P(E2E, Fixture, ::testing::ValuesIn(stackFileNames(FIXTURE_DIR)),
                         [](const auto& info) { return testNameOf(info.param); });

// An expected file whose name is mistyped, or whose description is missing,
// would otherwise check nothing.
TEST(FixtureFolder, EveryExpectedFileBelongsToADescription) {
  const std::set<std::string> expectations{".grid", ".out", ".err", ".status"};
  const std::set<std::string> sources{".cpp", ".h"};
  std::vector<std::string> strays;
  for (const auto& entry : std::filesystem::directory_iterator(FIXTURE_DIR)) {
    const std::filesystem::path& file = entry.path();
    const std::string extension = file.extension();
    if (extension == ".stack" || sources.count(extension) != 0) continue;
    std::filesystem::path description = file;
    description.replace_extension(".stack");
    if (expectations.count(extension) == 0 || !std::filesystem::exists(description)) {
      strays.push_back(file.filename());
    }
  }
  EXPECT_TRUE(strays.empty()) << "files that belong to no fixture: "
                              << ::testing::PrintToString(strays);
}

}  // namespace
