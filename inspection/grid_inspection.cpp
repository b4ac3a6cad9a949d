#include "inspection/grid_inspection.h"

#include "inspection/window_checks.h"
#include "reader/text_input.h"

GridInspection::GridInspection(std::string_view bytes,
                               const std::map<std::int32_t, MonitorGeometry>& given) {
  text_ = textModeText(bytes);
  const GridFile grid = readGridText(text_, diagnostics_);
  monitors_ = arrangeMonitors(grid.monitors, given);
  const PlaceholderValue value = placeholderValues(monitors_);
  for (const GridGroup& g : grid.groups) {
    std::optional<Rational> edge[edgeKeyCount];
    bool evaluated = true;
    for (std::size_t key = 0; key < edgeKeyCount && evaluated; ++key) {
      std::string problem;
      std::size_t at = 0;
      edge[key] = evaluate(g.edges[key], value, problem, at);
      evaluated = edge[key].has_value();
      if (!evaluated && diagnostics_.wants(DiagnosticKind::Evaluation)) {
        diagnostics_.add(DiagnosticKind::Evaluation, at, problem + " at this monitor geometry");
      }
    }
    if (!evaluated) continue;
    auto rectOf = [&](std::size_t top) {
      const Rational& t = *edge[top];
      const Rational& r = *edge[top + 1];
      const Rational& b = *edge[top + 2];
      const Rational& l = *edge[top + 3];
      return PixelRect{l, t, r, b, r - l, b - t};
    };
    WindowView view{g.number, 0, rectOf(GridTop), rectOf(TriggerTop), false, g.offset, 0};
    const std::optional<std::int32_t>& monitor = g.gridMonitor;
    view.monitor = monitor.value_or(0);
    if (monitor) {
      checkWindowPlace(diagnostics_, "group", g.number, view.grid, *monitor, monitors_.at(*monitor),
                       g.offset, false);
    } else if (!view.hasRoom() && diagnostics_.wants(DiagnosticKind::EmptyWindow)) {
      diagnostics_
          .add(DiagnosticKind::EmptyWindow, g.offset,
               "group " + std::to_string(g.number) + " has no room: it is " + rectText(view.grid) +
                   ", and the picture marks where it stands")
          .hasColumn = false;
    }
    PixelRect& trigger = view.trigger;
    if (trigger.width.sign() < 0 || trigger.height.sign() < 0) {
      if (diagnostics_.wants(DiagnosticKind::SwappedTrigger)) {
        diagnostics_
            .add(DiagnosticKind::SwappedTrigger, g.offset,
                 "group " + std::to_string(g.number) + " has its trigger " +
                     (trigger.width.sign() < 0 ? "left and right" : "top and bottom") +
                     " edges swapped; it is drawn between them")
            .hasColumn = false;
      }
      if (trigger.width.sign() < 0) {
        std::swap(trigger.left, trigger.right);
        trigger.width.num = -trigger.width.num;
      }
      if (trigger.height.sign() < 0) {
        std::swap(trigger.top, trigger.bottom);
        trigger.height.num = -trigger.height.num;
      }
    }
    const Rational sameEdges[] = {
        *edge[GridTop] - *edge[TriggerTop], *edge[GridRight] - *edge[TriggerRight],
        *edge[GridBottom] - *edge[TriggerBottom], *edge[GridLeft] - *edge[TriggerLeft]};
    for (const Rational& d : sameEdges) view.triggerDiffers = view.triggerDiffers || d.num != 0;
    includeInBounds(view.grid);
    windows_.push_back(view);
  }
  diagnostics_.locate(text_);
}

void GridInspection::forEachWindow(const std::function<void(const WindowView&)>& visit) const {
  for (const WindowView& w : windows_) visit(w);
}
