#include "reader/layout_tree.h"

MonitorEntry* descriptionRoot = nullptr;

void freeNodeList(NodeList* cell) {
  while (cell != nullptr) {
    NodeList* next = cell->next;
    freeNode(cell->item);
    delete cell;
    cell = next;
  }
}

void freeNode(LayoutNode* node) {
  freeNodeList(node->children);
  delete node;
}

void freeDescription(MonitorEntry* entry) {
  while (entry != nullptr) {
    MonitorEntry* next = entry->next;
    freeNode(entry->node);
    delete entry;
    entry = next;
  }
}

void releaseDescription() {
  freeDescription(descriptionRoot);
  descriptionRoot = nullptr;
}
