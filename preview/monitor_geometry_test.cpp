#include "preview/monitor_geometry.h"

#include <gtest/gtest.h>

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
}

TEST(MonitorOption, RefusesAnythingElse) {
  for (const char* text : {"", "2", "2=", "2=2560", "2=2560x", "2=x1440", "2=2560x1440+5", "2=2560x1440+5+",
                           "2=2560x1440 ", "a=1x1", "2=2560X1440", "2=0x100", "2=100x-5", "2=1x1+--5+0",
                           "2=1x1+9000000000000000000+0"}) {
    std::int32_t number = 0;
    MonitorGeometry g;
    std::string error;
    EXPECT_FALSE(parseMonitorOption(text, number, g, error)) << text;
    EXPECT_NE(error, "") << text;
  }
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
