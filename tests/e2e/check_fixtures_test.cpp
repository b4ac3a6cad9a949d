// Runs tessary-preview --check on every NAME.stack and NAME.grid in
// tests/check and compares what it does with the files beside it: NAME.err
// (standard error; absent: nothing) and NAME.status (absent: 0). NAME.args
// holds options to give before the input, one a line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

std::vector<std::string> checkInputs() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(CHECK_FIXTURE_DIR)) {
    const std::string extension = entry.path().extension();
    if (extension == ".stack" || extension == ".grid") names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string expected(const std::filesystem::path& input, const char* extension,
                     const std::string& otherwise) {
  std::filesystem::path path = input;
  path.replace_extension(extension);
  return std::filesystem::exists(path) ? readFileBytes(path) : otherwise;
}

class CheckFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(CheckFixture, SaysWhatIsRecorded) {
  const std::filesystem::path input = std::filesystem::path(CHECK_FIXTURE_DIR) / GetParam();
  std::vector<std::string> arguments{"--check"};
  std::istringstream options(expected(input, ".args", ""));
  for (std::string option; std::getline(options, option);) arguments.push_back(option);
  arguments.push_back(GetParam());
  ProgramRun run = runProgram(TESSARY_PREVIEW_BINARY, arguments, "/dev/null", CHECK_FIXTURE_DIR);
  EXPECT_EQ(run.err, expected(input, ".err", ""));
  EXPECT_EQ(run.status, std::stoi(expected(input, ".status", "0")));
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(CheckFixtures, CheckFixture, ::testing::ValuesIn(checkInputs()),
                         [](const auto& info) {
                           std::string name = testNameOf(info.param);
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(CheckFixtureFolder, EveryExpectedFileBelongsToOneInput) {
  std::vector<std::string> strays;
  for (const auto& entry : std::filesystem::directory_iterator(CHECK_FIXTURE_DIR)) {
    std::filesystem::path file = entry.path();
    const std::string extension = file.extension();
    if (extension == ".stack" || extension == ".grid") {
      file.replace_extension(extension == ".stack" ? ".grid" : ".stack");
      if (std::filesystem::exists(file)) strays.push_back(entry.path().filename());
      continue;
    }
    std::filesystem::path stack = file, grid = file;
    stack.replace_extension(".stack");
    grid.replace_extension(".grid");
    const bool known = extension == ".err" || extension == ".status" || extension == ".args";
    if (!known || !(std::filesystem::exists(stack) || std::filesystem::exists(grid)))
      strays.push_back(file.filename());
  }
  EXPECT_TRUE(strays.empty()) << "files that belong to no single input: "
                              << ::testing::PrintToString(strays);
}

}  // namespace
