// How tessary-lsp fares with long lines: the outline and folding of WINDOWS
// windows on one line and on a line each (median of 5 requests each), and
// the diagnostics of a document holding one unknown word of WORD bytes, from
// its opening to its publishDiagnostics. Prints the three times in
// milliseconds.
// Usage: lsp_long_lines WINDOWS WORD

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/language_server.h"
#include "lsp/message_framing.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

class Server {
 public:
  Server() : server_([this](const std::string& body) { sent_ += body.size(); }) {
    deliver({{"jsonrpc", "2.0"},
             {"id", 0},
             {"method", "initialize"},
             {"params", {{"capabilities", Json::object()}}}});
  }
  void deliver(const Json& message) {
    framing_.feed(framed(message.dump()));
    while (std::optional<Frame> frame = framing_.next()) server_.receive(*frame);
    while (server_.hasQueued()) server_.handleNext();
    server_.publishDue();
  }
  void open(const std::string& uri, const std::string& text) {
    deliver({{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", uri}, {"languageId", "tessary"}, {"version", 1}, {"text", text}}}}}});
  }
  void ask(const std::string& method, const std::string& uri) {
    deliver({{"jsonrpc", "2.0"},
             {"id", ++lastId_},
             {"method", method},
             {"params", {{"textDocument", {{"uri", uri}}}}}});
  }

 private:
  LanguageServer server_;
  MessageFraming framing_;
  std::size_t sent_ = 0;
  int lastId_ = 0;
};

double milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median time of the outline and folding of a description, asked anew each time.
double outlineTime(const std::string& text) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    Server server;
    server.open("file:///o.stack", text);
    const Clock::time_point start = Clock::now();
    server.ask("textDocument/documentSymbol", "file:///o.stack");
    server.ask("textDocument/foldingRange", "file:///o.stack");
    times.push_back(milliseconds(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string windows(std::size_t count, const char* between) {
  std::string text = "MONITOR 1 HSTACK (";
  for (std::size_t i = 0; i < count; ++i) {
    text += between;
    text += "WINDOW";
  }
  return text + " )\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Use: lsp_long_lines WINDOWS WORD\n", stderr);
    return 2;
  }
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  const std::size_t word = std::strtoull(argv[2], nullptr, 10);
  const double oneLine = outlineTime(windows(count, " "));
  const double lineEach = outlineTime(windows(count, "\n  "));
  Server server;
  const std::string text = "MONITOR 1 HSTACK ( " + std::string(word, 'x') + " )\n";
  const Clock::time_point start = Clock::now();
  server.open("file:///w.stack", text);
  std::printf("%.1f %.1f %.1f\n", oneLine, lineEach, milliseconds(start));
  return 0;
}
