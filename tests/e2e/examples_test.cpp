// The grid files and previews committed beside the examples are what the
// programs make of them now; NAME.args holds the preview's options for an
// example, one a line, as the README shows them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, CommittedGridAndPreviewAreUpToDate) {
  const std::string base = std::string(EXAMPLES_DIR) + "/" + GetParam();
  TemporaryFolder folder;
  ProgramRun convert = runProgram(TESSARY_BINARY, {base + ".stack", folder.path("out.grid")});
  ASSERT_EQ(convert.status, 0) << convert.out << convert.err;
  EXPECT_EQ(readFileBytes(folder.path("out.grid")), readFileBytes(base + ".grid"));
  std::vector<std::string> arguments;
  std::istringstream options(fileExists(base + ".args") ? readFileBytes(base + ".args") : "");
  for (std::string option; std::getline(options, option);) arguments.push_back(option);
  arguments.insert(arguments.end(), {base + ".stack", folder.path("out.svg")});
  ProgramRun draw = runProgram(TESSARY_PREVIEW_BINARY, arguments);
  ASSERT_EQ(draw.status, 0) << draw.err;
  EXPECT_EQ(readFileBytes(folder.path("out.svg")), readFileBytes(base + ".svg"));
}

// What people start from is a model: it passes the check and is laid out as the formatter lays it
// out.
void expectCheckedAndFormatted(const std::string& path) {
  ProgramRun check = runProgram(TESSARY_PREVIEW_BINARY, {"--check", path});
  EXPECT_EQ(check.status, 0) << path << "\n" << check.err;
  ProgramRun format = runProgram(TESSARY_PREVIEW_BINARY, {"--format", "--check", path});
  EXPECT_EQ(format.status, 0) << path << "\n" << format.err;
}

TEST_P(Example, PassesTheCheckAndIsFormatted) {
  expectCheckedAndFormatted(std::string(EXAMPLES_DIR) + "/" + GetParam() + ".stack");
}

TEST(ReadmeExample, TheFirstPassesTheCheckAndIsFormatted) {
  const std::string readme = readFileBytes(README_PATH);
  const std::size_t section = readme.find("## The layout language");
  ASSERT_NE(section, std::string::npos);
  const std::size_t start = readme.find("```\n", section) + 4;
  const std::string example = readme.substr(start, readme.find("```", start) - start);
  ASSERT_NE(example.find("MONITOR"), std::string::npos);
  TemporaryFolder folder;
  writeFileBytes(folder.path("first.stack"), example);
  expectCheckedAndFormatted(folder.path("first.stack"));
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(stackFileNames(EXAMPLES_DIR)),
                         [](const auto& info) { return testNameOf(info.param); });

}  // namespace
