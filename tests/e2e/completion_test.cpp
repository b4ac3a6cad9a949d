// The bash completions, typed as a person types them: an interactive bash on
// a pseudo-terminal with bash-completion loaded, TAB pressed where \t stands.
// Each program is a stand-in that prints the words it was given.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/terminal_session.h"

namespace {

constexpr const char* bashCompletion = "/usr/share/bash-completion/bash_completion";
constexpr const char* prompt = "ready> ";

using Words = std::vector<std::string>;

class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fileExists(bashCompletion))
        << "the completion tests need bash-completion (scripts/setup)";
    for (const char* name : {"layout.stack", "other.stack", "notes.txt", "old.grid"})
      writeFileBytes(path(name), "");
    std::filesystem::create_directory(path("more"));
    const std::string completions = COMPLETION_DIR;
    writeFileBytes(path(".bashrc"),
                   std::string("source ") + bashCompletion + "\n" + "source '" + completions +
                       "/tessary'\n" + "source '" + completions + "/tessary-preview'\n" +
                       "source '" + completions + "/tessary-lsp'\n" +
                       "tessary() { printf '[%s]' \"$@\"; printf '\\n'; }\n"
                       "tessary-preview() { printf '[%s]' \"$@\"; printf '\\n'; }\n"
                       "tessary-lsp() { printf '[%s]' \"$@\"; printf '\\n'; }\n"
                       "bind 'set show-all-if-ambiguous on'\n"
                       "PS1='" +
                       prompt + "'\n");
    shell = std::make_unique<TerminalSession>(
        "/bin/bash", std::vector<std::string>{"--noprofile", "--rcfile", path(".bashrc"), "-i"},
        path(""), std::vector<std::string>{"HOME=" + path(""), "TERM=dumb", "PATH=/usr/bin:/bin"});
    ASSERT_TRUE(shell->waitFor(prompt)) << shell->shown();
  }
  void TearDown() override {
    if (shell) {
      shell->type("exit\n");
      shell->finish();
    }
  }
  std::string path(const std::string& name) const { return folder.path(name); }

  // Types keys and Enter; the words the command was run with, as completed.
  Words ran(const std::string& keys) {
    shell->type(keys + "\n");
    EXPECT_TRUE(shell->waitFor("\r\n[")) << shell->shown();
    const std::size_t start = shell->shown().size();
    EXPECT_TRUE(shell->waitFor(prompt)) << shell->shown();
    std::string printed = shell->shown().substr(0, shell->shown().rfind(prompt));
    printed = printed.substr(printed.rfind("\r\n[", start) + 3);
    printed = printed.substr(0, printed.find("]\r\n"));
    Words words;
    for (std::size_t at = 0;; at += 2) {
      const std::size_t end = printed.find("][", at);
      words.push_back(printed.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end;
    }
    return words;
  }

  // Types keys ending in TAB; what bash lists, sorted, when there is more than
  // one candidate. With redrawn, bash must then show the line so. The line is
  // then abandoned.
  Words listed(const std::string& keys, const std::string& redrawn = "") {
    shell->type(keys);
    const std::size_t start = shell->shown().size();
    EXPECT_TRUE(shell->waitFor(std::string("\r\n") + prompt)) << shell->shown();
    const std::string& shown = shell->shown();
    const std::size_t end = shown.rfind(std::string("\r\n") + prompt);
    const std::size_t first = shown.find("\r\n", start);
    std::istringstream list(first < end ? shown.substr(first, end - first) : "");
    Words words;
    for (std::string word; list >> word;) words.push_back(word);
    std::sort(words.begin(), words.end());
    if (!redrawn.empty()) {
      EXPECT_TRUE(shell->waitFor(redrawn, 2)) << shell->shown();
    }
    // Ctrl-U empties the line, and Enter on it gives the next case a fresh prompt.
    shell->type("\x15\n");
    EXPECT_TRUE(shell->waitFor(std::string("\r\n") + prompt)) << shell->shown();
    return words;
  }

  TemporaryFolder folder;
  std::unique_ptr<TerminalSession> shell;
};

TEST_F(Completion, TessaryOffersDescriptionsFirstAndAnyFileSecond) {
  EXPECT_EQ(listed("tessary \t"), (Words{"layout.stack", "more/", "other.stack"}));
  EXPECT_EQ(ran("tessary l\t"), (Words{"layout.stack"}));
  EXPECT_EQ(listed("tessary layout.stack o\t"), (Words{"old.grid", "other.stack"}));
  EXPECT_EQ(ran("tessary layout.stack ol\t"), (Words{"layout.stack", "old.grid"}));
}

TEST_F(Completion, TessaryPreviewOffersItsOptionsAndFiles) {
  EXPECT_EQ(listed("tessary-preview --\t"),
            (Words{"--check", "--dark", "--format", "--help", "--import", "--in-place",
                   "--keyword-case", "--monitor", "--output", "--picture", "--renumber", "--scale",
                   "--version", "--werror"}));
  EXPECT_EQ(ran("tessary-preview --che\tn\t"), (Words{"--check", "notes.txt"}));
  EXPECT_EQ(listed("tessary-preview -\t"),
            (Words{"--check", "--dark", "--format", "--help", "--import", "--in-place",
                   "--keyword-case", "--monitor", "--output", "--picture", "--renumber", "--scale",
                   "--version", "--werror", "-i", "-o"}));
  EXPECT_EQ(ran("tessary-preview --format -i\tl\t"), (Words{"--format", "-i", "layout.stack"}));
  EXPECT_EQ(ran("tessary-preview --picture p\tlayout.stack out.png"),
            (Words{"--picture", "png", "layout.stack", "out.png"}));
  EXPECT_EQ(ran("tessary-preview --format --keyword-case l\t"),
            (Words{"--format", "--keyword-case", "lower"}));
  // A grid file to import; the description it gives may be named anything.
  EXPECT_EQ(ran("tessary-preview --imp\to\t -o l\t"),
            (Words{"--import", "old.grid", "-o", "layout.stack"}));
}

TEST_F(Completion, TessaryLspOffersItsOptionsAndNoFiles) {
  EXPECT_EQ(listed("tessary-lsp \t"), (Words{"--help", "--stdio", "--version"}));
  EXPECT_EQ(ran("tessary-lsp --st\t"), (Words{"--stdio"}));
  EXPECT_EQ(ran("tessary-lsp --v\t"), (Words{"--version"}));
}

// bash splits a word at "=", so what is offered after one is the rest of the size.
TEST_F(Completion, MonitorSizesCompleteAcrossTheEqualsSign) {
  // What all have in common is inserted as it stands, "=" unescaped.
  EXPECT_EQ(listed("tessary-preview --monitor \t", "tessary-preview --monitor 1="),
            (Words{"1=1080x1920", "1=1920x1080", "1=2560x1440", "1=3440x1440", "1=3840x2160"}));
  EXPECT_EQ(listed("tessary-preview --monitor 2=\t"),
            (Words{"1080x1920", "1920x1080", "2560x1440", "3440x1440", "3840x2160"}));
  EXPECT_EQ(ran("tessary-preview --monitor 2=25\t"), (Words{"--monitor", "2=2560x1440"}));
  EXPECT_EQ(ran("tessary-preview --mon\t3=34\tx.stack"),
            (Words{"--monitor", "3=3440x1440", "x.stack"}));
  EXPECT_EQ(ran("tessary-preview --monitor=2=38\t"), (Words{"--monitor=2=3840x2160"}));
}

}  // namespace
