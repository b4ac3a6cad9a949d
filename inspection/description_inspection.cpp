/*
 * Reads a description, collects diagnostics about it and keeps what is needed to show its windows
 * and write its grid file. The constructor does the work: TokenPlaces notes offsets while the
 * parser takes tokens, and the parser's result then leads either to one report of why reading
 * stopped, to a second parse that words the syntax errors, or to the layout and its checks.
 * Clauses, stacks and windows are tied to their offsets by counting alone, so the later walks have
 * to follow the order in which the text names them. The public methods afterwards read the stored
 * placements and monitors.
 */
#include "inspection/description_inspection.h"

#include <algorithm>
#include <cctype>

#include "inspection/close_word.h"
#include "inspection/stack_room.h"
#include "inspection/syntax_hints.h"
#include "inspection/typing_hints.h"
#include "inspection/window_checks.h"
#include "layout/description_layout.h"
#include "output/grid_writer.h"
#include "reader/keyword_names.h"
#include "reader/layout_tree.h"
#include "reader/parser.h"
#include "reader/scanner.h"
#include "reader/source_location.h"
#include "reader/syntax_tree.h"
#include "reader/text_input.h"
#include "reader/text_mode_offsets.h"
#include "reader/text_reader.h"

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view keywords[] = {"MONITOR", "HSTACK", "VSTACK", "WINDOW"};

// A piece of the input in quotes, as messages cite it. Appended piece by
// piece: GCC 12 warns falsely of a literal joined to a string in release builds.
std::string quoted(std::string_view text) {
  std::string cited(1, '\'');
  cited += shortShownText(text);
  cited += '\'';
  return cited;
}

bool isNumber(std::int32_t code) { return code == NUMBER || code == FIXED_NUMBER; }
bool isStackKeyword(std::int32_t code) { return code == HSTACK || code == VSTACK; }

// How messages name a token the grammar expected.
std::string expectedName(const ExpectedToken& t) {
  // An empty name means the token is no keyword, and the switch below names it instead.
  if (const std::string_view keyword = keywordName(t.code); !keyword.empty())
    return std::string(keyword);
  switch (t.code) {
    case LPAREN:
      return "'('";
    case RPAREN:
      return "')'";
    case NUMBER:
    case FIXED_NUMBER:
      // One number token serves three constructs, so the construct it was expected in decides the
      // wording.
      switch (t.in) {
        case Construct::Monitor:
          return "the monitor's number";
        case Construct::Window:
          return "the window's number";
        default:
          return "the stack's number";
      }
    default:
      return "the end of input";
  }
}

