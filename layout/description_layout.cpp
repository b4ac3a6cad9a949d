#include "layout/description_layout.h"

DescriptionLayout layoutDescription(const MonitorEntry* first) {
  std::size_t clause = 0;
  for (const MonitorEntry* entry = first; entry != nullptr; entry = entry->next, ++clause) {
    LayoutStatus status = layoutMonitor(*entry);
    if (status != LayoutStatus::Done) return {status, entry->monitor, clause};
  }
  return {};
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
