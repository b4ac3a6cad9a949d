#pragma once

#include <cstddef>

// What a window's label holds: its group number over its size where both fit,
// the number alone where only it fits, and nothing where not even the number
// does (the window's title still names it).
enum class LabelContent { none, number, numberAndSize };

// Extents in the picture's units; a glyph is taken as 0.6 of its font size
// wide, as wide as digits and 'x' are in a sans-serif font.
LabelContent labelContent(double roomWide, double roomHigh, double numberFont, double sizeFont,
                          std::size_t numberLength, std::size_t sizeLength);

// The label's lines are placed in em, each in its own line's font size, so
// that they stay apart at whatever sizes a page sets: the number's baseline
// at the window's middle, or below it by half the digits' height where it
// stands alone, and the size's baseline below the number's by more than the
// size's line is high.
inline constexpr const char* numberBaselineWithSize = "0em";
inline constexpr const char* numberBaselineAlone = "0.36em";
inline constexpr const char* sizeLineBelowNumber = "1.4em";
