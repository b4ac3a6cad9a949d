#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspection/layout_inspection.h"
#include "layout/placement_list.h"
#include "reader/layout_tree.h"

// A layout description run through the converter's own reader and division,
// with every mistake found said where it stands: why the converter refuses
// it, and what converts but is probably not what was meant. It holds its own
// tree and placements, so any number can live side by side.
class DescriptionInspection : public LayoutInspection {
 public:
  DescriptionInspection(std::string_view bytes,
                        const std::map<std::int32_t, MonitorGeometry>& given);

  void forEachWindow(const std::function<void(const WindowView&)>& visit) const override;
  std::optional<std::string> gridText() const override;

  // Where the text of a WINDOW element and its number stands.
  struct Span {
    std::size_t offset;
    std::size_t length;
  };

  // Everything the parser was handed, kept for the checks that need places.
  struct Places {
    std::vector<Span> windows;         // each WINDOW element, in input order
    std::vector<std::size_t> stacks;   // each stack keyword, in input order
    std::vector<std::size_t> clauses;  // each MONITOR keyword
  };

 private:
  // Every syntax error of the description, each with the notes and fixes it has.
  void checkSyntax(std::string_view bytes);
  void checkTree();
  void checkPlacements();
  PixelRect rectOf(const WindowPlacement& placement) const;

  DescriptionTree tree_;
  PlacementSequence placements_;
  Places places_;
  bool divided_ = false;     // accepted and divided: the converter writes its groups
  bool writesGrid_ = false;  // the converter writes a grid file at all
};
