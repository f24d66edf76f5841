// STAND-IN for the room node, until rooms and portals are built: an advanced node of type ROOM with the
// sectors it needs loaded, whether it was found visible, the fog and clear colour it applies when it
// becomes current and the action lists it runs on entry and exit (owned by the room). Replaced by
// CFWorldNodeRoom.h.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/FunctionAction.h"

/// Room flags (flag n at 0x80000000 >> n).
union _TFRoomFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 29;
    unsigned int fogEnabled : 1;    // 2
    unsigned int localAmbient : 1;  // 1
    unsigned int localFog : 1;      // 0: 0x80000000
  };
};
static_assert(sizeof(_TFRoomFlags) == 4, "a flag word is 32 bits");

class CFWorldNodeRoom : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeRoom()
      : CFWorldNodeAdvanced(EFWORLDNODETYPE_ROOM, EFWORLDNODESUBTYPE_FIRST),
        fogColour{0, 0, 0},
        clearColour{0, 0, 0, 0},
        fogNearDist(0.0f),
        fogFarDist(0.0f),
        fogFadeTimeSeconds(0.0f),
        noofSectorsNeeded(0),
        foundVisible(1),
        enterActions(nullptr),
        exitActions(nullptr) {
    roomFlags.allFlags = 0;
    for (CFWorldSector*& s : sectorsNeeded) s = nullptr;
  }
  ~CFWorldNodeRoom() override {
    frFreeActionList(&enterActions);
    frFreeActionList(&exitActions);
  }
  unsigned char fogColour[3];
  unsigned char clearColour[4];
  float fogNearDist, fogFarDist;
  float fogFadeTimeSeconds;
  _TFRoomFlags roomFlags;
  CFWorldSector* sectorsNeeded[16];
  int noofSectorsNeeded;
  int foundVisible;  // the room was found visible this frame
  CFActionListEntry* enterActions;
  CFActionListEntry* exitActions;
};
