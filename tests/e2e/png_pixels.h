#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pixels of an 8-bit RGB or RGBA PNG image, decoded for tests.
struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBBAA, row by row
};

// Decodes the PNG file's bytes; false for anything but a non-interlaced 8-bit
// RGB or RGBA image.
bool decodePng(const std::string& bytes, PngImage& image);
