// PNG pictures in a build without librsvg: refused, in one line.

#include "preview/png_picture.h"

bool canRenderPng() { return false; }

bool renderPng(std::string_view, long long, long long, double, std::string&, std::string& error) {
  error = "this build draws no PNG pictures, as it has no librsvg; draw an SVG picture";
  return false;
}
