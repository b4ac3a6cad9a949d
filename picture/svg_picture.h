#pragma once

#include <functional>
#include <string_view>

#include "inspection/layout_inspection.h"
#include "picture/picture_colours.h"

// An SVG picture of a layout in desktop pixels: each monitor's outline with
// its number, a caption at its bottom-left that moves up clear of another's
// where monitors overlap; each window a filled rectangle titled with its group
// number and its size in pixels, and labelled with them where they fit (the
// number alone where only it fits), in text on a halo that reads on every
// fill, light or dark as the scheme asks; a dashed
// outline where a group's trigger rectangle differs from its grid rectangle;
// in red, the part of a window beyond its monitor's edge, and a window without
// room where it stands.

// The picture as its parts, each handed on as it is formed: the document's
// opening up to and with its <svg> tag, every element inside it in drawing
// order (the style of a picture that follows the viewer's scheme, the background, the monitors,
// each window's rectangle, outline and labels, the monitors' captions), and the closing tag. A page
// that keeps the picture can compare it part by part, however the file breaks its lines.
class SvgPictureParts {
 public:
  virtual ~SvgPictureParts() = default;
  virtual void opening(std::string_view text) = 0;
  virtual void element(std::string_view text) = 0;
  virtual void closing(std::string_view text) = 0;
};

void drawSvgPicture(const LayoutInspection& layout, SvgPictureParts& parts,
                    PictureScheme scheme = PictureScheme::light);

// The picture as a file, one element a line, written piece by piece to emit,
// so that a layout of any size is drawn without holding the picture whole.
void writeSvgPicture(const LayoutInspection& layout,
                     const std::function<void(std::string_view)>& emit,
                     PictureScheme scheme = PictureScheme::light);

// The desktop area the picture shows: every monitor, and what windows reach
// past them, up to the desktop's own size beyond it on each side.
DesktopArea pictureArea(const LayoutInspection& layout);
