#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "reader/scanner.h"
#include "reader/text_input.h"

namespace {

// Scans what a terminal, opened by its name as a description would be,
// delivers one line typed at a time, and records how many bytes each read of
// the scanner took.
TEST(Scanner, ReadsALineAtATimeFromATerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::unique_ptr<TextInput> input(openTextInput(::ttyname(slave)));
  ::close(slave);
  ASSERT_NE(input, nullptr);
  std::unique_ptr<ScanBuffer> buffer = createScanBuffer(input.get());
  ASSERT_TRUE(buffer->interactive);

  auto type = [&](const std::string& line) {
    ASSERT_EQ(::write(master, line.data(), line.size()), (ssize_t)line.size());
  };
  type("MONITOR 1 HSTACK (\n");
  EXPECT_EQ(scanToken(*buffer), MONITOR);
  EXPECT_EQ(buffer->held, 19);  // the first line alone
  EXPECT_EQ(scanToken(*buffer), NUMBER);
  EXPECT_EQ(scanToken(*buffer), HSTACK);
  EXPECT_EQ(scanToken(*buffer), LPAREN);
  type("WINDOW 5 )\n");
  EXPECT_EQ(scanToken(*buffer), WINDOW);
  EXPECT_EQ(buffer->held, 12);  // the newline left over, then the second line
  EXPECT_EQ(scanToken(*buffer), NUMBER);
  EXPECT_EQ(buffer->value, 5);
  EXPECT_EQ(scanToken(*buffer), RPAREN);  // no further line is needed to see it
  ::close(master);
}

// A folder opens on POSIX systems, and reading it fails: the description
// does not silently come from standard input.
TEST(TextInput, AFolderOpensAndFailsToRead) {
  std::unique_ptr<TextInput> input(openTextInput("/"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->readByte(), -1);
  EXPECT_TRUE(input->failed());
}

}  // namespace
