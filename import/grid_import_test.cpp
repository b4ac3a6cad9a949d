#include <gtest/gtest.h>

#include "import/grid_import.h"

TEST(GridImport, Placeholder) { EXPECT_TRUE(true); }