// What the parser would have taken where it stopped, as a message says it.
std::string expectedText(const std::vector<ExpectedToken>& expected) {
  if (expected.size() == 1 && expected.front().code == MONITOR)
    return "a description starts with MONITOR";
  std::vector<std::string> names;
  for (const ExpectedToken& t : expected) {
    // Only the name just before is compared, so the two number tokens merge when they stand side
    // by side in the list.
    std::string name = expectedName(t);
    // A plain and a fixed number are one thing to the reader.
    if (names.empty() || names.back() != name) names.push_back(std::move(name));
  }
  std::string text = "expected ";
  // The last name is joined with "or", those before it with commas: three names read "expected A,
  // B or C".
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Both the code and the construct have to match: a number expected in a window does not count as
// one expected in a monitor clause.
bool expects(const std::vector<ExpectedToken>& expected, std::int32_t code, Construct in) {
  return std::find(expected.begin(), expected.end(), ExpectedToken{code, in}) != expected.end();
}

// What the reader saw of the tokens the parser asked for: the places the
// checks point at, and the stacks still open.
class TokenPlaces {
 public:
  // The offsets of the tokens index this text, so it has to be the same text-mode text the
  // parser's tokens are counted in, and it has to outlive this object.
  TokenPlaces(std::string_view text, DescriptionInspection::Places& places,
              DiagnosticList& diagnostics)
      : text_(text), places_(places), diagnostics_(diagnostics) {}

  // Called once for each token, in the order the parser takes them. The token before is enough to
  // tell whose number is being read, because a number directly follows its keyword. What is left
  // in open_ when parsing stops is what tooDeep() works from.
  void take(const ReadToken& t) {
    previous_ = current_;
    current_ = t.code;
    const auto offset = static_cast<std::size_t>(t.offset);
    if (t.atEnd) {
      current_ = 0;
      return;
    }
    if (isNumber(t.code)) {
      checkNumber(t);
      if (previous_ == MONITOR) monitor_ = t.value;
      // A stack's number comes before its '(', so no open stack at this point means the number
      // belongs to the stack of the monitor clause itself.
      if (isStackKeyword(previous_) && open_.empty()) checkMonitorStackNumber(t);
      if (previous_ == WINDOW && !places_.windows.empty()) {
        DescriptionInspection::Span& window = places_.windows.back();
        // Stretches the window's span from its keyword to the end of its number: a keyword at 10
        // with a two-digit number at 17 gets the length 17 + 2 - 10 = 9.
        window.length = offset + static_cast<std::size_t>(t.length) - window.offset;
      }
    }
    if (t.code == WINDOW || isStackKeyword(t.code)) {
      // A nested stack counts as an element of the stack around it, since its own '(' has not been
      // pushed yet. The stack of a monitor clause counts nowhere.
      if (!open_.empty()) ++open_.back().elements;
      if (t.code == WINDOW) places_.windows.push_back({offset, static_cast<std::size_t>(t.length)});
      // checkTree() finds these offsets again by counting stacks, so one entry is needed for each
      // stack keyword, in the order of the text.
      if (isStackKeyword(t.code)) places_.stacks.push_back(offset);
    }
    if (t.code == MONITOR) places_.clauses.push_back(offset);
    if (t.code == LPAREN) open_.push_back({offset, 0});
    if (t.code == RPAREN && !open_.empty()) {
      open_.pop_back();
      // A clause is complete when its outermost stack closes.
      if (open_.empty()) ++completedClauses_;
    }
  }

  // The limit of the parser's depth that a refused token met, in the terms
  // a description is written in.
  std::string tooDeep() const {
    // The limit is one of depth, which elements, nesting and earlier clauses all use up, so the
    // largest of the three is named and a tie goes to the one tested first. Three open stacks
    // holding 50 elements in all compare 50 with 2 * 3 = 6 and are reported as too many elements;
    // 40 open stacks of one element each compare 40 with 80 and are reported as nested too deeply.
    std::size_t elements = 0;
    for (const OpenStack& s : open_) elements += s.elements;
    const std::size_t nesting = 2 * open_.size();
    if (elements >= nesting && elements >= completedClauses_) {
      return "too many elements: the converter accepts at most " +
             std::to_string(mostElementsInOneStack) +
             " in the stack of a monitor clause, fewer when stacks are nested or clauses come "
             "before it";
    }
    if (nesting >= completedClauses_) {
      return "stacks nested too deeply: the converter accepts at most " +
             std::to_string(mostNestedStacks) +
             " stacks inside each other, fewer beside other elements";
    }
    return "too many monitor clauses: the converter accepts at most " +
           std::to_string(mostMonitorClauses) + ", fewer with larger stacks";
  }

 private:
  struct OpenStack {
    std::size_t offset;  // of its '('
    std::size_t elements;
  };

  // Works on the digits as written, because t.value has already wrapped around and no longer shows
  // that the number was too large.
  void checkNumber(const ReadToken& t) {
    std::string_view digits =
        text_.substr(static_cast<std::size_t>(t.offset), static_cast<std::size_t>(t.length));
    if (t.code == FIXED_NUMBER) digits.remove_suffix(1);
    // Without leading zeros the length tells the size. A number of zeros alone gives npos, which
    // min() turns into the full length, leaving an empty string that is below both bounds.
    std::string_view significant =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    // More digits mean a larger number, and with equally many the order of the strings is the
    // order of the numbers. 0002147483648 loses its zeros, has ten digits like the bound and
    // equals it, so it counts as reached.
    auto atLeast = [&](std::string_view bound) {
      return significant.size() > bound.size() ||
             (significant.size() == bound.size() && significant >= bound);
    };
    if (!atLeast("2147483648") || !diagnostics_.wants(DiagnosticKind::WrappedNumber)) return;
    const std::string read = std::to_string(t.value);
    const std::string shown = quoted(significant);
    diagnostics_.add(DiagnosticKind::WrappedNumber, static_cast<std::size_t>(t.offset),
                     atLeast("4294967296")
                         ? "the converter reads " + shown + " as " + read +
                               ": numbers wrap around modulo 4294967296"
                         : "the converter reads " + shown + " as " + read +
                               ": numbers from 2147483648 on become negative 32-bit values");
  }

  // A monitor's own stack fills the monitor whatever its number says.
  void checkMonitorStackNumber(const ReadToken& t) {
    // Relies on take() having stored the clause's monitor number before its stack is met.
    if (!diagnostics_.wants(DiagnosticKind::IgnoredNumber)) return;
    const auto offset = static_cast<std::size_t>(t.offset);
    diagnostics_.add(DiagnosticKind::IgnoredNumber, offset,
                     quoted(text_.substr(offset, static_cast<std::size_t>(t.length))) +
                         " is ignored: the stack of a monitor clause always fills the whole "
                         "monitor, here monitor " +
                         std::to_string(monitor_));
  }

  std::string_view text_;
  DescriptionInspection::Places& places_;
  DiagnosticList& diagnostics_;
  // The innermost open stack is last.
  std::vector<OpenStack> open_;
  std::size_t completedClauses_ = 0;
  std::int32_t monitor_ = 0;    // the number of the monitor clause being read
  // 0 once the end of input is taken; -1 here and below while there is no such token yet.
  std::int32_t current_ = -1;   // the token taken last
  std::int32_t previous_ = -1;  // and the one before it
};

// A syntax error the tree found, as the check says it and mends it, in the
// text the checks read.
struct SyntaxErrorReport {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string message;
  std::optional<std::size_t> innermostOpen;  // the '(' of the innermost open stack, for a note
  std::vector<Fix> fixes;
};

// Puts a syntax error into words and offers edits for it. The tree's spans count bytes of the file
// while diagnostics and fixes count positions in the text-mode text, so spans go through offsets_
// before they are used. The tree and the text are borrowed and have to outlive this object.
class SyntaxErrorWords {
 public:
  SyntaxErrorWords(const SyntaxTree& tree, std::string_view text)
      : tree_(tree), offsets_(tree.bytes), text_(text) {}

  // Tries the most telling explanation first and returns at the first that fits: end of input, a
  // hint from the syntax, a hint about typing, a misspelt keyword, and last the plain list of what
  // was expected. The fix that closes open stacks is added before these, so it stays whichever of
  // them answers.
  SyntaxErrorReport report(const SyntaxError& e) const {
    const SyntaxToken& t = tree_.tokens[e.token];
    SyntaxErrorReport r;
    r.offset = t.text;
    r.length = textLength(t.bytes);
    const std::uint32_t previous = tree_.previousToken(e.token);
    // Where what is open is closed: after the last token, or before the clause that follows.
    const std::size_t closeAt = t.kind == TokenKind::End
                                    ? (previous == noIndex ? 0 : textEnd(tree_.tokens[previous]))
                                    : t.text;
    if (e.openStack != noIndex && (t.kind == TokenKind::End || t.kind == TokenKind::Monitor)) {
      r.innermostOpen = tree_.tokens[tree_.nodes[e.openStack].open].text;
      // Three open stacks give ") ) )". A length of 0 makes the fix an insertion: after a blank at
      // the end of input, or followed by a line break before the next MONITOR.
      std::string closing;
      for (std::uint32_t k = 0; k < e.openStacks; ++k) closing += k == 0 ? ")" : " )";
      const std::string title = e.openStacks == 1
                                    ? "Close the open stack"
                                    : "Close the " + std::to_string(e.openStacks) + " open stacks";
      r.fixes.push_back(
          {title, closeAt, 0, t.kind == TokenKind::End ? " " + closing : closing + "\n"});
    }
    if (t.kind == TokenKind::End) {
      // The end of input is shown just after the last thing written, not on the blank lines after
      // it.
      r.offset = std::min(r.offset, text_.find_last_not_of(" \t\r\n") + 1);
      // In a text of blanks alone find_last_not_of() gives npos, and adding 1 wraps to 0, the
      // start of the text.
      if (e.openStacks > 0) {
        r.message = "syntax error at end of input: " + std::to_string(e.openStacks) +
                    (e.openStacks == 1 ? " stack is" : " stacks are") + " still open";
      } else {
        r.message = "syntax error at end of input: " + expectedText(e.expected);
      }
      return r;
    }
    if (const std::optional<SyntaxHint> hint = syntaxHint(tree_, e)) {
      // The hint's spans are in bytes of the file and are converted here and for the fix below.
      r.offset = offsets_.textOffset(hint->quoted.begin);
      r.length = textLength(hint->quoted);
      r.message = "syntax error at " +
                  (hint->shown.empty() ? quoted(text_.substr(r.offset, r.length)) : hint->shown) +
                  ": " + hint->text;
      // A hint without a title has no edit to offer.
      if (!hint->fixTitle.empty()) {
        r.fixes.push_back({hint->fixTitle, offsets_.textOffset(hint->fixSpan.begin),
                           textLength(hint->fixSpan), hint->fixText});
      }
      return r;
    }
    // Codes up to 255 stand for single characters, such as the '!' tested below, rather than for a
    // keyword or a number.
    if (t.code <= 255) {
      if (const std::optional<TypingHint> hint = typingHint(text_, t.text)) {
        r.offset = hint->offset;
        r.length = hint->length;
        r.message = "syntax error at " + quoted(text_.substr(hint->offset, hint->length)) + ": " +
                    hint->text;
        // A fixed size written apart from its '!': the blanks go.
        if (t.code == '!' && previous != noIndex && tree_.tokens[previous].code == NUMBER) {
          // In "42 !" the number ends at 2 and the '!' stands at 3, so one character from 2 on is
          // removed. Anything but blanks between the two would be deleted with them, so the fix is
          // then not offered.
          const std::size_t numberEnd = textEnd(tree_.tokens[previous]);
          const std::string number(tree_.textOf(tree_.tokens[previous]));
          if (onlyBlanksBetween(previous, e.token)) {
            r.fixes.push_back(
                {"Write " + number + "! as one fixed size", numberEnd, t.text - numberEnd, ""});
          }
        }
        return r;
      }
    }
    const ByteSpan word = tree_.wordAt(e.token);
    if (t.code <= 255 && word.size() > 0) {
      // The scanner takes a mistyped keyword letter by letter; show the word.
      const std::string_view written =
          std::string_view(tree_.bytes).substr(word.begin, word.size());
      r.length = textLength(word);
      r.message = "syntax error at " + quoted(written);
      // "windw" is one edit from WINDOW once case is ignored, and inCaseOf() then makes the
      // replacement "window". When no keyword is close, or two are equally close, the message
      // lists what was expected instead.
      if (std::optional<std::string_view> keyword = closeWord(written, keywords)) {
        const std::string replacement = inCaseOf(*keyword, written);
        r.fixes.push_back({"Change '" + std::string(written) + "' to '" + replacement + "'",
                           r.offset, r.length, replacement});
        r.message += "; did you mean '" + std::string(*keyword) + "'?";
        return r;
      }
      r.message += ": " + expectedText(e.expected);
      return r;
    }
    r.message = "syntax error at " + quoted(tree_.textOf(t)) + ": ";
    if (t.code == FIXED_NUMBER && expects(e.expected, NUMBER, Construct::Monitor)) {
      r.message += "a monitor's number takes no '!'";
      // The '!' is the last character of the token: for "3!" at 8 the fix removes one character at
      // 8 + 2 - 1 = 9.
      r.fixes.push_back({"Remove the '!'", r.offset + r.length - 1, 1, ""});
      return r;
    }
    r.message += expectedText(e.expected);
    if (isNumber(t.code) && previous != noIndex && tree_.tokens[previous].code == RPAREN)
      r.message += "; a stack's number goes before its '('";
    return r;
  }

 private:
  // Converts both ends and subtracts, since the number of bytes in a span need not be its length
  // in the text.
  std::size_t textLength(ByteSpan span) const {
    return offsets_.textOffset(span.end) - offsets_.textOffset(span.begin);
  }
  std::size_t textEnd(const SyntaxToken& t) const { return t.text + textLength(t.bytes); }
  // Leaves out both ends, so neighbouring tokens count as having only blanks between them.
  bool onlyBlanksBetween(std::uint32_t from, std::uint32_t to) const {
    for (std::uint32_t i = from + 1; i < to; ++i) {
      if (tree_.tokens[i].kind != TokenKind::Whitespace) return false;
    }
    return true;
  }

  const SyntaxTree& tree_;
  const TextModeOffsets offsets_;
  std::string_view text_;
};

}  // namespace

