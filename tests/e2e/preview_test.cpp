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

#include <unistd.h>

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
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    std::map<std::string, std::string> values;
    const std::string tag = it->str();
    for (auto a = std::sregex_iterator(tag.begin(), tag.end(), attribute);
         a != std::sregex_iterator(); ++a) {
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
  EXPECT_EQ(rectsOfClass(svg, "window"), (std::vector<Rect>{{"0", "0", "300", "1080"},
                                                            {"300", "0", "540", "1080"},
                                                            {"840", "0", "1080", "1080"}}));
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
  EXPECT_EQ(rectsOfClass(svg, "monitor"),
            (std::vector<Rect>{{"0", "0", "1920", "1080"}, {"1920", "0", "1080", "1920"}}));
  EXPECT_EQ(rectsOfClass(svg, "window"), (std::vector<Rect>{{"1920", "0", "1080", "960"},
                                                            {"1920", "960", "1080", "960"},
                                                            {"0", "0", "1920", "1080"}}));
  svg = draw(twoMonitors, {"--monitor", "2=2560x1440-2560+100"});
  EXPECT_NE(svg.find("viewBox=\"-2560 0 4480 1540\""), std::string::npos);
  EXPECT_EQ(rectsOfClass(svg, "window")[0], (Rect{"-2560", "100", "2560", "720"}));
}

// A grid file of two groups: the first with a trigger rectangle of its own
// and the right half of the monitor as its grid, the second of no width.
const char* const handWritten =
    "[Groups]\n  NumberOfGroups = 2\n"
    "[1]\n  TriggerTop = [Monitor1Top]\n  TriggerRight = [Monitor1Left] + 100\n"
    "  TriggerBottom = [Monitor1Top] + 100\n  TriggerLeft = [Monitor1Left]\n"
    "  GridTop = [Monitor1Top]\n  GridRight = [Monitor1Right]\n"
    "  GridBottom = [Monitor1Bottom]\n  GridLeft = [Monitor1Left] + [Monitor1Width] / 2\n"
    "[2]\n  TriggerTop = [Monitor1Top]\n  TriggerRight = [Monitor1Left]\n"
    "  TriggerBottom = [Monitor1Bottom]\n  TriggerLeft = [Monitor1Left]\n"
    "  GridTop = [Monitor1Top]\n  GridRight = [Monitor1Left]\n"
    "  GridBottom = [Monitor1Bottom]\n  GridLeft = [Monitor1Left]\n";

