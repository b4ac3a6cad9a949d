#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "inspection/grid_reader.h"

namespace {

// The most memory reading text takes beyond what the process held before, in
// bytes: measured in a child, whose high-water mark starts where it was forked.
long peakMemoryOfReading(const std::string& text) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    DiagnosticList diagnostics;
    const GridFile grid = readGridText(text, diagnostics);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    long growth = (after.ru_maxrss - before.ru_maxrss) * 1024;
    ::_exit(::write(channel[1], &growth, sizeof growth) == sizeof growth ? 0 : 1);
  }
  ::close(channel[1]);
  long growth = -1;
  if (child < 0 || ::read(channel[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(channel[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return growth;
}

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += piece;
  return text;
}

TEST(GridReader, TakesAtMostSixteenBytesForEachByteItReads) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP()
      << "AddressSanitizer keeps freed memory and guards every block; measured in the plain build";
#endif
  constexpr std::size_t size = 4 << 20;
  const std::string header = "[Groups]\nNumberOfGroups = 1\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a run of minus signs", header + "[1]\nGridLeft = " + std::string(size, '-') + "1\n"},
      {"bare section lines", header + repeated("[1]\n", size)},
      {"complete groups",
       header + repeated("[1]\nTriggerTop=1\nTriggerRight=1\nTriggerBottom=1\nTriggerLeft=1\n"
                         "GridTop=1\nGridRight=1\nGridBottom=1\nGridLeft=1\n",
                         size)},
  };
  for (const auto& c : cases) {
    const long peak = peakMemoryOfReading(c.text);
    ASSERT_GE(peak, 0) << c.what;
    EXPECT_LE(static_cast<double>(peak) / static_cast<double>(c.text.size()), 16.0)
        << c.what << ": " << peak;
  }
}

}  // namespace
