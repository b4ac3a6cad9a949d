#include "preview/description_grid.h"

#include "layout/description_layout.h"
#include "layout/placement_list.h"
#include "output/grid_writer.h"
#include "reader/layout_tree.h"
#include "reader/parser.h"
#include "reader/source_location.h"
#include "reader/text_reader.h"

namespace {

// "FILE:LINE:COLUMN: WHAT at TOKEN", then the source line and a caret.
std::string locate(TextReader& reader, const std::string& path, const char* what) {
  const ReadToken& at = reader.lastToken();
  std::string_view text = reader.text();
  SourcePosition position = locateOffset(text, static_cast<std::size_t>(at.offset));
  std::string token = at.atEnd ? "end of input"
                               : shownText(text.substr(static_cast<std::size_t>(at.offset),
                                                       static_cast<std::size_t>(at.length)));
  std::string excerpt = sourceExcerpt(text, position);
  excerpt.pop_back();
  return path + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": " + what + " at " +
         token + "\n" + excerpt;
}

}  // namespace

bool descriptionToGrid(const std::string& bytes, const std::string& path, std::string& grid, std::string& error) {
  TextReader reader(bytes);
  releaseDescription();
  std::int32_t result = reader.parse();
  bool done = result == ParseAccepted;
  if (reader.failure() != nullptr) {
    error = reader.failure();
    done = false;
  } else if (!done) {
    if (const char* message = parseErrorMessage(result)) reportParseError(message);
    error = result == ParseNoMemoryForRecord ? "out of memory while reading the description"
                                             : locate(reader, path, result == ParseSyntaxError ? "syntax error"
                                                                                               : "nesting too deep");
  }
  if (done) {
    DescriptionLayout layout = layoutDescription(descriptionRoot);
    if (layout.status != LayoutStatus::Done) {
      error = layoutFailureText(layout);
      done = false;
    }
  }
  if (done) {
    TextOutput out(grid);
    writeGridText(out, PlacementList);
    out.finish();
  }
  releaseDescription();
  PlacementList.clear();
  return done;
}
