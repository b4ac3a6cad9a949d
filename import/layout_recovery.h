#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/imported_window.h"
#include "inspection/diagnostics.h"
#include "reader/layout_tree.h"

// The description a set of window rectangles comes from, recovered by
// cutting each monitor, then each part, along straight lines that cross it
// whole without cutting a window, and sizing each part as stack division
// sizes it.

inline constexpr std::size_t noNode = static_cast<std::size_t>(-1);

struct RecoveredNode {
  NodeKind kind = Window;
  bool fixed = false;
  std::int32_t amount = 1;
  std::size_t firstChild = noNode;
  std::size_t nextSibling = noNode;
  std::size_t window = 0;  // for a Window: its index among the windows given
};

struct RecoveredMonitor {
  std::int32_t monitor = 0;
  std::size_t root = 0;  // its stack, among the nodes
};

struct RecoveredLayout {
  std::vector<RecoveredNode> nodes;
  std::vector<RecoveredMonitor> monitors;  // one clause each, in the order written
  // The windows, as indexes among those given, in the order the converter
  // numbers them for this layout.
  std::vector<std::size_t> order;
  bool complete = false;  // every window found its place; else diagnostics say why
};

// Recovers the layout of windows, which stand in the order of their groups'
// numbers. Where the numbers allow more than one layout, the one that numbers
// the windows in that order is taken; where none does, one is taken all the
// same, and order says how it numbers them.
RecoveredLayout recoverLayout(const std::vector<ImportedWindow>& windows,
                              DiagnosticList& diagnostics);
