// Token boundaries must not depend on how the input is divided into reads: the
// same bytes delivered whole, a byte at a time, in reads of 7 and at random cut
// points give the same tokens, values and fatal outcome.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/scan_helpers.h"

namespace {

void expectSame(const ScanOutcome& whole, const ScanOutcome& divided) {
  if (divided.tokens != whole.tokens || divided.fatal != whole.fatal) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the cut points and whether the source fails at its end.
  const std::uint8_t control = data[0];
  const bool failAtEnd = (control & 0x80) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const ScanOutcome whole = scanAll(text, {}, failAtEnd);
  expectSame(whole, scanAll(text, {1}, failAtEnd));
  expectSame(whole, scanAll(text, {7}, failAtEnd));
  std::mt19937 random(control);
  std::vector<std::size_t> cuts;
  for (int i = 0; i < 16; ++i) cuts.push_back(1 + random() % 97);
  expectSame(whole, scanAll(text, cuts, failAtEnd));
  return 0;
}
