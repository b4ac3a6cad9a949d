// tessary-lsp: a language server for layout descriptions on standard input
// and output. It publishes the diagnostics of tessary-preview --check as the
// text changes, and answers hover, outline, folding, completion, quick fixes
// and formatting.

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "lsp/language_server.h"
#include "lsp/stdio_channel.h"

namespace {

constexpr const char* help =
    "Use: tessary-lsp\n"
    "\n"
    "A language server for Tessary layout descriptions (*.stack) on standard\n"
    "input and output, for editors that speak the Language Server Protocol.\n"
    "Settings (initialization options or workspace settings, under \"tessary\"):\n"
    "  monitors      monitor sizes as --monitor takes them, \"1=2560x1440\" or a list\n"
    "  keywordCase   \"upper\" (default), \"lower\" or \"keep\", for formatting\n";

int serve() {
  prepareStandardStreams();
  bool outputFailed = false;
  LanguageServer server([&](const std::string& body) {
    if (!outputFailed) outputFailed = !writeStandardOutput(framed(body));
  });
  MessageFraming framing;
  std::string bytes;
  bool inputEnded = false;
  auto takeInput = [&] {
    bytes.clear();
    if (!readStandardInput(bytes)) {
      inputEnded = true;
      return;
    }
    framing.feed(bytes);
    while (std::optional<Frame> frame = framing.next()) server.receive(*frame);
  };
  while (!server.exited() && !outputFailed) {
    if (!server.hasQueued()) {
      // Nothing newer to handle: the documents' diagnostics are up to date now.
      server.publishDue();
      if (inputEnded) break;
      takeInput();
      continue;
    }
    // What has come meanwhile is queued first, so that a cancellation finds its request.
    while (!inputEnded && standardInputWaiting()) takeInput();
    server.handleNext();
  }
  return server.exited() ? server.exitStatus() : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 &&
      (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    std::fputs(std::strcmp(argv[1], "--help") == 0 ? help : "tessary-lsp " TESSARY_VERSION "\n",
               stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--stdio") != 0) {
    std::fprintf(stderr, "tessary-lsp: unknown option %s\n%s", argv[1], help);
    return 2;
  }
  try {
    return serve();
  } catch (const std::bad_alloc&) {
    std::fputs("tessary-lsp: out of memory\n", stderr);
    return 1;
  }
}
