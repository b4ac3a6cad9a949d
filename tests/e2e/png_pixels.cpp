#include "tests/e2e/png_pixels.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t bigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

bool decodePng(const std::string& bytes, PngImage& image) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 33 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  image.width = bigEndian(data + 16);
  image.height = bigEndian(data + 20);
  const int depth = data[24], colour = data[25], interlace = data[28];
  if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) return false;
  const std::size_t channels = colour == 6 ? 4 : 3;

  std::string compressed;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    std::uint32_t length = bigEndian(data + at);
    if (std::memcmp(data + at + 4, "IDAT", 4) == 0) compressed.append(bytes, at + 8, length);
    at += 12 + length;
  }
  const std::size_t stride = image.width * channels;
  std::vector<unsigned char> raw((stride + 1) * image.height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 compressed.size()) != Z_OK ||
      rawSize != raw.size()) {
    return false;
  }
  std::vector<unsigned char> previous(stride, 0), row(stride);
  image.pixels.clear();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const unsigned char* line = raw.data() + y * (stride + 1);
    for (std::size_t x = 0; x < stride; ++x) {
      int left = x >= channels ? row[x - channels] : 0;
      int up = previous[x];
      int upLeft = x >= channels ? previous[x - channels] : 0;
      int predicted = 0;
      switch (line[0]) {
        case 0:
          break;
        case 1:
          predicted = left;
          break;
        case 2:
          predicted = up;
          break;
        case 3:
          predicted = (left + up) / 2;
          break;
        case 4:
          predicted = paeth(left, up, upLeft);
          break;
        default:
          return false;
      }
      row[x] = static_cast<unsigned char>(line[1 + x] + predicted);
    }
    for (std::size_t x = 0; x < stride; x += channels) {
      std::uint32_t alpha = channels == 4 ? row[x + 3] : 255;
      image.pixels.push_back(std::uint32_t{row[x]} << 24 | std::uint32_t{row[x + 1]} << 16 |
                             std::uint32_t{row[x + 2]} << 8 | alpha);
    }
    previous = row;
  }
  return true;
}
