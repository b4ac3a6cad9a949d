#include "driver/terminal_hint.h"

#include <cstdio>

#include "reader/source_location.h"

void hintWhenReadingTheTerminal(const char* path, const TextInput* opened) {
  if (opened != nullptr || !standardInputIsTerminal()) return;
  // The key that ends terminal input is the platform's: CMake names it.
  std::fprintf(
      stderr,
      "Tessary: cannot open %s; reading the description from the terminal, end it with %s\n",
      shownText(path).c_str(), TESSARY_END_OF_INPUT_KEY);
}
