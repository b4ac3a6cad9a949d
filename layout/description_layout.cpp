#include "layout/description_layout.h"

DescriptionLayout layoutDescription(const MonitorEntry* first) {
  DescriptionLayout layout;
  for (const MonitorEntry* entry = first; entry != nullptr; entry = entry->next, ++layout.clause) {
    layout.status = layoutMonitor(layout.placements, *entry);
    if (layout.status != LayoutStatus::Done) {
      layout.monitor = entry->monitor;
      layout.placements.clear();
      return layout;
    }
  }
  layout.clause = 0;
  return layout;
}

std::string layoutFailureText(const DescriptionLayout& layout) {
  const std::string monitor = std::to_string(layout.monitor);
  switch (layout.status) {
    case LayoutStatus::TooFine:
      return "monitor " + monitor + " is divided too finely for exact 32-bit fractions";
    case LayoutStatus::OutOfMemory:
      return "out of memory while dividing monitor " + monitor;
    case LayoutStatus::Done:
      break;
  }
  return {};
}
