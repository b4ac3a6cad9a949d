#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "reader/scanner.h"
#include "reader/text_input.h"

// A layout description held in memory, read exactly as the converter reads a
// file: through text mode, the same scanner and the same parser. Everything
// that reads a description other than the converter's own run comes in here.

// One token as the scanner delivered it, with its place in the text that
// textModeText gives for the same bytes.
struct ReadToken {
  std::int32_t code = 0;
  std::int32_t value = 0;   // tokenValue after the token
  std::int64_t offset = 0;  // where its first byte stands in that text
  std::int32_t length = 0;  // how many bytes it took
  bool atEnd = false;       // the end of input, as opposed to a NUL byte
};

class TextReader {
 public:
  // The bytes must outlive the reader.
  explicit TextReader(std::string_view bytes);
  // Reads what the source delivers, as the converter reads its stream.
  explicit TextReader(std::unique_ptr<ByteSource> source);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Scans the next token, as nextToken does for a file.
  std::int32_t nextToken();
  const ReadToken& lastToken() const { return last_; }

  // Parses the description from the tokens still to come into descriptionRoot,
  // which must hold no tree, and hands each token the parser asks for to
  // observe. Prints nothing: parseErrorMessage gives the converter's words.
  std::int32_t parse(const std::function<void(const ReadToken&)>& observe = {});

  // The scanner's fatal message when reading could not go on, else null; the
  // reader then delivers only the end of input.
  const char* failure() const;

 private:
  TextInput input_;
  std::unique_ptr<ScanBuffer> buffer_;
  ReadToken last_;
};
