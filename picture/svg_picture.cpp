#include "picture/svg_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "inspection/figure_text.h"
#include "picture/caption_places.h"
#include "picture/window_label.h"

namespace {

constexpr const char* palette[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759",
                                   "#76b7b2", "#edc948", "#b07aa1", "#9c755f"};

// One element's text, formed in a buffer that is reused from one element to the next.
class Element {
 public:
  Element& operator<<(std::string_view piece) {
    text_ += piece;
    return *this;
  }
  Element& operator<<(std::int64_t n) { return *this << std::string_view(std::to_string(n)); }
  Element& operator<<(double v) { return *this << std::string_view(pixelText(v)); }
  // Hands the text on as a part of the given kind and starts the next.
  void handTo(SvgPictureParts& parts,
              void (SvgPictureParts::*kind)(std::string_view) = &SvgPictureParts::element) {
    (parts.*kind)(text_);
    text_.clear();
  }

 private:
  std::string text_;
};

void rectAttributes(Element& out, const PixelRect& r) {
  out << " x=\"" << r.left.toDouble() << "\" y=\"" << r.top.toDouble() << "\" width=\""
      << r.width.toDouble() << "\" height=\"" << r.height.toDouble() << "\"";
}

// Collects the file in blocks, handed on as each fills.
class FileParts : public SvgPictureParts {
 public:
  explicit FileParts(const std::function<void(std::string_view)>& emit) : emit_(emit) {
    text_.reserve(blockSize);
  }
  void opening(std::string_view text) override {
    add(text);
    add("\n");
  }
  void element(std::string_view text) override {
    add("  ");
    add(text);
    add("\n");
  }
  void closing(std::string_view text) override {
    add(text);
    add("\n");
    emit_(text_);
  }

 private:
  static constexpr std::size_t blockSize = 1 << 20;
  void add(std::string_view piece) {
    text_ += piece;
    if (text_.size() >= blockSize) {
      emit_(text_);
      text_.clear();
    }
  }
  const std::function<void(std::string_view)>& emit_;
  std::string text_;
};

void rectAttributes(Element& out, double x, double y, double width, double height) {
  out << " x=\"" << x << "\" y=\"" << y << "\" width=\"" << width << "\" height=\"" << height
      << "\"";
}

constexpr std::int64_t captionShare = 32;

constexpr const char* warningColour = "#d62728";

// Text stands on a halo of the page's colour, which keeps it readable
// wherever it stands on more than a window over a monitor (windows over
// windows, the red marks).
void textAttributes(Element& out, std::int64_t size, const PictureColours& colours) {
  out << " font-size=\"" << size << "\" fill=\"" << colours.ink << "\" stroke=\"" << colours.halo
      << "\" stroke-width=\"" << static_cast<double>(size) / 5
      << "\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
}

// The class of the <svg> element, which the style of a picture that follows
// the viewer's scheme names.
constexpr const char* pictureClass = "tessary-picture";

// A window without room, where it stands: between its edges, as wide as a
// line where it has no extent.
void emptyWindowMark(Element& out, SvgPictureParts& parts, const WindowView& w, std::int64_t line,
                     const std::string& title) {
  const double left = std::min(w.grid.left.toDouble(), w.grid.right.toDouble());
  const double top = std::min(w.grid.top.toDouble(), w.grid.bottom.toDouble());
  double width = std::abs(w.grid.width.toDouble());
  double height = std::abs(w.grid.height.toDouble());
  const double thin = static_cast<double>(line * 2);
  const double x = width < thin ? left - (thin - width) / 2 : left;
  const double y = height < thin ? top - (thin - height) / 2 : top;
  width = std::max(width, thin);
  height = std::max(height, thin);
  out << "<rect class=\"empty-window\" data-group=\"" << title.substr(0, title.find(':')) << "\"";
  rectAttributes(out, x, y, width, height);
  out << " fill=\"" << warningColour << "\" fill-opacity=\"0.5\" stroke=\"" << warningColour
      << "\" stroke-width=\"" << line << "\" stroke-dasharray=\"" << line * 2 << " " << line * 2
      << "\"><title>" << title << "</title></rect>";
  out.handTo(parts);
}

// The parts of a window beyond the edges of its monitor, one band for each edge it passes.
void beyondMarks(Element& out, SvgPictureParts& parts, const WindowView& w,
                 const MonitorGeometry& m, const std::string& group) {
  const double left = w.grid.left.toDouble(), right = w.grid.right.toDouble();
  const double top = w.grid.top.toDouble(), bottom = w.grid.bottom.toDouble();
  const double monitorLeft = static_cast<double>(*m.x),
               monitorRight = static_cast<double>(*m.x + m.width);
  const double monitorTop = static_cast<double>(*m.y),
               monitorBottom = static_cast<double>(*m.y + m.height);
  auto band = [&](double x, double y, double width, double height) {
    out << "<rect class=\"beyond\" data-group=\"" << group << "\"";
    rectAttributes(out, x, y, width, height);
    out << " fill=\"" << warningColour << "\" fill-opacity=\"0.6\"/>";
    out.handTo(parts);
  };
  if (w.grid.left.compare(*m.x) < 0)
    band(left, top, std::min(monitorLeft, right) - left, bottom - top);
  if (w.grid.right.compare(*m.x + m.width) > 0) {
    const double from = std::max(monitorRight, left);
    band(from, top, right - from, bottom - top);
  }
  if (w.grid.top.compare(*m.y) < 0)
    band(left, top, right - left, std::min(monitorTop, bottom) - top);
  if (w.grid.bottom.compare(*m.y + m.height) > 0) {
    const double from = std::max(monitorBottom, top);
    band(left, from, right - left, bottom - from);
  }
}

}  // namespace

