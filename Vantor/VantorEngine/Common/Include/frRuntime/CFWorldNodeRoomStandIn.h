// STAND-IN for the room node, until rooms and portals are built: an advanced node of type ROOM with the
// sectors it needs loaded and whether it was found visible. Replaced by CFWorldNodeRoom.h.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFWorldNodeRoom : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeRoom() : CFWorldNodeAdvanced(EFWORLDNODETYPE_ROOM, EFWORLDNODESUBTYPE_FIRST), noofSectorsNeeded(0), foundVisible(1) {
    for (CFWorldSector*& s : sectorsNeeded) s = nullptr;
  }
  CFWorldSector* sectorsNeeded[16];
  int noofSectorsNeeded;
  int foundVisible;  // the room was found visible this frame
};
