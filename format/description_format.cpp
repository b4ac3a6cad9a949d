#include "format/description_format.h"

#include <cctype>

#include "reader/parser.h"
#include "reader/text_input.h"
#include "reader/text_mode_offsets.h"
#include "reader/text_reader.h"

namespace {

bool isKeyword(std::int32_t code) {
  return code == MONITOR || code == WINDOW || code == HSTACK || code == VSTACK;
}
bool isElementStart(std::int32_t code) {
  return code == WINDOW || code == HSTACK || code == VSTACK;
}

struct Comment {
  std::size_t newlinesBefore;  // since the token or comment before it
  std::string_view text;       // from '#', without the blanks that end its line
};

// The comments between two tokens, and the newlines after the last of them.
struct Gap {
  std::vector<Comment> comments;
  std::size_t newlinesAfter = 0;
};

Gap readGap(std::string_view gap) {
  Gap result;
  std::size_t newlines = 0;
  for (std::size_t i = 0; i < gap.size();) {
    if (gap[i] == '#') {
      std::size_t end = gap.find('\n', i);
      if (end == std::string_view::npos) end = gap.size();
      std::string_view text = gap.substr(i, end - i);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
      result.comments.push_back({newlines, text});
      newlines = 0;
      i = end;
      continue;
    }
    if (gap[i] == '\n') ++newlines;
    ++i;
  }
  result.newlinesAfter = newlines;
  return result;
}

struct ReadTokenPlace {
  std::int32_t code;
  std::size_t offset;  // in the text-mode text
  std::size_t length;
};

class Formatter {
 public:
  Formatter(std::string_view text, const std::vector<ReadTokenPlace>& tokens, std::size_t readEnd,
            const FormatOptions& options)
      : text_(text), tokens_(tokens), readEnd_(readEnd), options_(options) {
    matchParentheses();
  }

  // The formatted text in text-mode form, and where each token starts in it.
  std::string run(std::vector<std::size_t>& starts) {
    std::vector<bool> joinedAt;  // for each open '(' on the way: its stack is on one line
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const ReadTokenPlace& t = tokens_[i];
      const Gap gap = readGap(text_.substr(gapStart(i), t.offset - gapStart(i)));
      const bool inJoined = !joinedAt.empty() && joinedAt.back();
      const std::size_t depth = joinedAt.size();
      Place place = Place::Space;
      std::size_t indent = 2 * depth + 2;  // a token that continues a line broken by a comment
      if (i == 0) {
        place = Place::Start;
        indent = 0;
      } else if (t.code == MONITOR) {
        place = Place::Break;
        indent = 0;
      } else if (isElementStart(t.code) && depth > 0 && !inJoined) {
        place = Place::Break;
        indent = 2 * depth;
      } else if (t.code == RPAREN && !inJoined) {
        place = Place::Break;
        indent = 2 * (depth - 1);
      }
      // Comments on lines of their own stand where the elements of this level do.
      const std::size_t commentIndent =
          place == Place::Break && t.code != RPAREN ? indent : 2 * depth;
      const bool broken = writeComments(gap, commentIndent);
      if (place == Place::Break || broken) {
        lineEnd(gap.newlinesAfter >= 2);
        out_.append(indent, ' ');
      } else if (place == Place::Space) {
        out_ += ' ';
      }
      starts.push_back(out_.size());
      writeToken(t);
      if (t.code == LPAREN) joinedAt.push_back(fitsOnOneLine(i));
      if (t.code == RPAREN && !joinedAt.empty()) joinedAt.pop_back();
    }
    writeComments(
        readGap(text_.substr(gapStart(tokens_.size()), readEnd_ - gapStart(tokens_.size()))), 0);
    lineEnd(false);
    return out_;
  }

 private:
  enum class Place { Start, Space, Break };

  std::size_t gapStart(std::size_t i) const {
    return i == 0 ? 0 : tokens_[i - 1].offset + tokens_[i - 1].length;
  }

