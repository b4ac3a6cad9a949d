#include "inspection/description_inspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inspection/window_checks.h"

namespace {

// Everything an inspection shows a front end, in one text.
std::string shown(const DescriptionInspection& inspection) {
  std::string text = formatDiagnostics(inspection.diagnostics(), "in.stack", inspection.text());
  text += inspection.gridText().value_or("(no grid file)\n");
  inspection.forEachWindow([&](const WindowView& w) {
    text += std::to_string(w.group) + " on " + std::to_string(w.monitor) + ": " + rectText(w.grid) +
            " from " + std::to_string(w.sourceOffset) + "+" + std::to_string(w.sourceLength) + "\n";
  });
  return text;
}

// Descriptions that use every part of an inspection: placements, a warning, a refusal.
const std::string descriptions[] = {
    "MONITOR 1 HSTACK ( WINDOW WINDOW 2 VSTACK ( WINDOW 300! WINDOW ) )\nMONITOR 1 VSTACK ( WINDOW "
    "0 )\n",
    "MONITOR 2 VSTACK ( WINDOW HSTACK 2 ( WINDOW 40! WINDOW ) )\n",
    "MONITOR 1 HSTACK ( WINDOW , WINDOW )\n",
};

const std::map<std::int32_t, MonitorGeometry> noGeometry;

std::vector<std::string> shownAlone() {
  std::vector<std::string> alone;
  for (const std::string& d : descriptions) alone.push_back(shown(DescriptionInspection(d, {})));
  return alone;
}

TEST(DescriptionInspection, SeveralLiveSideBySideEachWithItsOwnTreeAndPlacements) {
  const std::vector<std::string> alone = shownAlone();
  ASSERT_NE(alone[0], alone[1]);
  // All alive at once, asked in turn, and released in an order of their own.
  std::vector<std::unique_ptr<DescriptionInspection>> live;
  for (const std::string& d : descriptions)
    live.push_back(std::make_unique<DescriptionInspection>(d, noGeometry));
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = std::size(descriptions); i-- > 0;)
      EXPECT_EQ(shown(*live[i]), alone[i]) << i;
  }
  live[0].reset();
  EXPECT_EQ(shown(*live[1]), alone[1]);
  live[1].reset();
  EXPECT_EQ(shown(*live[2]), alone[2]);
}

TEST(DescriptionInspection, InspectionsOnThreadsOfTheirOwnDoNotMeet) {
  const std::vector<std::string> alone = shownAlone();
  std::vector<std::string> seen[std::size(descriptions)];
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(descriptions); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 200; ++round)
        seen[i].push_back(shown(DescriptionInspection(descriptions[i], {})));
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < std::size(descriptions); ++i) {
    for (const std::string& s : seen[i]) ASSERT_EQ(s, alone[i]) << i;
  }
}

TEST(DescriptionInspection, WordsASyntaxErrorFromWhatTheGrammarExpectedThere) {
  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {"HSTACK", "syntax error at 'HSTACK': a description starts with MONITOR"},
      {"MONITOR", "syntax error at end of input: expected the monitor's number"},
      {"MONITOR 1! HSTACK ( WINDOW )", "syntax error at '1!': a monitor's number takes no '!'"},
      {"MONITOR 1 WINDOW", "syntax error at 'WINDOW': expected HSTACK or VSTACK"},
      {"MONITOR 1 HSTACK WINDOW", "syntax error at 'WINDOW': expected '(' or the stack's number"},
      {"MONITOR 1 VSTACK 300! WINDOW", "syntax error at 'WINDOW': expected '('"},
      {"MONITOR 1 HSTACK ( )", "syntax error at ')': expected WINDOW, HSTACK or VSTACK"},
      {"MONITOR 1 HSTACK ( WINDOW - )",
       "syntax error at '-': expected WINDOW, HSTACK, VSTACK, ')' or the window's number"},
      {"MONITOR 1 HSTACK ( WINDOW 2 - )",
       "syntax error at '-': expected WINDOW, HSTACK, VSTACK or ')'"},
      {"MONITOR 1 HSTACK ( VSTACK ( WINDOW ) 2 )",
       "syntax error at '2': expected WINDOW, HSTACK, VSTACK or ')'; a stack's number goes before "
       "its '('"},
      {"MONITOR 1 HSTACK ( WINDOW ) )",
       "syntax error at ')': expected MONITOR or the end of input"},
      {"MONITOR 1 HSTACK ( WINDOW ) ( WINDOW )",
       "syntax error at '(': expected MONITOR or the end of input"},
      {"MONITOR 1 HSTACK ( WINDOW ) MONITOR",
       "syntax error at end of input: expected the monitor's number"},
      {"MONITOR 1 HSTACK ( WINDOW ) WINDWO", "syntax error at 'WINDWO'; did you mean 'WINDOW'?"},
      {"MONITOR 1 HSTACK ( WINDOW ) xyzzy",
       "syntax error at 'xyzzy': expected MONITOR or the end of input"},
      {"MONITOR 1 HSTACK ( VSTACK ( WINDOW",
       "syntax error at end of input: 2 stacks are still open"},
  };
  for (const auto& c : cases) {
    const DescriptionInspection inspection(c.input, noGeometry);
    // Warnings about what stands before the error may come first.
    const auto& shown = inspection.diagnostics().shown();
    const auto error = std::find_if(shown.begin(), shown.end(), [](const Diagnostic& d) {
      return d.severity == Severity::Error;
    });
    ASSERT_NE(error, shown.end()) << c.input;
    EXPECT_EQ(error->message, c.message) << c.input;
  }
}

}  // namespace
