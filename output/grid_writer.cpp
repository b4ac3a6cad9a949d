#include "output/grid_writer.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "output/file_replacement.h"

namespace {

constexpr std::size_t keySize = 18;
constexpr std::string_view triggerAndGridKeys[8] = {
    "  TriggerTop    = ", "  TriggerRight  = ", "  TriggerBottom = ", "  TriggerLeft   = ",
    "  GridTop       = ", "  GridRight     = ", "  GridBottom    = ", "  GridLeft      = ",
};

// "[Monitor%d" for the monitor of the last call: consecutive groups nearly
// always share their monitor, so its number is formatted once, not per edge.
const PaddedText& monitorPrefix(std::int32_t monitor) {
  static std::int32_t formatted = 0;
  static PaddedText prefix{"[Monitor0", 9};
  if (monitor != formatted) {
    char* end = std::to_chars(prefix.text + 8, prefix.text + PaddedText::paddedSize, monitor).ptr;
    prefix.size = static_cast<std::size_t>(end - prefix.text);
    formatted = monitor;
  }
  return prefix;
}

void appendPlaceholder(EdgeText& text, const PaddedText& prefix, const PaddedText& ending) {
  text.append(prefix);
  text.append(ending);
}

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* putNumber(char* out, std::size_t value) { return std::to_chars(out, out + 24, value).ptr; }

// A group section at its longest: the number line, eight keys with their
// expressions, and the closing empty line.
constexpr std::size_t longestGroup = 1 + 20 + 3 + 8 * (keySize + EdgeText::capacity) + 2;

}  // namespace

void writeEdgeExpression(EdgeText& stream, std::int32_t monitor, std::int32_t sn, std::int32_t sd, std::int32_t pn,
                         std::int32_t pd, const AxisPlaceholders& axis) {
  const PaddedText& prefix = monitorPrefix(monitor);
  if (sn == 0) {
    appendPlaceholder(stream, prefix, axis.start);
  } else if (sn == 1 && sd == 1) {
    appendPlaceholder(stream, prefix, axis.end);
  } else {
    appendPlaceholder(stream, prefix, axis.start);
    stream.append(" + ");
    appendPlaceholder(stream, prefix, axis.extent);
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
    stream.appendNumber(pn > 0 ? std::int64_t{pn} : -std::int64_t{pn});
    if (pd != 1) {
      stream.append("/");
      stream.appendNumber(pd);
    }
  }
  stream.append(TextOutput::lineEnd);
}

namespace {

// One edge of the group written last, kept with what it was formed from.
// Neighbouring windows share edges (siblings in an HSTACK their top and bottom,
// in a VSTACK their left and right), so most edges are formed once for several
// groups. Forming is a pure function of these inputs: a kept text is the text.
struct EdgeSlot {
  bool formed = false;
  std::int32_t monitor = 0;
  Measure start{};
  Measure extent{};  // zero for a left or top edge, which is start alone
  EdgeText text;
};

const EdgeText& edgeText(EdgeSlot& slot, std::int32_t monitor, const Measure& start, const Measure& extent,
                         bool sum, const AxisPlaceholders& axis) {
  if (slot.formed && slot.monitor == monitor && slot.start == start && slot.extent == extent) return slot.text;
  Fraction share = start.share;
  Fraction pixels = start.pixels;
  if (sum) {
    share = addFractions(start.share, extent.share);
    pixels = addFractions(start.pixels, extent.pixels);
  }
  slot.text.clear();
  writeEdgeExpression(slot.text, monitor, share.num, share.den, pixels.num, pixels.den, axis);
  slot.formed = true;
  slot.monitor = monitor;
  slot.start = start;
  slot.extent = extent;
  return slot.text;
}

}  // namespace

void writeGridText(TextOutput& out, const PlacementSequence& placements) {
  out.write("[Groups]\n\n  NumberOfGroups = ");
  char* end = putNumber(out.reserve(24), placements.size());
  out.commit(end);
  out.write("\n\n");
  std::size_t group = 0;
  EdgeSlot slots[4];  // top, right, bottom, left: the order of the keys
  const Measure none{};
  placements.forEach([&](const WindowPlacement& p) {
    const EdgeText* edges[4] = {
        &edgeText(slots[0], p.monitor, p.top, none, false, verticalPlaceholders),
        &edgeText(slots[1], p.monitor, p.left, p.width, true, horizontalPlaceholders),
        &edgeText(slots[2], p.monitor, p.top, p.height, true, verticalPlaceholders),
        &edgeText(slots[3], p.monitor, p.left, none, false, horizontalPlaceholders),
    };
    char* text = out.reserve(longestGroup);
    *text++ = '[';
    text = putNumber(text, ++group);
    *text++ = ']';
    text = put(text, TextOutput::lineEnd);
    // Fixed-size copies: the room reserved for the group covers every block whole.
    for (int key = 0; key < 8; ++key) {
      std::memcpy(text, triggerAndGridKeys[key].data(), keySize);
      text += keySize;
      const EdgeText& edge = *edges[key % 4];
      std::memcpy(text, edge.block(), EdgeText::capacity);
      text += edge.view().size();
    }
    text = put(text, TextOutput::lineEnd);
    out.commit(text);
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