  void matchParentheses() {
    closing_.assign(tokens_.size(), 0);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (tokens_[i].code == LPAREN) open.push_back(i);
      if (tokens_[i].code == RPAREN && !open.empty()) {
        closing_[open.back()] = i;
        open.pop_back();
      }
    }
  }

  // A stack of windows alone, with no comment inside, whose line stays within the width.
  bool fitsOnOneLine(std::size_t open) const {
    const std::size_t close = closing_[open];
    std::size_t column = out_.size() - lineStart();
    for (std::size_t k = open + 1; k <= close; ++k) {
      const ReadTokenPlace& t = tokens_[k];
      if (t.code == HSTACK || t.code == VSTACK) return false;
      if (text_.substr(gapStart(k), t.offset - gapStart(k)).find('#') != std::string_view::npos)
        return false;
      column += 1 + t.length;
    }
    return column <= options_.lineWidth;
  }

  std::size_t lineStart() const {
    const std::size_t newline = out_.rfind('\n');
    return newline == std::string::npos ? 0 : newline + 1;
  }

  // Ends the line, with an empty line after it when asked, unless nothing is written yet.
  void lineEnd(bool emptyLine) {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    if (out_.empty()) return;
    out_ += '\n';
    if (emptyLine) out_ += '\n';
  }

  // Writes the comments of a gap: one that followed a token on its line stays
  // at its end, the others on lines of their own, an empty line kept before
  // them where there was one. True when any was written: what follows then
  // starts a new line, which the caller ends this one for.
  bool writeComments(const Gap& gap, std::size_t indent) {
    for (const Comment& c : gap.comments) {
      if (c.newlinesBefore == 0 && !out_.empty()) {
        out_ += ' ';
      } else {
        lineEnd(c.newlinesBefore >= 2);
        out_.append(indent, ' ');
      }
      out_ += c.text;
    }
    return !gap.comments.empty();
  }

  void writeToken(const ReadTokenPlace& t) {
    std::string_view written = text_.substr(t.offset, t.length);
    if (!isKeyword(t.code) || options_.keywordCase == KeywordCase::Keep) {
      out_ += written;
      return;
    }
    for (char c : written) {
      const auto byte = static_cast<unsigned char>(c);
      out_ += static_cast<char>(options_.keywordCase == KeywordCase::Upper ? std::toupper(byte)
                                                                           : std::tolower(byte));
    }
  }

  std::string_view text_;
  const std::vector<ReadTokenPlace>& tokens_;
  std::size_t readEnd_;
  const FormatOptions& options_;
  std::vector<std::size_t> closing_;
  std::string out_;
};

}  // namespace

std::optional<KeywordCase> keywordCaseNamed(std::string_view name) {
  if (name == "upper") return KeywordCase::Upper;
  if (name == "lower") return KeywordCase::Lower;
  if (name == "keep") return KeywordCase::Keep;
  return std::nullopt;
}

std::optional<FormattedDescription> formatDescription(std::string_view bytes,
                                                      const FormatOptions& options) {
  std::vector<ReadTokenPlace> tokens;
  const ReadDescription read = readDescription(bytes, [&](const ReadToken& t) {
    if (t.code != 0)
      tokens.push_back(
          {t.code, static_cast<std::size_t>(t.offset), static_cast<std::size_t>(t.length)});
  });
  if (read.result != ParseAccepted || read.failure != nullptr) return std::nullopt;
  const ReadToken& stop = read.stop;

  const std::string text = textModeText(bytes);
  const TextModeOffsets offsets(bytes);
  // A NUL byte ends the input for the parser; the converter reads nothing after it.
  const std::size_t readEnd = stop.atEnd ? text.size() : static_cast<std::size_t>(stop.offset);
  std::vector<std::size_t> starts;
  const std::string formatted = Formatter(text, tokens, readEnd, options).run(starts);

  FormattedDescription result;
  const bool crlf = offsets.crlfLines();
  std::size_t newlines = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < formatted.size(); ++i) {
    for (; next < starts.size() && starts[next] == i; ++next) {
      result.tokens.push_back({offsets.byteOffset(tokens[next].offset), i + (crlf ? newlines : 0),
                               tokens[next].length});
    }
    if (formatted[i] == '\n') {
      ++newlines;
      if (crlf) result.bytes += '\r';
    }
    result.bytes += formatted[i];
  }
  const std::size_t unread = stop.atEnd ? offsets.readEnd() : offsets.byteOffset(readEnd);
  result.tokens.push_back({unread, result.bytes.size(), 0});
  result.bytes.append(bytes.substr(unread));
  return result;
}
