#include "output/grid_writer.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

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
// number, "]" and its line end, four keys each followed by a whole edge
// block, the four lines once more (shorter than those blocks), and the
// closing line end.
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

// Equal measures as one comparison of their bytes: four parts without padding.
static_assert(std::has_unique_object_representations_v<Measure>);
bool same(const Measure& a, const Measure& b) { return std::memcmp(&a, &b, sizeof(Measure)) == 0; }

// Copies an edge's text to out: the few blocks of its size, the most common
// sizes in one block. Room for the whole block follows out.
char* putEdge(char* out, const EdgeText& edge) {
  constexpr std::size_t commonSize = 64;
  if (edge.view().size() <= commonSize) {
    std::memcpy(out, edge.block(), commonSize);
  } else {
    std::memcpy(out, edge.block(), EdgeText::capacity);
  }
  return out + edge.view().size();
}

// The near and far edges of one axis (left and right, or top and bottom) of
// the group written last, with the values they were formed from. Neighbouring
// windows share edges (siblings in an HSTACK their top and bottom, in a
// VSTACK their left and right), and a window's near edge is often the far
// edge of the window before it, so most edges are formed once for several
// groups; one taken over changes hands without a copy. Forming is a pure
// function of the monitor and the value: a kept text is the text.
class AxisEdges {
 public:
  explicit AxisEdges(const AxisPlaceholders& axis) : axis_(&axis) {}
  AxisEdges(const AxisEdges&) = delete;
  AxisEdges& operator=(const AxisEdges&) = delete;

  // Makes the near edge start and the far edge start + extent.
  void place(MonitorPrefix& prefix, std::int32_t monitor, const Measure& start,
             const Measure& extent) {
    const bool sameMonitor = formed_ && monitor == monitor_;
    if (!sameMonitor) {
      form(*near_, prefix, monitor, start);
    } else if (same(start, near_->value)) {
      if (same(extent, extent_)) return;
    } else if (same(start, far_->value)) {
      std::swap(near_, far_);
    } else {
      form(*near_, prefix, monitor, start);
    }
    formed_ = true;
    monitor_ = monitor;
    extent_ = extent;
    const Measure end = addMeasures(start, extent);
    if (!sameMonitor || !same(end, far_->value)) form(*far_, prefix, monitor, end);
  }

  const EdgeText& nearText() const { return near_->text; }
  const EdgeText& farText() const { return far_->text; }

 private:
  struct FormedEdge {
    Measure value{};
    EdgeText text;
  };

  void form(FormedEdge& edge, MonitorPrefix& prefix, std::int32_t monitor, const Measure& value) {
    edge.value = value;
    edge.text.clear();
    writeEdgeExpression(edge.text, prefix.of(monitor), value.share.num, value.share.den,
                        value.pixels.num, value.pixels.den, *axis_);
  }

  const AxisPlaceholders* axis_;
  FormedEdge edges_[2];
  FormedEdge* near_ = &edges_[0];
  FormedEdge* far_ = &edges_[1];
  bool formed_ = false;
  std::int32_t monitor_ = 0;
  Measure extent_{};
};

// A group's opening line, "[N]" and its line end, counted on in place from
// one group to the next: nearly every step changes its last digit alone.
class GroupLine {
 public:
  static constexpr std::size_t capacity = 1 + widestCount + 1 + TextOutput::lineEnd.size();

  GroupLine() { close(); }
  // The line of group number (from 1).
  explicit GroupLine(std::size_t number) {
    digits_ = static_cast<std::size_t>(putNumber(text_ + 1, number) - (text_ + 1));
    close();
  }
  // The line of the next group: 1 first.
  void advance() {
    std::size_t digit = digits_;
    while (digit > 0 && text_[digit] == '9') text_[digit--] = '0';
    if (digit > 0) {
      ++text_[digit];
      return;
    }
    // From all nines to a one and as many zeros.
    text_[1] = '1';
    text_[++digits_] = '0';
    close();
  }
  // The whole block, padding included: what follows size() bytes is of no meaning.
  const char* block() const { return text_; }
  std::size_t size() const { return 1 + digits_ + 1 + TextOutput::lineEnd.size(); }

 private:
  void close() { put(put(text_ + 1 + digits_, "]"), TextOutput::lineEnd); }

  std::size_t digits_ = 1;
  char text_[capacity] = {'[', '0'};
};

// Writes one group's section: its opening line, the four edges under the trigger keys and
// under the grid keys, and the blank line after it. Inlined into the whole
// file's loop, where a call for each group would cost more than its copies.
[[gnu::always_inline]] inline void writeGroup(TextOutput& out, const GroupLine& line,
                                              const AxisEdges& horizontal,
                                              const AxisEdges& vertical) {
  constexpr std::string_view lineEnd = TextOutput::lineEnd;
  // Top, right, bottom, left: the order of the keys.
  const EdgeText* edges[4] = {&vertical.nearText(), &horizontal.farText(), &vertical.farText(),
                              &horizontal.nearText()};
  char* text = out.reserve(longestGroup);
  // Fixed-size copies: the room reserved for the group covers every block whole.
  std::memcpy(text, line.block(), GroupLine::capacity);
  text += line.size();
  char* trigger = text;
  for (std::size_t key = 0; key < 4; ++key) {
    std::memcpy(text, edgeKeyTexts[key].data(), edgeKeyTextSize);
    text += edgeKeyTextSize;
    text = putEdge(text, *edges[key]);
  }
  // The grid keys take the same edges: the trigger lines once more, under the grid keys' names.
  const std::size_t lines = static_cast<std::size_t>(text - trigger);
  std::memcpy(text, trigger, lines);
  char* key = text;
  for (std::size_t k = 0; k < 4; ++k) {
    std::memcpy(key, edgeKeyTexts[4 + k].data(), edgeKeyTextSize);
    key += edgeKeyTextSize + edges[k]->view().size();
  }
  text = put(text + lines, lineEnd);
  out.commit(text);
}

}  // namespace

void writeGroupSection(TextOutput& out, std::size_t group, const WindowPlacement& placement) {
  MonitorPrefix prefix;
  AxisEdges horizontal(horizontalPlaceholders);
  AxisEdges vertical(verticalPlaceholders);
  horizontal.place(prefix, placement.monitor, placement.left, placement.width);
  vertical.place(prefix, placement.monitor, placement.top, placement.height);
  writeGroup(out, GroupLine(group), horizontal, vertical);
}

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
  MonitorPrefix prefix;
  AxisEdges horizontal(horizontalPlaceholders);
  AxisEdges vertical(verticalPlaceholders);
  GroupLine line;
  placements.forEach([&](const WindowPlacement& p) {
    horizontal.place(prefix, p.monitor, p.left, p.width);
    vertical.place(prefix, p.monitor, p.top, p.height);
    line.advance();
    writeGroup(out, line, horizontal, vertical);
  });
}
