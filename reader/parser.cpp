#include "reader/parser.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "reader/layout_tree.h"
#include "reader/scanner.h"

// A shift-reduce parser driven by the LALR(1) automaton of the layout
// language. Each rule below is one production; each state one set of items.
// A state with a single reduction takes it without reading a token, so the
// parser never asks for input that its next step does not need. At a syntax
// error the states that looked at the refused token say what they would have
// taken instead.

namespace {

enum Terminal : std::int8_t {
  tEnd,
  tMonitor,
  tWindow,
  tHstack,
  tVstack,
  tLparen,
  tRparen,
  tNumber,
  tFixed,
  tOther
};
enum Nonterminal : std::int8_t {
  nDescription,
  nMonitorList,
  nMonitor,
  nItemList,
  nItem,
  nWindow,
  nHstack,
  nVstack
};

Terminal terminalOf(std::int32_t code) {
  if (code <= 0) return tEnd;
  if (code < MONITOR || code > FIXED_NUMBER) return tOther;
  static constexpr Terminal byCode[] = {tMonitor, tWindow, tHstack, tVstack,
                                        tLparen,  tRparen, tNumber, tFixed};
  return byCode[code - MONITOR];
}

enum Rule : std::int8_t {
  NoRule,
  DescriptionOfMonitors,
  LastMonitor,
  MonitorThenMore,
  MonitorOfHstack,
  MonitorOfVstack,
  LastItem,
  ItemThenMore,
  ItemIsWindow,
  ItemIsHstack,
  ItemIsVstack,
  WindowWithWeight,
  WindowWithPixels,
  PlainWindow,
  PlainHstack,
  HstackWithWeight,
  HstackWithPixels,
  PlainVstack,
  VstackWithWeight,
  VstackWithPixels,
  ruleCount,
};

// What each rule builds and how many symbols it replaces; the productions
// themselves stand beside their actions in buildValue.
struct Production {
  Nonterminal lhs;
  std::int8_t length;
};
constexpr Production productions[] = {
    /* NoRule */ {nDescription, 0},
    /* DescriptionOfMonitors */ {nDescription, 1},
    /* LastMonitor */ {nMonitorList, 1},
    /* MonitorThenMore */ {nMonitorList, 2},
    /* MonitorOfHstack */ {nMonitor, 3},
    /* MonitorOfVstack */ {nMonitor, 3},
    /* LastItem */ {nItemList, 1},
    /* ItemThenMore */ {nItemList, 2},
    /* ItemIsWindow */ {nItem, 1},
    /* ItemIsHstack */ {nItem, 1},
    /* ItemIsVstack */ {nItem, 1},
    /* WindowWithWeight */ {nWindow, 2},
    /* WindowWithPixels */ {nWindow, 2},
    /* PlainWindow */ {nWindow, 1},
    /* PlainHstack */ {nHstack, 4},
    /* HstackWithWeight */ {nHstack, 5},
    /* HstackWithPixels */ {nHstack, 5},
    /* PlainVstack */ {nVstack, 4},
    /* VstackWithWeight */ {nVstack, 5},
    /* VstackWithPixels */ {nVstack, 5},
};
static_assert(std::size(productions) == ruleCount);

// The states, each named for where the parse stands ('.' marks the place).
enum StateId : std::int8_t {
  Start,               // . description
  MonitorKeyword,      // MONITOR . NUMBER stack
  Accept,              // description . END
  MonitorsComplete,    // description -> monitor_list .
  MonitorComplete,     // monitor . [monitor_list]
  MonitorNumbered,     // MONITOR NUMBER . stack
  MonitorsJoined,      // monitor monitor_list .
  HstackKeyword,       // HSTACK . [NUMBER | FIXED_NUMBER] LPAREN
  VstackKeyword,       // VSTACK . [NUMBER | FIXED_NUMBER] LPAREN
  MonitorHstack,       // MONITOR NUMBER hstack .
  MonitorVstack,       // MONITOR NUMBER vstack .
  HstackOpen,          // HSTACK LPAREN . item_list RPAREN
  HstackWeight,        // HSTACK NUMBER . LPAREN
  HstackPixels,        // HSTACK FIXED_NUMBER . LPAREN
  VstackOpen,          // VSTACK LPAREN . item_list RPAREN
  VstackWeight,        // VSTACK NUMBER . LPAREN
  VstackPixels,        // VSTACK FIXED_NUMBER . LPAREN
  WindowKeyword,       // WINDOW . [NUMBER | FIXED_NUMBER]
  WindowWeighted,      // WINDOW NUMBER .
  WindowSized,         // WINDOW FIXED_NUMBER .
  WindowItem,          // item -> window .
  HstackItem,          // item -> hstack .
  VstackItem,          // item -> vstack .
  ItemComplete,        // item . [item_list]
  ItemsJoined,         // item item_list .
  HstackWeightOpen,    // HSTACK NUMBER LPAREN . item_list RPAREN
  HstackPixelsOpen,    // HSTACK FIXED_NUMBER LPAREN . item_list RPAREN
  HstackWeightItems,   // HSTACK NUMBER LPAREN item_list . RPAREN
  HstackPixelsItems,   // HSTACK FIXED_NUMBER LPAREN item_list . RPAREN
  HstackItems,         // HSTACK LPAREN item_list . RPAREN
  HstackClosed,        // HSTACK LPAREN item_list RPAREN .
  HstackWeightClosed,  // HSTACK NUMBER LPAREN item_list RPAREN .
  HstackPixelsClosed,  // HSTACK FIXED_NUMBER LPAREN item_list RPAREN .
  VstackItems,         // VSTACK LPAREN item_list . RPAREN
  VstackClosed,        // VSTACK LPAREN item_list RPAREN .
  VstackWeightOpen,    // VSTACK NUMBER LPAREN . item_list RPAREN
  VstackWeightItems,   // VSTACK NUMBER LPAREN item_list . RPAREN
  VstackWeightClosed,  // VSTACK NUMBER LPAREN item_list RPAREN .
  VstackPixelsOpen,    // VSTACK FIXED_NUMBER LPAREN . item_list RPAREN
  VstackPixelsItems,   // VSTACK FIXED_NUMBER LPAREN item_list . RPAREN
  VstackPixelsClosed,  // VSTACK FIXED_NUMBER LPAREN item_list RPAREN .
  stateCount,
};

// What a state's semantic value holds, so a failed parse can release it.
enum class Holds : std::int8_t { Nothing, Node, List, Entries, Root };

struct Shift {
  Terminal on;
  StateId to;  // Start marks an unused place: no shift leads back to it
};

struct State {
  std::array<Shift, 3> shifts;
  Rule reduce;  // the default reduction
  Holds holds;
  Construct in;  // the construct whose item the state stands in
};

constexpr Shift none{tEnd, Start};
constexpr std::array<Shift, 3> noShift{none, none, none};
constexpr std::array<Shift, 3> itemStarts{
    {{tWindow, WindowKeyword}, {tHstack, HstackKeyword}, {tVstack, VstackKeyword}}};
constexpr std::array<Shift, 3> only(Terminal on, StateId to) { return {{{on, to}, none, none}}; }

// In the order of StateId.
constexpr State states[] = {
    /* Start */ {only(tMonitor, MonitorKeyword), NoRule, Holds::Nothing, Construct::Description},
    /* MonitorKeyword */
    {only(tNumber, MonitorNumbered), NoRule, Holds::Nothing, Construct::Monitor},
    /* Accept */ {noShift, NoRule, Holds::Root, Construct::Description},
    /* MonitorsComplete */ {noShift, DescriptionOfMonitors, Holds::Entries, Construct::Description},
    /* MonitorComplete */
    {only(tMonitor, MonitorKeyword), LastMonitor, Holds::Entries, Construct::Description},
    /* MonitorNumbered */
    {{{{tHstack, HstackKeyword}, {tVstack, VstackKeyword}, none}},
     NoRule,
     Holds::Nothing,
     Construct::Monitor},
    /* MonitorsJoined */ {noShift, MonitorThenMore, Holds::Entries, Construct::Description},
    /* HstackKeyword */
    {{{{tLparen, HstackOpen}, {tNumber, HstackWeight}, {tFixed, HstackPixels}}},
     NoRule,
     Holds::Nothing,
     Construct::Stack},
    /* VstackKeyword */
    {{{{tLparen, VstackOpen}, {tNumber, VstackWeight}, {tFixed, VstackPixels}}},
     NoRule,
     Holds::Nothing,
     Construct::Stack},
    /* MonitorHstack */ {noShift, MonitorOfHstack, Holds::Node, Construct::Monitor},
    /* MonitorVstack */ {noShift, MonitorOfVstack, Holds::Node, Construct::Monitor},
    /* HstackOpen */ {itemStarts, NoRule, Holds::Nothing, Construct::Stack},
    /* HstackWeight */ {only(tLparen, HstackWeightOpen), NoRule, Holds::Nothing, Construct::Stack},
    /* HstackPixels */ {only(tLparen, HstackPixelsOpen), NoRule, Holds::Nothing, Construct::Stack},
    /* VstackOpen */ {itemStarts, NoRule, Holds::Nothing, Construct::Stack},
    /* VstackWeight */ {only(tLparen, VstackWeightOpen), NoRule, Holds::Nothing, Construct::Stack},
    /* VstackPixels */ {only(tLparen, VstackPixelsOpen), NoRule, Holds::Nothing, Construct::Stack},
    /* WindowKeyword */
    {{{{tNumber, WindowWeighted}, {tFixed, WindowSized}, none}},
     PlainWindow,
     Holds::Nothing,
     Construct::Window},
    /* WindowWeighted */ {noShift, WindowWithWeight, Holds::Nothing, Construct::Window},
    /* WindowSized */ {noShift, WindowWithPixels, Holds::Nothing, Construct::Window},
    /* WindowItem */ {noShift, ItemIsWindow, Holds::Node, Construct::Stack},
    /* HstackItem */ {noShift, ItemIsHstack, Holds::Node, Construct::Stack},
    /* VstackItem */ {noShift, ItemIsVstack, Holds::Node, Construct::Stack},
    /* ItemComplete */ {itemStarts, LastItem, Holds::Node, Construct::Stack},
    /* ItemsJoined */ {noShift, ItemThenMore, Holds::List, Construct::Stack},
    /* HstackWeightOpen */ {itemStarts, NoRule, Holds::Nothing, Construct::Stack},
    /* HstackPixelsOpen */ {itemStarts, NoRule, Holds::Nothing, Construct::Stack},
    /* HstackWeightItems */
    {only(tRparen, HstackWeightClosed), NoRule, Holds::List, Construct::Stack},
    /* HstackPixelsItems */
    {only(tRparen, HstackPixelsClosed), NoRule, Holds::List, Construct::Stack},
    /* HstackItems */ {only(tRparen, HstackClosed), NoRule, Holds::List, Construct::Stack},
    /* HstackClosed */ {noShift, PlainHstack, Holds::Nothing, Construct::Stack},
    /* HstackWeightClosed */ {noShift, HstackWithWeight, Holds::Nothing, Construct::Stack},
    /* HstackPixelsClosed */ {noShift, HstackWithPixels, Holds::Nothing, Construct::Stack},
    /* VstackItems */ {only(tRparen, VstackClosed), NoRule, Holds::List, Construct::Stack},
    /* VstackClosed */ {noShift, PlainVstack, Holds::Nothing, Construct::Stack},
    /* VstackWeightOpen */ {itemStarts, NoRule, Holds::Nothing, Construct::Stack},
    /* VstackWeightItems */
    {only(tRparen, VstackWeightClosed), NoRule, Holds::List, Construct::Stack},
    /* VstackWeightClosed */ {noShift, VstackWithWeight, Holds::Nothing, Construct::Stack},
    /* VstackPixelsOpen */ {itemStarts, NoRule, Holds::Nothing, Construct::Stack},
    /* VstackPixelsItems */
    {only(tRparen, VstackPixelsClosed), NoRule, Holds::List, Construct::Stack},
    /* VstackPixelsClosed */ {noShift, VstackWithPixels, Holds::Nothing, Construct::Stack},
};
static_assert(std::size(states) == stateCount);

// The state entered after building a symbol in a state; Start where none is possible.
StateId gotoState(StateId state, Nonterminal built) {
  switch (built) {
    case nDescription:
      return Accept;
    case nMonitorList:
      return state == Start ? MonitorsComplete : MonitorsJoined;
    case nMonitor:
      return MonitorComplete;
    case nItem:
      return ItemComplete;
    case nWindow:
      return WindowItem;
    case nHstack:
      return state == MonitorNumbered ? MonitorHstack : HstackItem;
    case nVstack:
      return state == MonitorNumbered ? MonitorVstack : VstackItem;
    case nItemList:
      switch (state) {
        case HstackOpen:
          return HstackItems;
        case HstackWeightOpen:
          return HstackWeightItems;
        case HstackPixelsOpen:
          return HstackPixelsItems;
        case VstackOpen:
          return VstackItems;
        case VstackWeightOpen:
          return VstackWeightItems;
        case VstackPixelsOpen:
          return VstackPixelsItems;
        case ItemComplete:
          return ItemsJoined;
        default:
          break;
      }
      break;
  }
  return Start;
}

bool needsLookahead(StateId id) { return states[id].shifts[0].to != Start || id == Accept; }

StateId shiftOn(const State& s, Terminal t) {
  for (const Shift& shift : s.shifts) {
    if (shift.to != Start && shift.on == t) return shift.to;
  }
  return Start;
}

struct StackEntry {
  StateId state;
  union {
    std::int32_t number;
    LayoutNode* node;
    NodeList* list;
    MonitorEntry* entries;
  };
};

constexpr std::size_t initialDepth = 200;
constexpr std::size_t maximumDepth = parseDepthLimit;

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

bool newNode(StackEntry& built, NodeKind kind, std::int16_t fixed, std::int32_t amount,
             NodeList* children) {
  built.node = new (std::nothrow) LayoutNode{kind, fixed, amount, children};
  return built.node != nullptr;
}

NodeKind stackKind(Rule rule) { return rule < PlainVstack ? HStack : VStack; }

// Builds the value of a rule from the entries of its parts, part(1) the
// first symbol of the production; false when no memory could be had for its record.
bool buildValue(Rule rule, ParseStack& stack, StackEntry& built) {
  auto part = [&](int i) -> StackEntry& {
    return stack.top(static_cast<std::size_t>(productions[rule].length - i));
  };
  switch (rule) {
    case DescriptionOfMonitors:  // description -> monitor_list
      built.entries = part(1).entries;
      return true;
    case LastMonitor:   // monitor_list -> monitor
    case ItemIsWindow:  // item -> window
    case ItemIsHstack:  // item -> hstack
    case ItemIsVstack:  // item -> vstack
      built = part(1);
      return true;
    case MonitorThenMore:  // monitor_list -> monitor monitor_list
      part(1).entries->next = part(2).entries;
      built.entries = part(1).entries;
      return true;
    case MonitorOfHstack:  // monitor -> MONITOR NUMBER hstack
    case MonitorOfVstack:  // monitor -> MONITOR NUMBER vstack
      built.entries = new (std::nothrow) MonitorEntry{part(3).node, part(2).number, nullptr};
      return built.entries != nullptr;
    case LastItem:  // item_list -> item
      built.list = new (std::nothrow) NodeList{part(1).node, nullptr};
      return built.list != nullptr;
    case ItemThenMore:  // item_list -> item item_list
      built.list = new (std::nothrow) NodeList{part(1).node, part(2).list};
      return built.list != nullptr;
    case WindowWithWeight:  // window -> WINDOW NUMBER
      return newNode(built, Window, 0, part(2).number, nullptr);
    case WindowWithPixels:  // window -> WINDOW FIXED_NUMBER
      return newNode(built, Window, 1, part(2).number, nullptr);
    case PlainWindow:  // window -> WINDOW
      return newNode(built, Window, 0, 1, nullptr);
    case PlainHstack:  // hstack -> HSTACK LPAREN item_list RPAREN
    case PlainVstack:  // vstack -> VSTACK LPAREN item_list RPAREN
      return newNode(built, stackKind(rule), 0, 1, part(3).list);
    case HstackWithWeight:  // hstack -> HSTACK NUMBER LPAREN item_list RPAREN
    case VstackWithWeight:  // vstack -> VSTACK NUMBER LPAREN item_list RPAREN
      return newNode(built, stackKind(rule), 0, part(2).number, part(4).list);
    case HstackWithPixels:  // hstack -> HSTACK FIXED_NUMBER LPAREN item_list RPAREN
    case VstackWithPixels:  // vstack -> VSTACK FIXED_NUMBER LPAREN item_list RPAREN
      return newNode(built, stackKind(rule), 1, part(2).number, part(4).list);
    case NoRule:
    case ruleCount:
      break;
  }
  return false;
}

// Releases the records that the entries of a stopped parse still hold; a
// complete description is handed to the caller.
void releaseStack(ParseStack& stack) {
  for (std::size_t i = stack.depth(); i-- > 1;) {
    StackEntry& e = stack.at(i);
    switch (states[e.state].holds) {
      case Holds::Node:
        freeNode(e.node);
        break;
      case Holds::List:
        freeNodeList(e.list);
        break;
      case Holds::Entries:
        freeDescription(e.entries);
        break;
      case Holds::Nothing:
      case Holds::Root:
        break;
    }
  }
}

ParseOutcome stop(ParseStack& stack, ParseResult result) {
  releaseStack(stack);
  return {result, {}, {}};
}

constexpr std::int32_t codeOf(Terminal t) { return t == tEnd ? 0 : MONITOR + (t - tMonitor); }

// What the states that looked at a refused token would have taken: the shifts
// they offer, and the end of input where the description was complete.
std::vector<ExpectedToken> expectedTokens(std::uint64_t looked) {
  std::array<const State*, tOther> by{};
  for (int id = 0; id < stateCount; ++id) {
    if ((looked >> id & 1) == 0) continue;
    for (const Shift& shift : states[id].shifts) {
      if (shift.to != Start) by[shift.on] = &states[shift.to];
    }
    if (id == Accept) by[tEnd] = &states[Accept];
  }
  std::vector<ExpectedToken> expected;
  for (int t = tMonitor; t < tOther; ++t) {
    if (by[t] != nullptr) expected.push_back({codeOf(static_cast<Terminal>(t)), by[t]->in});
  }
  if (by[tEnd] != nullptr) expected.push_back({0, Construct::Description});
  return expected;
}

}  // namespace

