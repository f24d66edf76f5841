// STAND-IN for the room node, until rooms and portals are built: a basic node of type ROOM with the
// sectors it needs loaded. Replaced by CFWorldNodeRoom.h.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFWorldNodeRoom : public CFWorldNode {
 public:
  CFWorldNodeRoom() : CFWorldNode(EFWORLDNODETYPE_ROOM, EFWORLDNODESUBTYPE_FIRST), noofSectorsNeeded(0) {
    for (CFWorldSector*& s : sectorsNeeded) s = nullptr;
  }
  CFWorldSector* sectorsNeeded[16];
  int noofSectorsNeeded;
};
