/*
 * Drives a LanguageServer in process and checks what it sends back. The tests build JSON-RPC
 * messages as Json values or raw text, hand them over as frames, and collect the bodies passed to
 * the sink. Session does the initialize handshake in its constructor and then works in batches:
 * receive, handle until the queue is empty, publish. Documents live in the server, so opening,
 * changing and querying one has to go through the same Session in that order. Tests that want a
 * single answer use ask; those that look at the run of messages, diagnostics included, use
 * exchange or exchangeBodies.
 */
#include "lsp/language_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "reader/parser.h"
#include "reader/utf8_text.h"
#include "tests/program_run.h"
#include "tests/support/small_stack.h"

namespace {

using Json = nlohmann::json;

// A server and what it sent, driven as the program drives it: every message
// read is queued before any is handled, then diagnostics are published.
class Session {
 public:
  // The sink captures this and appends to sent_, a member constructed after server_. So it may run
  // only once the members exist, which holds because the first message is sent from the body, and
  // a Session must not be copied or moved while its server is in use.
  explicit Session(Json capabilities = Json::object(), Json options = Json::object())
      : server_([this](const std::string& body) { sent_.push_back(Json::parse(body)); }) {
    // Initialize goes in an exchange of its own, so its answer is in hand before initialized is
    // sent. If the server answered with an error, capabilities_ would stay null.
    for (const Json& m : exchange(
             {request(0, "initialize",
                      {{"capabilities", capabilities}, {"initializationOptions", options}})})) {
      if (m.contains("result")) capabilities_ = m["result"]["capabilities"];
    }
    exchange({{{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}});
  }

  // Static, so that a test can build messages for a LanguageServer it drives without a Session, as
  // the lifecycle test does.
  static Json request(Json id, const std::string& method, Json params = Json::object()) {
    return {{"jsonrpc", "2.0"},
            {"id", std::move(id)},
            {"method", method},
            {"params", std::move(params)}};
  }
  // Without an id, which is what makes it a notification in JSON-RPC.
  static Json notification(const std::string& method, Json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  }

  // Sends the messages' bodies as they are given, and returns what came back.
  std::vector<Json> exchangeBodies(const std::vector<std::string>& bodies) {
    // What an earlier exchange left is dropped, so the returned messages, and any count of them,
    // belong to this batch alone.
    sent_.clear();
    // The whole batch is received before the first message is handled. Handling each body as it
    // came would answer a request before the cancellation behind it was seen.
    for (const std::string& body : bodies) server_.receive({false, body, {}});
    while (server_.hasQueued()) server_.handleNext();
    // Publishing comes after the queue is empty, so diagnostics follow the answers of the batch
    // and describe the text after its last change.
    server_.publishDue();
    return sent_;
  }
  // dump() throws on a string that is not valid UTF-8, so document texts passed this way must be
  // UTF-8. Bodies that are not valid JSON have to go through exchangeBodies.
  std::vector<Json> exchange(const std::vector<Json>& messages) {
    std::vector<std::string> bodies;
    for (const Json& m : messages) bodies.push_back(m.dump());
    return exchangeBodies(bodies);
  }
  // The result of one request, or its error.
  Json ask(const std::string& method, Json params) {
    // Ids count up from 101, clear of the small ones that tests write by hand. Diagnostics
    // published in the same batch carry no id and are passed over.
    for (const Json& m : exchange({request(++lastId_, method, std::move(params))})) {
      // An error comes back as its object, so a caller that expects a refusal reads "code" from
      // the returned value.
      if (m.contains("id") && m["id"] == lastId_)
        return m.contains("result") ? m["result"] : m["error"];
    }
    // The failure is recorded without stopping the test, and the caller goes on with null. A null
    // result alone therefore does not prove an answer came; the recorded failure makes the
    // difference.
    ADD_FAILURE() << "no answer to " << method;
    return nullptr;
  }
  // Keeps everything sent in reply to the didOpen, which diagnosticsOf can then search by uri.
  void open(const std::string& uri, const std::string& text, int version = 1) {
    lastDiagnostics_ = exchange({notification(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", uri}, {"languageId", "tessary"}, {"version", version}, {"text", text}}}})});
  }
  // Set by open alone: messages from a later exchange or ask are in that call's return value, not
  // here.
  const std::vector<Json>& lastSent() const { return lastDiagnostics_; }
  // What the server said it does, in its answer to initialize.
  const Json& capabilities() const { return capabilities_; }
  LanguageServer& server() { return server_; }

 private:
  LanguageServer server_;
  std::vector<Json> sent_;
  std::vector<Json> lastDiagnostics_;
  Json capabilities_;
  int lastId_ = 100;
};

// Both numbers count from 0. The character is in the units of the session's encoding: bytes for
// utf-8, 16-bit units for utf-16.
Json position(int line, int character) { return {{"line", line}, {"character", character}}; }
Json at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", position(line, character)}};
}

Json documentOnly(const std::string& uri) { return {{"textDocument", {{"uri", uri}}}}; }

// Returns the first publication for the uri. An empty list that was published is returned quietly,
// while no publication at all is recorded as a failure, so a test for "no errors left" cannot pass
// because the server stayed silent.
std::vector<Json> diagnosticsOf(const std::vector<Json>& sent, const std::string& uri) {
  for (const Json& m : sent) {
    if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri) {
      return m["params"]["diagnostics"].get<std::vector<Json>>();
    }
  }
  ADD_FAILURE() << "no diagnostics for " << uri;
  return {};
}

// Gives 0 unless exactly one message came and it is an error, so a stray second message also fails
// a comparison with the expected code.
int errorCode(const std::vector<Json>& sent) {
  return sent.size() == 1 && sent[0].contains("error") ? sent[0]["error"]["code"].get<int>() : 0;
}

TEST(LanguageServer, LifecycleAsTheProtocolSays) {
  LanguageServer server([](const std::string&) {});
  std::vector<Json> sent;
  // This server goes through the whole lifecycle. The other one is sent nothing but exit, and its
  // sink throws its output away.
  LanguageServer strict([&](const std::string& body) { sent.push_back(Json::parse(body)); });
  // Like an exchange but without publishing, on a server that has not been initialized for the
  // test beforehand.
  auto send = [&](const Json& m) {
    sent.clear();
    strict.receive({false, m.dump(), {}});
    while (strict.hasQueued()) strict.handleNext();
  };
  send(Session::request(1, "textDocument/hover"));
  EXPECT_EQ(errorCode(sent), -32002);  // not initialized
  // The client offers no position encodings, and the answer has to name utf-16, the protocol's
  // default.
  send(Session::request(2, "initialize", {{"capabilities", Json::object()}}));
  EXPECT_EQ(sent.at(0)["result"]["capabilities"]["positionEncoding"], "utf-16");
  send(Session::request(3, "initialize", {{"capabilities", Json::object()}}));
  EXPECT_EQ(errorCode(sent), -32600);
  send(Session::request(4, "shutdown"));
  // Tests for the key first: a success with a null result must still carry "result", or the client
  // could not tell it from a broken answer.
  EXPECT_TRUE(sent.at(0).contains("result") && sent.at(0)["result"].is_null());
  send(Session::request(5, "textDocument/hover"));
  EXPECT_EQ(errorCode(sent), -32600);  // shut down
  // Shutdown only makes the server refuse further requests; it is the exit notification that sets
  // exited().
  EXPECT_FALSE(strict.exited());
  send(Session::notification("exit", Json::object()));
  EXPECT_TRUE(strict.exited());
  EXPECT_EQ(strict.exitStatus(), 0);

  server.receive({false, Session::notification("exit", Json::object()).dump(), {}});
  server.handleNext();
  EXPECT_TRUE(server.exited());
  EXPECT_EQ(server.exitStatus(), 1);  // exit without shutdown
}

// The cases share one initialized session, so each refusal must also leave the server able to
// judge the next message. Two malformed ones name shutdown: were it carried out, the hover cases
// after them would get -32600 in place of -32602.
TEST(LanguageServer, MalformedMessagesGetErrorsNeverACrash) {
  Session session;
  struct Case {
    std::string body;
    int code;
  };
  for (const Case& c : std::vector<Case>{
           {"{\"jsonrpc\":\"2.0\",\"id\":1,", -32700},
           {"[1,2]", -32600},
           {"{\"jsonrpc\":\"2.0\",\"id\":{\"a\":1},\"method\":\"shutdown\"}", -32600},
           {"{\"jsonrpc\":\"2.0\",\"id\":1}", -32600},
           {"{\"jsonrpc\":\"1.0\",\"id\":1,\"method\":\"shutdown\"}", -32600},
           {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":7}", -32600},
           {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"no/such\"}", -32601},
           {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/"
            "hover\",\"params\":{\"position\":3}}",
            -32602},
           {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/"
            "hover\",\"params\":{\"textDocument\":{\"uri\":\"file:///none\"},"
            "\"position\":{\"line\":0,\"character\":0}}}",
            -32602},
       }) {
    // Sent as raw text, since the truncated first body could not be built as a Json value.
    EXPECT_EQ(errorCode(session.exchangeBodies({c.body})), c.code) << c.body;
  }
  // A notification that cannot be read, or is unknown, is answered by nothing.
  EXPECT_TRUE(
      session
          .exchangeBodies({"{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":5}",
                           "{\"jsonrpc\":\"2.0\",\"method\":\"$/unknown\"}",
                           "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/"
                           "didChange\",\"params\":{\"textDocument\":"
                           "{\"uri\":\"file:///never-opened\"},\"contentChanges\":[]}}"})
          .empty());
  // After the refusals and the ignored notifications, an ordinary request must still succeed; an
  // error here would be an object and not null.
  Json result = session.ask("shutdown", Json::object());
  EXPECT_TRUE(result.is_null());
}

TEST(LanguageServer, ACancelledRequestStillQueuedIsAnsweredAsCancelled) {
  Session session;
  // Opened in a batch of its own, so its diagnostics are not counted among the two messages
  // expected below. Character 20 lies in WINDOW, which takes characters 19 to 24, so request 8 has
  // something to show.
  session.open("file:///a.stack", "MONITOR 1 HSTACK ( WINDOW )\n");
  const std::vector<Json> sent =
      session.exchange({Session::request(7, "textDocument/hover", at("file:///a.stack", 0, 20)),
                        Session::request(8, "textDocument/hover", at("file:///a.stack", 0, 20)),
                        Session::notification("$/cancelRequest", {{"id", 7}})});
  // The cancellation itself gets no answer, and the cancelled request still gets one. Answers keep
  // the order of their requests.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["id"], 7);
  EXPECT_EQ(sent[0]["error"]["code"], -32800);
  EXPECT_EQ(sent[1]["id"], 8);
  EXPECT_TRUE(sent[1].contains("result"));
}

// Each check fixture's diagnostics, as tessary-preview --check words and places them.
TEST(LanguageServer, DiagnosticsAreThoseOfTheCheckWithTheirPlaces) {
  std::size_t compared = 0;
  for (const std::string& name : stackFileNames(CHECK_FIXTURE_DIR)) {
    const std::string base = std::string(CHECK_FIXTURE_DIR) + "/" + name;
    if (!fileExists(base + ".err")) continue;
    // A client sends a document as JSON text, so in UTF-8: a file saved in
    // another encoding reaches the server as its editor decoded it.
    const std::string source = readFileBytes(base + ".stack");
    // Walks the source one sequence at a time. A length of 0 marks bytes that are no UTF-8
    // sequence: nothing is removed then, and the cleared flag ends the loop, which would otherwise
    // never advance.
    bool utf8 = true;
    for (std::string_view rest = source; utf8 && !rest.empty();) {
      const std::size_t length = utf8SequenceLength(rest);
      utf8 = length > 0;
      rest.remove_prefix(length);
    }
    if (!utf8) continue;
    // The fixture's .args file holds one argument per line. Those with '=' are monitor sizes and
    // reach the server through initializationOptions, so it lays out the same monitors as the
    // recorded run.
    Json monitors = Json::array();
    if (fileExists(base + ".args")) {
      std::istringstream args(readFileBytes(base + ".args"));
      bool werror = false;
      for (std::string arg; std::getline(args, arg);) {
        if (arg.find('=') != std::string::npos) monitors.push_back(arg);
        werror = werror || arg == "--werror";
      }
      // Warnings counted as errors are the command line's choice; an editor shows them as warnings.
      if (werror) continue;
    }
    // utf-8 is asked for so that the server's characters can be compared with the recorded columns
    // number for number, after only the change from counting from 1 to counting from 0.
    Session session(Json{{"general", {{"positionEncodings", {"utf-8"}}}}},
                    Json{{"tessary", {{"monitors", monitors}}}});
    session.open("file:///" + name + ".stack", source);
    std::string expected;
    // The fixture's name goes into the pattern as it stands, so it must hold no character with a
    // meaning in a regular expression. Lines of the .err file that do not match are left out of
    // the comparison.
    const std::regex placed("^" + name + R"(\.stack:(\d+):(\d+): (error|warning|note): (.*)$)");
    std::istringstream err(readFileBytes(base + ".err"));
    for (std::string line; std::getline(err, line);) {
      std::smatch m;
      if (std::regex_match(line, m, placed)) {
        // Both sides are brought to one form, counted from 0. "x.stack:2:5: error: m" becomes "1:4
        // error m", and a note at the same place becomes "  1:4 m", indented and without its kind.
        expected += (m[3] == "note" ? "  " : "") + std::to_string(std::stoi(m[1]) - 1) + ":" +
                    std::to_string(std::stoi(m[2]) - 1) + " " +
                    (m[3] == "note" ? "" : m[3].str() + " ") + m[4].str() + "\n";
      }
    }
    std::string got;
    // Follows the order in which the server lists them, so the comparison also checks the order of
    // the diagnostics and of the notes under each.
    for (const Json& d : diagnosticsOf(session.lastSent(), "file:///" + name + ".stack")) {
      got += std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
             std::to_string(d["range"]["start"]["character"].get<int>()) + " " +
             (d["severity"] == 1 ? "error " : "warning ") + d["message"].get<std::string>() + "\n";
      for (const Json& note : d.value("relatedInformation", Json::array())) {
        got += "  " + std::to_string(note["location"]["range"]["start"]["line"].get<int>()) + ":" +
               std::to_string(note["location"]["range"]["start"]["character"].get<int>()) + " " +
               note["message"].get<std::string>() + "\n";
      }
    }
    EXPECT_EQ(got, expected) << name;
    ++compared;
  }
  // Fixtures are skipped for several reasons above. Without this floor the test would pass if the
  // folder were empty or every fixture were skipped.
  EXPECT_GT(compared, 15u);
}

TEST(LanguageServer, ColumnsAfterNonAsciiTextInEitherEncoding) {
  // The misspelled word stands after a character of two UTF-16 units.
  const std::string text = "MONITOR 1 HSTACK ( # \xF0\x9F\x98\x80\n  WINDOW ) \xC3\xA9 WINDWO";
  for (const char* encoding : {"utf-8", "utf-16"}) {
    Session session(Json{{"general", {{"positionEncodings", {encoding}}}}});
    session.open("file:///e.stack", text);
    const std::vector<Json> diagnostics = diagnosticsOf(session.lastSent(), "file:///e.stack");
    ASSERT_EQ(diagnostics.size(), 1u);
    // Column 11 in both encodings, because only ASCII comes before it on that line: two blanks,
    // WINDOW at 2 to 7, ')' at 9. The emoji on the line above must not shift it.
    EXPECT_EQ(diagnostics[0]["range"]["start"], position(1, 11)) << encoding;
    // An edit after the emoji lands where it was meant in either unit.
    const int afterEmoji = std::string(encoding) == "utf-8" ? 25 : 23;
    session.exchange({Session::notification(
        "textDocument/didChange",
        {{"textDocument", {{"uri", "file:///e.stack"}, {"version", 2}}},
         {"contentChanges",
          {{{"range", {{"start", position(0, afterEmoji)}, {"end", position(0, afterEmoji)}}},
            {"text", " x   "}},
           {{"range", {{"start", position(1, 11)}, {"end", position(1, 22)}}}, {"text", ""}}}}})});
    // Shows that both edits landed: the window now fills the whole monitor, at the size used when
    // no monitors were configured.
    Json hover = session.ask("textDocument/hover", at("file:///e.stack", 1, 3));
    ASSERT_TRUE(hover.is_object()) << encoding;
    EXPECT_NE(hover["contents"]["value"].get<std::string>().find("1920x1080 at (0, 0)"),
              std::string::npos);
    const Json edits =
        session.ask("textDocument/formatting",
                    {{"textDocument", {{"uri", "file:///e.stack"}}}, {"options", Json::object()}});
    ASSERT_EQ(edits.size(), 1u) << encoding;
    // The edit starts after " x", where the trailing blanks begin, two columns past the emoji in
    // either unit. A start counted in the wrong unit would miss by two.
    EXPECT_EQ(edits[0]["range"]["start"], position(0, afterEmoji + 2)) << encoding;
  }
}

TEST(LanguageServer, SeveralDocumentsAtOnceEachWithItsOwnResults) {
  // The monitors are given here as a single string, where the fixture test passes an array; the
  // sizes in the hovers below show that it is taken too.
  Session session({}, {{"tessary", {{"monitors", "1=1000x500"}}}});
  session.open("file:///one.stack", "MONITOR 1 HSTACK ( WINDOW WINDOW )\n");
  session.open("file:///two.stack", "MONITOR 1 VSTACK ( WINDOW WINDOW WINDOW 0 )\n");
  // Two kinds of change in one batch: the first has no range and replaces the whole text, the
  // second replaces only the '0' at character 40 of the other document.
  const std::vector<Json> sent = session.exchange(
      {Session::notification(
           "textDocument/didChange",
           {{"textDocument", {{"uri", "file:///one.stack"}, {"version", 5}}},
            {"contentChanges", {{{"text", "MONITOR 1 HSTACK ( WINDOW WINDOW WINDOW 2 )\n"}}}}}),
       Session::notification("textDocument/didChange",
                             {{"textDocument", {{"uri", "file:///two.stack"}, {"version", 9}}},
                              {"contentChanges",
                               {{{"range", {{"start", position(0, 40)}, {"end", position(0, 41)}}},
                                 {"text", "1"}}}}})});
  // One publication for each document, and each carries the version its own change gave.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["params"]["version"], 5);
  EXPECT_EQ(sent[1]["params"]["version"], 9);
  auto hoverText = [&](const std::string& uri, int character) {
    return session.ask("textDocument/hover", at(uri, 0, character))["contents"]["value"]
        .get<std::string>();
  };
  // Character 34 is in the third window of either text. With shares 1, 1 and 2 of a width of 1000,
  // the last window is 500 wide and starts at 500. In the other document three equal shares of a
  // height of 500 give 166.67 each, the third starting at 333.33.
  EXPECT_NE(hoverText("file:///one.stack", 34).find("500x500 at (500, 0)"), std::string::npos);
  EXPECT_NE(hoverText("file:///two.stack", 34).find("1000x166.67 at (0, 333.33)"),
            std::string::npos);
  session.exchange({Session::notification("textDocument/didClose",
                                          {{"textDocument", {{"uri", "file:///one.stack"}}}})});
  // Once closed, a document is unknown again and a request for it has invalid parameters, while
  // the other document keeps its text and results.
  EXPECT_EQ(errorCode(session.exchange(
                {Session::request(1, "textDocument/hover", at("file:///one.stack", 0, 20))})),
            -32602);
  EXPECT_NE(hoverText("file:///two.stack", 20).find("1000x166.67 at (0, 0)"), std::string::npos);
}

// Each text is given with the line asked about and the text expected after the one fix offered is
// applied.
TEST(LanguageServer, QuickFixesForWhatTheCheckerCanName) {
  struct Case {
    std::string text;
    int line;
    std::string fixed;
  };
  for (const Case& c : std::vector<Case>{
           {"MONITOR 1 HSTACK ( windwo )\n", 0, "MONITOR 1 HSTACK ( window )\n"},
           {"MONITOR 1 HSTACK ( WINDOW 300 ! WINDOW )\n", 0,
            "MONITOR 1 HSTACK ( WINDOW 300! WINDOW )\n"},
           {"MONITOR 1 HSTACK ( WINDOW\n  VSTACK ( WINDOW\n", 1,
            "MONITOR 1 HSTACK ( WINDOW\n  VSTACK ( WINDOW ) )\n"},
           {"MONITOR 1 HSTACK ( WINDOW\nMONITOR 2 HSTACK ( WINDOW )\n", 1,
            "MONITOR 1 HSTACK ( WINDOW\n)\nMONITOR 2 HSTACK ( WINDOW )\n"},
           // The letters beyond ASCII are the word's own: all of it is mended, nothing more.
           {"MONITOR 1 HSTACK ( WIND\xC3\x96W )\n", 0, "MONITOR 1 HSTACK ( WINDOW )\n"},
           {"MONITOR 1! HSTACK ( WINDOW )\n", 0, "MONITOR 1 HSTACK ( WINDOW )\n"},
           {"MONITOR 1\xC2\xA0HSTACK ( WINDOW )\n", 0, "MONITOR 1 HSTACK ( WINDOW )\n"},
           {"MONITOR 1 HSTACK ( WINDOW 300px )\n", 0, "MONITOR 1 HSTACK ( WINDOW 300! )\n"},
           {"MONITOR 1 HSTACK ( WINDOWS )\n", 0, "MONITOR 1 HSTACK ( WINDOW )\n"},
           {"\xEF\xBB\xBFMONITOR 1 HSTACK ( WINDOW )\n", 0, "MONITOR 1 HSTACK ( WINDOW )\n"},
           // A later error on its line is mended as the first is.
           {"MONITOR 1 HSTACK ( WINDOW ,\n  WINDOW 2 ! )\n", 1,
            "MONITOR 1 HSTACK ( WINDOW ,\n  WINDOW 2! )\n"},
       }) {
    Session session;
    session.open("file:///f.stack", c.text);
    // The range is empty and stands at column 0, away from most of the errors, so a fix has to be
    // found by line. The context lists no diagnostics, so the server must find the error by
    // itself.
    const Json actions =
        session.ask("textDocument/codeAction",
                    {{"textDocument", {{"uri", "file:///f.stack"}}},
                     {"range", {{"start", position(c.line, 0)}, {"end", position(c.line, 0)}}},
                     {"context", {{"diagnostics", Json::array()}}}});
    ASSERT_EQ(actions.size(), 1u) << c.text;
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    std::string text = c.text;
    const Json& edit = actions[0]["edit"]["changes"]["file:///f.stack"][0];
    // Both offsets come from the text before the edit, so they are taken before replace moves
    // anything. The session offered no encoding, hence UTF-16 positions, which matters for the
    // cases with characters beyond ASCII.
    const LineIndex lines(text);
    const std::size_t start =
        lines.offsetOf({edit["range"]["start"]["line"], edit["range"]["start"]["character"]},
                       PositionEncoding::Utf16);
    const std::size_t end = lines.offsetOf(
        {edit["range"]["end"]["line"], edit["range"]["end"]["character"]}, PositionEncoding::Utf16);
    text.replace(start, end - start, edit["newText"].get<std::string>());
    EXPECT_EQ(text, c.fixed);
  }
}

TEST(LanguageServer, CompletionOffersWhatMayComeInTheCaseTyped) {
  struct Case {
    std::string text;  // the position is at its end
    std::vector<std::string> labels;
  };
  // The order of the labels is checked as well as their choice. The case follows the letters
  // typed: "mon" gives "monitor", "Hs" gives "Hstack". After "HSTACK " the list is empty, as no
  // keyword may stand there.
  for (const Case& c : std::vector<Case>{
           {"", {"MONITOR"}},
           {"mon", {"monitor"}},
           {"MONITOR 1 ", {"HSTACK", "VSTACK"}},
           {"MONITOR 1 Hs", {"Hstack"}},
           {"MONITOR 1 HSTACK ( W", {"WINDOW"}},
           {"MONITOR 1 HSTACK ( ", {"WINDOW", "HSTACK", "VSTACK"}},
           {"MONITOR 1 HSTACK ", {}},
           {"MONITOR 1 HSTACK ( WINDOW ) ", {"MONITOR"}},
           // What the grammar takes where the word starts, after errors and recovery too.
           {"MONITOR 1 HSTACK 2! ( WINDOW 3 v", {"vstack"}},
           {"MONITOR 1 HSTACK ( WINDOW ) ) MONITOR 2 VSTACK ( window ) m", {"monitor"}},
           {"MONITOR 1 HSTACK ( @ ", {"WINDOW", "HSTACK", "VSTACK"}},
           {"MONITOR 1 HSTACK (WINDOW", {"WINDOW"}},
           {"MONITOR 1 HSTACK ( WINDOW 2", {}},
           {"MONITOR 1 HSTACK ( # W\n", {}},          // within a comment, at its line's end
           {"MONITOR 1 HSTACK ( WINDOWS", {}},        // longer than every keyword
           {"MONITOR 1 HSTACK ( WINDOW )\x1a ", {}},  // not read
       }) {
    Session session;
    session.open("file:///c.stack", c.text);
    const std::size_t end = c.text.find('\n');
    const Json result = session.ask(
        "textDocument/completion",
        at("file:///c.stack", 0, static_cast<int>(end == std::string::npos ? c.text.size() : end)));
    std::vector<std::string> labels;
    for (const Json& item : result["items"]) labels.push_back(item["label"]);
    EXPECT_EQ(labels, c.labels) << c.text;
  }
}

// What a hover names: the innermost construct of the token under the
// position, or of the one that ends there, also where the description does not read.
TEST(LanguageServer, HoverNamesTheConstructOfTheTokenAtThePosition) {
  const std::string text = "MONITOR 1 VSTACK 2 ( WINDOW 3! @ HSTACK ( WINDOW ) )  # c\nMONITOR";
  struct Case {
    int line, character;
    std::string name;  // empty: no hover
  };
  Session session;
  session.open("file:///h.stack", text);
  // Character 9 is the blank after "1" and 30 the blank after "3!": each counts as the token that
  // ends there. At 53 the last ')' has already ended at 52, so nothing touches the position.
  for (const Case& c : std::vector<Case>{{0, 0, "MONITOR 1"},
                                         {0, 9, "MONITOR 1"},
                                         {0, 17, "VSTACK 2"},
                                         {0, 19, "VSTACK 2"},
                                         {0, 23, "WINDOW 3!"},
                                         {0, 30, "WINDOW 3!"},
                                         {0, 31, "VSTACK 2"},  // passed over inside the stack
                                         {0, 42, "WINDOW"},
                                         {0, 49, "HSTACK"},
                                         {0, 51, "VSTACK 2"},
                                         {0, 53, ""},
                                         {0, 56, ""},  // a comment
                                         {1, 3, "MONITOR"}}) {
    const Json hover =
        session.ask("textDocument/hover", at("file:///h.stack", c.line, c.character));
    const std::string shown =
        hover.is_object() ? hover["contents"]["value"].get<std::string>() : std::string();
    // Cuts the bold name off the start of the hover; the search begins at 2 to skip the opening
    // asterisks. Without a hover the string is empty, find gives npos, and npos + 2 wraps to 1, so
    // substr still yields an empty string.
    EXPECT_EQ(shown.substr(0, shown.find("**", 2) + 2), c.name.empty() ? "" : "**" + c.name + "**")
        << c.line << ":" << c.character;
  }
}

// The colouring in the encoding agreed on, by the legend advertised; a grid file has none.
TEST(LanguageServer, SemanticTokensByTheLegendInTheAgreedEncoding) {
  const std::string text = "# \xF0\x9F\x98\x80\nMONITOR 1 HSTACK ( WINDOW 2! )\n";
  for (const char* encoding : {"utf-8", "utf-16"}) {
    Session session(Json{{"general", {{"positionEncodings", {encoding}}}}});
    const Json& provider = session.capabilities()["semanticTokensProvider"];
    // The token types in the data below are indexes into this list, so its order is part of what
    // is checked. The outer parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(provider["legend"]["tokenTypes"],
              (Json{"keyword", "number", "operator", "comment", "invalid"}));
    EXPECT_EQ(provider["full"], true);
    EXPECT_EQ(provider["range"], true);
    session.open("file:///s.stack", text);
    // '#', a blank and the emoji: 1 + 1 + 4 bytes, or 1 + 1 + 2 units.
    const std::uint32_t comment = std::string(encoding) == "utf-8" ? 6 : 4;
    // Five numbers for each token: lines down from the previous one, characters from its start (or
    // from the line's start on a new line), length, type, modifiers. WINDOW starts at 19 and "2!"
    // at 26, so the latter reads 0, 7, 2, 1, 0.
    EXPECT_EQ(session.ask("textDocument/semanticTokens/full", documentOnly("file:///s.stack")),
              (Json{{"data", {0, 0, comment, 3, 0, 1, 0, 7, 0, 0, 0, 8, 1, 1, 0, 0, 2, 6, 0, 0,  //
                              0, 7, 1,       2, 0, 0, 2, 6, 0, 0, 0, 7, 2, 1, 0, 0, 3, 1, 2, 0}}}))
        << encoding;
    EXPECT_EQ(session.ask("textDocument/semanticTokens/range",
                          {{"textDocument", {{"uri", "file:///s.stack"}}},
                           {"range", {{"start", position(0, 0)}, {"end", position(0, 3)}}}}),
              (Json{{"data", {0, 0, comment, 3, 0}}}))
        << encoding;
  }
  Session session;
  session.open("file:///g.grid", "[Groups]\nNumberOfGroups = 0\n");
  EXPECT_EQ(session.ask("textDocument/semanticTokens/full", documentOnly("file:///g.grid")),
            (Json{{"data", Json::array()}}));
}

TEST(LanguageServer, RangeFormattingChangesOnlyTheLinesOfTheRange) {
  Session session;
  const std::string text = "MONITOR 1 HSTACK (\n      WINDOW    2\n   vstack ( window )\n)\n";
  session.open("file:///r.stack", text);
  const Json edits = session.ask("textDocument/rangeFormatting",
                                 {{"textDocument", {{"uri", "file:///r.stack"}}},
                                  {"range", {{"start", position(1, 0)}, {"end", position(1, 3)}}},
                                  {"options", Json::object()}});
  ASSERT_EQ(edits.size(), 1u);
  std::string formatted = text;
  const LineIndex lines(formatted);
  const std::size_t start =
      lines.offsetOf({edits[0]["range"]["start"]["line"], edits[0]["range"]["start"]["character"]},
                     PositionEncoding::Utf16);
  const std::size_t end =
      lines.offsetOf({edits[0]["range"]["end"]["line"], edits[0]["range"]["end"]["character"]},
                     PositionEncoding::Utf16);
  formatted.replace(start, end - start, edits[0]["newText"].get<std::string>());
  EXPECT_EQ(formatted, "MONITOR 1 HSTACK (\n  WINDOW 2\n  vstack ( window )\n)\n");
  EXPECT_EQ(
      errorCode(session.exchange({Session::request(
          1, "textDocument/formatting",
          {{"textDocument", {{"uri", "file:///none.stack"}}}, {"options", Json::object()}})})),
      -32602);
  // A text with an error in it is not formatted: the request fails with -32803, and ask returns
  // that error object, from which the code is read.
  session.open("file:///bad.stack", "MONITOR 1 HSTACK ( WINDOW 300 ! )\n");
  EXPECT_EQ(
      session.ask("textDocument/formatting", {{"textDocument", {{"uri", "file:///bad.stack"}}},
                                              {"options", Json::object()}})["code"],
      -32803);
}

// Each symbol of an outline with how deep it is listed, in the order of the text.
std::vector<std::pair<std::string, std::size_t>> listedSymbols(const Json& outline) {
  // Walks the tree with its own stack rather than by recursion, so the depth of an outline costs
  // no call stack. The pointers refer into outline, which must stay alive and unchanged until the
  // walk ends.
  std::vector<std::pair<std::string, std::size_t>> listed;
  std::vector<std::pair<const Json*, std::size_t>> pending;
  // Pushed from last to first, because the stack gives back the newest: the first symbol is then
  // taken first, and its children before its next sibling.
  for (auto it = outline.rbegin(); it != outline.rend(); ++it) pending.push_back({&*it, 0});
  while (!pending.empty()) {
    // A copy, so it stays valid after pop_back removes the entry.
    const auto [symbol, depth] = pending.back();
    pending.pop_back();
    listed.push_back({(*symbol)["name"].get<std::string>(), depth});
    if (!symbol->contains("children")) continue;
    const Json& children = (*symbol)["children"];
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back({&*it, depth + 1});
  }
  return listed;
}

// Editors ask for the outline on open, also of a description nested deeper
// than the converter takes; on the call stack a program makes do with, no
// part of the answer may go as deep as the nesting.
// As deep as the converter reads, and far deeper: the outline stops where
// the converter's parse stops, with the stacks it took.
TEST(LanguageServer, DeepNestingIsOutlinedAndFoldedOnASmallStack) {
  for (const std::size_t levels :
       {static_cast<std::size_t>(mostNestedStacks), std::size_t{14000}}) {
    std::string text = "MONITOR 1\n";
    for (std::size_t i = 0; i < levels; ++i) text += "HSTACK (\n";
    text += "WINDOW\n";
    for (std::size_t i = 0; i < levels; ++i) text += ")\n";
    // Declared outside the lambda so that only the server's work runs on the small stack; the
    // answers are examined afterwards on the ordinary one.
    Json outline, folds;
    ASSERT_TRUE(runOnSmallStack(
        [&] {
          Session session;
          session.open("file:///deep.stack", text);
          outline = session.ask("textDocument/documentSymbol", documentOnly("file:///deep.stack"));
          folds = session.ask("textDocument/foldingRange", documentOnly("file:///deep.stack"));
        },
        smallStackBytes));
    const bool read = levels <= static_cast<std::size_t>(mostNestedStacks);
    // When the text is read, the monitor and the window come on top of the stacks, hence levels +
    // 2. When it is not, the monitor and the one refused stack come on top of the deepest number
    // allowed.
    const auto listed = listedSymbols(outline);
    // Beyond the deepest: the stack whose '(' the converter refuses is listed by its keyword.
    ASSERT_EQ(listed.size(), read ? levels + 2 : mostNestedStacks + 2) << levels;
    std::size_t deepest = 0;
    for (std::size_t k = 0; k < listed.size(); ++k) {
      // Nested under their parents down to 64 levels, the deeper ones beside one another there.
      EXPECT_EQ(listed[k].second, std::min<std::size_t>(k, 64)) << k;
      deepest = std::max(deepest, listed[k].second);
    }
    EXPECT_EQ(deepest, 64u);
    EXPECT_EQ(listed.front().first, "MONITOR 1");
    EXPECT_EQ(listed.back().first, read ? "WINDOW" : "HSTACK");
    if (!read) {
      EXPECT_EQ(folds, Json::array());  // no ')' is read
      continue;
    }
    ASSERT_EQ(folds.size(), levels);
    // The innermost stack: '(' on line levels, ')' alone on the line after the window's.
    EXPECT_EQ(folds.back(), (Json{{"startLine", levels}, {"endLine", levels + 1}}));
  }
}

// Positions of symbols far along one line, after a character of two bytes and one UTF-16 unit.
TEST(LanguageServer, OutlineOfOneLongLine) {
  constexpr int windows = 3000;
  std::string text = "# \xC3\xA9\nMONITOR 1 HSTACK ( ";
  for (int i = 0; i < windows; ++i) text += "WINDOW ";
  text += ")\n";
  Session session;
  session.open("file:///long.stack", text);
  const Json outline =
      session.ask("textDocument/documentSymbol", documentOnly("file:///long.stack"));
  // The monitor's first child is the stack, and the stack's children are the windows.
  const Json& symbols = outline.at(0)["children"].at(0)["children"];
  ASSERT_EQ(symbols.size(), static_cast<std::size_t>(windows));
  for (int i = 0; i < windows; ++i) {
    // The text before the first window is 19 characters long and each "WINDOW " takes 7, so window
    // 2 runs from 33 to 39.
    EXPECT_EQ(symbols[i]["range"],
              (Json{{"start", position(1, 19 + 7 * i)}, {"end", position(1, 25 + 7 * i)}}))
        << i;
  }
  // The monitor reaches just past the ')', which stands at 19 + 7 * windows.
  EXPECT_EQ(outline[0]["range"],
            (Json{{"start", position(1, 0)}, {"end", position(1, 20 + 7 * windows)}}));
}

// Parameters nested 70,000 arrays deep, and either side of the deepest
// nesting read: 128 levels, the message itself the first.
TEST(LanguageServer, MessagesNestedTooDeepAreRefusedAndTheServerGoesOn) {
  // The final brace closes the message object that head leaves open. That object is the first
  // level, so 127 arrays make 128 levels and 128 make one too many.
  auto nested = [](const std::string& head, std::size_t arrays) {
    return head + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  const std::string hover =
      "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"textDocument/hover\",\"params\":";
  const std::string change =
      "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":";
  // Filled on the small stack and checked after it, so that a crash there shows as a failed run
  // and the comparisons do not use that stack.
  std::vector<std::vector<Json>> answers;
  ASSERT_TRUE(runOnSmallStack([&] {
    Session session;
    for (const std::string& body :
         {nested(hover, 70000), nested(hover, 127), nested(hover, 128), nested(change, 70000)}) {
      answers.push_back(session.exchangeBodies({body}));
    }
    answers.push_back(session.exchange({Session::request(6, "shutdown")}));
  }));
  ASSERT_EQ(answers.size(), 5u);
  // Pairs the id with the code, and gives null when there was not exactly one message, which
  // equals none of the expected pairs.
  const auto error = [](const std::vector<Json>& sent) {
    return sent.size() == 1 ? Json{sent[0]["id"], sent[0]["error"]["code"]} : Json();
  };
  // The body is refused, but its id is still recovered, so the client can match the error to its
  // request.
  EXPECT_EQ(error(answers[0]), (Json{5, -32600}));
  EXPECT_EQ(answers[0][0]["error"]["message"],
            "a message nested more than 128 levels deep is not read");
  EXPECT_EQ(error(answers[1]), (Json{5, -32602}));  // read, and its parameters are wrong
  EXPECT_EQ(error(answers[2]), (Json{5, -32600}));
  // The deep notification has no id, and the refusal is sent with a null one, unlike the
  // unreadable notifications that get no answer at all.
  EXPECT_EQ(error(answers[3]), (Json{nullptr, -32600}));
  ASSERT_EQ(answers[4].size(), 1u);
  EXPECT_TRUE(answers[4][0]["result"].is_null());
}

// A line or character is a whole number from 0 on; any other is refused, and
// a change at one changes nothing.
TEST(LanguageServer, PositionsThatAreNotWholeNumbersAreInvalidParams) {
  Session session;
  session.open("file:///p.stack", "MONITOR 1 HSTACK ( WINDOW )\n");
  // 1e3 is whole in value but written as a floating-point number, and is refused like 0.5. The
  // places are kept as text so that they reach the server in exactly this form.
  for (const char* place : {R"({"line":-1,"character":0})", R"({"line":0,"character":-20})",
                            R"({"line":0.5,"character":20})", R"({"line":0,"character":20.5})",
                            R"({"line":"0","character":20})", R"({"line":0,"character":1e3})"}) {
    const std::string body =
        R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///p.stack"},"position":)" +
        std::string(place) + "}}";
    const std::vector<Json> sent = session.exchangeBodies({body});
    EXPECT_EQ(errorCode(sent), -32602) << place;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0]["error"]["message"].get<std::string>().find("whole number"),
              std::string::npos)
        << place;
    // Inserts "(" at the bad place. Had it been applied anywhere, the document would count as
    // changed and its diagnostics would be published.
    const std::string edit =
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///p.stack","version":2},"contentChanges":[{"range":{"start":)" +
        std::string(place) + R"(,"end":)" + place + R"(},"text":"("}]}})";
    EXPECT_TRUE(session.exchangeBodies({edit}).empty())
        << place;  // no change, so nothing to publish
  }
  // Only the line of the range's end is wrong here, so both ends have to be checked.
  EXPECT_EQ(
      errorCode(session.exchangeBodies(
          {R"({"jsonrpc":"2.0","id":4,"method":"textDocument/rangeFormatting","params":{"textDocument":{"uri":"file:///p.stack"},"range":{"start":{"line":0,"character":0},"end":{"line":-1,"character":0}},"options":{}}})"})),
      -32602);
  // The document is still open and readable after six refused edits, and character 20 is still in
  // WINDOW.
  EXPECT_TRUE(session.ask("textDocument/hover", at("file:///p.stack", 0, 20)).contains("contents"));
}

// Lines hidden by folding a stack: up to the one before its ')' when that
// stands alone, up to its line when elements come before it there.
TEST(LanguageServer, StacksFoldOverTheLinesTheyTake) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, int>> folds;
  };
  for (const Case& c : std::vector<Case>{
           {"MONITOR 1 HSTACK ( WINDOW WINDOW )\n", {}},
           {"MONITOR 1 HSTACK ( WINDOW\n  WINDOW )\n", {{0, 1}}},
           {"MONITOR 1 HSTACK (\n  WINDOW\n)\n", {{0, 1}}},
           {"MONITOR 1 HSTACK (\n  WINDOW\n  WINDOW )\n", {{0, 2}}},
           {"MONITOR 1 HSTACK (\n)\n", {}},
           {"MONITOR 1 HSTACK (\r\n  WINDOW\r\n)\r\n", {{0, 1}}},
           {"MONITOR 1 VSTACK ( # a\n  HSTACK ( WINDOW\n    WINDOW ) )\n", {{0, 2}, {1, 2}}},
           {"MONITOR 1 VSTACK (\n  HSTACK ( WINDOW WINDOW )\n  WINDOW\n)\n", {{0, 2}}},
       }) {
    Session session;
    session.open("file:///f.stack", c.text);
    std::vector<std::pair<int, int>> folds;
    for (const Json& f : session.ask("textDocument/foldingRange", documentOnly("file:///f.stack")))
      folds.push_back({f["startLine"], f["endLine"]});
    EXPECT_EQ(folds, c.folds) << c.text;
  }
}

// Neovim sends the text of a file without the byte-order mark it starts
// with, and saves it with the mark again: the converter refuses that file, so
// the server says so at the start of the text until the file is saved
// without it.
TEST(LanguageServer, AByteOrderMarkTheEditorHidesIsReported) {
  const std::string description = "MONITOR 1 HSTACK ( WINDOW )\n";
  const std::string message =
      "the file starts with a UTF-8 byte-order mark, which the converter refuses; save it "
      "without the mark";
  TemporaryFolder folder;
  const std::string uri = "file://" + folder.path("marked.stack");
  // The mark is only on disk and not in the text opened below, so the server can learn of it only
  // by reading the file the uri names.
  writeFileBytes(folder.path("marked.stack"), "\xEF\xBB\xBF" + description);
  Session session;
  session.open(uri, description);
  std::vector<Json> diagnostics = diagnosticsOf(session.lastSent(), uri);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["message"], message);
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  // The range is empty because the text itself holds no mark to point at.
  EXPECT_EQ(diagnostics[0]["range"], (Json{{"start", position(0, 0)}, {"end", position(0, 0)}}));
  // An error in the text is reported beside it.
  diagnostics = diagnosticsOf(
      session.exchange({Session::notification(
          "textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                     {"contentChanges", {{{"text", "MONITOR 1 HSTACK (\n"}}}}})}),
      uri);
  // The mark comes first, ahead of the error found in the text.
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0]["message"], message);
  EXPECT_NE(diagnostics[1]["message"], message);
  // Saved without the mark, the file is what the text shows.
  writeFileBytes(folder.path("marked.stack"), description);
  session.exchange({Session::notification("textDocument/didChange",
                                          {{"textDocument", {{"uri", uri}, {"version", 4}}},
                                           {"contentChanges", {{{"text", description}}}}})});
  // didSave brings no change of text, yet it must lead to a new publication with an empty list;
  // otherwise the editor would keep showing the old error.
  EXPECT_TRUE(
      diagnosticsOf(
          session.exchange({Session::notification("textDocument/didSave", documentOnly(uri))}), uri)
          .empty());
  // A mark the text holds itself is reported once, by the check of the text.
  writeFileBytes(folder.path("shown.stack"), "\xEF\xBB\xBF" + description);
  session.open("file://" + folder.path("shown.stack"), "\xEF\xBB\xBF" + description);
  diagnostics = diagnosticsOf(session.lastSent(), "file://" + folder.path("shown.stack"));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["message"], message);
  // Now the mark is a character of the text, one UTF-16 unit long, so the range covers 0 to 1
  // rather than being empty.
  EXPECT_EQ(diagnostics[0]["range"], (Json{{"start", position(0, 0)}, {"end", position(0, 1)}}));
}

}  // namespace
