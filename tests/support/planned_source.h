#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "reader/text_input.h"

// Bytes held in memory, which must outlive it, delivered in reads of the given
// sizes, taken in turn and repeated; with no sizes, as much as each read asks.
// With failAtEnd the source reports a read failure where it would report the
// end. Tests divide input into reads with it, as pipes and terminals do.
class PlannedSource : public ByteSource {
 public:
  explicit PlannedSource(std::string_view bytes, std::vector<std::size_t> readSizes = {},
                         bool failAtEnd = false)
      : bytes_(bytes), readSizes_(std::move(readSizes)), failAtEnd_(failAtEnd) {}
  long read(unsigned char* dest, std::size_t size) override;
  bool isTerminal() const override { return false; }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> readSizes_;
  bool failAtEnd_;
  std::size_t offset_ = 0;
  std::size_t nextSize_ = 0;
};
