#include "inspection/typing_hints.h"

#include <gtest/gtest.h>

#include "inspection/description_inspection.h"

namespace {

// The first diagnostic of a description read as the editor reads one.
std::string firstMessage(std::string_view text) {
  const DescriptionInspection inspection(text, {});
  const auto& shown = inspection.diagnostics().shown();
  return shown.empty() ? "" : shown.front().message;
}

TEST(TypingHints, SayWhatTheLanguageTakesInTheTermsItWasTyped) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"MONITOR 1 HSTACK ( WINDOW 300 ! )", "syntax error at '300 !': write 300! with no space"},
      {"MONITOR 1 HSTACK ( WINDOW 300\n! )",
       "syntax error at '300\\x0A!': write 300! with no space"},
      {"MONITOR 1 HSTACK ( WINDOW 2,5 )",
       "syntax error at '2,5': numbers are whole: give weights in whole proportions, such as 3 and "
       "2 for 1.5 and 1"},
      {"MONITOR 1 HSTACK ( WINDOW +40! )",
       "syntax error at '+40!': numbers have no sign: weights and sizes are 0 or more"},
      {"MONITOR 1 HSTACK ( WINDOW '2' )",
       "syntax error at ''2'': numbers are written without quotes: write 2"},
      {"MONITOR 1 HSTACK ( WINDOW ) # done",
       "syntax error at '#': a comment must end with a line break, and the last line has none: end "
       "the file with a "
       "line break"},
      {"\n[Groups]\r\n\r\n  NumberOfGroups = 0\r\n",
       "syntax error at '[Groups]': this is a grid file, not a layout description: grid files are "
       "what the converter "
       "writes from a description"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstMessage(c.text), c.message) << c.text;
  // Not one of them: what the parser expected instead.
  EXPECT_EQ(
      firstMessage("MONITOR 1 HSTACK ( WINDOW ! )").rfind("syntax error at '!': expected ", 0), 0u);
  EXPECT_EQ(
      firstMessage("MONITOR 1 HSTACK ( WINDOW \"x\" )").rfind("syntax error at '\"': expected ", 0),
      0u);
}

}  // namespace
