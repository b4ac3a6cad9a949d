// The browser editor's way into the converter's own code, compiled to
// WebAssembly: a description and a monitor geometry in; the diagnostics, the
// windows, the picture and the grid file out, as records the page reads.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "format/description_format.h"
#include "geometry/monitor_geometry.h"
#include "import/grid_import.h"
#include "inspection/description_inspection.h"
#include "inspection/grid_reader.h"
#include "picture/svg_picture.h"
#include "reader/text_input.h"
#include "reader/text_mode_offsets.h"

using emscripten::val;

namespace {

// --- The records the page is handed.

struct DiagnosticRecord {
  Severity severity = Severity::Error;
  bool placed = false;  // false: about the input as a whole
  std::size_t line = 0;
  std::size_t column = 0;
  std::size_t offset = 0;  // a byte offset of the description
  std::string message;
  val notes = val::array();  // DiagnosticRecords of severity Note
};

struct MonitorRecord {
  std::int32_t number = 0;
  // Whole pixels; doubles, as the page's numbers are.
  double x = 0, y = 0, width = 0, height = 0;
};

struct WindowRecord {
  double group = 0;
  std::int32_t monitor = 0;
  // In pixels, as the picture and the preview write them.
  std::string x, y, width, height;
  std::size_t offset = 0;  // the byte offset of its WINDOW element
  std::size_t length = 0;  // of the element and its number
};

struct SectionRecord {
  double group = 0;
  std::string text;  // its section line and key lines, LF line ends
};

// A monitor as --monitor takes it, "2=1080x1920+1920+0", read; or why not.
struct MonitorOptionRecord {
  bool read = false;
  std::string error;
  std::int32_t number = 0;
  double width = 0, height = 0;
  bool placed = false;  // an origin was given
  double x = 0, y = 0;
};

// The checks point into the text that text mode reads; the page holds the
// bytes as given, in which each CR of a CR LF counts too.
DiagnosticRecord diagnosticRecord(const Diagnostic& d, const TextModeOffsets& offsets) {
  DiagnosticRecord record{
      d.severity, d.hasPosition, d.position.line, d.position.column, offsets.byteOffset(d.offset),
      d.message,  val::array()};
  for (const Diagnostic& note : d.notes)
    record.notes.call<void>("push", diagnosticRecord(note, offsets));
  return record;
}

val diagnosticRecords(const DiagnosticList& diagnostics, const TextModeOffsets& offsets) {
  val records = val::array();
  for (const Diagnostic& d : diagnostics.shown())
    records.call<void>("push", diagnosticRecord(d, offsets));
  return records;
}

val monitorRecords(const LayoutInspection& layout) {
  val records = val::array();
  for (const auto& [number, m] : layout.monitors()) {
    records.call<void>("push",
                       MonitorRecord{number, static_cast<double>(*m.x), static_cast<double>(*m.y),
                                     static_cast<double>(m.width), static_cast<double>(m.height)});
  }
  return records;
}

val windowRecords(const LayoutInspection& layout, const TextModeOffsets& offsets) {
  val records = val::array();
  layout.forEachWindow([&](const WindowView& w) {
    const std::size_t start = offsets.byteOffset(w.sourceOffset);
    const std::size_t end = offsets.byteOffset(w.sourceOffset + w.sourceLength);
    records.call<void>(
        "push",
        WindowRecord{static_cast<double>(w.group), w.monitor, pixelText(w.grid.left.toDouble()),
                     pixelText(w.grid.top.toDouble()), pixelText(w.grid.width.toDouble()),
                     pixelText(w.grid.height.toDouble()), start, end - start});
  });
  return records;
}

// The picture as { opening, elements, closing }: the page redraws only the
// elements that changed.
class PictureRecord : public SvgPictureParts {
 public:
  void opening(std::string_view text) override { record_.set("opening", std::string(text)); }
  void element(std::string_view text) override { elements_.call<void>("push", std::string(text)); }
  void closing(std::string_view text) override {
    record_.set("elements", elements_);
    record_.set("closing", std::string(text));
  }
  val record() const { return record_; }

