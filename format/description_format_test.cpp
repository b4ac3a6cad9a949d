#include "format/description_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

std::string formatted(const std::string& bytes, FormatOptions options = {}) {
  std::optional<FormattedDescription> result = formatDescription(bytes, options);
  return result ? result->bytes : "(refused)";
}

struct Case {
  const char* name;
  std::string input;
  std::string output;
};

class Layout : public testing::TestWithParam<Case> {};

TEST_P(Layout, IsTheOneLayoutAndStaysItWhenFormattedAgain) {
  const Case& c = GetParam();
  EXPECT_EQ(formatted(c.input), c.output);
  EXPECT_EQ(formatted(c.output), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Format, Layout,
    testing::Values(
        Case{"one_line", "monitor 1 hstack(window window 2)",
             "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n"},
        Case{"spread_out", "\n\n  MONITOR\n1\nHSTACK\n(\nWINDOW\n300!\n)\n\n\n",
             "MONITOR 1 HSTACK ( WINDOW 300! )\n"},
        Case{"nested_stacks_one_per_line",
             "MONITOR 1 HSTACK ( WINDOW 300! VSTACK ( WINDOW WINDOW 200! ) )",
             "MONITOR 1 HSTACK (\n  WINDOW 300!\n  VSTACK ( WINDOW WINDOW 200! )\n)\n"},
        Case{"numbers_as_written", "MONITOR 01 VSTACK 007! ( WINDOW 0 WINDOW 4294967297 )",
             "MONITOR 01 VSTACK 007! ( WINDOW 0 WINDOW 4294967297 )\n"},
        Case{"keywords_need_no_space", "MONITOR1HSTACK(WINDOWWINDOW2)",
             "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n"},
        Case{"clauses_keep_one_empty_line",
             "MONITOR 1 HSTACK ( WINDOW )\n\n\n\nMONITOR 2 VSTACK ( WINDOW )\nMONITOR 3 VSTACK ( "
             "WINDOW )",
             "MONITOR 1 HSTACK ( WINDOW )\n\nMONITOR 2 VSTACK ( WINDOW )\nMONITOR 3 VSTACK ( "
             "WINDOW )\n"},
        Case{"comments_stay_where_they_were",
             "# Two columns.\n\n\nMONITOR 1 HSTACK ( # the outer stack\n  WINDOW   # left   \n"
             "# between\n      WINDOW\n  # before the end\n)  # done\n# last words\n",
             "# Two columns.\n\nMONITOR 1 HSTACK ( # the outer stack\n  WINDOW # left\n  # "
             "between\n  WINDOW\n"
             "  # before the end\n) # done\n# last words\n"},
        Case{"comment_inside_a_clause", "MONITOR # the left one\n 1 HSTACK\n# why\n( WINDOW )",
             "MONITOR # the left one\n  1 HSTACK\n# why\n  ( WINDOW )\n"},
        Case{"comment_at_the_end_of_a_stack_line", "MONITOR 1 HSTACK ( WINDOW ) # all\n",
             "MONITOR 1 HSTACK ( WINDOW ) # all\n"},
        Case{"long_stacks_break",
             "MONITOR 1 HSTACK ( WINDOW 111 WINDOW 222 WINDOW 333 WINDOW 444 WINDOW 555 WINDOW 666 "
             "WINDOW 777 )",
             "MONITOR 1 HSTACK (\n  WINDOW 111\n  WINDOW 222\n  WINDOW 333\n  WINDOW 444\n  WINDOW "
             "555\n"
             "  WINDOW 666\n  WINDOW 777\n)\n"},
        Case{"comment_bytes_kept", "# caf\xC3\xA9 \x01\tend\nMONITOR 1 HSTACK ( WINDOW )",
             "# caf\xC3\xA9 \x01\tend\nMONITOR 1 HSTACK ( WINDOW )\n"},
        Case{"crlf_lines_stay_crlf",
             "MONITOR 1 HSTACK (\r\n WINDOW # a\r\n VSTACK ( WINDOW )\r\n)\r\n",
             "MONITOR 1 HSTACK (\r\n  WINDOW # a\r\n  VSTACK ( WINDOW )\r\n)\r\n"},
        Case{"unread_rest_kept", "MONITOR 1 HSTACK ( WINDOW )\x1a  stray ("s,
             "MONITOR 1 HSTACK ( WINDOW )\n\x1a  stray ("s},
        Case{"rest_after_a_nul_byte_kept", "MONITOR 1  HSTACK ( WINDOW ) \0 junk"s,
             "MONITOR 1 HSTACK ( WINDOW )\n\0 junk"s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Format, KeywordCaseAsChosen) {
  const std::string input = "Monitor 1 hStack ( window VSTACK ( Window ) )";
  EXPECT_EQ(formatted(input, {KeywordCase::Lower}),
            "monitor 1 hstack (\n  window\n  vstack ( window )\n)\n");
  EXPECT_EQ(formatted(input, {KeywordCase::Keep}),
            "Monitor 1 hStack (\n  window\n  VSTACK ( Window )\n)\n");
  EXPECT_EQ(keywordCaseNamed("lower"), KeywordCase::Lower);
  EXPECT_EQ(keywordCaseNamed("Upper"), std::nullopt);
}

// Whitespace can be the mistake itself, so a refused description is left alone.
TEST(Format, RefusesWhatTheConverterRefuses) {
  for (const char* input : {"MONITOR 1 HSTACK ( WINDOW 300 ! )", "MONITOR 1 HSTACK ( WINDOW", "",
                            "MONITOR 1 HSTACK ( WINDOW ) # no newline at the end",
                            "\xEF\xBB\xBFMONITOR 1 HSTACK ( WINDOW )"}) {
    EXPECT_FALSE(formatDescription(input)) << input;
  }
}

TEST(Format, TokenPlacesBeforeAndAfter) {
  const std::string input = "MONITOR 1\r\nHSTACK(WINDOW)";
  std::optional<FormattedDescription> result = formatDescription(input);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->tokens.size(), 7u);  // six tokens and where reading stops
  for (std::size_t i = 0; i + 1 < result->tokens.size(); ++i) {
    const TokenPlace& t = result->tokens[i];
    EXPECT_EQ(input.substr(t.before, t.length), result->bytes.substr(t.after, t.length)) << i;
  }
  EXPECT_EQ(result->tokens[2].before, 11u);
  EXPECT_EQ(result->tokens.back().before, input.size());
  EXPECT_EQ(result->tokens.back().after, result->bytes.size());
}

}  // namespace
