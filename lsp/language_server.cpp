/*
 * Answers an editor's language server messages about layout descriptions. Messages are checked and
 * queued by receive, taken one at a time by handleNext, and sent by handle to either request,
 * whose result or thrown error becomes the answer, or notification, which answers nothing. Both
 * work on the open documents in store_, whose facts are formed on first use from the text and the
 * monitor settings and dropped when either changes. Diagnostics are not sent while a change is
 * taken: the document is marked as due, and publishDue sends them later. The position encoding is
 * settled once, in initialize, and applies to positions read and written afterwards.
 */
#include "lsp/language_server.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "geometry/monitor_geometry.h"
#include "inspection/close_word.h"
#include "lsp/grid_import_command.h"
#include "lsp/message_nesting.h"
#include "lsp/saved_file.h"
#include "lsp/semantic_tokens.h"
#include "reader/keyword_names.h"
#include "reader/word_bytes.h"

namespace {

using Json = nlohmann::json;

// The protocol's error codes.
constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
constexpr int internalError = -32603;
constexpr int serverNotInitialized = -32002;
constexpr int requestCancelled = -32800;
constexpr int requestFailed = -32803;

// The deepest nesting of arrays and objects read in a message: many times
// what the protocol's messages use.
constexpr std::size_t deepestMessageNesting = 128;

// A request that cannot be answered: its error code and message.
struct RequestError {
  // Thrown from anywhere below handle, which turns it into the error answer of a request and drops
  // it for a notification.
  int code;
  std::string message;
};

// Symbol, completion and folding kinds of the protocol.
constexpr int symbolModule = 2;
constexpr int symbolArray = 18;
constexpr int symbolObject = 19;
constexpr int completionKeyword = 14;

// The outline lists nodes nested up to this many levels below a monitor
// clause under their parents, and deeper ones beside the node at that level,
// so that neither the answer nor a client goes as deep as a description nests.
constexpr std::size_t deepestListedSymbol = 64;

// "MONITOR 1", "HSTACK 300!", "WINDOW 2": a node as its keyword and number write it.
std::string nodeName(DocumentFacts& facts, const OutlineNode& node) {
  const SyntaxTree& tree = facts.syntaxTree();
  std::string name(tree.textOf(tree.tokens[node.keyword]));
  // The keyword is shown in capitals however the text writes it. The cast to unsigned char is
  // needed because toupper is undefined for negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  if (node.number != noIndex) {
    name += ' ';
    name += tree.textOf(tree.tokens[node.number]);
  }
  return name;
}

std::string monitorText(const LayoutAnalysis& a, std::int32_t number) {
  // The size is added only for a monitor the analysis knows: "monitor 1 (1920x1080)" as against
  // plain "monitor 2".
  const auto it = a.monitors.find(number);
  if (it == a.monitors.end()) return "monitor " + std::to_string(number);
  const MonitorArea& m = it->second;
  return "monitor " + std::to_string(number) + " (" + std::to_string(m.width) + "x" +
         std::to_string(m.height) + ")";
}

// Whether the windows of the description were divided, one for each WINDOW.
bool divided(DocumentFacts& facts) {
  // The order matters: division() forms the division on first use, and the two tests before it
  // spare that work for a text that cannot have one.
  return !facts.analysis.gridFile && !facts.analysis.refused && windowCount(facts.division()) > 0;
}

PlacedWindow windowOf(DocumentFacts& facts, std::size_t window) {
  return placedWindow(facts.division(), facts.analysis, window);
}

std::string groupsText(const OutlineNode& node) {
  // Windows count from 0 and groups from 1: firstWindow 3 with two windows reads "groups 4 to 5".
  // The node must have at least one window, which the callers check, or the range would run
  // backwards.
  if (node.windowCount == 1) return "group " + std::to_string(node.firstWindow + 1);
  return "groups " + std::to_string(node.firstWindow + 1) + " to " +
         std::to_string(node.firstWindow + node.windowCount);
}

// Where the windows of a node lie together, on the monitor of its first one.
std::string spanText(DocumentFacts& facts, const OutlineNode& node) {
  double left = 0, top = 0, right = 0, bottom = 0;
  // The first window sets all four edges and later ones only widen them. If the zeros above
  // counted as edges, windows at 100 to 300 and 300 to 350 would span 0 to 350 instead of 100 to
  // 350.
  for (std::size_t i = node.firstWindow; i < node.firstWindow + node.windowCount; ++i) {
    const PlacedWindow w = windowOf(facts, i);
    if (i == node.firstWindow || w.left < left) left = w.left;
    if (i == node.firstWindow || w.top < top) top = w.top;
    if (i == node.firstWindow || w.left + w.width > right) right = w.left + w.width;
    if (i == node.firstWindow || w.top + w.height > bottom) bottom = w.top + w.height;
  }
  return areaText(left, top, right - left, bottom - top);
}

