/*
 * Runs the grid import for a client and puts its outcome into JSON, either the description or the
 * diagnostics.
 */
#include "lsp/grid_import_command.h"

#include "import/grid_import.h"

nlohmann::json importGridResult(const std::string& bytes, const std::string& uri, bool renumber,
                                const RangeOfText& range) {
  using Json = nlohmann::json;
  // Without a '/', npos + 1 wraps to 0 and the whole URI is the name.
  const std::string name = uri.substr(uri.find_last_of('/') + 1);
  const GridImport imported = importGrid(bytes, name, renumber);
  if (imported.description) {
    Json renumbered = Json::array();
    for (const auto& [from, to] : imported.renumbered)
      renumbered.push_back({{"from", from}, {"to", to}});
    return {{"description", *imported.description}, {"renumbered", std::move(renumbered)}};
  }
  Json diagnostics = Json::array();
  for (const Diagnostic& d : imported.diagnostics.shown()) {
    const std::size_t at = d.hasPosition ? d.offset : 0;
    // With a column the range is empty at that place; without one it runs to the line's end, or on
    // the last line, where find gives npos, to the text's end.
    const std::size_t end = d.hasColumn ? at : imported.text.find('\n', at);
    diagnostics.push_back({{"range", range(at, std::min(end, imported.text.size()))},
                           {"severity", d.severity == Severity::Error ? 1 : 2},
                           {"source", "tessary"},
                           {"message", d.message}});
  }
  return {{"diagnostics", std::move(diagnostics)}};
}