DescriptionInspection::DescriptionInspection(std::string_view bytes,
                                             const std::map<std::int32_t, MonitorGeometry>& given) {
  // Set before anything else, because the token places, the offsets of the diagnostics and the
  // final locate() all refer to this text.
  text_ = textModeText(bytes);
  TokenPlaces seen(text_, places_, diagnostics_);
  ReadDescription read = readDescription(bytes, [&](const ReadToken& t) { seen.take(t); });
  tree_ = std::move(read.tree);
  const std::int32_t result = read.result;
  const ReadToken& stop = read.stop;
  std::size_t stopOffset = static_cast<std::size_t>(stop.offset);
  // The end of input is shown just after the last thing written, not on the blank lines after it.
  if (stop.atEnd) stopOffset = std::min(stopOffset, text_.find_last_not_of(" \t\r\n") + 1);
  // After a syntax error or a depth limit there is still a grid text to give, one written from
  // placements_ while it is empty. The branches below change this where it does not hold.
  writesGrid_ = result == ParseSyntaxError || result == ParseMemoryExhausted;
  // Tested before the result, since a token that cannot be read overrules whatever the parser
  // returned and leaves no grid text.
  if (read.failure != nullptr) {
    writesGrid_ = false;
    if (diagnostics_.wants(DiagnosticKind::UnreadableToken)) {
      diagnostics_.add(DiagnosticKind::UnreadableToken, stopOffset,
                       std::string("the description cannot be read on from here: ") + read.failure);
    }
  } else if (result == ParseSyntaxError) {
    // The first parse ends at one error; this one goes over the bytes again and can find several.
    checkSyntax(bytes);
  } else if (result == ParseMemoryExhausted) {
    if (diagnostics_.wants(DiagnosticKind::TooDeep))
      diagnostics_.add(DiagnosticKind::TooDeep, stopOffset, seen.tooDeep());
  } else if (result == ParseNoMemoryForRecord) {
    // Added without an offset, as no place in the text is to blame.
    if (diagnostics_.wants(DiagnosticKind::OutOfMemory)) {
      diagnostics_.addUnplaced(DiagnosticKind::OutOfMemory,
                               "out of memory while reading the description");
    }
  } else {
    DescriptionLayout layout = layoutDescription(tree_.first());
    if (layout.status == LayoutStatus::Done) {
      divided_ = writesGrid_ = true;
      placements_ = std::move(layout.placements);
      std::set<std::int32_t> used;
      // A set, so a monitor divided by several clauses is arranged once.
      for (const MonitorEntry* e = tree_.first(); e != nullptr; e = e->next)
        used.insert(e->monitor);
      // Has to come before the checks: checkStackRoom() is given the arranged monitors, and
      // rectOf() looks them up with at(), which throws for a number that is not there.
      monitors_ = arrangeMonitors(used, given);
      checkTree();
      checkStackRoom(diagnostics_, tree_.first(), monitors_, places_.stacks);
      checkPlacements();
    } else {
      // A status that is neither Done nor TooFine is reported as lack of memory. The layout names
      // the failing clause by its index, which the noted clause offsets share.
      const DiagnosticKind kind = layout.status == LayoutStatus::TooFine
                                      ? DiagnosticKind::TooFine
                                      : DiagnosticKind::OutOfMemory;
      if (diagnostics_.wants(kind))
        diagnostics_.add(kind, places_.clauses.at(layout.clause), layoutFailureText(layout));
    }
  }
  // Comes last, when the branches above have added their diagnostics.
  diagnostics_.locate(text_);
}

