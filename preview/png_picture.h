#pragma once

#include <string>
#include <string_view>

// The largest side of a PNG picture, in pixels.
inline constexpr int largestPngSide = 32767;

// Whether this build draws PNG pictures: librsvg, which renders them, is part
// of the Linux build only. Without it renderPng always fails.
bool canRenderPng();

// Renders an SVG picture of width x height desktop pixels, scaled by scale,
// into the bytes of a PNG file. On failure returns false with what went wrong.
bool renderPng(std::string_view svg, long long width, long long height, double scale,
               std::string& png, std::string& error);
