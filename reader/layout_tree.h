#pragma once

#include <cstdint>
#include <utility>

// The in-memory form of one layout description. Every record is its own heap
// allocation; the tree is released once, by freeDescription.

enum NodeKind : std::int32_t {
  Window = 0,
  VStack = 1,  // children share the height, first child at the top
  HStack = 2,  // children share the width, first child at the left
};

struct NodeList;

struct LayoutNode {
  std::int32_t kind;    // a NodeKind value
  std::int16_t fixed;   // 1: amount is a size in pixels; 0: a relative weight
  std::int32_t amount;  // as written; 1 when no number was written
  NodeList* children;   // first element of a stack; null for a Window
};

struct NodeList {
  LayoutNode* item;
  NodeList* next;
};

struct MonitorEntry {
  LayoutNode* node;  // always an HStack or a VStack
  std::int32_t monitor;
  MonitorEntry* next;
};

// Releases every entry of the chain and everything reachable from it; null releases nothing.
void freeDescription(MonitorEntry* entry);

// Releases the node, its cells and all its descendants, children before their parent.
void freeNode(LayoutNode* node);

// Releases a chain of cells and the subtrees they hold, in list order.
void freeNodeList(NodeList* cell);

// A description's tree as a value: it owns the chain from its first entry and
// releases it with freeDescription when it goes.
class DescriptionTree {
 public:
  DescriptionTree() = default;
  explicit DescriptionTree(MonitorEntry* first) : first_(first) {}
  DescriptionTree(DescriptionTree&& other) noexcept : first_(other.release()) {}
  DescriptionTree& operator=(DescriptionTree&& other) noexcept {
    if (this != &other) {
      freeDescription(first_);
      first_ = other.release();
    }
    return *this;
  }
  ~DescriptionTree() { freeDescription(first_); }

  // The first monitor clause, or null for no tree.
  const MonitorEntry* first() const { return first_; }
  // Hands the chain over to the caller, who releases it.
  MonitorEntry* release() { return std::exchange(first_, nullptr); }

 private:
  MonitorEntry* first_ = nullptr;
};
