#pragma once

#include <string>

// The colours of a picture in one scheme. Text is drawn on a halo of the
// page's colour, and each scheme's ink reads at 4.5:1 or more on every window
// fill over a monitor, and on the monitor itself.
struct PictureColours {
  const char* background;
  const char* monitorFill;
  const char* monitorEdge;
  const char* windowEdge;
  double windowOpacity;
  const char* ink;
  const char* halo;
  const char* triggerEdge;
};

// Which colours a picture is drawn in: light or dark, or light where the
// viewer asks for nothing else and dark where it prefers a dark scheme.
enum class PictureScheme { light, dark, followsViewer };

const PictureColours& lightColours();
const PictureColours& darkColours();

// The style sheet that turns a light picture dark where the viewer prefers
// it, for the <svg> element of the given class; it overrides the light
// colours the elements carry.
std::string darkSchemeStyle(const std::string& pictureClass);
