#include "reader/scanner.h"
#include "tests/support/scan_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The codes of an outcome, the final end of input left out.
std::vector<std::int32_t> codes(const ScanOutcome& outcome) {
  std::vector<std::int32_t> all;
  for (const ScannedToken& t : outcome.tokens) all.push_back(t.code);
  if (!all.empty() && all.back() == 0) all.pop_back();
  return all;
}

struct TokenCase {
  std::string input;
  std::vector<std::int32_t> codes;
};

TEST(Scanner, RecognisesTheRulesInPriorityOrder) {
  using namespace std::string_literals;
  const TokenCase cases[] = {
      {"MONITOR 1 HSTACK ( WINDOW WINDOW 2 )",
       {MONITOR, NUMBER, HSTACK, LPAREN, WINDOW, WINDOW, NUMBER, RPAREN}},
      {"monitor MoNiToR hstack Window vStAcK", {MONITOR, MONITOR, HSTACK, WINDOW, VSTACK}},
      {"MONITORX WINDOWWINDOW MONITOR1 HSTACK2(",
       {MONITOR, 'X', WINDOW, WINDOW, MONITOR, NUMBER, HSTACK, NUMBER, LPAREN}},
      {"MONIT", {'M', 'O', 'N', 'I', 'T'}},
      {"WINDO", {'W', 'I', 'N', 'D', 'O'}},
      {"HSTAC)", {'H', 'S', 'T', 'A', 'C', RPAREN}},
      {"12!", {FIXED_NUMBER}},
      {"12 !", {NUMBER, '!'}},
      {"12!!", {FIXED_NUMBER, '!'}},
      {"007 0", {NUMBER, NUMBER}},
      {"#\nWINDOW", {WINDOW}},
      {"# a comment\r\nWINDOW # another\n", {WINDOW}},
      {"WINDOW #no newline", {WINDOW, '#', 'n', 'o', 'n', 'e', 'w', 'l', 'i', 'n', 'e'}},
      {"# 12", {'#', NUMBER}},
      {"WINDOW\x0b\x0cWINDOW", {WINDOW, 11, 12, WINDOW}},
      {"WINDOW\0WINDOW"s, {WINDOW, 0, WINDOW}},
      {"12\0"s, {NUMBER, 0}},
      {"#\0text\nWINDOW"s, {WINDOW}},
      {"\xEF\xBB\xBFMONITOR", {239, 187, 191, MONITOR}},
      {"", {}},
      {" \t\r\n \r\n", {}},
      {"-5 +5,", {'-', NUMBER, '+', NUMBER, ','}},
      {"\xFF", {255}},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(codes(scanAll(c.input)), c.codes) << "input: " << c.input;
  }
}

TEST(Scanner, NumbersTakeTheirValueModulo2To32) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"4294967295!", -1},
      {"00000000000000000000042!", 42},
  };
  for (const auto& [input, value] : cases) {
    ScanOutcome outcome = scanAll(input);
    ASSERT_EQ(outcome.tokens.size(), 2u) << input;
    EXPECT_EQ(outcome.tokens[0].value, value) << input;
  }
}

TEST(Scanner, TokenValueIsKeptByCharacterTokensAndEnd) {
  ScanOutcome outcome = scanAll("HSTACK 17 ) ,");
  std::vector<ScannedToken> expected{
      {HSTACK, HSTACK}, {NUMBER, 17}, {RPAREN, RPAREN}, {',', RPAREN}, {0, RPAREN}};
  EXPECT_EQ(outcome.tokens, expected);
}

TEST(Scanner, GrowsItsBufferOnlyForATokenThatDoesNotFit) {
  ScanOutcome comment = scanAll("#" + std::string(39999, 'c') + "\nWINDOW");
  EXPECT_EQ(codes(comment), std::vector<std::int32_t>{WINDOW});
  EXPECT_EQ(comment.finalCapacity, 65536);

  ScanOutcome digits = scanAll(std::string(20000, '1') + "!");
  EXPECT_EQ(codes(digits), std::vector<std::int32_t>{FIXED_NUMBER});
  EXPECT_EQ(digits.finalCapacity, 32768);

  ScanOutcome blanks = scanAll(std::string(5000, 'x') + std::string(12000, ' ') + "WINDOW");
  EXPECT_EQ(blanks.tokens.size(), 5002u);
  EXPECT_EQ(blanks.finalCapacity, 16384);
}

TEST(Scanner, TokensDoNotDependOnHowTheInputIsDividedIntoReads) {
  std::string text =
      "# header\r\nMONITOR 1 HSTACK ( WINDOW 2 VSTACK 300! ( WINDOW WINDOW 40! ) )\n"
      "monit MONITOR 2 vstack(window 123456789012 window)#tail";
  ScanOutcome whole = scanAll(text);
  for (std::size_t size : {1u, 2u, 3u, 7u, 64u})
    EXPECT_EQ(scanAll(text, {size}), whole) << "reads of " << size;
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::size_t> cuts;
    for (int i = 0; i < 10; ++i) cuts.push_back(1 + random() % 13);
    EXPECT_EQ(scanAll(text, cuts), whole);
  }
}

TEST(Scanner, AnotherCallAfterTheEndGivesTheEndAgain) {
  TextInput input(std::make_unique<MemorySource>("WINDOW"));
  std::unique_ptr<ScanBuffer> buffer = createScanBuffer(&input);
  EXPECT_EQ(scanToken(*buffer), WINDOW);
  EXPECT_EQ(scanToken(*buffer), 0);
  EXPECT_EQ(scanToken(*buffer), 0);
}

TEST(Scanner, AFailedReadIsFatal) {
  EXPECT_EQ(scanAll("WINDOW WIN", {}, true).fatal, "input in flex scanner failed");
  EXPECT_EQ(scanAll("", {}, true).fatal, "input in flex scanner failed");
}

}  // namespace