 private:
  val record_ = val::object();
  val elements_ = val::array();
};

val pictureRecord(const LayoutInspection& layout) {
  PictureRecord picture;
  drawSvgPicture(layout, picture, PictureScheme::followsViewer);
  return picture.record();
}

// "1=1920x1080;2=1080x1920+1920+0": each monitor as --monitor takes it.
bool readGeometry(std::string_view text, std::map<std::int32_t, MonitorGeometry>& given,
                  std::string& error) {
  for (const MonitorSetting& setting : readMonitorSettings(text)) {
    if (!setting.error.empty()) {
      error = setting.error;
      return false;
    }
    given[setting.number] = setting.geometry;
  }
  return true;
}

// One document being edited: what the checks say of each version of its text,
// and the grid files behind the last result, kept for the page to ask for.
class EditorSession {
 public:
  // Checks and draws the description's bytes as tessary-preview does, for the
  // monitors in geometry; name is what the report calls the input.
  val inspect(const std::string& bytes, const std::string& geometry, const std::string& name) {
    val result = val::object();
    std::map<std::int32_t, MonitorGeometry> given;
    std::string error;
    if (!readGeometry(geometry, given, error)) {
      result.set("geometryError", error);
      return result;
    }
    const DescriptionInspection layout(bytes, given);
    const TextModeOffsets offsets(bytes);
    const DiagnosticList& diagnostics = layout.diagnostics();
    latestGrid_ = layout.gridText();
    result.set("errors", diagnostics.errors());
    result.set("warnings", diagnostics.warnings());
    result.set("diagnostics", diagnosticRecords(diagnostics, offsets));
    result.set("report", formatDiagnostics(diagnostics, name, layout.text()));
    result.set("gridBytes", latestGrid_ ? val(latestGrid_->size()) : val::null());
    result.set("monitors", monitorRecords(layout));
    result.set("windows", windowRecords(layout, offsets));
    result.set("picture", val::null());
    if (diagnostics.errors() == 0) {
      result.set("picture", pictureRecord(layout));
      shownGrid_ = latestGrid_.value_or("");
      shownSections_.reset();
    }
    return result;
  }

  // The grid file of the last description, or null where tessary writes none.
  val gridText() const { return latestGrid_ ? val(*latestGrid_) : val::null(); }

  // Its first whole lines, about maxBytes of them, for a page to show.
  val gridHead(std::size_t maxBytes) const {
    if (!latestGrid_) return val::null();
    if (latestGrid_->size() <= maxBytes) return val(*latestGrid_);
    const std::size_t lineEnd = latestGrid_->rfind('\n', maxBytes);
    return val(latestGrid_->substr(0, lineEnd == std::string::npos ? 0 : lineEnd + 1));
  }

  // Each group's section of the grid file drawn, as the grid reader finds it:
  // from its section line to the end of the line of its last key.
  val shownGridSections() {
    if (!shownSections_) shownSections_ = sectionRecords(textModeText(shownGrid_));
    return *shownSections_;
  }

 private:
  static val sectionRecords(const std::string& text) {
    DiagnosticList ignored;
    const GridFile grid = readGridText(text, ignored);
    val records = val::array();
    for (const GridGroup& group : grid.groups) {
      std::size_t lastKey = group.offset;
      for (const EdgeExpression& edge : group.edges) {
        if (edge.given) lastKey = std::max(lastKey, edge.offset);
      }
      const std::size_t lineEnd = text.find('\n', lastKey);
      const std::size_t end = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
      records.call<void>("push", SectionRecord{static_cast<double>(group.number),
                                               text.substr(group.offset, end - group.offset)});
    }
    return records;
  }

