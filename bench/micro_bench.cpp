// Microbenchmarks of the converter's stages: scanning, parsing with tree
// building, stack division and writing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "layout/description_layout.h"
#include "output/grid_writer.h"
#include "reader/parser.h"
#include "reader/text_reader.h"

namespace {

// Monitors of 16 rows, each row 4 columns of 16 windows, with weights and fixed sizes.
std::string layoutText(int monitors) {
  std::string text;
  for (int m = 1; m <= monitors; ++m) {
    text += "# monitor " + std::to_string(m) + "\nMONITOR " + std::to_string(m) + " VSTACK (\n";
    for (int row = 0; row < 16; ++row) {
      text += "  hstack " + std::to_string(row % 3 + 1) + " (\n";
      for (int column = 0; column < 4; ++column) {
        text += column == 3 ? "    VStack 300! (" : "    VSTACK (";
        for (int w = 0; w < 16; ++w)
          text += w % 4 == 0 ? " WINDOW 2" : w % 5 == 0 ? " window 40!" : " Window";
        text += " )\n";
      }
      text += "  )\n";
    }
    text += ")\n";
  }
  return text;
}

std::size_t scanTokens(const std::string& text) {
  TextReader reader(text);
  std::size_t tokens = 0;
  while (reader.nextToken() != 0) ++tokens;
  return tokens;
}

void benchmarkScanner(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(scanTokens(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ScanKeywords(benchmark::State& state) {
  std::string text;
  while (text.size() < (1 << 20))
    text += "MONITOR 1 HSTACK ( WINDOW window 2 VSTACK 300! ( WINDOW WINDOW ) )\n";
  benchmarkScanner(state, text);
}
BENCHMARK(ScanKeywords);

void ScanComments(benchmark::State& state) {
  std::string text;
  while (text.size() < (1 << 20))
    text += "# a line of commentary about the layout, as people write them\n";
  benchmarkScanner(state, text);
}
BENCHMARK(ScanComments);

struct TokenReplay {
  const std::vector<Token>* tokens;
  std::size_t next = 0;
  static Token take(void* self) {
    auto* replay = static_cast<TokenReplay*>(self);
    if (replay->next == replay->tokens->size()) return {};
    return (*replay->tokens)[replay->next++];
  }
};

void ParseTokens(benchmark::State& state) {
  const std::string text = layoutText(8);
  std::vector<Token> tokens;
  TextReader reader(text);
  while (std::int32_t code = reader.nextToken()) tokens.push_back({code, reader.lastToken().value});
  for (auto _ : state) {
    TokenReplay replay{&tokens};
    // The tree goes with the outcome: its release is timed with the parse.
    if (parseTokens(TokenReplay::take, &replay).result != ParseAccepted)
      state.SkipWithError("not accepted");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tokens.size()));
}
BENCHMARK(ParseTokens);

void DivideStacks(benchmark::State& state) {
  const ReadDescription read = readDescription(layoutText(8));
  std::size_t windows = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(windows = layoutDescription(read.tree.first()).placements.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * windows));
}
BENCHMARK(DivideStacks);

void WriteGrid(benchmark::State& state) {
  const DescriptionLayout layout = layoutDescription(readDescription(layoutText(8)).tree.first());
  std::string text;
  for (auto _ : state) {
    text.clear();
    TextOutput out(text);
    writeGridText(out, layout.placements);
    out.finish();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(WriteGrid);

}  // namespace

BENCHMARK_MAIN();
