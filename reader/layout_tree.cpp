#include "reader/layout_tree.h"

// The walk keeps its way back up in the records it is about to release, so
// it needs no memory of its own and no call per level: the cell through which
// a stack was entered holds its parent stack in item and the cell above it in
// next, while the parent's children field holds the parent's remaining cells.
void freeNode(LayoutNode* node) {
  NodeList* up = nullptr;  // the cell through which node was entered
  for (;;) {
    if (NodeList* cell = node->children) {
      LayoutNode* child = cell->item;
      node->children = cell->next;
      cell->item = node;
      cell->next = up;
      up = cell;
      node = child;
      continue;
    }
    delete node;
    if (up == nullptr) return;
    NodeList* cell = up;
    node = cell->item;
    up = cell->next;
    delete cell;
  }
}

void freeNodeList(NodeList* cell) {
  while (cell != nullptr) {
    NodeList* next = cell->next;
    freeNode(cell->item);
    delete cell;
    cell = next;
  }
}

void freeDescription(MonitorEntry* entry) {
  while (entry != nullptr) {
    MonitorEntry* next = entry->next;
    freeNode(entry->node);
    delete entry;
    entry = next;
  }
}
