// The room node: a cell of a world joined to others by portals. It carries the fog, ambient and clear
// colours that apply while the camera is in it, the sectors it needs loaded, the action lists run when
// the camera enters and leaves it, and this frame's views (the screen rectangles, depths and
// transforms through which the portal walk saw it).
#pragma once
#include "feCore/CFFrustum.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFWorldNodePortal;
class CFWorldNodeSimulation;
class CFWorldNodeLightMatrix;
class CFActionListEntry;
struct TBDataArrayWide;

#define FROOM_MAX_PORTALS 16
#define FROOM_MAX_SECTORS_NEEDED 8
#define FROOM_MAX_VIEWS 4
/// The room views one frame's walk may commit.
#define FWORLD_MAX_ROOM_VIEWS 32

/// Flags of one room view (flag n at 0x80000000 >> n).
union _TFRoomViewFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int lastRoom : 1;      // 4: the walk goes no further from this room
    unsigned int newSector : 1;     // 3: the last portal joins rooms of different sectors
    unsigned int newTransform : 1;  // 2: the last portal of the path teleports
    unsigned int setNearClip : 1;   // 1
    unsigned int hasTransform : 1;  // 0: the path passes a teleporting portal
  };
};
static_assert(sizeof(_TFRoomViewFlags) == 4, "a flag word is 32 bits");

/// One view of a room: the screen rectangle, near depth and transform along one path of portals.
struct TFRoomViewInfo {
  TBMatrix transform;         // real points to the space seen through the path
  TBMatrix inverseTransform;  // and back
  float viewMin[4];           // x, y: lower corner from the screen centre, y up; [3]: the near depth
  float viewMax[4];
  _TFRoomViewFlags flags;
  CFWorldNodePortal* firstPortal;  // the portal the room was entered through; null for the camera's room
  CFWorldNodeRoom* room;
  int noofPortals;                 // paths merged into this view
};

union _TFRoomFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int foundVisible : 1;  // 3: reached by this frame's walk
    unsigned int fogEnabled : 1;    // 2
    unsigned int localAmbient : 1;  // 1
    unsigned int localFog : 1;      // 0: 0x80000000
  };
};
static_assert(sizeof(_TFRoomFlags) == 4, "a flag word is 32 bits");

class CFWorldNodeRoom : public CFWorldNodeAdvanced {
 public:
  /// Never culled itself: no testVisibility, always visibleThisFrame.
  CFWorldNodeRoom();
  /// Frees the enter and exit action lists.
  ~CFWorldNodeRoom() override;
  /// The advanced record, then the room's. More than 16 portals or 8 sectors fails the load.
  void ParseNode(CFMode_World* world) override;
  /// Pass 0: portals, simulation and sectors from their name CRCs; the action lists' references.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  /// The sectors to keep loaded while this is the current room (at most 8 kept); when it is the
  /// current room, it is made current again, which runs its enter actions.
  virtual void SetRequiredSectors(CFWorldSector** sectors, int noofSectors);

  /// The room a mover from start to end enters through one of this room's portals, or null; the
  /// portal through portalPtr when given.
  CFWorldNodeRoom* TestPortals(float* start, float* end, CFWorldNodePortal** portalPtr);
  /// One step of the visibility walk: files the view at viewInfos[*noofViewInfos] for this room and
  /// walks on through the portals seen from it.
  void TestRoomVisibility(TFRoomViewInfo* viewInfos, int* noofViewInfos, TBDataArrayWide* visibleSectorList,
                          CFFrustum* cameraFrustum);

  CFWorldNodeSimulation* simulation;  // a name CRC until fix-up
  CFWorldNodeLightMatrix* lightMatrix;
  unsigned char ambientLightColour[3];
  unsigned char fogColour[3];
  unsigned char clearColour[4];
  float fogNearDist, fogFarDist;
  float fogFadeTimeSeconds;
  _TFRoomFlags roomFlags;
  int noofPortals;
  CFWorldNodePortal* portal[FROOM_MAX_PORTALS];  // name CRCs until fix-up
  int noofViews;
  int views[FROOM_MAX_VIEWS];  // indices into the world's roomViews
  int noofSectorsNeeded;
  CFWorldSector* sectorsNeeded[FROOM_MAX_SECTORS_NEEDED];  // name CRCs until fix-up
  CFActionListEntry* enterActions;
  CFActionListEntry* exitActions;
};
