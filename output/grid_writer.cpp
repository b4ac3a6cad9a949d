#include "output/grid_writer.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "output/file_replacement.h"

namespace {

constexpr std::string_view triggerAndGridKeys[8] = {
    "  TriggerTop    = ", "  TriggerRight  = ", "  TriggerBottom = ", "  TriggerLeft   = ",
    "  GridTop       = ", "  GridRight     = ", "  GridBottom    = ", "  GridLeft      = ",
};

void appendPlaceholder(EdgeText& text, std::int32_t monitor, std::string_view name) {
  text.append("[Monitor");
  text.appendNumber(monitor);
  text.append(name);
  text.append("]");
}

void writeNumber(TextOutput& out, std::size_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.write({digits, static_cast<std::size_t>(result.ptr - digits)});
}

}  // namespace

void EdgeText::append(std::string_view piece) {
  std::memcpy(text_ + size_, piece.data(), piece.size());
  size_ += piece.size();
}

void EdgeText::appendNumber(std::int32_t value) {
  auto result = std::to_chars(text_ + size_, text_ + sizeof text_, value);
  size_ = static_cast<std::size_t>(result.ptr - text_);
}

void writeEdgeExpression(EdgeText& stream, std::int32_t monitor, std::int32_t sn, std::int32_t sd, std::int32_t pn,
                         std::int32_t pd, const AxisPlaceholders& axis) {
  if (sn == 0) {
    appendPlaceholder(stream, monitor, axis.start);
  } else if (sn == 1 && sd == 1) {
    appendPlaceholder(stream, monitor, axis.end);
  } else {
    appendPlaceholder(stream, monitor, axis.start);
    stream.append(" + ");
    appendPlaceholder(stream, monitor, axis.extent);
    stream.append(" / ");
    stream.appendNumber(sd);
    if (sn != 1) {
      stream.append(" * ");
      stream.appendNumber(sn);
    }
  }
  if (pn != 0) {
    stream.append(pn > 0 ? " + " : " - ");
    // The magnitude of the most negative value needs 64 bits.
    std::int64_t magnitude = pn > 0 ? std::int64_t{pn} : -std::int64_t{pn};
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    stream.append({digits, static_cast<std::size_t>(result.ptr - digits)});
    if (pd != 1) {
      stream.append("/");
      stream.appendNumber(pd);
    }
  }
  stream.append("\n");
}

void writeGridText(TextOutput& out, const PlacementSequence& placements) {
  out.write("[Groups]\n\n  NumberOfGroups = ");
  writeNumber(out, placements.size());
  out.write("\n\n");
  std::size_t group = 0;
  placements.forEach([&](const WindowPlacement& p) {
    Fraction rightShare = addFractions(p.left.share, p.width.share);
    Fraction rightPixels = addFractions(p.left.pixels, p.width.pixels);
    Fraction bottomShare = addFractions(p.top.share, p.height.share);
    Fraction bottomPixels = addFractions(p.top.pixels, p.height.pixels);
    EdgeText edges[4];  // top, right, bottom, left: the order of the keys
    writeEdgeExpression(edges[0], p.monitor, p.top.share.num, p.top.share.den, p.top.pixels.num, p.top.pixels.den,
                        verticalPlaceholders);
    writeEdgeExpression(edges[1], p.monitor, rightShare.num, rightShare.den, rightPixels.num, rightPixels.den,
                        horizontalPlaceholders);
    writeEdgeExpression(edges[2], p.monitor, bottomShare.num, bottomShare.den, bottomPixels.num, bottomPixels.den,
                        verticalPlaceholders);
    writeEdgeExpression(edges[3], p.monitor, p.left.share.num, p.left.share.den, p.left.pixels.num,
                        p.left.pixels.den, horizontalPlaceholders);
    out.write("[");
    writeNumber(out, ++group);
    out.write("]\n");
    for (int key = 0; key < 8; ++key) {
      out.write(triggerAndGridKeys[key]);
      out.write(edges[key % 4].view());
    }
    out.write("\n");
  });
}

bool writeGridFile(const std::string& path) {
  FileReplacement replacement;
  int error = beginReplacement(path, replacement);
  if (error == 0) {
    TextOutput out(replacement.fd);
    writeGridText(out, PlacementList);
    error = out.finish();
    int moved = endReplacement(replacement, error);
    if (error == 0) error = moved;
  }
  if (error != 0) {
    std::fprintf(stderr, "Tessary: cannot write %s: %s\n", path.c_str(), std::strerror(error));
    return false;
  }
  return true;
}