DesktopArea pictureArea(const LayoutInspection& layout) {
  const DesktopArea desktop = desktopArea(layout.monitors());
  if (!layout.windowBounds()) return desktop;
  // Windows reaching past the monitors widen the picture to show them, by no
  // more than the desktop's own size on each side.
  const WindowBounds& w = *layout.windowBounds();
  const auto limit = [](double v, std::int64_t low, std::int64_t high) {
    return v < static_cast<double>(low)    ? low
           : v > static_cast<double>(high) ? high
                                           : static_cast<std::int64_t>(v);
  };
  const std::int64_t right = desktop.left + desktop.width, bottom = desktop.top + desktop.height;
  const std::int64_t left = limit(std::floor(w.left), desktop.left - desktop.width, desktop.left);
  const std::int64_t top = limit(std::floor(w.top), desktop.top - desktop.height, desktop.top);
  const std::int64_t farRight = limit(std::ceil(w.right), right, right + desktop.width);
  const std::int64_t farBottom = limit(std::ceil(w.bottom), bottom, bottom + desktop.height);
  return {left, top, farRight - left, farBottom - top};
}

void drawSvgPicture(const LayoutInspection& layout, SvgPictureParts& parts, PictureScheme scheme) {
  const PictureColours& colours = scheme == PictureScheme::dark ? darkColours() : lightColours();
  const auto& monitors = layout.monitors();
  const DesktopArea desktop = pictureArea(layout);
  std::int64_t smallest = monitors.empty() ? 1080 : INT64_MAX;
  for (const auto& [number, m] : monitors) smallest = std::min({smallest, m.width, m.height});
  const std::int64_t font = std::max<std::int64_t>(12, smallest / 18);
  const std::int64_t line = std::max<std::int64_t>(2, font / 12);
  const std::int64_t left = desktop.left, top = desktop.top, width = desktop.width,
                     height = desktop.height;

  Element out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << left << " " << top << " "
      << width << " " << height << "\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"sans-serif\" class=\"" << pictureClass << "\">";
  out.handTo(parts, &SvgPictureParts::opening);
  if (scheme == PictureScheme::followsViewer) {
    out << "<style>" << std::string_view(darkSchemeStyle(pictureClass)) << "</style>";
    out.handTo(parts);
  }
  out << "<rect class=\"background\" x=\"" << left << "\" y=\"" << top << "\" width=\"" << width
      << "\" height=\"" << height << "\" fill=\"" << colours.background << "\"/>";
  out.handTo(parts);
  for (const auto& [number, m] : monitors) {
    out << "<rect class=\"monitor\" data-monitor=\"" << std::int64_t{number} << "\" x=\"" << *m.x
        << "\" y=\"" << *m.y << "\" width=\"" << m.width << "\" height=\"" << m.height
        << "\" fill=\"" << colours.monitorFill << "\" stroke=\"" << colours.monitorEdge
        << "\" stroke-width=\"" << line * 2 << "\"/>";
    out.handTo(parts);
  }
  layout.forEachWindow([&](const WindowView& w) {
    const std::string group = std::to_string(w.group);
    // Exact enough that a size a hair off a whole number does not read as one.
    const std::string width = figureText(w.grid.width);
    const std::string height = figureText(w.grid.height);
    const std::string size = width + "x" + height;
    if (!w.hasRoom()) return emptyWindowMark(out, parts, w, line, group + ": " + size);
    const unsigned long long magnitude = w.group < 0
                                             ? 0ULL - static_cast<unsigned long long>(w.group)
                                             : static_cast<unsigned long long>(w.group);
    out << "<rect class=\"window\" data-group=\"" << group << "\"";
    rectAttributes(out, w.grid);
    out << " fill=\"" << palette[magnitude % 8] << "\" fill-opacity=\"" << colours.windowOpacity
        << "\" stroke=\"" << colours.windowEdge << "\" stroke-width=\"" << line << "\"><title>"
        << group << ": " << size << "</title></rect>";
    out.handTo(parts);
    if (auto m = monitors.find(w.monitor); m != monitors.end())
      beyondMarks(out, parts, w, m->second, group);
    if (w.triggerDiffers) {
      out << "<rect class=\"trigger\" data-group=\"" << group << "\"";
      rectAttributes(out, w.trigger);
      out << " fill=\"none\" stroke=\"" << colours.triggerEdge << "\" stroke-width=\"" << line
          << "\" stroke-dasharray=\"" << line * 6 << " " << line * 4 << "\"/>";
      out.handTo(parts);
    }
    // Written labels only where they fit; the title names every window.
    const std::int64_t sizeFont = font / 2;
    const LabelContent content =
        labelContent(w.grid.width.toDouble(), w.grid.height.toDouble(), static_cast<double>(font),
                     static_cast<double>(sizeFont), group.size(), size.size());
    if (content == LabelContent::none) return;
    const double cx = w.grid.left.toDouble() + w.grid.width.toDouble() / 2;
    const double cy = w.grid.top.toDouble() + w.grid.height.toDouble() / 2;
    const bool withSize = content == LabelContent::numberAndSize;
    out << "<text class=\"label\" data-group=\"" << group << "\" x=\"" << cx << "\" y=\"" << cy
        << "\" text-anchor=\"middle\"";
    textAttributes(out, font, colours);
    out << "><tspan class=\"number\" dy=\""
        << (withSize ? numberBaselineWithSize : numberBaselineAlone) << "\">" << group
        << "</tspan>";
    if (withSize) {
      out << "<tspan class=\"size\" x=\"" << cx << "\" dy=\"" << sizeLineBelowNumber
          << "\" font-size=\"" << sizeFont << "\" stroke-width=\""
          << static_cast<double>(sizeFont) / 5 << "\">" << size << "</tspan>";
    }
    out << "</text>";
    out.handTo(parts);
  });
  // Captions are estimated as wide as their glyphs and a line and a half high,
  // room for what a sans-serif font reaches above and below the baseline.
  // However small a monitor is beside the picture, its caption stays a
  // thirty-second of the picture's longer side, which reads wherever the
  // picture fits a phone's width; but no more than a twelfth of the tallest
  // monitor, which a row of many monitors would otherwise bury under captions.
  std::int64_t tallest = 0;
  for (const auto& [number, m] : monitors) tallest = std::max(tallest, m.height);
  const std::int64_t captionFont =
      std::max(font * 2 / 3,
               std::min((std::max(width, height) + captionShare - 1) / captionShare, tallest / 12));
  const std::int64_t captionLine = captionFont + (captionFont + 1) / 2;
  CaptionPlaces captions;
  for (const auto& [number, m] : monitors) {
    const std::string caption = "Monitor " + std::to_string(std::int64_t{number});
    const std::int64_t x = *m.x + font / 3;
    const std::int64_t baseline = *m.y + m.height - font / 3;
    const auto wide = static_cast<std::int64_t>(std::ceil(
        0.6 * static_cast<double>(captionFont * static_cast<std::int64_t>(caption.size()))));
    const std::int64_t y = baseline - captions.place({x, baseline - captionFont, x + wide,
                                                      baseline - captionFont + captionLine});
    out << "<text class=\"caption\" x=\"" << x << "\" y=\"" << y << "\"";
    textAttributes(out, captionFont, colours);
    out << ">" << caption << "</text>";
    out.handTo(parts);
  }
  parts.closing("</svg>");
}

void writeSvgPicture(const LayoutInspection& layout,
                     const std::function<void(std::string_view)>& emit, PictureScheme scheme) {
  FileParts file(emit);
  drawSvgPicture(layout, file, scheme);
}