TEST_F(Preview, AGridFileShowsADifferingTriggerAndWarnsOfAnEmptyWindow) {
  writeFileBytes(path("hand.grid"), handWritten);
  ProgramRun run = preview({"hand.grid", "out.svg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "hand.grid:12: warning: group 2 has no width on monitor 1 (1920x1080): it is 0x1080 at "
            "(0, 0), and the "
            "picture marks where it stands\n");
  std::string svg = readFileBytes(path("out.svg"));
  EXPECT_EQ(rectsOfClass(svg, "window"), (std::vector<Rect>{{"960", "0", "960", "1080"}}));
  // The group of no width is a line's breadth where it stands.
  EXPECT_EQ(rectsOfClass(svg, "empty-window"), (std::vector<Rect>{{"-5", "0", "10", "1080"}}));
  EXPECT_EQ(rectsOfClass(svg, "trigger"), (std::vector<Rect>{{"0", "0", "100", "100"}}));
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
}

// Every group is in the picture: a window past its monitor with the part
// beyond the edge marked and the picture widened to show it, and one without
// room marked where it stands.
TEST_F(Preview, MarksWhatTheWarningsAreAbout) {
  writeFileBytes(
      path("in.stack"),
      "MONITOR 1 HSTACK ( WINDOW 2000! WINDOW )\nMONITOR 2 VSTACK ( WINDOW 0 WINDOW )\n");
  ProgramRun run = preview({"in.stack", "out.svg"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string svg = readFileBytes(path("out.svg"));
  EXPECT_EQ(runProgram(XMLLINT, {"--noout", path("out.svg")}).status, 0);
  EXPECT_NE(svg.find("viewBox=\"0 0 3840 1080\""), std::string::npos) << svg;
  EXPECT_EQ(rectsOfClass(svg, "window"),
            (std::vector<Rect>{{"0", "0", "2000", "1080"}, {"1920", "0", "1920", "1080"}}));
  EXPECT_EQ(rectsOfClass(svg, "beyond"), (std::vector<Rect>{{"1920", "0", "80", "1080"}}));
  EXPECT_EQ(rectsOfClass(svg, "empty-window"),
            (std::vector<Rect>{{"1920", "0", "80", "1080"}, {"1920", "-5", "1920", "10"}}));

  writeFileBytes(path("wide.stack"), "MONITOR 1 HSTACK ( WINDOW 2000! WINDOW )\n");
  ASSERT_EQ(preview({"wide.stack", "wide.svg"}).status, 0);
  EXPECT_NE(readFileBytes(path("wide.svg")).find("viewBox=\"0 0 2000 1080\""), std::string::npos);
  // A size a hair past a whole number is labelled so.
  writeFileBytes(path("hair.stack"), "MONITOR 1 HSTACK ( WINDOW 1000000000 WINDOW 4294967295 )\n");
  ASSERT_EQ(preview({"hair.stack", "hair.svg"}).status, 0);
  EXPECT_NE(readFileBytes(path("hair.svg")).find("<title>1: 1920.000002x1080</title>"),
            std::string::npos);
  // A window far past its monitor widens the picture by no more than the desktop.
  writeFileBytes(path("far.stack"), "MONITOR 1 HSTACK ( WINDOW 100000! )\n");
  ASSERT_EQ(preview({"far.stack", "far.svg"}).status, 0);
  EXPECT_NE(readFileBytes(path("far.svg")).find("viewBox=\"0 0 3840 1080\""), std::string::npos);
}

TEST_F(Preview, LabelsEachWindowWithItsGroupNumberAndSizeInPixels) {
  std::string svg = draw(sidebarBesideColumns, {"--monitor", "1=2560x1440"});
  const std::regex label(
      "<(?:text class=\"label\" data-group=\"(\\d+)\"[^>]*><)?tspan "
      "class=\"(?:number|size)\"[^>]*>([^<]*)</tspan>");
  std::vector<std::string> labels;
  std::string group;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    if ((*it)[1].matched) group = (*it)[1].str();
    labels.push_back(group + ":" + (*it)[2].str());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1:1", "1:300x1440", "2:2", "2:753.33x1440", "3:3",
                                              "3:1506.67x1440"}));
}

