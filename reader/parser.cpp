#include "reader/parser.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "reader/layout_tree.h"
#include "reader/scanner.h"

// A shift-reduce parser driven by the LALR(1) automaton of the grammar
//
//   description  : monitor_list
//   monitor_list : monitor | monitor monitor_list
//   monitor      : MONITOR NUMBER hstack | MONITOR NUMBER vstack
//   item_list    : item | item item_list
//   item         : window | hstack | vstack
//   window       : WINDOW NUMBER | WINDOW FIXED_NUMBER | WINDOW
//   hstack       : HSTACK [NUMBER | FIXED_NUMBER] LPAREN item_list RPAREN
//   vstack       : VSTACK [NUMBER | FIXED_NUMBER] LPAREN item_list RPAREN
//
// A state with a single reduction takes it without reading a token, so the
// parser never asks for input that its next step does not need.

namespace {

enum Terminal : std::int8_t { tEnd, tMonitor, tWindow, tHstack, tVstack, tLparen, tRparen, tNumber, tFixed, tOther,
                              terminalCount };
enum Nonterminal : std::int8_t { nDescription, nMonitorList, nMonitor, nItemList, nItem, nWindow, nHstack, nVstack,
                                 nonterminalCount };

Terminal terminalOf(std::int32_t code) {
  if (code <= 0) return tEnd;
  if (code < MONITOR || code > FIXED_NUMBER) return tOther;
  static constexpr Terminal byCode[] = {tMonitor, tWindow, tHstack, tVstack, tLparen, tRparen, tNumber, tFixed};
  return byCode[code - MONITOR];
}

// Productions: the symbol built and the number of symbols it replaces.
struct Production {
  Nonterminal lhs;
  std::int8_t length;
};
constexpr Production productions[] = {
    {nDescription, 0},                                                       // unused: rules count from 1
    {nDescription, 1}, {nMonitorList, 1}, {nMonitorList, 2}, {nMonitor, 3}, {nMonitor, 3},
    {nItemList, 1},    {nItemList, 2},    {nItem, 1},        {nItem, 1},    {nItem, 1},
    {nWindow, 2},      {nWindow, 2},      {nWindow, 1},
    {nHstack, 4},      {nHstack, 5},      {nHstack, 5},
    {nVstack, 4},      {nVstack, 5},      {nVstack, 5},
};

// What a state's semantic value holds, so a failed parse can release it.
enum class Holds : std::int8_t { Nothing, Node, List, Entries, Root };

struct Shift {
  Terminal on;
  std::int8_t to;
};

struct State {
  std::array<Shift, 3> shifts;  // unused places have `to` 0
  std::int8_t reduce;           // the default reduction, 0 for none
  Holds holds;
};

constexpr Shift none{tEnd, 0};
constexpr std::array<Shift, 3> itemStarts{{{tWindow, 17}, {tHstack, 7}, {tVstack, 8}}};
constexpr std::int8_t acceptState = 2;

constexpr State states[] = {
    /* 0  start                          */ {{{{tMonitor, 1}, none, none}}, 0, Holds::Nothing},
    /* 1  MONITOR . NUMBER               */ {{{{tNumber, 5}, none, none}}, 0, Holds::Nothing},
    /* 2  description . END              */ {{{none, none, none}}, 0, Holds::Root},
    /* 3  description: monitor_list .    */ {{{none, none, none}}, 1, Holds::Entries},
    /* 4  monitor . [monitor_list]       */ {{{{tMonitor, 1}, none, none}}, 2, Holds::Entries},
    /* 5  MONITOR NUMBER . stack         */ {{{{tHstack, 7}, {tVstack, 8}, none}}, 0, Holds::Nothing},
    /* 6  monitor monitor_list .         */ {{{none, none, none}}, 3, Holds::Entries},
    /* 7  HSTACK .                       */ {{{{tLparen, 11}, {tNumber, 12}, {tFixed, 13}}}, 0, Holds::Nothing},
    /* 8  VSTACK .                       */ {{{{tLparen, 14}, {tNumber, 15}, {tFixed, 16}}}, 0, Holds::Nothing},
    /* 9  MONITOR NUMBER hstack .        */ {{{none, none, none}}, 4, Holds::Node},
    /* 10 MONITOR NUMBER vstack .        */ {{{none, none, none}}, 5, Holds::Node},
    /* 11 HSTACK LPAREN . item_list      */ {itemStarts, 0, Holds::Nothing},
    /* 12 HSTACK NUMBER . LPAREN         */ {{{{tLparen, 25}, none, none}}, 0, Holds::Nothing},
    /* 13 HSTACK FIXED_NUMBER . LPAREN   */ {{{{tLparen, 26}, none, none}}, 0, Holds::Nothing},
    /* 14 VSTACK LPAREN . item_list      */ {itemStarts, 0, Holds::Nothing},
    /* 15 VSTACK NUMBER . LPAREN         */ {{{{tLparen, 35}, none, none}}, 0, Holds::Nothing},
    /* 16 VSTACK FIXED_NUMBER . LPAREN   */ {{{{tLparen, 38}, none, none}}, 0, Holds::Nothing},
    /* 17 WINDOW . [number]              */ {{{{tNumber, 18}, {tFixed, 19}, none}}, 13, Holds::Nothing},
    /* 18 WINDOW NUMBER .                */ {{{none, none, none}}, 11, Holds::Nothing},
    /* 19 WINDOW FIXED_NUMBER .          */ {{{none, none, none}}, 12, Holds::Nothing},
    /* 20 item: window .                 */ {{{none, none, none}}, 8, Holds::Node},
    /* 21 item: hstack .                 */ {{{none, none, none}}, 9, Holds::Node},
    /* 22 item: vstack .                 */ {{{none, none, none}}, 10, Holds::Node},
    /* 23 item . [item_list]             */ {itemStarts, 6, Holds::Node},
    /* 24 item item_list .               */ {{{none, none, none}}, 7, Holds::List},
    /* 25 HSTACK NUMBER LPAREN . list    */ {itemStarts, 0, Holds::Nothing},
    /* 26 HSTACK FIXED LPAREN . list     */ {itemStarts, 0, Holds::Nothing},
    /* 27 HSTACK NUMBER LPAREN list .    */ {{{{tRparen, 31}, none, none}}, 0, Holds::List},
    /* 28 HSTACK FIXED LPAREN list .     */ {{{{tRparen, 32}, none, none}}, 0, Holds::List},
    /* 29 HSTACK LPAREN list .           */ {{{{tRparen, 30}, none, none}}, 0, Holds::List},
    /* 30 HSTACK LPAREN list RPAREN .    */ {{{none, none, none}}, 14, Holds::Nothing},
    /* 31 HSTACK NUMBER ... RPAREN .     */ {{{none, none, none}}, 15, Holds::Nothing},
    /* 32 HSTACK FIXED ... RPAREN .      */ {{{none, none, none}}, 16, Holds::Nothing},
    /* 33 VSTACK LPAREN list .           */ {{{{tRparen, 34}, none, none}}, 0, Holds::List},
    /* 34 VSTACK LPAREN list RPAREN .    */ {{{none, none, none}}, 17, Holds::Nothing},
    /* 35 VSTACK NUMBER LPAREN . list    */ {itemStarts, 0, Holds::Nothing},
    /* 36 VSTACK NUMBER LPAREN list .    */ {{{{tRparen, 37}, none, none}}, 0, Holds::List},
    /* 37 VSTACK NUMBER ... RPAREN .     */ {{{none, none, none}}, 18, Holds::Nothing},
    /* 38 VSTACK FIXED LPAREN . list     */ {itemStarts, 0, Holds::Nothing},
    /* 39 VSTACK FIXED LPAREN list .     */ {{{{tRparen, 40}, none, none}}, 0, Holds::List},
    /* 40 VSTACK FIXED ... RPAREN .      */ {{{none, none, none}}, 19, Holds::Nothing},
};

// The state entered after building a symbol in a state; -1 where none is possible.
std::int8_t gotoState(std::int8_t state, Nonterminal built) {
  switch (built) {
    case nDescription: return acceptState;
    case nMonitorList: return state == 0 ? 3 : 6;
    case nMonitor: return 4;
    case nItem: return 23;
    case nWindow: return 20;
    case nHstack: return state == 5 ? 9 : 21;
    case nVstack: return state == 5 ? 10 : 22;
    case nItemList:
      switch (state) {
        case 11: return 29;
        case 14: return 33;
        case 23: return 24;
        case 25: return 27;
        case 26: return 28;
        case 35: return 36;
        case 38: return 39;
      }
      break;
    case nonterminalCount: break;
  }
  return -1;
}

bool needsLookahead(const State& s) { return s.shifts[0].to != 0 || &s == &states[acceptState]; }

std::int8_t shiftOn(const State& s, Terminal t) {
  for (const Shift& shift : s.shifts) {
    if (shift.to != 0 && shift.on == t) return shift.to;
  }
  return 0;
}

struct StackEntry {
  std::int8_t state;
  union {
    std::int32_t number;
    LayoutNode* node;
    NodeList* list;
    MonitorEntry* entries;
  };
};

constexpr std::size_t initialDepth = 200;
constexpr std::size_t maximumDepth = 10000;

class ParseStack {
 public:
  ParseStack() { entries_ = frame_.data(); }
  std::size_t depth() const { return depth_; }
  StackEntry& top(std::size_t below = 0) { return entries_[depth_ - 1 - below]; }
  StackEntry& at(std::size_t i) { return entries_[i]; }

