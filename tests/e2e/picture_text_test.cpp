// The texts of tessary-preview's picture: each reads against every fill it
// can stand on, in the light and the dark scheme; a window's number and size
// are drawn where they fit and never over each other; and no monitor's
// caption is printed over another's or shrinks with its monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

using Attributes = std::map<std::string, std::string>;

struct Element {
  Attributes attributes;
  std::string text;
};

// The elements of one tag, in document order, with their attributes and text;
// with a class, only those of it.
std::vector<Element> elementsOf(const std::string& svg, const std::string& tag,
                                const std::string& kind = "") {
  std::vector<Element> elements;
  const std::regex element("<" + tag + "(\\s[^>]*?)/?>(?:([^<]*)</" + tag + ">)?");
  const std::regex attribute("\\s([a-z-]+)=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    Element e;
    const std::string inside = (*it)[1];
    for (auto a = std::sregex_iterator(inside.begin(), inside.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      e.attributes[(*a)[1]] = (*a)[2];
    }
    e.text = (*it)[2];
    if (kind.empty() || e.attributes["class"] == kind) elements.push_back(e);
  }
  return elements;
}

using Colour = std::array<double, 3>;  // red, green, blue from 0 to 255

Colour colourOf(const std::string& hex) {
  EXPECT_EQ(hex.size(), 7u) << hex;
  Colour c{};
  for (int i = 0; i < 3; ++i) c[i] = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16);
  return c;
}

