// STAND-IN for the world sector, until the sector is built: the fields the world node base links
// into (node count, top-level ring, per-type rings with their counts, the walk cursor, the dirty poll
// bits), whether the sector is loaded, its package CRC, and the two linking operations. Replaced by
// CFWorldSector.h.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFMode_World;

class CFWorldSector {
 public:
  CFWorldSector(const char* name, CFEntityClass* entityClass, CFMode_World* world);
  virtual ~CFWorldSector();

  /// Puts node into sibling's ring right after it (no sibling: at the end of the top-level ring), then
  /// links it into the sector.
  void AttachSiblingNode(CFWorldNode* node, CFWorldNode* sibling);
  /// Puts node at the end of parent's children, then links it into the sector.
  void AttachChildNode(CFWorldNode* node, CFWorldNode* parent);
  int IsLoaded() const { return loaded; }
  /// Walks the ring of one node type with the cursor, calling Update on every enabled node.
  void UpdateNodesOfType(int nodeType);

  CFWorldNode* nextNode;
  char ident[32];
  unsigned int crc;
  unsigned int packageCRC;
  CFEntityClass* entityClass;
  int noofNodes;
  CFWorldNode* nodes;
  CFWorldNode* firstNodeOfType[EFWORLDNODETYPE_NOOF];
  short nodeTypeCounts[EFWORLDNODETYPE_NOOF];
  unsigned int dirtyNodePolls;
  CFMode_World* world;
  int loaded;  // stand-in for the package state
};
