#pragma once

#include <cstddef>
#include <string_view>

// The edges and extents of a monitor that a placement's Measures are counted
// against, as the grid file's edge expressions name them: "[Monitor" NUMBER
// NAME "]". The writer writes them; the geometry gives them values.

inline constexpr std::string_view placeholderOpening = "[Monitor";

enum class Placeholder { Left, Top, Right, Bottom, Width, Height };
inline constexpr std::size_t placeholderCount = 6;

inline constexpr std::string_view placeholderNames[placeholderCount] = {
    "Left", "Top", "Right", "Bottom", "Width", "Height"};