// A fill of the given opacity over what lies under it.
Colour over(const Colour& fill, double opacity, const Colour& under) {
  Colour c{};
  for (int i = 0; i < 3; ++i) c[i] = opacity * fill[i] + (1 - opacity) * under[i];
  return c;
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(const Colour& c) {
  const auto linear = [](double channel) {
    const double v = channel / 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

double contrast(const Colour& a, const Colour& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class PictureText : public ::testing::Test {
 protected:
  std::string draw(const std::string& description, const std::vector<std::string>& options) {
    writeFileBytes(folder.path("in.stack"), description);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"in.stack", "out.svg"});
    const ProgramRun run =
        runProgram(TESSARY_PREVIEW_BINARY, arguments, "/dev/null", folder.path(""));
    EXPECT_EQ(run.status, 0) << run.err;
    return readFileBytes(folder.path("out.svg"));
  }
  TemporaryFolder folder;
};

// Eight windows take all the palette's colours; a second monitor over the
// first puts its caption on a window too.
TEST_F(PictureText, EveryTextReadsOnEveryWindowFillAndOnTheMonitorInEitherScheme) {
  for (const bool dark : {false, true}) {
    std::vector<std::string> options{"--monitor", "2=1920x1080+0+0"};
    if (dark) options.push_back("--dark");
    const std::string svg = draw(
        "MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW WINDOW WINDOW WINDOW WINDOW WINDOW )\n"
        "MONITOR 2 HSTACK ( WINDOW )\n",
        options);
    const std::string scheme = dark ? "dark" : "light";
    const std::vector<Element> monitors = elementsOf(svg, "rect", "monitor");
    ASSERT_FALSE(monitors.empty());
    std::set<std::string> monitorFills;
    for (const Element& m : monitors) monitorFills.insert(m.attributes.at("fill"));
    ASSERT_EQ(monitorFills.size(), 1u);
    const Colour monitor = colourOf(*monitorFills.begin());

    std::map<std::string, Colour> fills{{"the monitor", monitor}};
    for (const Element& w : elementsOf(svg, "rect", "window")) {
      const std::string& fill = w.attributes.at("fill");
      fills[fill] = over(colourOf(fill), std::stod(w.attributes.at("fill-opacity")), monitor);
    }
    ASSERT_EQ(fills.size(), 1u + 8u);

    const std::vector<Element> texts = elementsOf(svg, "text");
    ASSERT_EQ(texts.size(), 8u + 1u + 2u);  // each window's label, two captions
    for (const Element& text : texts) {
      ASSERT_TRUE(text.attributes.count("fill")) << text.text;
      const Colour ink = colourOf(text.attributes.at("fill"));
      // The dark scheme is light text on a dark picture, the light one the reverse.
      EXPECT_EQ(luminance(ink) > luminance(monitor), dark) << scheme;
      for (const auto& [name, under] : fills) {
        EXPECT_GE(contrast(ink, under), 4.5)
            << scheme << ": text in " << text.attributes.at("fill") << " on " << name;
      }
    }
  }
}

// A window's label: where its text stands and the lines it holds, each as
// "text@dy" in the order drawn.
struct Label {
  std::string place;  // "x,y" as written
  std::vector<std::string> lines;
};

std::optional<Label> labelOf(const std::string& svg, const std::string& group) {
  const std::regex text("<text class=\"label\" data-group=\"" + group +
                        "\" x=\"([^\"]*)\" y=\"([^\"]*)\"[^>]*>(.*?)</text>");
  std::smatch found;
  if (!std::regex_search(svg, found, text)) return std::nullopt;
  Label label{found[1].str() + "," + found[2].str(), {}};
  const std::string inside = found[3];
  for (const Element& line : elementsOf(inside, "tspan")) {
    label.lines.push_back(line.attributes.at("class") + " " + line.text + "@" +
                          line.attributes.at("dy"));
  }
  return label;
}

// At 1920x1080 the number is 60 pixels high and the size 30: both need the
// size's width and a margin of 30, and 132 high; the number alone 66 by 75.
TEST_F(PictureText, EachWindowShowsItsNumberAndSizeWhereTheyFitTheNumberAloneOrNothing) {
  struct Case {
    int wide, high;
    std::string place;               // the window's middle
    std::vector<std::string> lines;  // empty: no label
  };
  const Case cases[] = {
      {300, 1080, "150,540", {"number 1@0em", "size 300x1080@1.4em"}},
      {174, 132, "87,66", {"number 1@0em", "size 174x132@1.4em"}},
      {173, 1080, "86.5,540", {"number 1@0.36em"}},  // too narrow for "173x1080"
      {300, 131, "150,65.5", {"number 1@0.36em"}},   // too low for two lines
      {66, 75, "33,37.5", {"number 1@0.36em"}},
      {65, 1080, "", {}},
      {300, 74, "", {}},
  };
  for (const Case& c : cases) {
    const std::string wide = std::to_string(c.wide), high = std::to_string(c.high);
    const std::string svg = draw(
        "MONITOR 1 VSTACK ( HSTACK " + high + "! ( WINDOW " + wide + "! WINDOW ) WINDOW )\n", {});
    const std::string name = wide + "x" + high;
    // Every window keeps its number and size in its title, labelled or not.
    EXPECT_NE(svg.find("<title>1: " + name + "</title>"), std::string::npos) << name;
    const std::optional<Label> label = labelOf(svg, "1");
    if (c.lines.empty()) {
      EXPECT_FALSE(label) << name;
      continue;
    }
    ASSERT_TRUE(label) << name;
    EXPECT_EQ(label->place, c.place) << name;
    EXPECT_EQ(label->lines, c.lines) << name;
  }
}

struct CaptionBox {
  std::string caption;
  std::string place;  // "x,y" as written
  double left, top, right, bottom;
};

// Each caption's box as a sans-serif font draws it at most: 0.6 of its size a
// glyph, its size above the baseline and 0.3 below.
std::vector<CaptionBox> captionBoxes(const std::string& svg) {
  std::vector<CaptionBox> boxes;
  for (const Element& text : elementsOf(svg, "text")) {
    if (text.text.rfind("Monitor ", 0) != 0) continue;
    const double x = std::stod(text.attributes.at("x")), y = std::stod(text.attributes.at("y"));
    const double size = std::stod(text.attributes.at("font-size"));
    boxes.push_back({text.text, text.attributes.at("x") + "," + text.attributes.at("y"), x,
                     y - size, x + 0.6 * size * static_cast<double>(text.text.size()),
                     y + 0.3 * size});
  }
  return boxes;
}

bool meet(const CaptionBox& a, const CaptionBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(PictureText, CaptionsOfMonitorsDrawnOverOneAnotherStayApart) {
  const std::string threeMonitors =
      "MONITOR 1 HSTACK ( WINDOW ) MONITOR 2 HSTACK ( WINDOW ) MONITOR 3 HSTACK ( WINDOW )\n";
  struct Case {
    std::string name;
    std::vector<std::string> monitors;
    // Where the captions stand, "x,y" each; empty where only their staying
    // apart is asked.
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {"all at one origin", {"1=1920x1080+0+0", "2=1920x1080+0+0", "3=1920x1080+0+0"}, {}},
      {"one inside another, a corner shared",
       {"1=1920x1080+0+0", "2=960x540+0+540", "3=1920x1080+1920+0"},
       {}},
      {"one inside another, apart",
       {"1=1920x1080+0+0", "2=960x540+480+270", "3=1920x1080+1920+0"},
       {"10,1070", "490,800", "1930,1070"}},
      {"side by side",
       {"1=1920x1080", "2=1920x1080", "3=1080x1920+0+1080"},
       {"20,1060", "1940,1060", "20,2980"}},
      {"beside one another, each caption wider than its monitor",
       {"1=30x30+0+0", "2=30x30+30+0", "3=30x30+60+0"},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options;
    for (const std::string& m : c.monitors) options.insert(options.end(), {"--monitor", m});
    const std::string svg = draw(threeMonitors, options);
    const std::vector<CaptionBox> boxes = captionBoxes(svg);
    ASSERT_EQ(boxes.size(), 3u) << c.name;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_FALSE(meet(boxes[i], boxes[j]))
            << c.name << ": " << boxes[i].caption << " and " << boxes[j].caption;
      }
    }
    if (c.places.empty()) continue;
    std::vector<std::string> places;
    for (const CaptionBox& box : boxes) places.push_back(box.place);
    EXPECT_EQ(places, c.places) << c.name;
  }
}

// A caption is a thirty-second of the picture's longer side, whatever its
// monitor's size, up to a twelfth of the tallest monitor.
TEST_F(PictureText, CaptionsKeepTheirSizeBesideThePictureNotTheirMonitor) {
  struct Case {
    std::string name;
    std::vector<std::string> monitors;
    std::string font;  // every caption's
  };
  const Case cases[] = {
      {"one monitor", {"1=1920x1080"}, "60"},
      {"a phone beside a monitor", {"1=390x844", "2=1920x1080"}, "73"},
      {"a phone alone", {"1=390x844"}, "27"},
      {"a row of three", {"1=1920x1080", "2=1920x1080", "3=1920x1080"}, "90"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options;
    std::string description;
    for (const std::string& m : c.monitors) {
      options.insert(options.end(), {"--monitor", m});
      description += "MONITOR " + m.substr(0, m.find('=')) + " HSTACK ( WINDOW )\n";
    }
    const std::string svg = draw(description, options);
    const std::vector<Element> captions = elementsOf(svg, "text", "caption");
    ASSERT_EQ(captions.size(), c.monitors.size()) << c.name;
    for (const Element& caption : captions)
      EXPECT_EQ(caption.attributes.at("font-size"), c.font) << c.name << ": " << caption.text;
  }
}

}  // namespace
