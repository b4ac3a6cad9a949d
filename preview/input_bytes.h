#pragma once

#include <cstddef>
#include <string>

// Reading takes up to about 24 bytes for each byte of a layout description and
// 8 of a grid file, so that inputs up to this size fit an ordinary machine.
inline constexpr std::size_t largestInput = std::size_t{512} << 20;
inline constexpr const char* largestInputText = "512 MiB";

// Reads the whole input, standard input for "-", up to largestInput bytes;
// returns 0, or an errno or -1 (too large) with bytes left partial.
int readInput(const std::string& path, std::string& bytes);
