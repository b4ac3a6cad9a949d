#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "format/description_format.h"
#include "lsp/document_store.h"
#include "lsp/message_framing.h"

// The language server's protocol state: what it was told, the documents it
// holds, and what it answers. Messages are queued as they are read and
// handled one at a time, so that a cancellation read behind its request
// still stops it, and diagnostics wait until nothing newer is queued.
class LanguageServer {
 public:
  // Receives the body of each message the server sends.
  using Sink = std::function<void(const std::string& body)>;

  explicit LanguageServer(Sink sink);

  // Takes one frame as read; a malformed one is answered at once.
  void receive(const Frame& frame);
  bool hasQueued() const { return !queue_.empty(); }
  // Handles the oldest queued message.
  void handleNext();
  // Publishes the diagnostics of every document changed since they were last published.
  void publishDue();

  bool exited() const { return exited_; }
  // 0 after shutdown then exit; 1 after an exit without shutdown.
  int exitStatus() const { return shutDown_ ? 0 : 1; }

 private:
  using Json = nlohmann::json;

  void handle(const Json& message);
  Json request(const std::string& method, const Json& params);
  void notification(const std::string& method, const Json& params);
  void send(const Json& message);
  void sendError(const Json& id, int code, const std::string& message);
  void notify(const std::string& method, Json params);
  void warn(const std::string& message);

  Json initialize(const Json& params);
  void readSettings(const Json& settings);
  DocumentFacts& factsOf(Document& document);
  Document& documentOf(const Json& params);
  void publish(const std::string& uri, Document& document);

  Json hover(const Json& params);
  Json documentSymbols(const Json& params);
  Json foldingRanges(const Json& params);
  Json completion(const Json& params);
  Json semanticTokens(const Json& params, bool range);
  Json codeActions(const Json& params);
  Json formatting(const Json& params, bool range);
  Json executeCommand(const Json& params);

  Json rangeJson(const DocumentFacts& facts, std::size_t textStart, std::size_t textEnd) const;
  Json byteRangeJson(const DocumentFacts& facts, std::size_t start, std::size_t end) const;
  std::size_t textOffsetAt(const DocumentFacts& facts, const Json& position) const;
  Json diagnosticJson(const std::string& uri, const DocumentFacts& facts,
                      const CheckDiagnostic& d) const;

  Sink sink_;
  std::deque<Json> queue_;
  std::set<std::string> cancelled_;  // request ids, as JSON text
  DocumentStore store_;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  std::vector<std::string> monitors_;
  FormatOptions format_;
  bool initialized_ = false;
  bool shutDown_ = false;
  bool exited_ = false;
};
