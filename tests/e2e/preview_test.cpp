// tessary-preview as a command: the picture it draws, read back as XML and as
// rendered pixels, and what it says when something is wrong.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/png_pixels.h"
#include "tests/program_run.h"

namespace {

struct Rect {
  std::string x, y, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// The rect elements of one class, in document order, with their geometry.
std::vector<Rect> rectsOfClass(const std::string& svg, const std::string& kind) {
  std::vector<Rect> rects;
  const std::regex element("<rect class=\"" + kind + "\"[^>]*>");
  const std::regex attribute("\\s(x|y|width|height)=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    std::map<std::string, std::string> values;
    const std::string tag = it->str();
    for (auto a = std::sregex_iterator(tag.begin(), tag.end(), attribute); a != std::sregex_iterator(); ++a) {
      values[(*a)[1]] = (*a)[2];
    }
    rects.push_back({values["x"], values["y"], values["width"], values["height"]});
  }
  return rects;
}

class Preview : public ::testing::Test {
 protected:
  ProgramRun preview(const std::vector<std::string>& arguments) {
    return runProgram(TESSARY_PREVIEW_BINARY, arguments, "/dev/null", folder.path(""));
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  // Draws the description and returns the picture, checked to be well-formed XML.
  std::string draw(const std::string& description, const std::vector<std::string>& options = {}) {
    writeFileBytes(path("in.stack"), description);
    std::vector<std::string> arguments{"in.stack", "out.svg"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ProgramRun run = preview(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(runProgram(XMLLINT, {"--noout", path("out.svg")}).status, 0);
    return readFileBytes(path("out.svg"));
  }
  TemporaryFolder folder;
};

const char* const sidebarBesideColumns = "MONITOR 1 HSTACK ( WINDOW 300! WINDOW WINDOW 2 )\n";

TEST_F(Preview, DrawsEachWindowInScreenPixels) {
  std::string svg = draw(sidebarBesideColumns);
  EXPECT_NE(svg.find("viewBox=\"0 0 1920 1080\""), std::string::npos);
  EXPECT_EQ(rectsOfClass(svg, "monitor"), (std::vector<Rect>{{"0", "0", "1920", "1080"}}));
  EXPECT_EQ(rectsOfClass(svg, "window"),
            (std::vector<Rect>{{"0", "0", "300", "1080"}, {"300", "0", "540", "1080"}, {"840", "0", "1080", "1080"}}));
  EXPECT_TRUE(rectsOfClass(svg, "trigger").empty());
}

TEST_F(Preview, TheSameLayoutOnALargerMonitor) {
  std::string svg = draw(sidebarBesideColumns, {"--monitor", "1=2560x1440"});
  EXPECT_EQ(rectsOfClass(svg, "window"), (std::vector<Rect>{{"0", "0", "300", "1440"},
                                                            {"300", "0", "753.33", "1440"},
                                                            {"1053.33", "0", "1506.67", "1440"}}));
}

TEST_F(Preview, MonitorsStandLeftToRightUnlessPlaced) {
  const std::string twoMonitors = "MONITOR 2 VSTACK ( WINDOW WINDOW ) MONITOR 1 HSTACK ( WINDOW )";
  std::string svg = draw(twoMonitors, {"--monitor=2=1080x1920"});
  EXPECT_EQ(rectsOfClass(svg, "monitor"), (std::vector<Rect>{{"0", "0", "1920", "1080"}, {"1920", "0", "1080", "1920"}}));
  EXPECT_EQ(rectsOfClass(svg, "window"), (std::vector<Rect>{{"1920", "0", "1080", "960"},
                                                            {"1920", "960", "1080", "960"},
                                                            {"0", "0", "1920", "1080"}}));
  svg = draw(twoMonitors, {"--monitor", "2=2560x1440-2560+100"});
  EXPECT_NE(svg.find("viewBox=\"-2560 0 4480 1540\""), std::string::npos);
  EXPECT_EQ(rectsOfClass(svg, "window")[0], (Rect{"-2560", "100", "2560", "720"}));
}

TEST_F(Preview, AGridFileShowsADifferingTriggerAndWarnsOfAnEmptyWindow) {
  writeFileBytes(path("hand.grid"),
                 "[Groups]\n  NumberOfGroups = 2\n"
                 "[1]\n  TriggerTop = [Monitor1Top]\n  TriggerRight = [Monitor1Left] + 100\n"
                 "  TriggerBottom = [Monitor1Top] + 100\n  TriggerLeft = [Monitor1Left]\n"
                 "  GridTop = [Monitor1Top]\n  GridRight = [Monitor1Right]\n"
                 "  GridBottom = [Monitor1Bottom]\n  GridLeft = [Monitor1Left] + [Monitor1Width] / 2\n"
                 "[2]\n  TriggerTop = [Monitor1Top]\n  TriggerRight = [Monitor1Left]\n"
                 "  TriggerBottom = [Monitor1Bottom]\n  TriggerLeft = [Monitor1Left]\n"
                 "  GridTop = [Monitor1Top]\n  GridRight = [Monitor1Left]\n"
                 "  GridBottom = [Monitor1Bottom]\n  GridLeft = [Monitor1Left]\n");
  ProgramRun run = preview({"hand.grid", "out.svg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "tessary-preview: warning: group 2 is not drawn: its width is 0 and its height 1080\n");
  std::string svg = readFileBytes(path("out.svg"));
  EXPECT_EQ(rectsOfClass(svg, "window"), (std::vector<Rect>{{"960", "0", "960", "1080"}}));
  EXPECT_EQ(rectsOfClass(svg, "trigger"), (std::vector<Rect>{{"0", "0", "100", "100"}}));
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
}

TEST_F(Preview, ARefusedDescriptionIsShownWhereItGoesWrong) {
  writeFileBytes(path("bad.stack"), "# two windows\r\nMONITOR 1 HSTACK (\r\n  WINDOW , WINDOW )\r\n");
  ProgramRun run = preview({"bad.stack", "out.svg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "YYE: syntax error\n");
  EXPECT_EQ(run.err,
            "tessary-preview: bad.stack:3:10: syntax error at ,\n"
            "  WINDOW , WINDOW )\n"
            "         ^\n");
  EXPECT_FALSE(fileExists(path("out.svg")));

  writeFileBytes(path("short.stack"), "MONITOR 1 VSTACK ( WINDOW 2");
  run = preview({"short.stack", "out.svg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tessary-preview: short.stack:1:28: syntax error at end of input\n"
            "MONITOR 1 VSTACK ( WINDOW 2\n"
            "                           ^\n");
}

TEST_F(Preview, ReportsUnreadableGridFilesAndUnwritablePictures) {
  writeFileBytes(path("bad.grid"), "[Groups]\nNumberOfGroups = 1\n[one]\n");
  ProgramRun bad = preview({"bad.grid", "out.svg"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "tessary-preview: 3: unknown section [one]\n");

  writeFileBytes(path("in.stack"), sidebarBesideColumns);
  ProgramRun full = preview({"in.stack", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "tessary-preview: cannot write /dev/full: No space left on device\n");

  ProgramRun missing = preview({"missing.stack", "out.svg"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tessary-preview: cannot read missing.stack: No such file or directory\n");
  ProgramRun folderInput = preview({".", "out.svg"});
  EXPECT_EQ(folderInput.status, 1);
  EXPECT_EQ(folderInput.err, "tessary-preview: cannot read .: Is a directory\n");

  ProgramRun usage = preview({"in.stack"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "Use: tessary-preview INPUT OUTPUT.svg [--monitor N=WIDTHxHEIGHT[+X+Y]]...\n");

  ProgramRun option = preview({"in.stack", "out.svg", "--monitor", "1=wide"});
  EXPECT_EQ(option.status, 2);
  EXPECT_EQ(option.err, "tessary-preview: --monitor takes N=WIDTHxHEIGHT[+X+Y], not '1=wide'\n");
}

TEST_F(Preview, RendersToAnImageOfTheDesktopsSize) {
  draw(sidebarBesideColumns);
  ProgramRun render = runProgram(RSVG_CONVERT, {"-o", path("out.png"), path("out.svg")});
  ASSERT_EQ(render.status, 0) << render.err;
  PngImage image;
  ASSERT_TRUE(decodePng(readFileBytes(path("out.png")), image));
  EXPECT_EQ(image.width, 1920u);
  EXPECT_EQ(image.height, 1080u);
  std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
  EXPECT_GE(colours.size(), 4u);  // background, outline, window fills, labels
  // The sidebar and the first column are filled with different colours.
  EXPECT_NE(image.pixels[540 * 1920 + 100], image.pixels[540 * 1920 + 500]);
}

}  // namespace
