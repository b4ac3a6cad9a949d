#include "output/grid_writer.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

const PaddedText& MonitorPrefix::of(std::int32_t monitor) {
  if (monitor != monitor_) {
    char* digits = text_.text + placeholderOpening.size();
    char* end = std::to_chars(digits, text_.text + PaddedText::paddedSize, monitor).ptr;
    text_.size = static_cast<std::size_t>(end - text_.text);
    monitor_ = monitor;
  }
  return text_;
}

namespace {

// The longest edge expression and its line end: both placeholders with the
// widest monitor number, " / " and " * " with the widest share parts, and the
// widest pixel term.
constexpr std::size_t longestEdgeExpression() {
  constexpr std::size_t widest = std::string_view("-2147483648").size();
  constexpr std::size_t prefix = placeholderOpening.size() + widest;
  std::size_t placeholders = 0;
  for (const AxisPlaceholders& axis : {verticalPlaceholders, horizontalPlaceholders}) {
    std::size_t both = 2 * prefix + axis.start.size + axis.extent.size;
    placeholders = both > placeholders ? both : placeholders;
  }
  return placeholders + std::string_view(" + ").size() + std::string_view(" / ").size() + widest +
         std::string_view(" * ").size() + widest + std::string_view(" - ").size() + (widest - 1) +
         1 + widest + std::string_view("\r\n").size();
}

static_assert(EdgeText::capacity >= longestEdgeExpression() + PaddedText::paddedSize);

void appendPlaceholder(EdgeText& text, const PaddedText& prefix, const PaddedText& ending) {
  text.append(prefix);
  text.append(ending);
}

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

constexpr std::size_t widestCount = std::numeric_limits<std::size_t>::digits10 + 1;

char* putNumber(char* out, std::size_t value) {
  return std::to_chars(out, out + widestCount, value).ptr;
}

// A group section at its longest, as it is formed: "[", the widest group
// number, "]" and its line end, eight keys each followed by a whole edge
// block, and the closing line end.
constexpr std::size_t longestGroup = 1 + widestCount + 1 + TextOutput::lineEnd.size() +
                                     edgeKeyCount * (edgeKeyTextSize + EdgeText::capacity) +
                                     TextOutput::lineEnd.size();
static_assert(longestGroup <= TextOutput::bufferSize);

}  // namespace

void writeEdgeExpression(EdgeText& stream, const PaddedText& prefix, std::int32_t sn,
                         std::int32_t sd, std::int32_t pn, std::int32_t pd,
                         const AxisPlaceholders& axis) {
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

// One edge of the group written last, kept with what it was formed from and
// the value it came to. Neighbouring windows share edges (siblings in an
// HSTACK their top and bottom, in a VSTACK their left and right), and a
// window's left or top edge is often the right or bottom edge of the window
// before it, so most edges are formed once for several groups. Forming is a
// pure function of the monitor and the value: a kept text is the text.
struct EdgeSlot {
  bool formed = false;
  std::int32_t monitor = 0;
  Measure start{};
  Measure extent{};  // zero for a left or top edge, which is start alone
  Measure value{};   // share and pixel term of the edge
  EdgeText text;
};

// The text of an edge: start alone, or start + extent when sum is set. An
// edge of the same value that the slot before kept (the previous group's
// right or bottom edge, for a left or top one) is taken over from it.
const EdgeText& edgeText(EdgeSlot& slot, const EdgeSlot* before, MonitorPrefix& prefix,
                         std::int32_t monitor, const Measure& start, const Measure& extent,
                         bool sum, const AxisPlaceholders& axis) {
  if (slot.formed && slot.monitor == monitor && slot.start == start && slot.extent == extent)
    return slot.text;
  if (!sum && before != nullptr && before->formed && before->monitor == monitor &&
      before->value == start) {
    slot = *before;
  } else {
    Measure value = start;
    if (sum) value = addMeasures(start, extent);
    slot.text.clear();
    writeEdgeExpression(slot.text, prefix.of(monitor), value.share.num, value.share.den,
                        value.pixels.num, value.pixels.den, axis);
    slot.formed = true;
    slot.monitor = monitor;
    slot.value = value;
  }
  slot.start = start;
  slot.extent = extent;
  return slot.text;
}

}  // namespace

void writeGridText(TextOutput& out, const PlacementSequence& placements) {
  constexpr std::string_view lineEnd = TextOutput::lineEnd;
  for (std::string_view piece :
       {std::string_view("["), groupsSection, std::string_view("]"), lineEnd, lineEnd,
        std::string_view("  "), numberOfGroupsKey, std::string_view(" = ")}) {
    out.write(piece);
  }
  char* end = putNumber(out.reserve(widestCount), placements.size());
  out.commit(end);
  out.write(lineEnd);
  out.write(lineEnd);
  std::size_t group = 0;
  EdgeSlot slots[4];  // top, right, bottom, left: the order of the keys
  MonitorPrefix prefix;
  const Measure none{};
  placements.forEach([&](const WindowPlacement& p) {
    // Left and top first, while the slots still hold the previous group's right and bottom.
    const EdgeText* edges[4];
    edges[3] = &edgeText(slots[3], &slots[1], prefix, p.monitor, p.left, none, false,
                         horizontalPlaceholders);
    edges[0] =
        &edgeText(slots[0], &slots[2], prefix, p.monitor, p.top, none, false, verticalPlaceholders);
    edges[1] = &edgeText(slots[1], nullptr, prefix, p.monitor, p.left, p.width, true,
                         horizontalPlaceholders);
    edges[2] = &edgeText(slots[2], nullptr, prefix, p.monitor, p.top, p.height, true,
                         verticalPlaceholders);
    char* text = out.reserve(longestGroup);
    *text++ = '[';
    text = putNumber(text, ++group);
    *text++ = ']';
    text = put(text, TextOutput::lineEnd);
    // Fixed-size copies: the room reserved for the group covers every block whole.
    for (std::size_t key = 0; key < edgeKeyCount; ++key) {
      std::memcpy(text, edgeKeyTexts[key].data(), edgeKeyTextSize);
      text += edgeKeyTextSize;
      const EdgeText& edge = *edges[key % 4];
      std::memcpy(text, edge.block(), EdgeText::capacity);
      text += edge.view().size();
    }
    text = put(text, TextOutput::lineEnd);
    out.commit(text);
  });
}