  // Pushes an entry; false when the depth limit is reached or no room can be had.
  bool push(const StackEntry& entry) {
    entries_[depth_++] = entry;
    return depth_ < capacity_ || grow();
  }
  void pop(std::size_t n) { depth_ -= n; }

 private:
  bool grow() {
    if (capacity_ >= maximumDepth) return false;
    std::size_t capacity = capacity_ * 2 < maximumDepth ? capacity_ * 2 : maximumDepth;
    std::unique_ptr<StackEntry[]> block(new (std::nothrow) StackEntry[capacity]);
    if (!block) return false;
    std::memcpy(block.get(), entries_, depth_ * sizeof(StackEntry));
    heap_ = std::move(block);
    entries_ = heap_.get();
    capacity_ = capacity;
    return true;
  }

  std::array<StackEntry, initialDepth> frame_;
  std::unique_ptr<StackEntry[]> heap_;
  StackEntry* entries_;
  std::size_t capacity_ = initialDepth;
  std::size_t depth_ = 0;
};

LayoutNode* newNode(NodeKind kind, std::int16_t fixed, std::int32_t amount, NodeList* children) {
  return new (std::nothrow) LayoutNode{kind, fixed, amount, children};
}

// Builds the value of a production from the entries of its parts; false when no memory
// could be had for its record.
bool buildValue(int rule, ParseStack& stack, StackEntry& built) {
  auto part = [&](int i) -> StackEntry& { return stack.top(static_cast<std::size_t>(productions[rule].length - i)); };
  switch (rule) {
    case 1:
      built.entries = descriptionRoot = part(1).entries;
      return true;
    case 2: case 8: case 9: case 10:
      built = part(1);
      return true;
    case 3:
      part(1).entries->next = part(2).entries;
      built.entries = part(1).entries;
      return true;
    case 4: case 5:
      built.entries = new (std::nothrow) MonitorEntry{part(3).node, part(2).number, nullptr};
      return built.entries != nullptr;
    case 6:
      built.list = new (std::nothrow) NodeList{part(1).node, nullptr};
      return built.list != nullptr;
    case 7:
      built.list = new (std::nothrow) NodeList{part(1).node, part(2).list};
      return built.list != nullptr;
    case 11: built.node = newNode(Window, 0, part(2).number, nullptr); break;
    case 12: built.node = newNode(Window, 1, part(2).number, nullptr); break;
    case 13: built.node = newNode(Window, 0, 1, nullptr); break;
    case 14: built.node = newNode(HStack, 0, 1, part(3).list); break;
    case 15: built.node = newNode(HStack, 0, part(2).number, part(4).list); break;
    case 16: built.node = newNode(HStack, 1, part(2).number, part(4).list); break;
    case 17: built.node = newNode(VStack, 0, 1, part(3).list); break;
    case 18: built.node = newNode(VStack, 0, part(2).number, part(4).list); break;
    case 19: built.node = newNode(VStack, 1, part(2).number, part(4).list); break;
  }
  return built.node != nullptr;
}

// Releases the records that the entries of a stopped parse still hold; a
// complete description already belongs to descriptionRoot.
void releaseStack(ParseStack& stack) {
  for (std::size_t i = stack.depth(); i-- > 1;) {
    StackEntry& e = stack.at(i);
    switch (states[e.state].holds) {
      case Holds::Node: freeNode(e.node); break;
      case Holds::List: freeNodeList(e.list); break;
      case Holds::Entries: freeDescription(e.entries); break;
      case Holds::Nothing: case Holds::Root: break;
    }
  }
}

std::int32_t stop(ParseStack& stack, ParseResult result) {
  releaseStack(stack);
  reportParseError(result == ParseSyntaxError ? "syntax error" : "memory exhausted");
  return result;
}

std::int32_t processToken(void*) { return nextToken(); }

}  // namespace