void DescriptionInspection::checkSyntax(std::string_view bytes) {
  const SyntaxTree tree = parseSyntaxTree(bytes);
  const SyntaxErrorWords words(tree, text_);
  for (std::size_t i = 0; i < tree.errors.size(); ++i) {
    const SyntaxError& e = tree.errors[i];
    // With a mark at the start, the first error is replaced by one about the mark, whether or not
    // that kind is still wanted. The errors after it are reported as usual.
    if (i == 0 && text_.substr(0, byteOrderMark.size()) == byteOrderMark) {
      if (diagnostics_.wants(DiagnosticKind::ByteOrderMark)) {
        Diagnostic& d = diagnostics_.add(
            DiagnosticKind::ByteOrderMark, 0,
            "the file starts with a UTF-8 byte-order mark, which the converter refuses; "
            "save it without the mark");
        d.length = byteOrderMark.size();
        d.fixes.push_back({"Remove the byte-order mark", 0, byteOrderMark.size(), ""});
      }
      continue;
    }
    // The converter stops at the first error; a limit met after it is no error of its own.
    if (e.kind != SyntaxErrorKind::Unexpected || !diagnostics_.wants(DiagnosticKind::SyntaxError))
      continue;
    // The words are worked out before the diagnostic is added, as its offset and message are
    // needed to add it; the length, fixes and note are filled in afterwards.
    SyntaxErrorReport r = words.report(e);
    Diagnostic& d = diagnostics_.add(DiagnosticKind::SyntaxError, r.offset, std::move(r.message));
    d.length = r.length;
    d.fixes = std::move(r.fixes);
    if (r.innermostOpen)
      d.notes.push_back(noteAt(*r.innermostOpen, "the innermost open stack starts here"));
  }
}

