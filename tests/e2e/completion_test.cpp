// The bash completions offer what each word of a command line may be.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"layout.stack", "other.stack", "notes.txt", "old.grid"}) writeFileBytes(path(name), "");
    std::filesystem::create_directory(path("more"));
  }
  std::string path(const std::string& name) const { return folder.path(name); }

  // The candidates bash would offer for the last of words, sorted.
  std::vector<std::string> candidates(const std::string& program, const std::vector<std::string>& words) {
    std::string script = "source '" + std::string(COMPLETION_DIR) + "/" + program + "'\nCOMP_WORDS=(" + program;
    for (const std::string& w : words) script += " '" + w + "'";
    script += ")\nCOMP_CWORD=" + std::to_string(words.size()) + "\n" +
              "function=$(complete -p " + program + " | sed 's/.*-F \\([^ ]*\\).*/\\1/')\n" +
              "\"$function\"\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    ProgramRun run = runProgram("/bin/bash", {"--norc", "-c", script}, "/dev/null", path(""));
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> offered;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) offered.push_back(line);
    }
    std::sort(offered.begin(), offered.end());
    return offered;
  }
  TemporaryFolder folder;
};

using Words = std::vector<std::string>;

TEST_F(Completion, TessaryOffersDescriptionsFirstAndAnyFileSecond) {
  EXPECT_EQ(candidates("tessary", {""}), (Words{"layout.stack", "more", "other.stack"}));
  EXPECT_EQ(candidates("tessary", {"l"}), (Words{"layout.stack"}));
  EXPECT_EQ(candidates("tessary", {"layout.stack", "o"}), (Words{"old.grid", "other.stack"}));
  EXPECT_EQ(candidates("tessary", {"layout.stack", "old.grid", ""}), Words{});
}

TEST_F(Completion, TessaryPreviewOffersItsOptionsMonitorSizesAndFiles) {
  EXPECT_EQ(candidates("tessary-preview", {"--"}),
            (Words{"--check", "--format", "--help", "--keyword-case", "--monitor", "--scale", "--version", "--werror"}));
  EXPECT_EQ(candidates("tessary-preview", {"--mon"}), (Words{"--monitor"}));
  EXPECT_EQ(candidates("tessary-preview", {"--monitor", "2="}),
            (Words{"2=1080x1920", "2=1920x1080", "2=2560x1440", "2=3440x1440", "2=3840x2160"}));
  EXPECT_EQ(candidates("tessary-preview", {"--check", "n"}), (Words{"notes.txt"}));
  EXPECT_EQ(candidates("tessary-preview", {"--scale", ""}), Words{});
  EXPECT_EQ(candidates("tessary-preview", {"--format", "--keyword-case", "l"}), (Words{"lower"}));
}

}  // namespace