const char* parseErrorMessage(std::int32_t result) {
  switch (result) {
    case ParseSyntaxError:
      return "syntax error";
    case ParseMemoryExhausted:
      return "memory exhausted";
    default:
      return nullptr;
  }
}

ParseOutcome parseTokens(TokenSource source, void* context) {
  static_assert(stateCount <= 64, "the states that looked at a token are kept as bits");
  ParseStack stack;
  stack.push({Start, {0}});
  bool haveLookahead = false;
  Token token;
  Terminal lookahead = tEnd;
  std::uint64_t looked = 0;  // the states that looked at the lookahead without taking it
  for (;;) {
    const StateId current = stack.top().state;
    const State& state = states[current];
    if (needsLookahead(current)) {
      if (!haveLookahead) {
        token = source(context);
        lookahead = terminalOf(token.code);
        haveLookahead = true;
      }
      looked |= std::uint64_t{1} << current;
      if (current == Accept) {
        if (lookahead == tEnd) return {ParseAccepted, DescriptionTree(stack.top().entries), {}};
        ParseOutcome refused = stop(stack, ParseSyntaxError);
        refused.tree = DescriptionTree(stack.top().entries);
        refused.expected = expectedTokens(looked);
        return refused;
      }
      if (StateId to = shiftOn(state, lookahead); to != Start) {
        haveLookahead = false;
        looked = 0;
        StackEntry shifted{to, {0}};
        if (lookahead == tNumber || lookahead == tFixed) shifted.number = token.value;
        if (!stack.push(shifted)) return stop(stack, ParseMemoryExhausted);
        continue;
      }
      if (state.reduce == NoRule) {
        ParseOutcome refused = stop(stack, ParseSyntaxError);
        refused.expected = expectedTokens(looked);
        return refused;
      }
    }
    const Rule rule = state.reduce;
    StackEntry built{Start, {0}};
    if (!buildValue(rule, stack, built)) return stop(stack, ParseNoMemoryForRecord);
    stack.pop(static_cast<std::size_t>(productions[rule].length));
    built.state = gotoState(stack.top().state, productions[rule].lhs);
    stack.push(built);
  }
}