void DescriptionInspection::checkTree() {
  // Clauses that divide a monitor an earlier clause divides already.
  std::map<std::int32_t, std::size_t> firstClause;
  // Counts along with the entries, so that it indexes the offsets noted for the MONITOR keywords.
  std::size_t clause = 0;
  for (const MonitorEntry* e = tree_.first(); e != nullptr; e = e->next, ++clause) {
    // emplace() keeps the entry that is there, so a third clause for a monitor still points back
    // to the first one, not to the second.
    auto [first, isFirst] = firstClause.emplace(e->monitor, places_.clauses[clause]);
    if (!isFirst && diagnostics_.wants(DiagnosticKind::RepeatedMonitor)) {
      const std::string monitor = std::to_string(e->monitor);
      Diagnostic& d = diagnostics_.add(DiagnosticKind::RepeatedMonitor, places_.clauses[clause],
                                       "monitor " + monitor +
                                           " is divided again: its groups cover those of the "
                                           "earlier clause");
      d.notes.push_back(noteAt(first->second, "monitor " + monitor + " is first divided here"));
    }
  }
  // Stacks whose relative weights add up to 0, in the order of their
  // keywords: a walk that takes each stack before its children.
  std::size_t stack = 0;
  // The next node is taken from the back. The clauses are therefore reversed here and the children
  // pushed last to first below, which makes the walk meet stacks in the order of their keywords
  // without recursion.
  std::vector<const LayoutNode*> pending;
  for (const MonitorEntry* e = tree_.first(); e != nullptr; e = e->next) pending.push_back(e->node);
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    const LayoutNode* node = pending.back();
    pending.pop_back();
    if (node->kind == Window) continue;
    // The index moves on for each stack, including those with nothing to report, or later stacks
    // would get the wrong offsets.
    const std::size_t offset = places_.stacks[stack++];
    // Summed in 64 bits so that the total itself cannot wrap: 2147483647 twice gives 4294967294.
    // Weights can be negative after wrapping, so a sum of 0 does not need zero weights: 4294967294
    // is read as -2, and beside a weight of 2 the total is 0.
    std::int64_t relativeTotal = 0;
    bool hasRelative = false;
    std::vector<const LayoutNode*> children;
    for (const NodeList* cell = node->children; cell != nullptr; cell = cell->next) {
      children.push_back(cell->item);
      if (cell->item->fixed == 0) {
        // Remembered apart from the total, because a stack of fixed sizes alone also adds up to 0
        // and is not meant here.
        hasRelative = true;
        relativeTotal += cell->item->amount;
      }
    }
    if (hasRelative && relativeTotal == 0 && diagnostics_.wants(DiagnosticKind::ZeroWeights)) {
      diagnostics_.add(
          DiagnosticKind::ZeroWeights, offset,
          "the relative weights of this stack add up to 0, so its relative elements get no room");
    }
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

// The monitor has to be among those arranged and to have its x and y set, as both are
// dereferenced. Right and bottom are added as measures and converted to pixels once, not put
// together from values already converted. Width and height are lengths, so they are converted from
// 0 instead of the monitor's position.
PixelRect DescriptionInspection::rectOf(const WindowPlacement& p) const {
  const MonitorGeometry& m = monitors_.at(p.monitor);
  const Measure right = addMeasures(p.left, p.width);
  const Measure bottom = addMeasures(p.top, p.height);
  return {pixelValue(p.left.share, p.left.pixels, m.width, *m.x),
          pixelValue(p.top.share, p.top.pixels, m.height, *m.y),
          pixelValue(right.share, right.pixels, m.width, *m.x),
          pixelValue(bottom.share, bottom.pixels, m.height, *m.y),
          pixelValue(p.width.share, p.width.pixels, m.width, 0),
          pixelValue(p.height.share, p.height.pixels, m.height, 0)};
}

// The n-th placement belongs to the n-th WINDOW keyword, which gives the offset to point at.
// Windows are numbered from 1 in messages, the places from 0.
void DescriptionInspection::checkPlacements() {
  std::size_t i = 0;
  placements_.forEach([&](const WindowPlacement& p) {
    const PixelRect rect = rectOf(p);
    includeInBounds(rect);
    checkWindowPlace(diagnostics_, "window", static_cast<long long>(i + 1), rect, p.monitor,
                     monitors_.at(p.monitor), places_.windows[i].offset);
    ++i;
  });
}

// A description gives a window one rectangle for both trigger and grid, so the same one is passed
// twice. The view is a temporary: a visitor that wants to keep it has to copy it.
void DescriptionInspection::forEachWindow(
    const std::function<void(const WindowView&)>& visit) const {
  std::size_t i = 0;
  placements_.forEach([&](const WindowPlacement& p) {
    const PixelRect rect = rectOf(p);
    visit({static_cast<long long>(i + 1), p.monitor, rect, rect, false, places_.windows[i].offset,
           places_.windows[i].length});
    ++i;
  });
}

// Gives no value where no grid file would be written, which differs from a grid text written
// without windows after a syntax error.
std::optional<std::string> DescriptionInspection::gridText() const {
  if (!writesGrid_) return std::nullopt;
  std::string text;
  TextOutput out(text);
  writeGridText(out, placements_);
  out.finish();
  return text;
}
