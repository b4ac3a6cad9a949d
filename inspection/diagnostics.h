#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "reader/source_location.h"

// What the checks found in one input, in the words every front end shows.

enum class Severity { Error, Warning, Note };

// "error", "warning" or "note".
std::string_view severityName(Severity severity);

// What a diagnostic is about. Each kind is shown at most shownPerKind times.
// Its severity (severityOf) is an error where the converter refuses the input
// or cannot do what it asks, a warning where it converts, but probably not as
// meant.
enum class DiagnosticKind {
  SyntaxError,
  ByteOrderMark,
  TooDeep,
  UnreadableToken,
  OutOfMemory,
  TooFine,
  GridSyntax,
  Evaluation,
  Unimportable,
  WrappedNumber,
  RepeatedMonitor,
  ZeroWeights,
  IgnoredNumber,
  StackRoom,
  EmptyWindow,
  OutsideMonitor,
  SwappedTrigger,
  GroupCount,
  MissingKey,
  RepeatedKey,
  count,
};

// An edit that mends what a diagnostic is about: the bytes of the text from
// offset on, length of them, become text. It changes nothing else.
struct Fix {
  std::string title;  // what it does, as an editor offers it
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string text;
};

struct Diagnostic {
  Severity severity = Severity::Error;  // severityOf(kind), or Note for a note
  DiagnosticKind kind = DiagnosticKind::SyntaxError;
  std::string message;
  bool hasPosition = true;  // false: about the input as a whole
  bool hasColumn = true;    // false: about a whole line of a grid file
  std::size_t offset = 0;   // where it points, in the text the checks read
  std::size_t length = 0;   // how much of the text it is about; 0 where that is not known
  SourcePosition position;  // of offset, filled in by DiagnosticList::locate
  std::vector<Diagnostic> notes;
  std::vector<Fix> fixes;
};

class DiagnosticList {
 public:
  static constexpr std::size_t shownPerKind = 20;

  // Counts one more diagnostic of kind; true while it is among those shown,
  // so that callers form only the messages that will be seen.
  bool wants(DiagnosticKind kind);
  // Adds a diagnostic that wants() let through, at an offset of the text.
  Diagnostic& add(DiagnosticKind kind, std::size_t offset, std::string message);
  // Adds one about the input as a whole.
  Diagnostic& addUnplaced(DiagnosticKind kind, std::string message);
  // Makes every warning, shown and counted, an error from here on.
  void countWarningsAsErrors();
  // Puts the diagnostics in order, what the input says by position and then
  // where its windows land, so that a cause (a number read otherwise, a stack
  // its sizes overfill) comes before the windows it puts out of place; and
  // locates them in text, in one pass.
  void locate(std::string_view text);

  const std::vector<Diagnostic>& shown() const { return shown_; }
  // How many of a kind were counted beyond those shown.
  std::size_t unshown(DiagnosticKind kind) const;
  // Counted, shown or not.
  std::size_t errors() const { return total(Severity::Error); }
  std::size_t warnings() const { return total(Severity::Warning); }

 private:
  std::size_t total(Severity severity) const;

  std::vector<Diagnostic> shown_;
  bool warningsAreErrors_ = false;
  std::array<std::size_t, static_cast<std::size_t>(DiagnosticKind::count)> counted_{};
};

// A note to go with a diagnostic, at an offset of the text.
Diagnostic noteAt(std::size_t offset, std::string message);

// "FILE:LINE:COLUMN: error: MESSAGE" (FILE:LINE: without a column), followed
// for errors and their notes by the source line and a caret; then, for each
// kind with more than were shown, one line that says how many more.
std::string formatDiagnostics(const DiagnosticList& list, std::string_view path,
                              std::string_view text);
