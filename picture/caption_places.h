#pragma once

#include <cstdint>
#include <map>

// Where the monitors' captions stand. Each is wanted at its monitor's
// bottom-left; one whose box would meet a caption placed before it moves up
// a line (its box's height) at a time until it meets none, so that monitors
// drawn over one another keep their captions apart, and every other caption
// stays where it is wanted.

// A caption's extent in desktop pixels; boxes that only touch do not meet.
struct CaptionBox {
  std::int64_t left, top, right, bottom;
};

class CaptionPlaces {
 public:
  // Places a caption wanted at the given box and returns how many pixels up it moved.
  std::int64_t place(const CaptionBox& wanted);

 private:
  std::int64_t widest_ = 0;
  std::multimap<std::int64_t, CaptionBox> byLeft_;
};
