#include "lsp/message_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<Frame> framesOf(const std::string& stream, std::size_t pieceSize) {
  MessageFraming framing;
  std::vector<Frame> frames;
  for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
    framing.feed(std::string_view(stream).substr(at, pieceSize));
    while (std::optional<Frame> frame = framing.next()) frames.push_back(*frame);
  }
  return frames;
}

std::string describe(const std::vector<Frame>& frames) {
  std::string text;
  for (const Frame& f : frames)
    text += (f.malformed ? "error: " + f.error : "body: " + f.body) + "\n";
  return text;
}

// However the bytes are divided into reads, the same frames come out.
TEST(MessageFraming, FramesDoNotDependOnHowTheBytesArrive) {
  const std::string stream = framed("{\"a\":1}") +
                             "content-length:  3 \r\nContent-Type: x\r\n\r\n[1]" + framed("") +
                             framed("{\"\xC3\xA9\":2}");
  const std::string expected = "body: {\"a\":1}\nbody: [1]\nbody: \nbody: {\"\xC3\xA9\":2}\n";
  for (std::size_t piece : {1u, 2u, 7u, 1000u})
    EXPECT_EQ(describe(framesOf(stream, piece)), expected) << piece;
}

TEST(MessageFraming, AHeaderThatCannotBeReadIsReportedAndTheNextMessageStillRead) {
  struct Case {
    std::string stream;
    std::string frames;
  };
  for (const Case& c : std::vector<Case>{
           {"Content-Length: x\r\n\r\n" + framed("{}"),
            "error: Content-Length is not a number\nbody: {}\n"},
           {"Content-Type: a\r\n\r\n" + framed("{}"),
            "error: a header without Content-Length\nbody: {}\n"},
           {"garbage\r\n\r\nstray bytesContent-Length: 2\r\n\r\n{}",
            "error: a header line without ':'\nbody: {}\n"},
           {"Content-Length: -1\r\n\r\n" + framed("1"),
            "error: Content-Length is not a number\nbody: 1\n"},
           {std::string(9000, 'x') + framed("{}"),
            "error: a header longer than 8192 bytes\nbody: {}\n"},
       }) {
    EXPECT_EQ(describe(framesOf(c.stream, 5)), c.frames) << c.stream.substr(0, 60);
  }
}

TEST(MessageFraming, ABodyTooLargeIsSkippedWhole) {
  const std::string stream =
      "Content-Length: " + std::to_string(MessageFraming::longestBody + 1) + "\r\n\r\n";
  MessageFraming framing;
  framing.feed(stream);
  std::optional<Frame> refused = framing.next();
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->malformed);
  // The skipped bytes never gather in memory.
  framing.feed(std::string(1 << 20, ' '));
  EXPECT_EQ(framing.held(), 0u);
  EXPECT_FALSE(framing.next());
}

}  // namespace
