#include "reader/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/planned_source.h"

namespace {

std::string readAll(TextInput& input, std::size_t blockSize) {
  std::string text;
  unsigned char block[64];
  while (std::size_t n = input.readBlock(block, blockSize))
    text.append(reinterpret_cast<char*>(block), n);
  return text;
}

struct TextCase {
  std::string raw;
  std::string text;
};

TEST(TextInput, ReadsCrLfAsLfAndStopsAtByte26) {
  using namespace std::string_literals;
  const TextCase cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"lone\rcr\r", "lone\rcr\r"},
      {"\r\r\n", "\r\n"},
      {"before\x1a"
       "after",
       "before"},
      {"\x1a", ""},
      {"nul\0byte"s, "nul\0byte"s},
  };
  for (const TextCase& c : cases) {
    for (std::size_t cut : {1u, 2u, 5u, 100u}) {
      TextInput input(std::make_unique<PlannedSource>(c.raw, std::vector<std::size_t>{cut}));
      EXPECT_EQ(readAll(input, 3), c.text) << "reads of " << cut;
    }
  }
}

TEST(TextInput, Byte26EndsTheInputForGood) {
  TextInput input(
      std::make_unique<MemorySource>("ab\x1a"
                                     "cd"));
  EXPECT_EQ(input.readByte(), 'a');
  EXPECT_EQ(input.readByte(), 'b');
  EXPECT_EQ(input.readByte(), -1);
  EXPECT_EQ(input.readByte(), -1);
  EXPECT_FALSE(input.failed());
}

TEST(TextInput, AFailedReadSetsTheErrorIndicator) {
  TextInput input(std::make_unique<PlannedSource>("ab", std::vector<std::size_t>{}, true));
  EXPECT_EQ(readAll(input, 8), "ab");
  EXPECT_TRUE(input.failed());
}

TEST(TextInput, AFileThatCannotBeOpenedGivesNoStream) {
  EXPECT_EQ(openTextInput("/nonexistent/layout.stack"), nullptr);
}

}  // namespace
