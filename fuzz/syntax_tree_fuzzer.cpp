// The syntax tree holds every byte once and reads as the converter reads:
// printed back it is the input, and its first error is where the converter's
// parser stops, with the same expected tokens.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reader/parser.h"
#include "reader/syntax_tree.h"
#include "reader/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SyntaxTree tree = parseSyntaxTree(bytes);
  if (printSyntaxTree(tree) != bytes) std::abort();
  std::size_t at = 0;
  for (const SyntaxToken& t : tree.tokens) {
    if (t.bytes.begin != at || t.bytes.end < at) std::abort();
    at = t.bytes.end;
  }
  for (const SyntaxNode& n : tree.nodes) {
    const ByteSpan span = tree.span(n);
    if (span.begin > span.end || span.end > bytes.size()) std::abort();
  }
  const ReadDescription read = readDescription(bytes);
  if ((read.result == ParseAccepted) != tree.errors.empty()) std::abort();
  if (read.result == ParseSyntaxError || read.result == ParseMemoryExhausted) {
    const SyntaxError& first = tree.errors.front();
    if (tree.tokens[first.token].text != static_cast<std::size_t>(read.stop.offset)) std::abort();
    if (read.result == ParseSyntaxError && first.expected != read.expected) std::abort();
  }
  return 0;
}
