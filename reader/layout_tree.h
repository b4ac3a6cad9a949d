#pragma once

#include <cstdint>

// The in-memory form of one layout description. Every record is its own heap
// allocation; the tree is released once, by freeDescription, at the end of a run.

enum NodeKind : std::int32_t {
  Window = 0,
  VStack = 1,  // children share the height, first child at the top
  HStack = 2,  // children share the width, first child at the left
};

struct NodeList;

struct LayoutNode {
  std::int32_t kind;      // a NodeKind value
  std::int16_t fixed;     // 1: amount is a size in pixels; 0: a relative weight
  std::int32_t amount;    // as written; 1 when no number was written
  NodeList* children;     // first element of a stack; null for a Window
};

struct NodeList {
  LayoutNode* item;
  NodeList* next;
};

struct MonitorEntry {
  LayoutNode* node;       // always an HStack or a VStack
  std::int32_t monitor;
  MonitorEntry* next;
};

// The first monitor clause of the description; set only by the parser.
extern MonitorEntry* descriptionRoot;

// Releases every entry of the chain and everything reachable from it; null releases nothing.
void freeDescription(MonitorEntry* entry);

// Releases the tree of descriptionRoot and clears it, for callers that parse more than once.
void releaseDescription();

// Releases the node, its cells and all its descendants, children before their parent.
void freeNode(LayoutNode* node);

// Releases a chain of cells and the subtrees they hold, in list order.
void freeNodeList(NodeList* cell);
