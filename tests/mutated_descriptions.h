#pragma once

#include <random>
#include <span>
#include <string>
#include <vector>

// The layout descriptions of the folders in a ':'-separated list, as paths,
// each folder's in the order of their names.
std::vector<std::string> descriptionPathsIn(const std::string& folders);

// The text changed once at a random place: one of the pieces inserted (twice
// as likely as either other change), a byte removed, or a byte's 0x20 bit
// flipped, which turns a letter's case.
std::string mutatedOnce(const std::string& text, std::span<const std::string> pieces,
                        std::mt19937& random);
