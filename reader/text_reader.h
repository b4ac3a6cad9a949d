#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "reader/layout_tree.h"
#include "reader/parser.h"
#include "reader/scanner.h"
#include "reader/text_input.h"

// A layout description held in memory, read exactly as the converter reads a
// file: through text mode, the same scanner and the same parser. Everything
// that reads a description other than the converter's own run comes in here.

// One token as the scanner delivered it, with its place in the text that
// textModeText gives for the same bytes.
struct ReadToken {
  std::int32_t code = 0;
  std::int32_t value = 0;   // the scanner's value after the token
  std::int64_t offset = 0;  // where its first byte stands in that text
  std::int32_t length = 0;  // how many bytes it took
  bool atEnd = false;       // the end of input, as opposed to a NUL byte
};

// A description read: its tree and how the parse ended.
struct ReadDescription {
  std::int32_t result = ParseAccepted;
  // Held on acceptance, and after a syntax error at the first token after a
  // complete description.
  DescriptionTree tree;
  // The last token the parser asked for: the refused one after an error.
  ReadToken stop;
  // After a syntax error, every token the grammar accepts where stop stands.
  std::vector<ExpectedToken> expected;
  // The scanner's fatal message when reading could not go on, else null; the
  // input then ended there for the parser.
  const char* failure = nullptr;
};

class TextReader {
 public:
  // The bytes must outlive the reader.
  explicit TextReader(std::string_view bytes);
  // Reads what the source delivers, as the converter reads its stream.
  explicit TextReader(std::unique_ptr<ByteSource> source);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Scans the next token, as the converter's scanner does for a file.
  std::int32_t nextToken();
  const ReadToken& lastToken() const { return last_; }

  // Parses the description from the tokens still to come, handing each token
  // the parser asks for to observe. Prints nothing: parseErrorMessage gives
  // the converter's words.
  ReadDescription parse(const std::function<void(const ReadToken&)>& observe = {});

  // The scanner's fatal message when reading could not go on, else null; the
  // reader then delivers only the end of input.
  const char* failure() const;

 private:
  TextInput input_;
  std::unique_ptr<ScanBuffer> buffer_;
  ReadToken last_;
};

// Reads the description in bytes, read whole.
ReadDescription readDescription(std::string_view bytes,
                                const std::function<void(const ReadToken&)>& observe = {});
