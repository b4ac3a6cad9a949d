#include "picture/picture_colours.h"

#include "geometry/pixel_rect.h"

const PictureColours& lightColours() {
  // #111111 reads at 6.1:1 or more on every window fill at 0.75 over the
  // monitor's grey.
  static constexpr PictureColours light{"#ffffff", "#eeeeee", "#333333", "#ffffff",
                                        0.75,      "#111111", "#ffffff", "#222222"};
  return light;
}

const PictureColours& darkColours() {
  // The same hues at 0.4 over a near-black monitor stay dark enough for
  // #f2f2f2 to read at 5.3:1 or more on the lightest, the yellow.
  static constexpr PictureColours dark{"#121212", "#1e1e1e", "#9e9e9e", "#121212",
                                       0.4,       "#f2f2f2", "#121212", "#e0e0e0"};
  return dark;
}

std::string darkSchemeStyle(const std::string& pictureClass) {
  const PictureColours& c = darkColours();
  const std::string in = "svg." + pictureClass + " ";
  return "@media (prefers-color-scheme: dark) {" + in + ".background{fill:" + c.background + "}" +
         in + ".monitor{fill:" + c.monitorFill + ";stroke:" + c.monitorEdge + "}" + in +
         ".window{fill-opacity:" + pixelText(c.windowOpacity) + ";stroke:" + c.windowEdge + "}" +
         in + ".trigger{stroke:" + c.triggerEdge + "}" + in + "text{fill:" + c.ink +
         ";stroke:" + c.halo + "}}";
}
