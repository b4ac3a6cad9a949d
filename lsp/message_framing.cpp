#include "lsp/message_framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The body's length from a header's lines, or the reason there is none.
bool readHeader(std::string_view header, std::size_t& length, std::string& error) {
  bool found = false;
  while (!header.empty()) {
    const std::size_t end = header.find("\r\n");
    std::string_view line = header.substr(0, end);
    header.remove_prefix(end == std::string_view::npos ? header.size() : end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      error = "a header line without ':'";
      return false;
    }
    if (!sameName(trimmed(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::size_t n = 0;
    auto [stop, failure] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (failure != std::errc() || stop != value.data() + value.size() || value.empty()) {
      error = "Content-Length is not a number";
      return false;
    }
    length = n;
    found = true;
  }
  if (!found) error = "a header without Content-Length";
  return found;
}

}  // namespace

void MessageFraming::feed(std::string_view bytes) {
  if (skipping_ > 0) {
    const std::size_t dropped = std::min(skipping_, bytes.size());
    skipping_ -= dropped;
    bytes.remove_prefix(dropped);
  }
  // Read bytes are dropped before new ones are added, so the buffer holds at most one frame.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<Frame> MessageFraming::next() {
  constexpr std::string_view headerName = "Content-Length:";
  if (resyncing_) {
    // After a header that cannot be read, where its body ends is unknown:
    // the next message starts at the next Content-Length.
    const std::size_t resumed = buffer_.find(headerName, start_);
    if (resumed == std::string::npos) {
      start_ = std::max(start_, buffer_.size() - std::min(buffer_.size(), headerName.size() - 1));
      return std::nullopt;
    }
    start_ = resumed;
    resyncing_ = false;
  }
  const std::string_view unread = std::string_view(buffer_).substr(start_);
  if (!bodyLength_) {
    const std::size_t end = unread.find("\r\n\r\n");
    if (end == std::string_view::npos && unread.size() <= longestHeader) return std::nullopt;
    Frame refused{true, {}, "a header longer than " + std::to_string(longestHeader) + " bytes"};
    if (end == std::string_view::npos || end > longestHeader) {
      start_ += 1;
      resyncing_ = true;
      return refused;
    }
    std::size_t length = 0;
    if (!readHeader(unread.substr(0, end + 2), length, refused.error)) {
      start_ += 1;
      resyncing_ = true;
      return refused;
    }
    start_ += end + 4;
    if (length > longestBody) {
      const std::size_t held = buffer_.size() - start_;
      const std::size_t dropped = std::min(held, length);
      start_ += dropped;
      skipping_ = length - dropped;
      refused.error = "a body of " + std::to_string(length) + " bytes, more than is read";
      return refused;
    }
    bodyLength_ = length;
  }
  if (buffer_.size() - start_ < *bodyLength_) return std::nullopt;
  Frame frame;
  frame.body = buffer_.substr(start_, *bodyLength_);
  start_ += *bodyLength_;
  bodyLength_.reset();
  return frame;
}

std::string framed(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message += body;
  return message;
}