// Where the word that ends at a byte offset starts, as the reader reads words:
// the offset itself where none ends there, nothing within a comment or
// after the bytes that are read.
std::optional<std::size_t> typedWordStart(const SyntaxTree& tree, std::size_t offset) {
  // Offset 0 has no byte before it, and offset - 1 below would wrap, so it is answered first.
  if (offset == 0 || tree.tokens.empty()) return offset;
  // Looks up the byte before the offset, not the one at it, because a word being typed ends there.
  // The search finds the first token that begins after that byte, so the token holding it is the
  // one before.
  const auto after =
      std::upper_bound(tree.tokens.begin(), tree.tokens.end(), offset - 1,
                       [](std::size_t o, const SyntaxToken& t) { return o < t.bytes.begin; });
  auto i = static_cast<std::uint32_t>(after - tree.tokens.begin()) - 1;
  if (tree.tokens[i].kind == TokenKind::Comment || tree.tokens[i].kind == TokenKind::Unread)
    return std::nullopt;
  std::size_t start = offset;
  // Goes back over tokens that have no trivia between them, as long as the word at each still
  // reaches the offset. If the first word tried falls short, start stays at the offset and an
  // empty word is being typed.
  for (;; --i) {
    const ByteSpan word = tree.wordAt(i);
    if (word.size() == 0 || word.end < offset) break;
    start = word.begin;
    if (i == 0 || tree.tokens[i - 1].trivia()) break;
  }
  return start;
}

// Whether the document's file starts with a byte-order mark that its text, as the editor sent it,
// lacks.
bool hidesByteOrderMark(const std::string& uri, const Document& document) {
  // The file is looked at only when the text lacks the mark, since a mark in the text is not
  // hidden.
  return !document.text.starts_with(byteOrderMark) && savedFileStartsWithByteOrderMark(uri);
}

// A member of an object, or null where there is no object or no such member.
const Json& member(const Json& object, const char* name) {
  // One null that lives as long as the program, so a reference can be returned where nothing is
  // found and calls can be nested. A member that is found is a reference into the object, which
  // must outlive it.
  static const Json none;
  if (!object.is_object()) return none;
  const auto it = object.find(name);
  return it == object.end() ? none : *it;
}

// A position's line or character: the protocol's uinteger, a whole number from 0 on.
std::size_t positionPart(const Json& position, const char* name) {
  const Json& value = position.at(name);
  // The JSON library stores a parsed whole number from 0 on as unsigned, so -1, 1.5 and "3" are
  // all refused here. A missing member makes at() throw instead, which handle reports as invalid
  // parameters too.
  if (!value.is_number_unsigned()) {
    throw RequestError{invalidParams,
                       std::string("a position's ") + name + " is a whole number from 0 on"};
  }
  return value.get<std::size_t>();
}

TextPosition positionIn(const Json& position) {
  return {positionPart(position, "line"), positionPart(position, "character")};
}

