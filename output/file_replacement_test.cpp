/*
 * Exercises file replacement with real signals and real files in a temporary folder. The fixture
 * gives each signal a recognisable handler before a test and restores the earlier actions
 * afterwards, so comparing handler lists shows whether a replacement put them back. The last test
 * forks, lets the child die of SIGTERM, and has the parent check what remains on disk.
 */
#include "output/file_replacement.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

constexpr int setAsideSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGXFSZ};

// Only its address matters: it differs from SIG_DFL and SIG_IGN, so the tests can recognise it.
extern "C" void callersOwnHandler(int) {}

// Each signal's action as the process has it now.
std::vector<void (*)(int)> currentHandlers() {
  std::vector<void (*)(int)> handlers;
  for (int s : setAsideSignals) {
    struct sigaction now {};
    ::sigaction(s, nullptr, &now);
    handlers.push_back(now.sa_handler);
  }
  return handlers;
}

// The caller's own actions on every signal a replacement sets aside, and its
// previous ones put back at the end.
class CallersSignalActions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < std::size(setAsideSignals); ++i) {
      struct sigaction own {};
      own.sa_handler = callersOwnHandler;
      sigemptyset(&own.sa_mask);
      ::sigaction(setAsideSignals[i], &own, &previous_[i]);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(setAsideSignals); ++i)
      ::sigaction(setAsideSignals[i], &previous_[i], nullptr);
  }
  const std::vector<void (*)(int)> own_ =
      std::vector<void (*)(int)>(std::size(setAsideSignals), callersOwnHandler);
  struct sigaction previous_[std::size(setAsideSignals)] = {};
  TemporaryFolder folder_;
};

TEST_F(CallersSignalActions, AreSetAsideOnlyWhileAReplacementRunsAndPutBackAfter) {
  InterruptCleanup cleanup;
  EXPECT_EQ(currentHandlers(), own_);
  {
    FileReplacement replacement(cleanup);
    ASSERT_FALSE(replacement.begin(folder_.path("out.grid")));
    // The lists differ as soon as one of the five handlers does, so this does not show that all
    // were replaced.
    EXPECT_NE(currentHandlers(), own_);
    replacement.write("contents");
    EXPECT_FALSE(replacement.commit());
  }
  EXPECT_EQ(currentHandlers(), own_);
  EXPECT_EQ(readFileBytes(folder_.path("out.grid")), "contents");
}

TEST_F(CallersSignalActions, ArePutBackAndNothingIsLeftWhenAReplacementIsAbandoned) {
  {
    InterruptCleanup cleanup;
    // Declared after the cleanup it refers to, so it is destroyed first; leaving the block without
    // commit is the abandonment.
    FileReplacement replacement(cleanup);
    ASSERT_FALSE(replacement.begin(folder_.path("out.grid")));
    replacement.write("never committed");
  }
  EXPECT_EQ(currentHandlers(), own_);
  EXPECT_FALSE(fileExists(folder_.path("out.grid")));
}

TEST(InterruptCleanup, ASignalRemovesWhatEveryLiveCleanupsReplacementMade) {
  TemporaryFolder folder;
  // A link to nothing yet: the file made through it is the run's to remove.
  const std::string link = folder.path("out.grid");
  ASSERT_EQ(::symlink(folder.path("made.grid").c_str(), link.c_str()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InterruptCleanup outer;
    FileReplacement replacement(outer);
    // _exit skips destructors, so the child neither deletes the parent's folder nor tidies up in
    // place of the signal.
    if (replacement.begin(link)) ::_exit(2);
    InterruptCleanup inner;  // made later, as a nested step's would be
    ::raise(SIGTERM);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit code 2 means begin failed, 3 that the child outlived the signal; Linux shows them as
  // status 512 and 768.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_FALSE(fileExists(folder.path("made.grid")));
}

}  // namespace
