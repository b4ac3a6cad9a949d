#include "output/grid_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <string>

#include "output/grid_file.h"
#include "output/writeback.h"
#include "tests/program_run.h"

namespace {

constexpr std::int32_t int32Min = -2147483647 - 1;

struct EdgeCase {
  std::int32_t monitor;
  const AxisPlaceholders* axis;
  Fraction share, pixels;
  const char* expected;
};

TEST(WriteEdgeExpression, WritesShareThenPixelTerm) {
  const EdgeCase cases[] = {
      {1, &verticalPlaceholders, {0, 1}, {0, 1}, "[Monitor1Top]"},
      {1, &verticalPlaceholders, {1, 1}, {0, 1}, "[Monitor1Bottom]"},
      {1, &verticalPlaceholders, {1, 2}, {0, 1}, "[Monitor1Top] + [Monitor1Height] / 2"},
      {1, &verticalPlaceholders, {2, 3}, {0, 1}, "[Monitor1Top] + [Monitor1Height] / 3 * 2"},
      {2, &horizontalPlaceholders, {0, 1}, {300, 1}, "[Monitor2Left] + 300"},
      {2, &horizontalPlaceholders, {0, 1}, {-300, 1}, "[Monitor2Left] - 300"},
      {2,
       &horizontalPlaceholders,
       {1, 3},
       {-200, 3},
       "[Monitor2Left] + [Monitor2Width] / 3 - 200/3"},
      {2, &horizontalPlaceholders, {1, 1}, {-200, 1}, "[Monitor2Right] - 200"},
      {2,
       &horizontalPlaceholders,
       {3, 4},
       {10, 3},
       "[Monitor2Left] + [Monitor2Width] / 4 * 3 + 10/3"},
      {0, &horizontalPlaceholders, {1, 2}, {-1, 2}, "[Monitor0Left] + [Monitor0Width] / 2 - 1/2"},
      {2, &horizontalPlaceholders, {-1, 3}, {0, 1}, "[Monitor2Left] + [Monitor2Width] / 3 * -1"},
      // One to five digits, on each side of where the ways of writing a number change.
      {7,
       &verticalPlaceholders,
       {1234, 9999},
       {-10000, 1000},
       "[Monitor7Top] + [Monitor7Height] / 9999 * 1234 - 10000/1000"},
      {10,
       &horizontalPlaceholders,
       {99, 100},
       {999, 9},
       "[Monitor10Left] + [Monitor10Width] / 100 * 99 + 999/9"},
      {-1, &verticalPlaceholders, {0, 1}, {0, 5}, "[Monitor-1Top]"},
      {1, &verticalPlaceholders, {1, -2}, {5, -3}, "[Monitor1Top] + [Monitor1Height] / -2 + 5/-3"},
      {int32Min,
       &horizontalPlaceholders,
       {int32Min, 2147483647},
       {int32Min, int32Min},
       "[Monitor-2147483648Left] + [Monitor-2147483648Width] / 2147483647 * -2147483648 - "
       "2147483648/-2147483648"},
  };
  // One prefix for all: it follows the monitor from case to case.
  MonitorPrefix prefix;
  for (const EdgeCase& c : cases) {
    EdgeText text;
    writeEdgeExpression(text, prefix.of(c.monitor), c.share.num, c.share.den, c.pixels.num,
                        c.pixels.den, *c.axis);
    EXPECT_EQ(text.view(), std::string(c.expected) + "\r\n");
  }
}

std::string gridText(const PlacementSequence& placements) {
  std::string text;
  TextOutput out(text);
  writeGridText(out, placements);
  out.finish();
  return text;
}

// Joins lines with the CR LF that the file carries.
std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string group(int number, const std::string& top, const std::string& right,
                  const std::string& bottom, const std::string& left) {
  return crlf({"[" + std::to_string(number) + "]", "  TriggerTop    = " + top,
               "  TriggerRight  = " + right, "  TriggerBottom = " + bottom,
               "  TriggerLeft   = " + left, "  GridTop       = " + top,
               "  GridRight     = " + right, "  GridBottom    = " + bottom,
               "  GridLeft      = " + left, ""});
}

const Measure none{{0, 1}, {0, 1}};
const Measure whole{{1, 1}, {0, 1}};

TEST(WriteGridText, EmptyListGivesTheHeaderAlone) {
  PlacementSequence empty;
  EXPECT_EQ(gridText(empty), "[Groups]\r\n\r\n  NumberOfGroups = 0\r\n\r\n");
}

TEST(WriteGridText, TwoWeightedColumns) {
  PlacementSequence placements;
  placements.append({1, none, {{1, 3}, {0, 1}}, none, whole});
  placements.append({1, {{1, 3}, {0, 1}}, {{2, 3}, {0, 1}}, none, whole});
  EXPECT_EQ(gridText(placements),
            crlf({"[Groups]", "", "  NumberOfGroups = 2", ""}) +
                group(1, "[Monitor1Top]", "[Monitor1Left] + [Monitor1Width] / 3",
                      "[Monitor1Bottom]", "[Monitor1Left]") +
                group(2, "[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]",
                      "[Monitor1Left] + [Monitor1Width] / 3"));
}

TEST(WriteGridText, PixelTermsAndEndPlaceholderOnATopEdge) {
  const Measure innerLeft{{1, 3}, {-200, 3}};
  const Measure innerWidth{{2, 3}, {-400, 3}};
  PlacementSequence placements;
  placements.append({2, none, {{1, 3}, {-200, 3}}, none, whole});
  placements.append({2, innerLeft, innerWidth, none, {{1, 1}, {-50, 1}}});
  placements.append({2, innerLeft, innerWidth, {{1, 1}, {-50, 1}}, {{0, 1}, {50, 1}}});
  placements.append({2, {{1, 1}, {-200, 1}}, {{0, 1}, {200, 1}}, none, whole});
  const std::string third = "[Monitor2Left] + [Monitor2Width] / 3 - 200/3";
  EXPECT_EQ(
      gridText(placements),
      crlf({"[Groups]", "", "  NumberOfGroups = 4", ""}) +
          group(1, "[Monitor2Top]", third, "[Monitor2Bottom]", "[Monitor2Left]") +
          group(2, "[Monitor2Top]", "[Monitor2Right] - 200", "[Monitor2Bottom] - 50", third) +
          group(3, "[Monitor2Bottom] - 50", "[Monitor2Right] - 200", "[Monitor2Bottom]", third) +
          group(4, "[Monitor2Top]", "[Monitor2Right]", "[Monitor2Bottom]",
                "[Monitor2Right] - 200"));
}

TEST(WriteGridText, GroupNumbersRunOnAcrossBlocksOfTheList) {
  PlacementSequence placements;
  const std::size_t count = PlacementSequence::blockSize + 3;
  for (std::size_t i = 0; i < count; ++i)
    placements.append({static_cast<std::int32_t>(i), none, whole, none, whole});
  std::string text = gridText(placements);
  EXPECT_NE(text.find("NumberOfGroups = " + std::to_string(count) + "\r\n"), std::string::npos);
  std::string last = "[" + std::to_string(count) + "]\r\n  TriggerTop    = [Monitor" +
                     std::to_string(count - 1) + "Top]";
  EXPECT_NE(text.find(last), std::string::npos);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);  // every line end is CR LF
}