  std::optional<std::string>
      latestGrid_;                    // of the last description; none where tessary writes none
  std::string shownGrid_;             // of the last description without an error: the one drawn
  std::optional<val> shownSections_;  // read from shownGrid_ when first asked for
};

// Reads one --monitor value, as tessary-preview reads it.
MonitorOptionRecord readMonitorOption(const std::string& text) {
  MonitorOptionRecord record;
  MonitorGeometry geometry;
  record.read = parseMonitorOption(text, record.number, geometry, record.error);
  record.width = static_cast<double>(geometry.width);
  record.height = static_cast<double>(geometry.height);
  record.placed = geometry.x.has_value() && geometry.y.has_value();
  record.x = static_cast<double>(geometry.x.value_or(0));
  record.y = static_cast<double>(geometry.y.value_or(0));
  return record;
}

std::string version() { return TESSARY_VERSION; }

// The description formatted as tessary-preview --format does, with keywords in
// keywordCase ("upper", "lower" or "keep"); null where it is not formatted
// (the converter refuses it) or the case is unknown.
val formatted(const std::string& bytes, const std::string& keywordCase) {
  const std::optional<KeywordCase> chosen = keywordCaseNamed(keywordCase.c_str());
  if (!chosen) return val::null();
  const std::optional<FormattedDescription> result = formatDescription(bytes, {*chosen});
  return result ? val(result->bytes) : val::null();
}

// The grid file imported as tessary-preview --import does, named name in the
// description's comment: {description, diagnostics}, the description null
// where there is none, the diagnostics saying why.
val importedGrid(const std::string& bytes, const std::string& name) {
  const GridImport imported = importGrid(bytes, name, false);
  val result = val::object();
  result.set("description", imported.description ? val(*imported.description) : val::null());
  result.set("diagnostics", diagnosticRecords(imported.diagnostics, TextModeOffsets(bytes)));
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tessary_editor) {
  using namespace emscripten;
  enum_<Severity>("Severity")
      .value("Error", Severity::Error)
      .value("Warning", Severity::Warning)
      .value("Note", Severity::Note);
  value_object<DiagnosticRecord>("DiagnosticRecord")
      .field("severity", &DiagnosticRecord::severity)
      .field("placed", &DiagnosticRecord::placed)
      .field("line", &DiagnosticRecord::line)
      .field("column", &DiagnosticRecord::column)
      .field("offset", &DiagnosticRecord::offset)
      .field("message", &DiagnosticRecord::message)
      .field("notes", &DiagnosticRecord::notes);
  value_object<MonitorRecord>("MonitorRecord")
      .field("number", &MonitorRecord::number)
      .field("x", &MonitorRecord::x)
      .field("y", &MonitorRecord::y)
      .field("width", &MonitorRecord::width)
      .field("height", &MonitorRecord::height);
  value_object<WindowRecord>("WindowRecord")
      .field("group", &WindowRecord::group)
      .field("monitor", &WindowRecord::monitor)
      .field("x", &WindowRecord::x)
      .field("y", &WindowRecord::y)
      .field("width", &WindowRecord::width)
      .field("height", &WindowRecord::height)
      .field("offset", &WindowRecord::offset)
      .field("length", &WindowRecord::length);
  value_object<SectionRecord>("SectionRecord")
      .field("group", &SectionRecord::group)
      .field("text", &SectionRecord::text);
  value_object<MonitorOptionRecord>("MonitorOptionRecord")
      .field("read", &MonitorOptionRecord::read)
      .field("error", &MonitorOptionRecord::error)
      .field("number", &MonitorOptionRecord::number)
      .field("width", &MonitorOptionRecord::width)
      .field("height", &MonitorOptionRecord::height)
      .field("placed", &MonitorOptionRecord::placed)
      .field("x", &MonitorOptionRecord::x)
      .field("y", &MonitorOptionRecord::y);
  class_<EditorSession>("EditorSession")
      .constructor<>()
      .function("inspect", &EditorSession::inspect)
      .function("gridText", &EditorSession::gridText)
      .function("gridHead", &EditorSession::gridHead)
      .function("shownGridSections", &EditorSession::shownGridSections);
  function("readMonitorOption", &readMonitorOption);
  function("formatted", &formatted);
  function("importedGrid", &importedGrid);
  function("version", &version);
}
