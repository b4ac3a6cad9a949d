// Runs any byte stream through the language server as if a client had sent
// it after initializing: nothing may crash or leak, and every message the
// server sends is a JSON-RPC 2.0 message. The first byte divides the stream
// into reads, so that messages also arrive split anywhere.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/language_server.h"
#include "lsp/message_framing.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkSent(const std::string& body) {
  const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
  check(message.is_object() && message.value("jsonrpc", "") == "2.0");
  check(message.contains("id") != message.contains("method"));
}

constexpr const char* initialize =
    "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"initialize\",\"params\":{\"capabilities\":{}}}";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LanguageServer server(checkSent);
  MessageFraming framing;
  framing.feed(framed(initialize));
  std::string_view stream(reinterpret_cast<const char*>(data), size);
  const std::size_t piece = stream.empty() ? 1 : static_cast<unsigned char>(stream.front()) + 1;
  if (!stream.empty()) stream.remove_prefix(1);
  while (!server.exited()) {
    while (std::optional<Frame> frame = framing.next()) server.receive(*frame);
    while (server.hasQueued() && !server.exited()) server.handleNext();
    server.publishDue();
    if (stream.empty()) break;
    framing.feed(stream.substr(0, piece));
    stream.remove_prefix(std::min(piece, stream.size()));
  }
  return 0;
}
