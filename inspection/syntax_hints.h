#pragma once

#include <optional>
#include <string>

#include "reader/syntax_tree.h"

// What people paste or type from elsewhere that the language does not take,
// at a syntax error of the tree: a character that looks like one it takes (a
// no-break or zero-width space, smart quotes, a dash, full-width parentheses
// and digits, a byte-order mark inside the text), named by its code point,
// and a unit, a plural keyword, a '//' comment, a hexadecimal number or an
// exponent, each said in the language's terms. Each has the edit that mends
// it, where one is sure.
struct SyntaxHint {
  ByteSpan quoted;       // what the message quotes
  std::string shown;     // a character's code point and name; empty: the quoted bytes as they are
  std::string text;      // what to say of it
  std::string fixTitle;  // empty where no fix is sure
  ByteSpan fixSpan;      // the bytes the fix replaces
  std::string fixText;
};

// The hint for the tree's error, if it is one of those.
std::optional<SyntaxHint> syntaxHint(const SyntaxTree& tree, const SyntaxError& error);
