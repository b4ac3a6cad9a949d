#include "inspection/window_checks.h"

#include <vector>

#include "inspection/figure_text.h"

std::string rectText(const PixelRect& r) {
  return figureText(r.width) + "x" + figureText(r.height) + " at (" + figureText(r.left) + ", " +
         figureText(r.top) + ")";
}

namespace {

std::string joined(const std::vector<const char*>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace

std::string monitorText(std::int32_t number, const MonitorGeometry& monitor) {
  return "monitor " + std::to_string(number) + " (" + std::to_string(monitor.width) + "x" +
         std::to_string(monitor.height) + ")";
}

void checkWindowPlace(DiagnosticList& diagnostics, const char* noun, long long number,
                      const PixelRect& rect, std::int32_t monitorNumber,
                      const MonitorGeometry& monitor, std::size_t offset, bool hasColumn) {
  auto what = [&] { return std::string(noun).append(" ").append(std::to_string(number)); };
  const int widthSign = rect.width.sign();
  const int heightSign = rect.height.sign();
  if (widthSign <= 0 || heightSign <= 0) {
    if (diagnostics.wants(DiagnosticKind::EmptyWindow)) {
      std::vector<const char*> lacks;
      if (widthSign == 0) lacks.push_back("no width");
      if (widthSign < 0) lacks.push_back("a negative width");
      if (heightSign == 0) lacks.push_back("no height");
      if (heightSign < 0) lacks.push_back("a negative height");
      diagnostics
          .add(DiagnosticKind::EmptyWindow, offset,
               what() + " has " + joined(lacks) + " on " + monitorText(monitorNumber, monitor) +
                   ": it is " + rectText(rect) + ", and the picture marks where it stands")
          .hasColumn = hasColumn;
    }
    return;
  }
  std::vector<const char*> edges;
  if (rect.left.compare(*monitor.x) < 0) edges.push_back("left");
  if (rect.top.compare(*monitor.y) < 0) edges.push_back("top");
  if (rect.right.compare(*monitor.x + monitor.width) > 0) edges.push_back("right");
  if (rect.bottom.compare(*monitor.y + monitor.height) > 0) edges.push_back("bottom");
  if (!edges.empty() && diagnostics.wants(DiagnosticKind::OutsideMonitor)) {
    diagnostics
        .add(DiagnosticKind::OutsideMonitor, offset,
             what() + " reaches past the " + joined(edges) +
                 (edges.size() == 1 ? " edge" : " edges") + " of " +
                 monitorText(monitorNumber, monitor) + ": it is " + rectText(rect))
        .hasColumn = hasColumn;
  }
}
