#include "reader/utf8_text.h"

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

char32_t decode(std::string_view bytes, std::size_t length) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (length == 1) return first;
  char32_t value = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return value;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80) return 1;
  const std::size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                             : first >= 0xE0 && first <= 0xEF ? 3
                             : first >= 0xF0 && first <= 0xF4 ? 4
                                                              : 0;
  if (length == 0 || bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(bytes[i]))) return 0;
  }
  const char32_t value = decode(bytes, length);
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  return length;
}

char32_t utf8Value(std::string_view bytes, std::size_t length) { return decode(bytes, length); }

bool showsPlainly(std::string_view bytes, std::size_t length) {
  const char32_t c = decode(bytes, length);
  if (c == '\t') return true;
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;
  const bool invisible = c == 0xAD || c == 0xFEFF || (c >= 0x200B && c <= 0x200F) ||
                         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F);
  return !invisible;
}
