// STAND-IN for the world sector (see CFWorldSectorStandIn.h).
#include "frRuntime/CFWorldSectorStandIn.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/crc.h"

CFWorldSector::CFWorldSector(const char* name, CFEntityClass* vEntityClass, CFMode_World* vWorld)
    : nextNode(nullptr),
      packageCRC(0),
      entityClass(vEntityClass),
      noofNodes(0),
      nodes(nullptr),
      dirtyNodePolls(0xFFFFFFFFu),
      world(vWorld),
      loaded(1) {
  snprintf(ident, sizeof ident, "%s", name ? name : "");
  crc = bkStringLwrCRC(ident, 0);
  for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
    firstNodeOfType[t] = nullptr;
    nodeTypeCounts[t] = 0;
  }
}

CFWorldSector::~CFWorldSector() {
  if (nodes) nodes->fDeleteNodeList();
  nodes = nullptr;
  if (entityClass) entityClass->Release();
}

void CFWorldSector::AttachSiblingNode(CFWorldNode* node, CFWorldNode* sibling) {
  if (!sibling && nodes) sibling = nodes->prev;
  if (!sibling) {
    nodes = node;
    node->next = node->prev = node;
    node->parent = nullptr;
  } else {
    node->prev = sibling;
    node->next = sibling->next;
    sibling->next->prev = node;
    sibling->next = node;
    node->parent = sibling->parent;
  }
  node->fAttachToSector(this);
}

void CFWorldSector::AttachChildNode(CFWorldNode* node, CFWorldNode* parent) {
  CFWorldNode* first = parent->children;
  if (!first) {
    parent->children = node;
    node->next = node->prev = node;
  } else {
    node->next = first;
    node->prev = first->prev;
    first->prev->next = node;
    first->prev = node;
  }
  node->parent = parent;
  node->fAttachToSector(this);
}

void CFWorldSector::UpdateNodesOfType(int nodeType) {
  // The cursor is the next node due: a node that leaves the sector while it is the cursor moves it on.
  nextNode = firstNodeOfType[nodeType];
  while (nextNode) {
    CFWorldNode* node = nextNode;
    const bool wasHead = node == firstNodeOfType[nodeType];
    nextNode = node->nextOfType;
    if (node->nodeFlags.enabled) node->Update();
    CFWorldNode* head = firstNodeOfType[nodeType];
    if (!head) break;
    // The head left during its own turn: the new head is the next node due, not the walk's end.
    if (wasHead && head != node && head == nextNode) continue;
    if (nextNode == head) break;
  }
  nextNode = nullptr;
}
