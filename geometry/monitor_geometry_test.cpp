#include "geometry/monitor_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(MonitorOption, ReadsSizeAndOptionalOrigin) {
  std::int32_t number = 0;
  MonitorGeometry g;
  std::string error;
  ASSERT_TRUE(parseMonitorOption("2=2560x1440+1920+0", number, g, error)) << error;
  EXPECT_EQ(number, 2);
  EXPECT_EQ(g.width, 2560);
  EXPECT_EQ(g.height, 1440);
  EXPECT_EQ(g.x, 1920);
  EXPECT_EQ(g.y, 0);

  ASSERT_TRUE(parseMonitorOption("-1=800x600-800-100", number, g, error)) << error;
  EXPECT_EQ(number, -1);
  EXPECT_EQ(g.x, -800);
  EXPECT_EQ(g.y, -100);

  MonitorGeometry sizeOnly;
  ASSERT_TRUE(parseMonitorOption("3=1280x1024", number, sizeOnly, error));
  EXPECT_FALSE(sizeOnly.x.has_value());

  // The largest side and the farthest origin are taken.
  MonitorGeometry largest;
  ASSERT_TRUE(parseMonitorOption("1=1000000x1000000-1000000000+1000000000", number, largest, error))
      << error;
  EXPECT_EQ(largest.width, 1000000);
  EXPECT_EQ(largest.height, 1000000);
  EXPECT_EQ(largest.x, -1000000000);
  EXPECT_EQ(largest.y, 1000000000);

  // A capital X, as sizes are often written.
  MonitorGeometry capital;
  ASSERT_TRUE(parseMonitorOption("4=2560X1440", number, capital, error)) << error;
  EXPECT_EQ(capital.width, 2560);
  EXPECT_EQ(capital.height, 1440);
}

TEST(MonitorOption, RefusesAnythingElseSayingWhatItTakes) {
  const std::string form = "--monitor takes N=WIDTHxHEIGHT[+X+Y], not ";
  const std::pair<const char*, std::string> cases[] = {
      {"", form + "''"},
      {"2", form + "'2'"},
      {"2=", form + "'2='"},
      {"2=2560", form + "'2=2560'"},
      {"2=2560x", form + "'2=2560x'"},
      {"2=x1440", form + "'2=x1440'"},
      {"2=2560x1440+5", form + "'2=2560x1440+5'"},
      {"2=2560x1440+5+", form + "'2=2560x1440+5+'"},
      {"2=2560x1440 ", form + "'2=2560x1440 '"},
      {"a=1x1", form + "'a=1x1'"},
      {"2=1x1+--5+0", form + "'2=1x1+--5+0'"},
      {"2=1x1+99999999999999999999+0", form + "'2=1x1+99999999999999999999+0'"},
      {"2=0x100", "--monitor 2=0x100: width and height must be from 1 to 1000000 pixels"},
      {"2=100x-5", "--monitor 2=100x-5: width and height must be from 1 to 1000000 pixels"},
      {"2=1000001x100",
       "--monitor 2=1000001x100: width and height must be from 1 to 1000000 pixels"},
      {"1=1000001x1000",
       "--monitor 1=1000001x1000: width and height must be from 1 to 1000000 pixels"},
      {"1=1000x1000001",
       "--monitor 1=1000x1000001: width and height must be from 1 to 1000000 pixels"},
      {"2=10x10+1000000001+0",
       "--monitor 2=10x10+1000000001+0: an origin must lie within 1000000000 pixels of 0"},
      {"2=10x10+0-1000000001",
       "--monitor 2=10x10+0-1000000001: an origin must lie within 1000000000 pixels of 0"},
  };
  for (const auto& [text, message] : cases) {
    std::int32_t number = 0;
    MonitorGeometry g;
    std::string error;
    EXPECT_FALSE(parseMonitorOption(text, number, g, error)) << text;
    EXPECT_EQ(error, message) << text;
  }
}

// What each setting of a list reads as: "N WxH+X+Y", or "error: " and why.
std::vector<std::string> listRead(std::string_view text) {
  std::vector<std::string> read;
  for (const MonitorSetting& s : readMonitorSettings(text)) {
    std::string& one = read.emplace_back();
    if (!s.error.empty()) {
      one += "error: ";
      one += s.error;
      continue;
    }
    one += std::to_string(s.number);
    one += ' ';
    one += std::to_string(s.geometry.width);
    one += 'x';
    one += std::to_string(s.geometry.height);
    if (s.geometry.x) {
      one += '+';
      one += std::to_string(*s.geometry.x);
      one += '+';
      one += std::to_string(*s.geometry.y);
    }
  }
  return read;
}

TEST(MonitorSettings, AListIsSeparatedBySemicolonsCommasOrBlanks) {
  using Read = std::vector<std::string>;
  const std::pair<const char*, Read> cases[] = {
      {"", {}},
      {" ;, \t\r\n", {}},
      {"1=1920x1080", {"1 1920x1080"}},
      // As the page writes it, and as a link keeps it.
      {"1=1920x1080;2=1080x1920+1920+0", {"1 1920x1080", "2 1080x1920+1920+0"}},
      // As a language server's settings give it in one string.
      {"1=2560x1440, 2=1920x1080\n3=800x600", {"1 2560x1440", "2 1920x1080", "3 800x600"}},
      {";;1=10x10;;", {"1 10x10"}},
      {"1=10x10 2=0x5 3=nonsense",
       {"1 10x10", "error: --monitor 2=0x5: width and height must be from 1 to 1000000 pixels",
        "error: --monitor takes N=WIDTHxHEIGHT[+X+Y], not '3=nonsense'"}},
      // A setting's parts are not separated: "1 = 10x10" is three wrong ones.
      {"1 = 10x10",
       {"error: --monitor takes N=WIDTHxHEIGHT[+X+Y], not '1'",
        "error: --monitor takes N=WIDTHxHEIGHT[+X+Y], not '='",
        "error: --monitor takes N=WIDTHxHEIGHT[+X+Y], not '10x10'"}},
  };
  for (const auto& [text, read] : cases) EXPECT_EQ(listRead(text), read) << text;
}

TEST(ArrangeMonitors, PlacesMonitorsLeftToRightInAscendingNumber) {
  MonitorGeometry tall;
  tall.width = 1080;
  tall.height = 1920;
  MonitorGeometry placed;
  placed.x = 0;
  placed.y = -1440;
  placed.width = 2560;
  placed.height = 1440;
  auto monitors = arrangeMonitors({3, 1, 2}, {{2, tall}, {5, placed}});
  ASSERT_EQ(monitors.size(), 4u);
  EXPECT_EQ(monitors[1].x, 0);
  EXPECT_EQ(monitors[1].width, 1920);
  EXPECT_EQ(monitors[2].x, 1920);
  EXPECT_EQ(monitors[2].height, 1920);
  EXPECT_EQ(monitors[3].x, 3000);
  EXPECT_EQ(monitors[3].y, 0);
  EXPECT_EQ(monitors[5].x, 0);
  EXPECT_EQ(monitors[5].y, -1440);
}

}  // namespace
