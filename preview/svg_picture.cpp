#include "preview/svg_picture.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* palette[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759",
                                   "#76b7b2", "#edc948", "#b07aa1", "#9c755f"};

bool sameRect(const PixelRect& a, const PixelRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string rectAttributes(const PixelRect& r) {
  return "x=\"" + svgNumber(r.x) + "\" y=\"" + svgNumber(r.y) + "\" width=\"" + svgNumber(r.width) + "\" height=\"" +
         svgNumber(r.height) + "\"";
}

std::string plain(std::int64_t v) { return std::to_string(v); }

}  // namespace

std::string svgNumber(const Rational& value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value.toDouble());
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string svgPicture(const std::vector<PictureMonitor>& monitors, const std::vector<PictureGroup>& groups) {
  std::int64_t left = 0, top = 0, right = 1, bottom = 1;
  if (!monitors.empty()) {
    left = top = INT64_MAX;
    right = bottom = INT64_MIN;
    for (const PictureMonitor& m : monitors) {
      left = std::min(left, m.x);
      top = std::min(top, m.y);
      right = std::max(right, m.x + m.width);
      bottom = std::max(bottom, m.y + m.height);
    }
  }
  std::int64_t smallest = INT64_MAX;
  for (const PictureMonitor& m : monitors) smallest = std::min({smallest, m.width, m.height});
  const std::int64_t font = std::max<std::int64_t>(12, (monitors.empty() ? 1080 : smallest) / 18);
  const std::int64_t line = std::max<std::int64_t>(2, font / 12);

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + plain(left) + " " + plain(top) + " " +
         plain(right - left) + " " + plain(bottom - top) + "\" width=\"" + plain(right - left) + "\" height=\"" +
         plain(bottom - top) + "\" font-family=\"sans-serif\">\n";
  svg += "  <rect x=\"" + plain(left) + "\" y=\"" + plain(top) + "\" width=\"" + plain(right - left) + "\" height=\"" +
         plain(bottom - top) + "\" fill=\"#ffffff\"/>\n";
  for (const PictureMonitor& m : monitors) {
    svg += "  <rect class=\"monitor\" data-monitor=\"" + std::to_string(m.number) + "\" x=\"" + plain(m.x) +
           "\" y=\"" + plain(m.y) + "\" width=\"" + plain(m.width) + "\" height=\"" + plain(m.height) +
           "\" fill=\"#eeeeee\" stroke=\"#333333\" stroke-width=\"" + plain(line * 2) + "\"/>\n";
  }
  for (const PictureGroup& g : groups) {
    const char* colour = palette[static_cast<std::size_t>(g.number < 0 ? -g.number : g.number) % 8];
    svg += "  <rect class=\"window\" data-group=\"" + std::to_string(g.number) + "\" " + rectAttributes(g.grid) +
           " fill=\"" + colour + "\" fill-opacity=\"0.75\" stroke=\"#ffffff\" stroke-width=\"" + plain(line) +
           "\"/>\n";
    if (!sameRect(g.grid, g.trigger)) {
      svg += "  <rect class=\"trigger\" data-group=\"" + std::to_string(g.number) + "\" " +
             rectAttributes(g.trigger) + " fill=\"none\" stroke=\"#222222\" stroke-width=\"" + plain(line) +
             "\" stroke-dasharray=\"" + plain(line * 6) + " " + plain(line * 4) + "\"/>\n";
    }
    Rational half{1, 2};
    svg += "  <text x=\"" + svgNumber(g.grid.x + g.grid.width * half) + "\" y=\"" +
           svgNumber(g.grid.y + g.grid.height * half) + "\" font-size=\"" + plain(font) +
           "\" text-anchor=\"middle\" dominant-baseline=\"central\" fill=\"#ffffff\">" + std::to_string(g.number) +
           "</text>\n";
  }
  for (const PictureMonitor& m : monitors) {
    svg += "  <text x=\"" + plain(m.x + font / 3) + "\" y=\"" + plain(m.y + m.height - font / 3) +
           "\" font-size=\"" + plain(font * 2 / 3) + "\" fill=\"#333333\">Monitor " + std::to_string(m.number) +
           "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}
