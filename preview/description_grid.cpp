#include "preview/description_grid.h"

#include <cstdio>
#include <memory>

#include "layout/placement_list.h"
#include "layout/stack_division.h"
#include "output/grid_writer.h"
#include "reader/layout_tree.h"
#include "reader/parser.h"
#include "reader/scanner.h"

namespace {

// Remembers where the last token handed to the parser stood: the parser stops
// at the first token it cannot take and asks for none after it.
struct TrackedScanner {
  ScanBuffer* buffer;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  bool atEnd = false;

  static std::int32_t next(void* self) {
    auto* s = static_cast<TrackedScanner*>(self);
    std::int32_t code = scanToken(*s->buffer);
    s->atEnd = code == 0 && s->buffer->held == 0;
    s->offset = s->buffer->tokenOffset();
    s->length = s->buffer->position - s->buffer->tokenStart;
    return code;
  }
};

// Bytes that a terminal would not show plainly are written as \xNN; a tab stays,
// so that the caret line below the source line lines up with it.
std::string shown(const std::string& token) {
  std::string text;
  for (unsigned char c : token) {
    if ((c >= 0x20 && c < 0x7f) || c == '\t') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

std::string locate(const std::string& text, const std::string& path, const TrackedScanner& at, const char* what) {
  std::size_t offset = at.atEnd ? text.size() : static_cast<std::size_t>(at.offset);
  std::size_t lineStart = offset == 0 ? 0 : text.rfind('\n', offset - 1);
  lineStart = lineStart == std::string::npos || offset == 0 ? 0 : lineStart + 1;
  std::size_t line = 1;
  for (std::size_t i = 0; i < lineStart; ++i) line += text[i] == '\n';
  std::size_t lineEnd = text.find('\n', lineStart);
  std::string source = text.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
  std::string caret;
  for (std::size_t i = lineStart; i < offset; ++i) caret += text[i] == '\t' ? '\t' : ' ';
  std::string token = at.atEnd ? "end of input" : shown(text.substr(offset, static_cast<std::size_t>(at.length)));
  return path + ":" + std::to_string(line) + ":" + std::to_string(offset - lineStart + 1) + ": " + what + " at " +
         token + "\n" + shown(source) + "\n" + caret + "^";
}

// The description as the scanner sees it, CR LF read as LF and cut at a byte 26,
// so that offsets of tokens point into it.
std::string textModeText(const std::string& bytes) {
  TextInput input(std::make_unique<MemorySource>(bytes));
  std::string text;
  unsigned char block[8192];
  while (std::size_t n = input.readBlock(block, sizeof block)) text.append(reinterpret_cast<char*>(block), n);
  return text;
}

}  // namespace

bool descriptionToGrid(const std::string& bytes, const std::string& path, std::string& grid, std::string& error) {
  const std::string text = textModeText(bytes);
  TextInput input(std::make_unique<MemorySource>(bytes));
  std::unique_ptr<ScanBuffer> buffer = createScanBuffer(&input);
  TrackedScanner scanner{buffer.get()};
  descriptionRoot = nullptr;
  std::int32_t result = parseTokens(TrackedScanner::next, &scanner);
  bool done = result == ParseAccepted;
  if (!done) {
    error = locate(text, path, scanner, result == ParseSyntaxError ? "syntax error" : "nesting too deep");
  }
  for (const MonitorEntry* e = descriptionRoot; done && e != nullptr; e = e->next) {
    LayoutStatus status = layoutMonitor(*e);
    if (status != LayoutStatus::Done) {
      error = "monitor " + std::to_string(e->monitor) +
              (status == LayoutStatus::TooFine ? " is divided too finely for exact 32-bit fractions"
                                               : ": out of memory while dividing it");
      done = false;
    }
  }
  if (done) {
    TextOutput out(grid);
    writeGridText(out, PlacementList);
    out.finish();
  }
  freeDescription(descriptionRoot);
  descriptionRoot = nullptr;
  PlacementList.clear();
  return done;
}
