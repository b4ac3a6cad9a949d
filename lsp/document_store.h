#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lsp/layout_adapter.h"
#include "lsp/syntax_outline.h"
#include "reader/syntax_tree.h"
#include "reader/text_mode_offsets.h"
#include "reader/text_positions.h"

// What the server knows of a document at its current text, formed once and
// kept until the text or the settings change.
struct DocumentFacts {
  // The text must outlive the facts.
  DocumentFacts(const std::string& text, const std::vector<std::string>& monitors);
  LayoutAnalysis analysis;
  TextModeOffsets modes;
  LineIndex lines;

  // A description's syntax tree and outline (empty for a grid file), formed
  // when first asked for: publishing diagnostics needs neither.
  const SyntaxTree& syntaxTree();
  const SyntaxOutline& outline();
  // The windows, when the description converts: formed when first asked for too.
  const PlacedDivision& division();

 private:
  const std::string& text_;
  std::optional<SyntaxOutline> outline_;
  std::optional<SyntaxTree> syntaxTree_;
  std::shared_ptr<const PlacedDivision> division_;
};

struct Document {
  std::string text;  // as the editor holds it
  long long version = 0;
  bool diagnosticsDue = true;  // changed since its diagnostics were last published
  bool markHidden = false;     // its file starts with a byte-order mark its text does not show
  std::unique_ptr<DocumentFacts> facts;  // of text; null until asked for
};

// A text change: the range it replaces (the whole text when absent) and the new text.
struct TextChange {
  std::optional<std::pair<TextPosition, TextPosition>> range;
  std::string text;
};

class DocumentStore {
 public:
  Document& open(const std::string& uri, std::string text, long long version);
  Document* find(const std::string& uri);
  void close(const std::string& uri);
  // Applies the changes in order, each to the text the one before left.
  static void change(Document& document, const std::vector<TextChange>& changes,
                     PositionEncoding encoding);
  std::map<std::string, Document>& documents() { return documents_; }

 private:
  std::map<std::string, Document> documents_;
};
