#include "import/grid_import.h"

#include <algorithm>

#include "import/description_text.h"
#include "import/layout_recovery.h"
#include "import/window_edges.h"
#include "inspection/grid_reader.h"
#include "layout/description_layout.h"
#include "reader/parser.h"
#include "reader/text_input.h"
#include "reader/text_reader.h"

namespace {

void refuse(DiagnosticList& diagnostics, std::size_t offset, const std::string& message) {
  if (diagnostics.wants(DiagnosticKind::Unimportable))
    diagnostics.add(DiagnosticKind::Unimportable, offset, message);
}

// Whether converting description gives the windows, in order, back exactly:
// stack division run again on what was recovered.
bool dividesBack(const std::string& description, const std::vector<ImportedWindow>& windows,
                 const std::vector<std::size_t>& order, DiagnosticList& diagnostics) {
  const ReadDescription read = readDescription(description);
  const DescriptionLayout layout = read.result == ParseAccepted && read.failure == nullptr
                                       ? layoutDescription(read.tree.first())
                                       : DescriptionLayout{LayoutStatus::TooFine, 0, 0, {}};
  if (layout.status != LayoutStatus::Done || layout.placements.size() != order.size()) {
    refuse(diagnostics, windows[order.front()].offset,
           "the description recovered for these groups does not convert back to them");
    return false;
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    const WindowPlacement& p = layout.placements[i];
    const ImportedWindow& w = windows[order[i]];
    if (p.monitor != w.monitor || p.left != w.left || p.top != w.top ||
        addMeasures(p.left, p.width) != w.right || addMeasures(p.top, p.height) != w.bottom) {
      refuse(diagnostics, w.offset,
             "group " + std::to_string(w.number) +
                 " cannot be imported: the description recovered for it divides its stack "
                 "otherwise");
      return false;
    }
  }
  return true;
}

}  // namespace

std::string renumberingText(const std::vector<std::pair<long long, long long>>& renumbered,
                            std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < renumbered.size() && i < most; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(renumbered[i].first) + " \u2192 " + std::to_string(renumbered[i].second);
  }
  if (renumbered.size() > most)
    text += " and " + std::to_string(renumbered.size() - most) + " more";
  return text;
}

GridImport importGrid(std::string_view bytes, std::string_view source, bool renumber) {
  GridImport result;
  result.text = textModeText(bytes);
  DiagnosticList& diagnostics = result.diagnostics;
  const GridFile grid = readGridText(result.text, diagnostics);
  // What the checks only warn of is still not what any description writes.
  diagnostics.countWarningsAsErrors();
  if (diagnostics.errors() == 0 && grid.groups.empty())
    refuse(diagnostics, 0, "a grid file of no groups comes from no description");
  std::vector<ImportedWindow> windows;
  if (diagnostics.errors() == 0) windows = readWindowEdges(grid, diagnostics);
  std::stable_sort(
      windows.begin(), windows.end(),
      [](const ImportedWindow& a, const ImportedWindow& b) { return a.number < b.number; });
  for (std::size_t i = 1; i < windows.size(); ++i) {
    if (windows[i].number == windows[i - 1].number) {
      refuse(diagnostics, windows[i].offset,
             "group " + std::to_string(windows[i].number) +
                 " cannot be imported: its number is given to another group before it");
    }
  }
  if (diagnostics.errors() > 0) {
    diagnostics.locate(result.text);
    return result;
  }
  const RecoveredLayout layout = recoverLayout(windows, diagnostics);
  if (layout.complete) {
    for (std::size_t i = 0; i < layout.order.size(); ++i) {
      const ImportedWindow& w = windows[layout.order[i]];
      const long long number = static_cast<long long>(i) + 1;
      if (w.number != number) result.renumbered.emplace_back(w.number, number);
    }
    if (!result.renumbered.empty() && !renumber) {
      const ImportedWindow& first =
          windows[std::min_element(layout.order.begin(), layout.order.end(),
                                   [&](std::size_t a, std::size_t b) {
                                     return windows[a].offset < windows[b].offset;
                                   }) -
                  layout.order.begin()];
      refuse(diagnostics, first.offset,
             "the groups' numbers are not the order in which any description numbers these "
             "windows; tessary-preview --import --renumber gives the description that numbers "
             "them " +
                 renumberingText(result.renumbered, 20));
    }
  }
  if (layout.complete && diagnostics.errors() == 0) {
    std::string comment = "Imported from " + std::string(source) + " by tessary-preview --import";
    if (!result.renumbered.empty()) comment += " --renumber";
    std::string description = describeLayout(layout, comment);
    if (dividesBack(description, windows, layout.order, diagnostics))
      result.description = std::move(description);
  }
  diagnostics.locate(result.text);
  return result;
}