std::optional<std::string> stringSetting(const Json& settings, const char* name) {
  // A setting of another type counts as absent, so it leaves the current value alone without a
  // warning.
  const auto it = settings.find(name);
  if (it == settings.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

LanguageServer::LanguageServer(Sink sink) : sink_(std::move(sink)) {}

void LanguageServer::send(const Json& message) {
  // Bytes that are not UTF-8 become replacement characters. With the library's default, dump would
  // throw on them, and document text or a URI can find its way into a message.
  sink_(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void LanguageServer::sendError(const Json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LanguageServer::notify(const std::string& method, Json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void LanguageServer::warn(const std::string& message) {
  notify("window/showMessage", {{"type", 2}, {"message", "Tessary: " + message}});
}

void LanguageServer::receive(const Frame& frame) {
  // A frame that could not be read has no id to answer to, so the error goes out with a null id.
  if (frame.malformed) {
    sendError(nullptr, parseError, "the message cannot be read: " + frame.error);
    return;
  }
  // Nesting is measured on the raw bytes, before the parser builds a value from them, so a message
  // that is too deep is refused without being built. The scan also looks for the id, so that the
  // refusal can reach the request it belongs to.
  const NestingFound nesting = findNesting(frame.body, deepestMessageNesting);
  if (nesting.tooDeep) {
    const bool hasId = nesting.id.is_number_integer() || nesting.id.is_string();
    sendError(hasId ? nesting.id : Json(), invalidRequest,
              "a message nested more than " + std::to_string(deepestMessageNesting) +
                  " levels deep is not read");
    return;
  }
  // With exceptions turned off, a text that is not JSON comes back as a discarded value, tested
  // next.
  Json message = Json::parse(frame.body, nullptr, false);
  if (message.is_discarded()) {
    sendError(nullptr, parseError, "the message is not JSON");
    return;
  }
  // A cancellation is taken as it is read, so that it reaches a request still queued.
  if (member(message, "method") == "$/cancelRequest") {
    const Json id = member(member(message, "params"), "id");
    if (id.is_number_integer() || id.is_string()) {
      // Ids whose request was answered already would stay in the set for good, so it is emptied
      // once it holds more than 4096. A cancellation lost that way merely means its request is
      // answered as usual.
      if (cancelled_.size() > 4096) cancelled_.clear();
      // The dumped form keeps the number 1 and the string "1" apart; handle looks the id up in the
      // same form.
      cancelled_.insert(id.dump());
    }
    return;
  }
  queue_.push_back(std::move(message));
}

void LanguageServer::handleNext() {
  // The queue must not be empty. The message is moved out and removed before it is handled, so it
  // is gone from the queue whatever handling does.
  Json message = std::move(queue_.front());
  queue_.pop_front();
  handle(message);
}

void LanguageServer::handle(const Json& message) {
  if (!message.is_object()) return sendError(nullptr, invalidRequest, "a message is a JSON object");
  const auto idField = message.find("id");
  const bool hasId = idField != message.end();
  const Json id = hasId ? *idField : Json();
  // A null or fractional id is refused with a null id, since the answer could not be matched to a
  // request by it.
  if (hasId && !id.is_number_integer() && !id.is_string()) {
    return sendError(nullptr, invalidRequest, "a request's id is a number or a string");
  }
  const auto methodField = message.find("method");
  if (methodField == message.end()) {
    // A response to the server: it sends no requests that wait for one.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    return sendError(id, invalidRequest, "a message without a method");
  }
  if (!methodField->is_string() || member(message, "jsonrpc") != "2.0") {
    return sendError(id, invalidRequest,
                     "a request names its method as a string and has \"jsonrpc\": \"2.0\"");
  }
  const std::string method = methodField->get<std::string>();
  // May be the shared null of member, when a message has no parameters. Reading a required member
  // from it with at() then throws, which is how missing parameters are noticed.
  const Json& params = member(message, "params");
  if (!hasId) {
    try {
      notification(method, params);
    } catch (const Json::exception&) {
      // A notification has no answer; one that cannot be read changes nothing.
    } catch (const RequestError&) {
      // Nor does one about a document that is not open.
    } catch (const std::bad_alloc&) {
      warn("out of memory while taking " + method);
    }
    return;
  }
  // Erasing both tests for a cancellation and uses it up, so a later request with the same id is
  // not refused. This comes before the checks of the server's state, so a cancelled request is
  // answered as cancelled in whatever state the server is.
  if (cancelled_.erase(id.dump()) > 0)
    return sendError(id, requestCancelled, "the request was cancelled");
  if (shutDown_) return sendError(id, invalidRequest, "the server is shut down");
  if (!initialized_ && method != "initialize") {
    return sendError(id, serverNotInitialized, "the server is not initialized");
  }
  try {
    // The result is complete before anything is sent, so a request that throws halfway gets one
    // error answer and no partial result.
    Json result = request(method, params);
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  } catch (const RequestError& e) {
    sendError(id, e.code, e.message);
  } catch (const Json::exception& e) {
    sendError(id, invalidParams, std::string("the parameters cannot be read: ") + e.what());
  } catch (const std::bad_alloc&) {
    sendError(id, internalError, "out of memory");
  }
}

LanguageServer::Json LanguageServer::request(const std::string& method, const Json& params) {
  if (method == "initialize") {
    if (initialized_) throw RequestError{invalidRequest, "the server is initialized already"};
    return initialize(params);
  }
  if (method == "shutdown") {
    // From here on handle refuses further requests, and notification ignores everything but exit.
    shutDown_ = true;
    return nullptr;
  }
  if (method == "textDocument/hover") return hover(params);
  if (method == "textDocument/documentSymbol") return documentSymbols(params);
  if (method == "textDocument/foldingRange") return foldingRanges(params);
  if (method == "textDocument/completion") return completion(params);
  if (method == "textDocument/semanticTokens/full") return semanticTokens(params, false);
  if (method == "textDocument/semanticTokens/range") return semanticTokens(params, true);
  if (method == "textDocument/codeAction") return codeActions(params);
  if (method == "textDocument/formatting") return formatting(params, false);
  if (method == "textDocument/rangeFormatting") return formatting(params, true);
  if (method == "workspace/executeCommand") return executeCommand(params);
  throw RequestError{methodNotFound, "no method " + method};
}

void LanguageServer::notification(const std::string& method, const Json& params) {
  // Taken before the check of the state below, so that exit works before initialize and after
  // shutdown as well.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutDown_) return;
  if (method == "textDocument/didOpen") {
    const Json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    Document& document =
        store_.open(uri, item.at("text").get<std::string>(), item.value("version", 0LL));
    // Must follow open, because the test compares the file with the text just stored.
    document.markHidden = hidesByteOrderMark(uri, document);
  } else if (method == "textDocument/didChange") {
    Document& document = documentOf(params);
    // The changes are read in full before one is applied. If the third has a bad position, reading
    // it throws and the text stays as it was, rather than holding the first two.
    std::vector<TextChange> changes;
    for (const Json& c : params.at("contentChanges")) {
      TextChange change;
      change.text = c.at("text").get<std::string>();
      if (c.contains("range")) {
        const Json& r = c["range"];
        change.range.emplace(positionIn(r.at("start")), positionIn(r.at("end")));
      }
      changes.push_back(std::move(change));
    }
    DocumentStore::change(document, changes, encoding_);
    document.version = params.at("textDocument").value("version", document.version);
  } else if (method == "textDocument/didSave") {
    // The file as saved: the editor may have put the mark back, or left it off.
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    Document& document = documentOf(params);
    const bool hidden = hidesByteOrderMark(uri, document);
    // Saving leaves the text alone, so new diagnostics are due only if the mark came or went. The
    // flag is never cleared here, since an earlier change may still be waiting to be published.
    if (hidden != document.markHidden) document.diagnosticsDue = true;
    document.markHidden = hidden;
  } else if (method == "textDocument/didClose") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    if (store_.find(uri) != nullptr) {
      store_.close(uri);
      // An empty list makes the client drop the diagnostics it still shows for the document.
      notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
    }
  } else if (method == "workspace/didChangeConfiguration") {
    readSettings(member(params, "settings"));
    // Facts are formed with the monitors set at that time, so those of all open documents are
    // stale once the settings are read.
    for (auto& [uri, document] : store_.documents()) {
      document.facts.reset();
      document.diagnosticsDue = true;
    }
  }
}

LanguageServer::Json LanguageServer::initialize(const Json& params) {
  const Json& capabilities = member(params, "capabilities");
  const Json& encodings = member(member(capabilities, "general"), "positionEncodings");
  const Json& offsetEncodings = member(capabilities, "offsetEncoding");
  auto offers = [](const Json& list) {
    return list.is_array() && std::find(list.begin(), list.end(), Json("utf-8")) != list.end();
  };
  // UTF-8 is used if either list names it; without a list, or without that entry, positions count
  // UTF-16 units, the protocol's default.
  encoding_ = offers(encodings) || offers(offsetEncodings) ? PositionEncoding::Utf8
                                                           : PositionEncoding::Utf16;
  initialized_ = true;
  // Warnings about the settings are sent at once, so they go out ahead of the answer to
  // initialize, which handle sends after this returns.
  readSettings(member(params, "initializationOptions"));
  const char* encoding = encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16";
  // What is announced here must match what request and notification handle. Sync kind 2 means that
  // changes come as ranges, which didChange applies in order, and a save comes without the text,
  // so didSave looks at the file itself.
  Json result = {{"capabilities",
                  {{"positionEncoding", encoding},
                   {"textDocumentSync",
                    {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
                   {"hoverProvider", true},
                   {"documentSymbolProvider", true},
                   {"foldingRangeProvider", true},
                   {"completionProvider", Json::object()},
                   {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
                   {"documentFormattingProvider", true},
                   {"documentRangeFormattingProvider", true},
                   {"executeCommandProvider", {{"commands", {importGridCommand}}}}}},
                 {"serverInfo", {{"name", "tessary-lsp"}, {"version", TESSARY_VERSION}}}};
  result["capabilities"]["semanticTokensProvider"] = {
      {"legend", {{"tokenTypes", semanticTypeNames}, {"tokenModifiers", Json::array()}}},
      {"full", true},
      {"range", true}};
  // This older field is answered only to a client that sent a list of its own under the same name.
  if (offsetEncodings.is_array() && !offsetEncodings.empty()) result["offsetEncoding"] = encoding;
  return result;
}

// Settings come as {"tessary": {...}} or as the object itself: "monitors", in
// the --monitor syntax (one string, or a list), and "keywordCase".
void LanguageServer::readSettings(const Json& given) {
  if (!given.is_object()) return;
  // An object under "tessary" wins; otherwise the given object is read directly. It is copied, so
  // the references taken below point into the copy.
  const Json settings = member(given, "tessary").is_object() ? member(given, "tessary") : given;
  if (settings.contains("monitors")) {
    std::vector<std::string> listed;
    const Json& monitors = settings["monitors"];
    if (monitors.is_string()) {
      for (const MonitorSetting& setting : readMonitorSettings(monitors.get<std::string>()))
        listed.push_back(setting.text);
    } else if (monitors.is_array()) {
      for (const Json& m : monitors) {
        if (m.is_string())
          listed.push_back(m.get<std::string>());
        else
          warn("tessary.monitors takes strings such as \"1=1920x1080\"");
      }
    } else {
      warn("tessary.monitors takes \"N=WIDTHxHEIGHT[+X+Y]\" or a list of them");
    }
    // A "monitors" entry replaces the former list, even if nothing in it is usable, while settings
    // without the entry keep it. Entries are judged one by one: ["1=1920x1080", 5] keeps the first
    // and warns of the second.
    monitors_.clear();
    for (const std::string& m : listed) {
      if (const std::optional<std::string> error = monitorSettingError(m)) {
        warn("tessary.monitors: " + *error);
      } else {
        monitors_.push_back(m);
      }
    }
  }
  if (const std::optional<std::string> name = stringSetting(settings, "keywordCase")) {
    if (const std::optional<KeywordCase> keywordCase = keywordCaseNamed(*name)) {
      // An unknown name only warns, so formatting goes on with the case set before.
      format_.keywordCase = *keywordCase;
    } else {
      warn("tessary.keywordCase is \"upper\", \"lower\" or \"keep\", not \"" + *name + "\"");
    }
  }
}

DocumentFacts& LanguageServer::factsOf(Document& document) {
  // The facts refer to the document's own text, so the document must stay where it is while they
  // live; the map of the store does not move its elements. A reference returned here ends when the
  // text or the settings change or the document is closed.
  if (!document.facts) document.facts = std::make_unique<DocumentFacts>(document.text, monitors_);
  return *document.facts;
}

Document& LanguageServer::documentOf(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  // A missing URI throws the JSON library's exception and an unknown one a RequestError; handle
  // answers both as invalid parameters.
  Document* document = store_.find(uri);
  if (document == nullptr)
    throw RequestError{invalidParams, "the document " + uri + " is not open"};
  return *document;
}

LanguageServer::Json LanguageServer::byteRangeJson(const DocumentFacts& facts, std::size_t start,
                                                   std::size_t end) const {
  // Takes offsets in the document's own bytes, as the syntax tree counts them. Offsets in the
  // analysed text go through rangeJson instead.
  const TextPosition from = facts.lines.positionOf(start, encoding_);
  const TextPosition to = facts.lines.positionOf(end, encoding_);
  return {{"start", {{"line", from.line}, {"character", from.character}}},
          {"end", {{"line", to.line}, {"character", to.character}}}};
}

LanguageServer::Json LanguageServer::rangeJson(const DocumentFacts& facts, std::size_t textStart,
                                               std::size_t textEnd) const {
  // The analysis counts in the text that text mode makes of the document, so its offsets are
  // turned into byte offsets first. Passing them straight to byteRangeJson would shift a range
  // wherever the two texts differ in length before it.
  return byteRangeJson(facts, facts.modes.byteOffset(textStart), facts.modes.byteOffset(textEnd));
}

std::size_t LanguageServer::textOffsetAt(const DocumentFacts& facts, const Json& position) const {
  // The way back from rangeJson: position to byte offset, then to an offset in the analysed text,
  // where it can be compared with those of diagnostics.
  return facts.modes.textOffset(facts.lines.offsetOf(positionIn(position), encoding_));
}

LanguageServer::Json LanguageServer::diagnosticJson(const std::string& uri,
                                                    const DocumentFacts& facts,
                                                    const CheckDiagnostic& d) const {
  const std::string& text = facts.analysis.text;
  // A diagnostic without a place gets an empty range at the start of the document, since the
  // protocol requires a range.
  Json range = rangeJson(facts, 0, 0);
  if (d.placed) {
    // The first case that applies decides: the rest of the line, the given length, the word at the
    // offset, or one character. So offset 5 with length 3 covers 5 to 8. At a line break or the
    // end of the text none applies and the range is empty. The cuts to the text's size also take
    // care of find returning npos on the last line.
    std::size_t end = std::min(d.offset, text.size());
    if (d.wholeLine) {
      end = std::min(text.find('\n', d.offset), text.size());
    } else if (d.length > 0) {
      end = std::min(d.offset + d.length, text.size());
    } else if (end < text.size() && isWordByte(text[end])) {
      // A word: a keyword, a number, or what was typed for one.
      end = wordEnd(text, end);
    } else if (end < text.size() && text[end] != '\n') {
      ++end;  // a parenthesis or a character that starts no token
    }
    range = rangeJson(facts, d.offset, end);
  }
  Json diagnostic = {{"range", range},
                     {"severity", d.error ? 1 : 2},
                     {"source", "tessary"},
                     {"message", d.message}};
  if (!d.notes.empty()) {
    Json related = Json::array();
    for (const CheckNote& note : d.notes) {
      // A note has an offset but no length, so it is marked with a single character.
      related.push_back(
          {{"location", {{"uri", uri}, {"range", rangeJson(facts, note.offset, note.offset + 1)}}},
           {"message", note.message}});
    }
    diagnostic["relatedInformation"] = std::move(related);
  }
  return diagnostic;
}

void LanguageServer::publish(const std::string& uri, Document& document) {
  const DocumentFacts& facts = factsOf(document);
  Json diagnostics = Json::array();
  // What the checks say of the mark, at the start of the text where the mark stands unseen.
  if (document.markHidden) {
    // The mark is analysed as a text of its own. The diagnostics found there have offsets in that
    // text, not in this document, so the copies are made unplaced and land at the start.
    for (CheckDiagnostic d : analyseLayout(byteOrderMark, monitors_).diagnostics) {
      d.placed = false;
      diagnostics.push_back(diagnosticJson(uri, facts, d));
    }
  }
  for (const CheckDiagnostic& d : facts.analysis.diagnostics)
    diagnostics.push_back(diagnosticJson(uri, facts, d));
  notify("textDocument/publishDiagnostics",
         {{"uri", uri}, {"version", document.version}, {"diagnostics", std::move(diagnostics)}});
  document.diagnosticsDue = false;
}

void LanguageServer::publishDue() {
  for (auto& [uri, document] : store_.documents()) {
    if (!document.diagnosticsDue) continue;
    try {
      publish(uri, document);
    } catch (const std::bad_alloc&) {
      // Dropping the facts gives back their memory before the warning is built. The document also
      // stops being due, so the check is not tried again until something marks it anew.
      document.facts.reset();
      document.diagnosticsDue = false;
      warn("out of memory while checking " + uri);
    }
  }
}

LanguageServer::Json LanguageServer::hover(const Json& params) {
  DocumentFacts& facts = factsOf(documentOf(params));
  if (facts.analysis.gridFile) return nullptr;
  const std::size_t offset = facts.lines.offsetOf(positionIn(params.at("position")), encoding_);
  const SyntaxTree& tree = facts.syntaxTree();
  const auto& tokens = tree.tokens;
  // The token under the position, or the one that ends just before it.
  auto at = std::upper_bound(tokens.begin(), tokens.end(), offset,
                             [](std::size_t o, const SyntaxToken& t) { return o < t.bytes.begin; });
  // Nothing begins at or before the position, so there is no token to step back to.
  if (at == tokens.begin()) return nullptr;
  --at;
  // On the border of two tokens the search finds the later one. In "WINDOW 2" offset 6 is the
  // start of the space, so this steps back to WINDOW, which ends at 6. An empty token at the
  // position is passed over the same way.
  if ((at->trivia() || at->bytes.size() == 0) && at != tokens.begin() && at->bytes.begin == offset)
    --at;
  if (at->trivia() || offset > at->bytes.end) return nullptr;
  const std::size_t n = facts.outline().nodeOfToken[static_cast<std::size_t>(at - tokens.begin())];
  if (n == noOutlineNode) return nullptr;
  const OutlineNode& node = facts.outline().nodes[n];
  const LayoutAnalysis& a = facts.analysis;
  std::string text = "**" + nodeName(facts, node) + "**";
  if (node.kind == OutlineNode::Kind::Monitor) {
    // A monitor clause may still lack its number while it is typed; then only its keyword is
    // shown.
    if (node.number != noIndex) {
      const std::int32_t number = tokens[node.number].value;
      const auto m = a.monitors.find(number);
      if (m != a.monitors.end()) {
        text += "  \n" + monitorText(a, number) + " at (" + std::to_string(m->second.x) + ", " +
                std::to_string(m->second.y) + ")";
      }
    }
    if (divided(facts) && node.windowCount > 0) text += "  \n" + groupsText(node);
  } else if (!divided(facts)) {
    text += "  \nnot placed while the description has an error";
  } else if (node.kind == OutlineNode::Kind::Window) {
    const PlacedWindow w = windowOf(facts, node.firstWindow);
    text += " · group " + std::to_string(w.group) + "  \n" +
            areaText(w.left, w.top, w.width, w.height) + " on " + monitorText(a, w.monitor) +
            "\n\n```ini\n" + gridSection(facts.division(), node.firstWindow) + "```";
  } else if (node.windowCount > 0) {
    text += " · " + groupsText(node) + "  \nits windows span " + spanText(facts, node) + " on " +
            monitorText(a, windowOf(facts, node.firstWindow).monitor);
  }
  // For a window the whole clause is highlighted, for a stack or monitor just the keyword, as its
  // full range could cover most of the document.
  const std::size_t last = node.kind == OutlineNode::Kind::Window ? node.last : node.keyword;
  return {
      {"contents", {{"kind", "markdown"}, {"value", text}}},
      {"range", byteRangeJson(facts, tokens[node.keyword].bytes.begin, tokens[last].bytes.end)}};
}

LanguageServer::Json LanguageServer::documentSymbols(const Json& params) {
  DocumentFacts& facts = factsOf(documentOf(params));
  const auto& tokens = facts.syntaxTree().tokens;
  const std::vector<OutlineNode>& nodes = facts.outline().nodes;
  const bool placed = divided(facts);
  // The ends of every node's ranges, turned into positions in one pass.
  std::vector<std::size_t> offsets;
  // Node n owns the entries 3n to 3n + 2: its start, its end, and the end of its number or,
  // without one, of its keyword. The range lambda below relies on this order: end 1 gives the
  // whole node and end 2 the part to select.
  offsets.reserve(3 * nodes.size());
  for (const OutlineNode& node : nodes) {
    offsets.push_back(tokens[node.keyword].bytes.begin);
    offsets.push_back(tokens[node.last].bytes.end);
    offsets.push_back(tokens[node.number != noIndex ? node.number : node.keyword].bytes.end);
  }
  const std::vector<TextPosition> positions = facts.lines.positionsOf(offsets, encoding_);
  const auto range = [&](std::size_t n, std::size_t end) {
    const TextPosition& from = positions[3 * n];
    const TextPosition& to = positions[3 * n + end];
    return Json{{"start", {{"line", from.line}, {"character", from.character}}},
                {"end", {{"line", to.line}, {"character", to.character}}}};
  };
  // Where each node is listed: under its parent, or, below the deepest level
  // listed, beside its ancestor on that level, in the order of the text.
  // Nodes stand in the order of their keywords, each after its parent.
  std::vector<std::size_t> parent(nodes.size(), noOutlineNode);
  for (std::size_t n = 0; n < nodes.size(); ++n)
    for (std::size_t c : nodes[n].children) parent[c] = n;
  std::vector<std::size_t> depth(nodes.size(), 0);
  std::vector<std::size_t> listedUnder(nodes.size(), noOutlineNode);
  std::vector<std::vector<std::size_t>> listed(nodes.size());
  // Going forward works because a parent stands before its children, so its depth and place are
  // known by the time they are needed.
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const std::size_t p = parent[n];
    if (p == noOutlineNode) continue;
    depth[n] = depth[p] + 1;
    // A node at depth 64 is still listed under its parent. At depth 65 it takes over its parent's
    // place, under the ancestor at depth 63, and so does one at depth 66, whose parent was placed
    // there already.
    listedUnder[n] = depth[n] <= deepestListedSymbol ? p : listedUnder[p];
    listed[listedUnder[n]].push_back(n);
  }
  // Formed from the last node back, so that every node's children are formed before it.
  std::vector<Json> symbols(nodes.size());
  // The test takes n before lowering it, so the loop ends after node 0 without the unsigned
  // counter wrapping.
  for (std::size_t n = nodes.size(); n-- > 0;) {
    const OutlineNode& node = nodes[n];
    // Stays empty for a window while the description has no division.
    std::string detail;
    int kind = symbolArray;
    if (node.kind == OutlineNode::Kind::Monitor) {
      kind = symbolModule;
      detail = node.windowCount == 1 ? "1 window" : std::to_string(node.windowCount) + " windows";
    } else if (node.kind == OutlineNode::Kind::Window) {
      kind = symbolObject;
      if (placed) {
        const PlacedWindow w = windowOf(facts, node.firstWindow);
        detail =
            "group " + std::to_string(w.group) + ": " + areaText(w.left, w.top, w.width, w.height);
      }
    } else {
      detail = std::to_string(node.children.size()) +
               (node.children.size() == 1 ? " element" : " elements");
    }
    Json s = {{"name", nodeName(facts, node)},
              {"detail", detail},
              {"kind", kind},
              {"range", range(n, 1)},
              {"selectionRange", range(n, 2)}};
    if (!listed[n].empty()) {
      Json children = Json::array();
      // Moving is possible because a node stands in one list only; its symbol is not needed again.
      for (std::size_t c : listed[n]) children.push_back(std::move(symbols[c]));
      s["children"] = std::move(children);
    }
    symbols[n] = std::move(s);
  }
  Json result = Json::array();
  for (std::size_t n : facts.outline().clauses) result.push_back(std::move(symbols[n]));
  return result;
}

LanguageServer::Json LanguageServer::foldingRanges(const Json& params) {
  DocumentFacts& facts = factsOf(documentOf(params));
  const SyntaxTree& tree = facts.syntaxTree();
  Json result = Json::array();
  for (const OutlineNode& node : facts.outline().nodes) {
    // A stack that lacks one of its parentheses, as in a text being typed, has no end to fold to.
    if (node.kind != OutlineNode::Kind::Stack || node.open == noIndex || node.close == noIndex)
      continue;
    const auto lineOf = [&](std::uint32_t token) {
      return facts.lines.lineOf(tree.tokens[token].bytes.begin);
    };
    const std::size_t start = lineOf(node.open);
    std::size_t end = lineOf(node.close);
    // A ')' alone on its line stays in sight; one after elements on its line folds with them.
    if (lineOf(tree.previousToken(node.close)) < end) --end;
    // A stack that opens and closes on one line has nothing to hide, nor has one whose ')' stands
    // alone on the next line.
    if (end > start) result.push_back({{"startLine", start}, {"endLine", end}});
  }
  return result;
}

LanguageServer::Json LanguageServer::completion(const Json& params) {
  DocumentFacts& facts = factsOf(documentOf(params));
  Json items = Json::array();
  const SyntaxTree& tree = facts.syntaxTree();
  const std::size_t offset = facts.lines.offsetOf(positionIn(params.at("position")), encoding_);
  const std::optional<std::size_t> start = typedWordStart(tree, offset);
  // A grid file has no keywords to offer, and within a comment typedWordStart gives no start; both
  // get an empty list rather than an error.
  if (facts.analysis.gridFile || !start) return {{"isIncomplete", false}, {"items", items}};
  const std::string_view typed = std::string_view(tree.bytes).substr(*start, offset - *start);
  // What the grammar takes where the word being typed starts.
  for (const ExpectedToken& e : expectedAfter(std::string_view(tree.bytes).substr(0, *start))) {
    const std::string_view word = keywordName(e.code);
    // Tokens without a keyword name are passed over. The length is tested before the comparison
    // below, which reads as many characters of the suggestion as were typed.
    if (word.empty() || typed.size() > word.size()) continue;
    const std::string shown = inCaseOf(word, typed);
    // Compares the typed part as a prefix regardless of case, so "wi" matches WINDOW but not
    // HSTACK. With nothing typed, the keywords the grammar takes here are all offered.
    if (!std::equal(typed.begin(), typed.end(), shown.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      continue;
    }
    // The edit replaces the typed part as well, so accepting WINDOW after "wi" does not leave
    // "wiWINDOW".
    items.push_back(
        {{"label", shown},
         {"kind", completionKeyword},
         {"textEdit", {{"range", byteRangeJson(facts, *start, offset)}, {"newText", shown}}}});
  }
  return {{"isIncomplete", false}, {"items", items}};
}

LanguageServer::Json LanguageServer::semanticTokens(const Json& params, bool range) {
  DocumentFacts& facts = factsOf(documentOf(params));
  std::optional<std::pair<std::size_t, std::size_t>> lines;
  if (range) {
    const Json& r = params.at("range");
    // Only the lines of the range are used; its characters are read but play no part.
    lines.emplace(positionIn(r.at("start")).line, positionIn(r.at("end")).line);
  }
  return {{"data", encodedSemanticTokens(
                       semanticTokensOf(facts.syntaxTree(), facts.lines, encoding_, lines))}};
}

LanguageServer::Json LanguageServer::codeActions(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  DocumentFacts& facts = factsOf(documentOf(params));
  const std::string& text = facts.analysis.text;
  // The ends are turned into offsets of the analysed text, because the offsets of diagnostics and
  // fixes count there.
  const std::size_t from = textOffsetAt(facts, params.at("range").at("start"));
  const std::size_t to = textOffsetAt(facts, params.at("range").at("end"));
  Json actions = Json::array();
  auto offer = [&](const CheckDiagnostic& d, const std::string& title, std::size_t start,
                   std::size_t end, const std::string& newText) {
    // The fix's offsets count in the analysed text, hence rangeJson and not byteRangeJson. The
    // diagnostic is sent along in the form publish gives it, so that a client can tie the fix to
    // the one it shows.
    Json edit = {{"range", rangeJson(facts, start, end)}, {"newText", newText}};
    actions.push_back({{"title", title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", {diagnosticJson(uri, facts, d)}},
                       {"edit", {{"changes", {{uri, {edit}}}}}}});
  };
  for (const CheckDiagnostic& d : facts.analysis.diagnostics) {
    // An unplaced diagnostic lies on no line, so it cannot be matched to the range.
    if (!d.placed) continue;
    // A diagnostic on the lines of the range.
    const std::size_t lineStart = text.rfind('\n', from == 0 ? 0 : from - 1);
    // The line starts after the last line break before the range. In "ab\ncd" with from 4, rfind
    // gives 2 and the line starts at 3; at offset 0, or with no break before, it starts at 0.
    const std::size_t first = from == 0 || lineStart == std::string::npos ? 0 : lineStart + 1;
    const std::size_t lineEnd = std::min(text.find('\n', to), text.size());
    if (d.offset < first || d.offset > lineEnd) continue;
    for (const CheckFix& fix : d.fixes)
      offer(d, fix.title, fix.offset, fix.offset + fix.length, fix.text);
  }
  return actions;
}

LanguageServer::Json LanguageServer::formatting(const Json& params, bool range) {
  Document& document = documentOf(params);
  // Formatted from the document's own bytes, so the edits below count in bytes and use
  // byteRangeJson.
  const std::optional<FormattedDescription> formatted = formatDescription(document.text, format_);
  if (!formatted) {
    throw RequestError{requestFailed,
                       "Tessary: only a description that converts is formatted; its diagnostics "
                       "say what is wrong"};
  }
  DocumentFacts& facts = factsOf(document);
  const std::string& before = document.text;
  const std::string& after = formatted->bytes;
  // The part that changes: all of it, or from the token before the range's
  // first to the token after its last, so that the rest stays as it is.
  std::size_t start = 0, end = before.size(), newStart = 0, newEnd = after.size();
  const auto& places = formatted->tokens;
  if (range) {
    const Json& r = params.at("range");
    // The range is widened to whole lines: from the first column of its first line to the end of
    // its last.
    const std::size_t from = facts.lines.offsetOf({positionIn(r.at("start")).line, 0}, encoding_);
    const TextPosition last = positionIn(r.at("end"));
    const std::size_t to = facts.lines.lineEnd(
        facts.lines.positionOf(facts.lines.offsetOf(last, encoding_), encoding_).line);
    // Becomes the first token that starts at or after the widened range, or the final token if
    // none does.
    std::size_t first = 0;
    while (first + 1 < places.size() && places[first].before < from) ++first;
    // Becomes the last token that starts within the widened range, but never one before first.
    std::size_t lastToken = first;
    while (lastToken + 1 < places.size() && places[lastToken + 1].before <= to) ++lastToken;
    // Nothing follows the final token that could close the changed part, so no edit is made.
    if (first + 1 == places.size()) return Json::array();
    // A place gives a token's offset in both texts and one length for both. The part therefore
    // starts right after the token before the range in either text, or at 0 if there is none, so
    // the space between is formatted too.
    start = first == 0 ? 0 : places[first - 1].before + places[first - 1].length;
    newStart = first == 0 ? 0 : places[first - 1].after + places[first - 1].length;
    // Ends where the next token starts, in each text by its own offset; the index is held to the
    // last place.
    end = places[std::min(lastToken + 1, places.size() - 1)].before;
    newEnd = places[std::min(lastToken + 1, places.size() - 1)].after;
  }
  // Only what differs is sent.
  while (start < end && newStart < newEnd && before[start] == after[newStart]) {
    ++start;
    ++newStart;
  }
  // The bounds stop the match from the back at the place the front one reached, so no character is
  // counted twice and neither length falls below zero.
  while (end > start && newEnd > newStart && before[end - 1] == after[newEnd - 1]) {
    --end;
    --newEnd;
  }
  // The text is formatted already, so no edit is sent.
  if (start == end && newStart == newEnd) return Json::array();
  return Json::array({{{"range", byteRangeJson(facts, start, end)},
                       {"newText", after.substr(newStart, newEnd - newStart)}}});
}

// tessary.importGrid, with the open grid file's URI, or {"uri": URI,
// "renumber": true}.
LanguageServer::Json LanguageServer::executeCommand(const Json& params) {
  const std::string command = params.at("command").get<std::string>();
  if (command != importGridCommand) throw RequestError{invalidParams, "no command " + command};
  const Json arguments = member(params, "arguments");
  // Stays null when no argument is given. Then at("uri") below throws, and the request is answered
  // as one with invalid parameters.
  const Json first = arguments.is_array() && !arguments.empty() ? arguments[0] : Json();
  const std::string uri =
      first.is_string() ? first.get<std::string>() : first.at("uri").get<std::string>();
  // The plain string form has no place for the option, so it leaves renumbering off.
  const bool renumber = first.is_object() && first.value("renumber", false);
  Document* document = store_.find(uri);
  if (document == nullptr)
    throw RequestError{invalidParams, "the document " + uri + " is not open"};
  DocumentFacts& facts = factsOf(*document);
  // The import reports offsets in text mode's text, which rangeJson turns into positions. The
  // lambda holds facts by reference, which is enough because it is used during the call alone.
  return importGridResult(document->text, uri, renumber, [&](std::size_t start, std::size_t end) {
    return rangeJson(facts, start, end);
  });
}
