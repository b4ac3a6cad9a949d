#include "preview/svg_picture.h"

#include <algorithm>
#include <cstdint>
#include <string>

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
  void handTo(SvgPictureParts& parts, void (SvgPictureParts::*kind)(std::string_view) = &SvgPictureParts::element) {
    (parts.*kind)(text_);
    text_.clear();
  }

 private:
  std::string text_;
};

void rectAttributes(Element& out, const PixelRect& r) {
  out << " x=\"" << r.left.toDouble() << "\" y=\"" << r.top.toDouble() << "\" width=\"" << r.width.toDouble()
      << "\" height=\"" << r.height.toDouble() << "\"";
}

// Collects the file in blocks, handed on as each fills.
class FileParts : public SvgPictureParts {
 public:
  explicit FileParts(const std::function<void(std::string_view)>& emit) : emit_(emit) { text_.reserve(blockSize); }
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

}  // namespace

void drawSvgPicture(const LayoutInspection& layout, SvgPictureParts& parts) {
  const auto& monitors = layout.monitors();
  const DesktopArea desktop = desktopArea(monitors);
  std::int64_t smallest = monitors.empty() ? 1080 : INT64_MAX;
  for (const auto& [number, m] : monitors) smallest = std::min({smallest, m.width, m.height});
  const std::int64_t font = std::max<std::int64_t>(12, smallest / 18);
  const std::int64_t line = std::max<std::int64_t>(2, font / 12);
  const std::int64_t left = desktop.left, top = desktop.top, width = desktop.width, height = desktop.height;

  Element out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << left << " " << top << " " << width << " " << height
      << "\" width=\"" << width << "\" height=\"" << height << "\" font-family=\"sans-serif\">";
  out.handTo(parts, &SvgPictureParts::opening);
  out << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << width << "\" height=\"" << height
      << "\" fill=\"#ffffff\"/>";
  out.handTo(parts);
  for (const auto& [number, m] : monitors) {
    out << "<rect class=\"monitor\" data-monitor=\"" << std::int64_t{number} << "\" x=\"" << *m.x << "\" y=\"" << *m.y
        << "\" width=\"" << m.width << "\" height=\"" << m.height
        << "\" fill=\"#eeeeee\" stroke=\"#333333\" stroke-width=\"" << line * 2 << "\"/>";
    out.handTo(parts);
  }
  layout.forEachWindow([&](const WindowView& w) {
    const std::string group = std::to_string(w.group);
    const std::string width = pixelText(w.grid.width.toDouble());
    const std::string height = pixelText(w.grid.height.toDouble());
    const std::string size = width + "x" + height;
    const unsigned long long magnitude =
        w.group < 0 ? 0ULL - static_cast<unsigned long long>(w.group) : static_cast<unsigned long long>(w.group);
    out << "<rect class=\"window\" data-group=\"" << group << "\"";
    rectAttributes(out, w.grid);
    out << " fill=\"" << palette[magnitude % 8] << "\" fill-opacity=\"0.75\" stroke=\"#ffffff\" stroke-width=\""
        << line << "\"><title>" << group << ": " << size << "</title></rect>";
    out.handTo(parts);
    if (w.triggerDiffers) {
      out << "<rect class=\"trigger\" data-group=\"" << group << "\"";
      rectAttributes(out, w.trigger);
      out << " fill=\"none\" stroke=\"#222222\" stroke-width=\"" << line << "\" stroke-dasharray=\"" << line * 6
          << " " << line * 4 << "\"/>";
      out.handTo(parts);
    }
    // Written labels only where they fit; the title names every window.
    const double roomWide = w.grid.width.toDouble();
    const double roomHigh = w.grid.height.toDouble();
    const double glyph = 0.6 * static_cast<double>(font);
    const double labelWide = std::max(glyph * static_cast<double>(group.size()), glyph / 2 * static_cast<double>(size.size()));
    if (roomWide < labelWide + static_cast<double>(font) / 2 || roomHigh < 2.0 * static_cast<double>(font)) return;
    const double cx = w.grid.left.toDouble() + roomWide / 2;
    const double cy = w.grid.top.toDouble() + roomHigh / 2;
    out << "<text class=\"label\" data-group=\"" << group << "\" x=\"" << cx << "\" y=\""
        << cy - static_cast<double>(font) / 3 << "\" font-size=\"" << font
        << "\" text-anchor=\"middle\" dominant-baseline=\"central\" fill=\"#ffffff\">" << group << "</text>";
    out.handTo(parts);
    out << "<text class=\"size\" data-group=\"" << group << "\" x=\"" << cx << "\" y=\""
        << cy + static_cast<double>(font) / 2 << "\" font-size=\"" << font / 2
        << "\" text-anchor=\"middle\" dominant-baseline=\"central\" fill=\"#ffffff\">" << size << "</text>";
    out.handTo(parts);
  });
  for (const auto& [number, m] : monitors) {
    out << "<text x=\"" << *m.x + font / 3 << "\" y=\"" << *m.y + m.height - font / 3 << "\" font-size=\""
        << font * 2 / 3 << "\" fill=\"#333333\">Monitor " << std::int64_t{number} << "</text>";
    out.handTo(parts);
  }
  parts.closing("</svg>");
}

void writeSvgPicture(const LayoutInspection& layout, const std::function<void(std::string_view)>& emit) {
  FileParts file(emit);
  drawSvgPicture(layout, file);
}
