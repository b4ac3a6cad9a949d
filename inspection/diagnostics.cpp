#include "inspection/diagnostics.h"

#include <algorithm>

namespace {

// How the line after the last shown diagnostic of a kind names the kind.
std::string_view kindName(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::SyntaxError:
      return "syntax error";
    case DiagnosticKind::ByteOrderMark:
      return "byte-order mark";
    case DiagnosticKind::TooDeep:
      return "too deep";
    case DiagnosticKind::UnreadableToken:
      return "unreadable token";
    case DiagnosticKind::OutOfMemory:
      return "out of memory";
    case DiagnosticKind::TooFine:
      return "divided too finely";
    case DiagnosticKind::GridSyntax:
      return "grid file syntax";
    case DiagnosticKind::Evaluation:
      return "edge evaluation";
    case DiagnosticKind::Unimportable:
      return "not importable";
    case DiagnosticKind::WrappedNumber:
      return "wrapped number";
    case DiagnosticKind::RepeatedMonitor:
      return "repeated monitor";
    case DiagnosticKind::ZeroWeights:
      return "weights adding up to 0";
    case DiagnosticKind::IgnoredNumber:
      return "ignored number";
    case DiagnosticKind::StackRoom:
      return "stack room not filled";
    case DiagnosticKind::EmptyWindow:
      return "window without room";
    case DiagnosticKind::OutsideMonitor:
      return "window past its monitor";
    case DiagnosticKind::SwappedTrigger:
      return "swapped trigger edges";
    case DiagnosticKind::GroupCount:
      return "group count";
    case DiagnosticKind::MissingKey:
      return "missing key";
    case DiagnosticKind::RepeatedKey:
      return "repeated key";
    case DiagnosticKind::count:
      break;
  }
  return "";
}

Severity severityOf(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::SyntaxError:
    case DiagnosticKind::ByteOrderMark:
    case DiagnosticKind::TooDeep:
    case DiagnosticKind::UnreadableToken:
    case DiagnosticKind::OutOfMemory:
    case DiagnosticKind::TooFine:
    case DiagnosticKind::GridSyntax:
    case DiagnosticKind::Evaluation:
    case DiagnosticKind::Unimportable:
      return Severity::Error;
    case DiagnosticKind::WrappedNumber:
    case DiagnosticKind::RepeatedMonitor:
    case DiagnosticKind::ZeroWeights:
    case DiagnosticKind::IgnoredNumber:
    case DiagnosticKind::StackRoom:
    case DiagnosticKind::EmptyWindow:
    case DiagnosticKind::OutsideMonitor:
    case DiagnosticKind::SwappedTrigger:
    case DiagnosticKind::GroupCount:
    case DiagnosticKind::MissingKey:
    case DiagnosticKind::RepeatedKey:
      return Severity::Warning;
    case DiagnosticKind::count:
      break;
  }
  return Severity::Error;
}

}  // namespace

bool DiagnosticList::wants(DiagnosticKind kind) {
  return ++counted_[static_cast<std::size_t>(kind)] <= shownPerKind;
}

Diagnostic& DiagnosticList::add(DiagnosticKind kind, std::size_t offset, std::string message) {
  Diagnostic d;
  d.severity = warningsAreErrors_ ? Severity::Error : severityOf(kind);
  d.kind = kind;
  d.offset = offset;
  d.message = std::move(message);
  shown_.push_back(std::move(d));
  return shown_.back();
}

Diagnostic& DiagnosticList::addUnplaced(DiagnosticKind kind, std::string message) {
  Diagnostic& d = add(kind, 0, std::move(message));
  d.hasPosition = false;
  return d;
}

void DiagnosticList::countWarningsAsErrors() {
  warningsAreErrors_ = true;
  for (Diagnostic& d : shown_) {
    if (d.severity == Severity::Warning) d.severity = Severity::Error;
  }
}

std::size_t DiagnosticList::total(Severity severity) const {
  std::size_t n = 0;
  for (std::size_t k = 0; k < counted_.size(); ++k) {
    Severity counted = severityOf(static_cast<DiagnosticKind>(k));
    if (warningsAreErrors_ && counted == Severity::Warning) counted = Severity::Error;
    if (counted == severity) n += counted_[k];
  }
  return n;
}

Diagnostic noteAt(std::size_t offset, std::string message) {
  Diagnostic d;
  d.severity = Severity::Note;
  d.offset = offset;
  d.message = std::move(message);
  return d;
}

std::size_t DiagnosticList::unshown(DiagnosticKind kind) const {
  std::size_t n = counted_[static_cast<std::size_t>(kind)];
  return n > shownPerKind ? n - shownPerKind : 0;
}

void DiagnosticList::locate(std::string_view text) {
  auto placement = [](const Diagnostic& d) {
    return d.kind == DiagnosticKind::EmptyWindow || d.kind == DiagnosticKind::OutsideMonitor;
  };
  std::stable_sort(shown_.begin(), shown_.end(), [&](const Diagnostic& a, const Diagnostic& b) {
    if (a.hasPosition != b.hasPosition) return a.hasPosition;
    if (placement(a) != placement(b)) return placement(b);
    return a.offset < b.offset;
  });
  // Every position, the notes' too, in ascending order: one walk through the text.
  std::vector<Diagnostic*> all;
  for (Diagnostic& d : shown_) {
    all.push_back(&d);
    for (Diagnostic& n : d.notes) all.push_back(&n);
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Diagnostic* a, const Diagnostic* b) { return a->offset < b->offset; });
  SourceLocator locator(text);
  for (Diagnostic* d : all) d->position = locator.locate(d->offset);
}

std::string_view severityName(Severity s) {
  switch (s) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Note:
      return "note";
  }
  return "";
}

namespace {

void appendOne(std::string& out, const Diagnostic& d, std::string_view path, std::string_view text,
               bool excerpt) {
  out += path;
  out += ':';
  if (d.hasPosition) {
    out += std::to_string(d.position.line);
    out += ':';
    if (d.hasColumn) {
      out += std::to_string(d.position.column);
      out += ':';
    }
  }
  out += ' ';
  out += severityName(d.severity);
  out += ": ";
  out += d.message;
  out += '\n';
  if (excerpt && d.hasPosition) {
    SourcePosition at = d.position;
    if (!d.hasColumn) at.column = 1;  // the caret stands at the start of the line it is about
    out += sourceExcerpt(text, at);
  }
}

}  // namespace

std::string formatDiagnostics(const DiagnosticList& list, std::string_view path,
                              std::string_view text) {
  std::string out;
  // A name is shown as the text is: control bytes in it must not reach the terminal.
  const std::string shownPath = shownText(path);
  for (const Diagnostic& d : list.shown()) {
    const bool excerpt = d.severity == Severity::Error;
    appendOne(out, d, shownPath, text, excerpt);
    for (const Diagnostic& note : d.notes) appendOne(out, note, shownPath, text, excerpt);
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(DiagnosticKind::count); ++k) {
    const auto kind = static_cast<DiagnosticKind>(k);
    if (std::size_t more = list.unshown(kind)) {
      out += shownPath + ": note: " + std::to_string(more) + " more \"" +
             std::string(kindName(kind)) + "\" diagnostics not shown\n";
    }
  }
  return out;
}
