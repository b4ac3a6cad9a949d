// The browser editor's way into the converter's own code, compiled to
// WebAssembly: a description and a monitor geometry in; the diagnostics, the
// grid file, the windows and the picture out, as JSON.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "checks/description_inspection.h"
#include "format/description_format.h"
#include "preview/svg_picture.h"

namespace {

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

const char* severityName(Severity s) {
  switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
  }
  return "";
}

void appendDiagnostic(std::string& out, const Diagnostic& d) {
  out += "{\"severity\":\"";
  out += severityName(d.severity);
  out += "\",\"placed\":";
  out += d.hasPosition ? "true" : "false";
  out += ",\"line\":" + std::to_string(d.line) + ",\"column\":" + std::to_string(d.column) +
         ",\"offset\":" + std::to_string(d.offset) + ",\"message\":";
  appendJsonString(out, d.message);
  out += ",\"notes\":[";
  for (std::size_t i = 0; i < d.notes.size(); ++i) {
    if (i > 0) out += ',';
    appendDiagnostic(out, d.notes[i]);
  }
  out += "]}";
}

// "1=1920x1080;2=1080x1920+1920+0": each monitor as --monitor takes it.
bool readGeometry(std::string_view text, std::map<std::int32_t, MonitorGeometry>& given, std::string& error) {
  while (!text.empty()) {
    std::size_t end = text.find(';');
    std::string_view one = text.substr(0, end);
    std::int32_t number = 0;
    MonitorGeometry geometry;
    if (!one.empty()) {
      if (!parseMonitorOption(one, number, geometry, error)) return false;
      given[number] = geometry;
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return true;
}

std::string answer;
std::string formatted;
std::optional<std::string> grid;
std::string shownGrid;  // the grid file of the last description without an error
std::string svg;

}  // namespace

// Checks and draws the size bytes at text as tessary-preview does, for the
// monitors in geometry; name is what the report calls the input. The answer,
// and the grid file and picture it leaves for tessaryGrid and tessarySvg,
// stay valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tessaryInspect(const char* text, std::size_t size, const char* geometry,
                                                         const char* name) {
  answer.clear();
  grid.reset();
  svg.clear();
  std::map<std::int32_t, MonitorGeometry> given;
  std::string error;
  if (!readGeometry(geometry, given, error)) {
    answer = "{\"geometryError\":";
    appendJsonString(answer, error);
    answer += "}";
    return answer.c_str();
  }
  const std::string_view bytes(text, size);
  const DescriptionInspection layout(bytes, given);
  const DiagnosticList& diagnostics = layout.diagnostics();
  answer = "{\"errors\":" + std::to_string(diagnostics.errors()) + ",\"warnings\":" +
           std::to_string(diagnostics.warnings()) + ",\"diagnostics\":[";
  for (std::size_t i = 0; i < diagnostics.shown().size(); ++i) {
    if (i > 0) answer += ',';
    appendDiagnostic(answer, diagnostics.shown()[i]);
  }
  answer += "],\"report\":";
  appendJsonString(answer, formatDiagnostics(diagnostics, name, layout.text()));
  grid = layout.gridText();
  answer += ",\"gridBytes\":";
  answer += grid ? std::to_string(grid->size()) : "null";
  answer += ",\"monitors\":[";
  bool first = true;
  for (const auto& [number, m] : layout.monitors()) {
    if (!first) answer += ',';
    first = false;
    answer += "{\"number\":" + std::to_string(number) + ",\"x\":" + std::to_string(*m.x) + ",\"y\":" +
              std::to_string(*m.y) + ",\"width\":" + std::to_string(m.width) + ",\"height\":" +
              std::to_string(m.height) + "}";
  }
  answer += "],\"windows\":[";
  first = true;
  layout.forEachWindow([&](const WindowView& w) {
    if (!first) answer += ',';
    first = false;
    answer += "{\"group\":" + std::to_string(w.group) + ",\"monitor\":" + std::to_string(w.monitor) +
              ",\"x\":" + pixelText(w.grid.left.toDouble()) + ",\"y\":" + pixelText(w.grid.top.toDouble()) +
              ",\"width\":" + pixelText(w.grid.width.toDouble()) + ",\"height\":" +
              pixelText(w.grid.height.toDouble()) + ",\"offset\":" + std::to_string(w.sourceOffset) +
              ",\"length\":" + std::to_string(w.sourceLength) + "}";
  });
  answer += "]}";
  if (diagnostics.errors() == 0) {
    writeSvgPicture(layout, [&](std::string_view piece) { svg += piece; });
    shownGrid = grid.value_or("");
  }
  return answer.c_str();
}

// The grid file tessary writes for the description of the last call, or null where it writes none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tessaryGrid() { return grid ? grid->c_str() : nullptr; }

// The grid file of the last call whose description had no error: the one its picture shows.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tessaryShownGrid() { return shownGrid.c_str(); }

// The picture of the last call; empty when the description has an error.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tessarySvg() { return svg.c_str(); }

// The size bytes at text formatted as tessary-preview --format does, with
// keywords in keywordCase ("upper", "lower" or "keep"), or null where the
// description is not formatted (the converter refuses it) or the case is
// unknown. Valid until the next call; tessaryFormattedSize gives its length,
// since bytes the converter never reads may hold a NUL byte.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tessaryFormat(const char* text, std::size_t size, const char* keywordCase) {
  const std::optional<KeywordCase> chosen = keywordCaseNamed(keywordCase);
  if (!chosen) return nullptr;
  const std::optional<FormattedDescription> result = formatDescription(std::string_view(text, size), {*chosen});
  if (!result) return nullptr;
  formatted = result->bytes;
  return formatted.c_str();
}

// The length of the text the last tessaryFormat returned.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t tessaryFormattedSize() { return formatted.size(); }
