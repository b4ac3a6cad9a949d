// How long after a change tessary-lsp publishes a document's diagnostics:
// the description in the file given, opened, then changed RUNS times (one
// window's weight typed and taken away again), each change read as framed
// bytes and timed until its publishDiagnostics is written. Prints the
// median and the slowest time in milliseconds, and the document's size.
// Usage: lsp_latency FILE [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/language_server.h"
#include "lsp/message_framing.h"

namespace {

using Json = nlohmann::json;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Use: lsp_latency FILE [RUNS]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int runs = argc > 2 ? std::atoi(argv[2]) : 21;

  bool published = false;
  LanguageServer server([&](const std::string& body) {
    if (body.find("publishDiagnostics") != std::string::npos) published = true;
  });
  MessageFraming framing;
  auto deliver = [&](const Json& message) {
    framing.feed(framed(message.dump()));
    while (std::optional<Frame> frame = framing.next()) server.receive(*frame);
    while (server.hasQueued()) server.handleNext();
    server.publishDue();
  };
  deliver({{"jsonrpc", "2.0"},
           {"id", 1},
           {"method", "initialize"},
           {"params", {{"capabilities", Json::object()}}}});
  deliver({{"jsonrpc", "2.0"},
           {"method", "textDocument/didOpen"},
           {"params",
            {{"textDocument",
              {{"uri", "file:///big.stack"},
               {"languageId", "tessary"},
               {"version", 1},
               {"text", text}}}}}});

  // The line of the middle window: its weight is typed after the keyword and taken away again.
  std::size_t line = 0;
  std::size_t column = 0;
  const std::size_t middle = text.find("WINDOW", text.size() / 2);
  for (std::size_t i = 0; i < middle; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  column += 6;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const bool typed = run % 2 == 0;
    const Json range = {{"start", {{"line", line}, {"character", column}}},
                        {"end", {{"line", line}, {"character", column + (typed ? 0 : 2)}}}};
    const Json change = {{"jsonrpc", "2.0"},
                         {"method", "textDocument/didChange"},
                         {"params",
                          {{"textDocument", {{"uri", "file:///big.stack"}, {"version", run + 2}}},
                           {"contentChanges", {{{"range", range}, {"text", typed ? " 5" : ""}}}}}}};
    published = false;
    const auto start = std::chrono::steady_clock::now();
    deliver(change);
    const auto end = std::chrono::steady_clock::now();
    if (!published) {
      std::fputs("lsp_latency: no diagnostics were published\n", stderr);
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.1f %.1f %zu\n", times[times.size() / 2], times.back(), text.size());
  return 0;
}