std::string groupSection(std::size_t number, const WindowPlacement& placement) {
  std::string text;
  TextOutput out(text);
  writeGroupSection(out, number, placement);
  out.finish();
  return text;
}

// One group's section alone is the whole file's section for it, whatever the
// groups before it left formed, at any group number.
TEST(WriteGroupSection, IsTheWholeFilesSectionForThePlacement) {
  const Measure innerLeft{{1, 3}, {-200, 3}};
  const Measure innerWidth{{2, 3}, {-400, 3}};
  PlacementSequence placements;
  placements.append({2, none, {{1, 3}, {-200, 3}}, none, whole});
  placements.append({2, innerLeft, innerWidth, none, {{1, 1}, {-50, 1}}});
  placements.append({2, innerLeft, innerWidth, {{1, 1}, {-50, 1}}, {{0, 1}, {50, 1}}});
  placements.append({3, {{1, 1}, {-200, 1}}, {{0, 1}, {200, 1}}, none, whole});
  std::string sections = crlf({"[Groups]", "", "  NumberOfGroups = 4", ""});
  std::size_t number = 0;
  placements.forEach([&](const WindowPlacement& p) { sections += groupSection(++number, p); });
  EXPECT_EQ(sections, gridText(placements));
  for (const std::size_t n : {std::size_t{9}, std::size_t{10}, std::size_t{4294967296}}) {
    EXPECT_EQ(groupSection(n, {1, none, whole, none, whole}),
              group(0, "[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]", "[Monitor1Left]")
                  .replace(1, 1, std::to_string(n)));
  }
}

class GridFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessary-writer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string folder_;
  PlacementSequence placements;
};

TEST_F(GridFile, ReplacesAnExistingFile) {
  std::string path = folder_ + "/out.grid";
  std::ofstream(path) << "old contents that are longer than the new grid file text";
  ::chmod(path.c_str(), 0640);
  placements.append({1, none, whole, none, whole});
  ASSERT_TRUE(writeGridFile(path, placements));
  EXPECT_EQ(readFileBytes(path),
            crlf({"[Groups]", "", "  NumberOfGroups = 1", ""}) +
                group(1, "[Monitor1Top]", "[Monitor1Right]", "[Monitor1Bottom]", "[Monitor1Left]"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(GridFile, ReplacesAFileWithOneWrittenBackAsItGrew) {
  std::string path = folder_ + "/out.grid";
  std::ofstream(path) << "old";
  const Measure third{{1, 3}, {-200, 3}};
  while (placements.size() * 400 < writebackStep + writebackStep / 2)
    placements.append(
        {static_cast<std::int32_t>(placements.size() % 7), third, third, none, whole});
  ASSERT_TRUE(writeGridFile(path, placements));
  const std::string written = readFileBytes(path);
  ASSERT_GT(written.size(), writebackStep);
  EXPECT_TRUE(written == gridText(placements));
}

TEST_F(GridFile, WritesThroughASymbolicLinkToItsTarget) {
  std::string target = folder_ + "/target.grid";
  std::string link = folder_ + "/link.grid";
  std::ofstream(target) << "old";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(writeGridFile(link, placements));
  EXPECT_EQ(readFileBytes(target), "[Groups]\r\n\r\n  NumberOfGroups = 0\r\n\r\n");
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(GridFile, MissingFolderIsReported) {
  std::string path = folder_ + "/missing/out.grid";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(writeGridFile(path, placements));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Tessary: cannot write " + path + ": No such file or directory\n");
}

TEST_F(GridFile, FullDeviceIsReported) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(writeGridFile("/dev/full", placements));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Tessary: cannot write /dev/full: No space left on device\n");
}

TEST_F(GridFile, FailedWriteLeavesTheOldFileAndNoTemporaryBehind) {
  std::string path = folder_ + "/out.grid";
  std::ofstream(path) << "the layout the user had";
  // A file size limit makes the write fail part-way, as a full disk would.
  for (int i = 0; i < 200000; ++i) placements.append({1, none, whole, none, whole});
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      4096, 4096
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::freopen("/dev/null", "w", stderr);
    ::_exit(writeGridFile(path, placements) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(readFileBytes(path), "the layout the user had");
  std::string command = "test $(ls -A '" + folder_ + "' | wc -l) -eq 1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
