#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The base protocol's framing: a header of "Name: value" lines ended by an
// empty line, Content-Length among them, then that many bytes of JSON. Bytes
// come in as they are read, in pieces of any size.

struct Frame {
  bool malformed = false;  // a header that cannot be read: error says why, body is empty
  std::string body;
  std::string error;
};

class MessageFraming {
 public:
  // A header longer than this is not one; a body longer than this is skipped.
  static constexpr std::size_t longestHeader = 8192;
  static constexpr std::size_t longestBody = std::size_t{1} << 30;

  void feed(std::string_view bytes);
  // The next whole frame, or nothing until more bytes come.
  std::optional<Frame> next();
  // Bytes held that are not yet a whole frame.
  std::size_t held() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;                  // where unread bytes begin in buffer_
  std::size_t skipping_ = 0;               // bytes of a refused body still to drop
  std::optional<std::size_t> bodyLength_;  // once a header has been read
  bool resyncing_ = false;  // looking for the next header after one that cannot be read
};

// A message with its header, ready to write.
std::string framed(std::string_view body);