TEST_F(Preview, ARefusedDescriptionIsShownWhereItGoesWrongAndDrawsNothing) {
  writeFileBytes(path("bad.stack"),
                 "# two windows\r\nMONITOR 1 HSTACK (\r\n  WINDOW , WINDOW )\r\n");
  ProgramRun run = preview({"bad.stack", "out.svg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "bad.stack:3:10: error: syntax error at ',': expected WINDOW, HSTACK, VSTACK, ')' or "
            "the window's "
            "number\n"
            "  WINDOW , WINDOW )\n"
            "         ^\n");
  EXPECT_FALSE(fileExists(path("out.svg")));
}

TEST_F(Preview, ReportsUnreadableInputsUnwritablePicturesAndWrongCommandLines) {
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

  const std::string usage =
      "Use: tessary-preview [OPTION]... INPUT OUTPUT\n     tessary-preview --check [OPTION]... "
      "INPUT...\n"
      "     tessary-preview --format [-i | --check] [--keyword-case CASE] INPUT...\n"
      "     tessary-preview --import [--renumber] GRID [-o DESCRIPTION]\n";
  ProgramRun one = preview({"in.stack"});
  EXPECT_EQ(one.status, 2);
  EXPECT_EQ(one.err, usage);
  ProgramRun option = preview({"in.stack", "out.svg", "--monitor", "1=wide"});
  EXPECT_EQ(option.status, 2);
  EXPECT_EQ(option.err, "tessary-preview: --monitor takes N=WIDTHxHEIGHT[+X+Y], not '1=wide'\n");
  ProgramRun unknown = preview({"--colour", "in.stack", "out.svg"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "tessary-preview: unknown option --colour\n" + usage);
  ProgramRun misspelt = preview({"--wreror", "in.stack", "out.svg"});
  EXPECT_EQ(misspelt.status, 2);
  EXPECT_EQ(misspelt.err,
            "tessary-preview: unknown option --wreror; did you mean --werror?\n" + usage);
  ProgramRun misspeltValue = preview({"--monitr=1=800x600", "in.stack", "out.svg"});
  EXPECT_EQ(
      misspeltValue.err,
      "tessary-preview: unknown option --monitr=1=800x600; did you mean --monitor?\n" + usage);
  EXPECT_FALSE(fileExists(path("out.svg")));
}

// A picture is written in the format its name says, and only in one it can say.
TEST_F(Preview, ThePictureFormatComesFromTheNameOrFromPicture) {
  writeFileBytes(path("in.stack"), sidebarBesideColumns);
  ProgramRun jpeg = preview({"in.stack", "out.jpg"});
  EXPECT_EQ(jpeg.status, 2);
  EXPECT_EQ(jpeg.err,
            "tessary-preview: cannot tell the picture's format from the name out.jpg: name it .svg "
            "or .png, or give "
            "--picture svg or --picture png\n");
  EXPECT_FALSE(fileExists(path("out.jpg")));

  const std::string svg = draw(sidebarBesideColumns);
  const std::string pngSignature = "\x89PNG\r\n\x1a\n";
  struct Named {
    std::vector<std::string> arguments;
    std::string output;
    bool png;
  };
  const Named cases[] = {
      {{"in.stack", "capital.PNG"}, "capital.PNG", true},
      {{"in.stack", "plain"}, "plain", false},
      {{"--picture", "png", "in.stack", "out.jpg"}, "out.jpg", true},
      {{"--picture=svg", "in.stack", "picture.png"}, "picture.png", false},
  };
  for (const Named& c : cases) {
    ProgramRun run = preview(c.arguments);
    EXPECT_EQ(run.status, 0) << c.output << ": " << run.err;
    const std::string bytes = readFileBytes(path(c.output));
    if (c.png) {
      EXPECT_EQ(bytes.substr(0, pngSignature.size()), pngSignature) << c.output;
    } else {
      EXPECT_EQ(bytes, svg) << c.output;
    }
  }
  ProgramRun wrongFormat = preview({"--picture", "jpg", "in.stack", "out.jpg"});
  EXPECT_EQ(wrongFormat.status, 2);
  EXPECT_EQ(wrongFormat.err, "tessary-preview: --picture takes svg or png, not 'jpg'\n");
}

TEST_F(Preview, HelpAndVersionGoToStandardOutput) {
  ProgramRun help = preview({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Use: tessary-preview [OPTION]... INPUT OUTPUT\n", 0), 0u);
  for (const char* option : {"--check", "--werror", "--monitor N=WxH[+X+Y]", "--picture svg|png",
                             "--scale F", "--version"}) {
    EXPECT_NE(help.out.find("  " + std::string(option) + " "), std::string::npos) << option;
  }
  ProgramRun version = preview({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tessary-preview " TESSARY_VERSION "\n");
}

TEST_F(Preview, ReadsStandardInputAndWritesStandardOutputForAHyphen) {
  writeFileBytes(path("in.stack"), sidebarBesideColumns);
  ProgramRun run = runProgram(TESSARY_PREVIEW_BINARY, {"-", "-"}, path("in.stack"), path(""));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, draw(sidebarBesideColumns));
}

TEST_F(Preview, ThePictureOfTheInputIsNeverWrittenOverTheInput) {
  writeFileBytes(path("layout.stack"), sidebarBesideColumns);
  ASSERT_EQ(::symlink("layout.stack", path("link.svg").c_str()), 0);
  for (const char* output : {"layout.stack", "link.svg", "./layout.stack"}) {
    ProgramRun run = preview({"layout.stack", output});
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_EQ(run.err, "tessary-preview: " + std::string(output) +
                           " is the input; the picture needs a name of its own\n");
    EXPECT_EQ(readFileBytes(path("layout.stack")), sidebarBesideColumns);
  }
}

TEST_F(Preview, HandWrittenGridFilesCannotCrashIt) {
  // 100000 minus signs once ran out of stack; the largest negative group
  // number and a trigger with swapped edges were arithmetic faults.
  std::string text = handWritten;
  text.replace(text.find("[Monitor1Left] + [Monitor1Width] / 2"), 36,
               std::string(100000, '-') + "960");
  text.replace(text.find("[1]"), 3, "[-9223372036854775808]");
  text.replace(text.find("TriggerRight = [Monitor1Left] + 100"), 35,
               "TriggerRight = [Monitor1Left] - 100");
  writeFileBytes(path("hand.grid"), text);
  ProgramRun run = preview({"hand.grid", "out.svg"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "hand.grid:3: warning: group -9223372036854775808 has its trigger left and right edges "
            "swapped; it is "
            "drawn between them");
  std::string svg = readFileBytes(path("out.svg"));
  EXPECT_EQ(rectsOfClass(svg, "window"), (std::vector<Rect>{{"960", "0", "960", "1080"}}));
  EXPECT_EQ(rectsOfClass(svg, "trigger"), (std::vector<Rect>{{"-100", "0", "100", "100"}}));
  EXPECT_NE(svg.find("data-group=\"-9223372036854775808\""), std::string::npos);
  EXPECT_EQ(runProgram(XMLLINT, {"--noout", path("out.svg")}).status, 0);
}

TEST_F(Preview, AnEndlessInputIsCutOffWithAMessage) {
  ProgramRun run = runProgram("/bin/sh",
                              {"-c", "head -c 536870913 /dev/zero | '" +
                                         std::string(TESSARY_PREVIEW_BINARY) + "' - out.svg"},
                              "/dev/null", path(""));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tessary-preview: cannot read <stdin>: it is larger than 512 MiB\n");
  EXPECT_FALSE(fileExists(path("out.svg")));
}

TEST_F(Preview, RunningOutOfMemoryIsReportedAndLeavesNothingBehind) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  writeFileBytes(path("out.svg"), "the old picture");
  const std::string preview = std::string("'").append(TESSARY_PREVIEW_BINARY).append("'");
  // Too little memory to hold the input whole.
  ProgramRun reading =
      runProgram("/bin/sh", {"-c", "ulimit -v 400000; exec " + preview + " /dev/zero out.svg"},
                 "/dev/null", path(""));
  EXPECT_EQ(reading.status, 1);
  EXPECT_EQ(reading.err, "tessary-preview: out of memory\n");
  // Enough for the input, too little for one token of it: a comment of 150 MB.
  ProgramRun token = runProgram("/bin/sh",
                                {"-c",
                                 "{ printf '#'; head -c 150000000 /dev/zero | tr '\\0' x; } > "
                                 "big.stack; ulimit -v 560000; exec " +
                                     preview + " big.stack out.svg"},
                                "/dev/null", path(""));
  EXPECT_EQ(token.status, 1);
  EXPECT_EQ(token.err.substr(0, token.err.find('\n')),
            "big.stack:1:1: error: the description cannot be read on from here: fatal error - "
            "scanner input buffer "
            "overflow");
  EXPECT_EQ(readFileBytes(path("out.svg")), "the old picture");
#endif
}

TEST_F(Preview, RendersToAnImageOfTheDesktopsSize) {
  draw(sidebarBesideColumns);
  ProgramRun render = runProgram(RSVG_CONVERT, {"-o", path("out.png"), path("out.svg")});
  ASSERT_EQ(render.status, 0) << render.err;
  PngImage image;
  ASSERT_TRUE(decodePng(readFileBytes(path("out.png")), image));
  EXPECT_EQ(image.width, 1920u);
  EXPECT_EQ(image.height, 1080u);
  // Drawn to a .png, the same picture comes out as PNG, scaled as asked.
  ProgramRun direct = preview({"in.stack", "direct.png"});
  ASSERT_EQ(direct.status, 0) << direct.err;
  PngImage same;
  ASSERT_TRUE(decodePng(readFileBytes(path("direct.png")), same));
  EXPECT_EQ(same.width, 1920u);
  EXPECT_EQ(same.height, 1080u);
  EXPECT_EQ(same.pixels[540 * 1920 + 100], image.pixels[540 * 1920 + 100]);
  ProgramRun half = preview({"in.stack", "half.png", "--scale", "0.5"});
  ASSERT_EQ(half.status, 0) << half.err;
  PngImage small;
  ASSERT_TRUE(decodePng(readFileBytes(path("half.png")), small));
  EXPECT_EQ(small.width, 960u);
  EXPECT_EQ(small.height, 540u);
  std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
  EXPECT_GE(colours.size(), 4u);  // background, outline, window fills, labels
  // The sidebar and the first column are filled with different colours.
  EXPECT_NE(image.pixels[540 * 1920 + 100], image.pixels[540 * 1920 + 500]);
}

}  // namespace