void reportParseError(const char* message) { std::printf("YYE: %s\n", message); }

std::int32_t parseTokens(TokenSource source, void* context) {
  ParseStack stack;
  stack.push({0, {0}});
  bool haveLookahead = false;
  Terminal lookahead = tEnd;
  for (;;) {
    const State& state = states[stack.top().state];
    if (needsLookahead(state) && !haveLookahead) {
      lookahead = terminalOf(source(context));
      haveLookahead = true;
    }
    if (needsLookahead(state)) {
      if (stack.top().state == acceptState) {
        if (lookahead == tEnd) return ParseAccepted;
        return stop(stack, ParseSyntaxError);
      }
      if (std::int8_t to = shiftOn(state, lookahead)) {
        haveLookahead = false;
        StackEntry shifted{to, {0}};
        if (lookahead == tNumber || lookahead == tFixed) shifted.number = tokenValue;
        if (!stack.push(shifted)) return stop(stack, ParseMemoryExhausted);
        continue;
      }
      if (state.reduce == 0) return stop(stack, ParseSyntaxError);
    }
    int rule = state.reduce;
    StackEntry built{0, {0}};
    if (!buildValue(rule, stack, built)) return stop(stack, ParseMemoryExhausted);
    stack.pop(static_cast<std::size_t>(productions[rule].length));
    built.state = gotoState(stack.top().state, productions[rule].lhs);
    stack.push(built);
  }
}

std::int32_t parseDescription() { return parseTokens(processToken, nullptr); }
