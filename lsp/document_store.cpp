/*
 * Holds the open documents by URI and forms what is known of a text when it is asked for. A change
 * of text drops the facts and marks the diagnostics as due, so the next use starts from the new
 * text.
 */
#include "lsp/document_store.h"

#include <algorithm>

DocumentFacts::DocumentFacts(const std::string& text, const std::vector<std::string>& monitors)
    : analysis(analyseLayout(text, monitors)), modes(text), lines(text), text_(text) {}

const SyntaxOutline& DocumentFacts::outline() {
  if (!outline_) outline_ = outlineOf(syntaxTree());
  return *outline_;
}

const SyntaxTree& DocumentFacts::syntaxTree() {
  if (!syntaxTree_) syntaxTree_ = parseSyntaxTree(analysis.gridFile ? std::string_view() : text_);
  return *syntaxTree_;
}

Document& DocumentStore::open(const std::string& uri, std::string text, long long version) {
  Document& d = documents_[uri];
  d.text = std::move(text);
  d.version = version;
  d.diagnosticsDue = true;
  d.facts.reset();
  return d;
}

Document* DocumentStore::find(const std::string& uri) {
  auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : &it->second;
}

void DocumentStore::close(const std::string& uri) { documents_.erase(uri); }

void DocumentStore::change(Document& document, const std::vector<TextChange>& changes,
                           PositionEncoding encoding) {
  for (const TextChange& c : changes) {
    if (!c.range) {
      document.text = c.text;
      continue;
    }
    // Built anew for each change, since its positions count in the text the change before it left.
    const LineIndex lines(document.text);
    std::size_t start = lines.offsetOf(c.range->first, encoding);
    std::size_t end = lines.offsetOf(c.range->second, encoding);
    // A range given backwards is turned round, as end - start would otherwise wrap to a huge
    // length.
    if (end < start) std::swap(start, end);
    document.text.replace(start, end - start, c.text);
  }
  document.facts.reset();
  document.diagnosticsDue = true;
}

const PlacedDivision& DocumentFacts::division() {
  if (!division_)
    division_ = divideLayout(analysis.gridFile || analysis.refused ? std::string_view() : text_);
  return *division_;
}
