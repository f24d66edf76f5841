// The portal node: a rectangle in one plane of its own transform joining the room in front (the side
// its normal points to) to the room behind. It narrows the view of the portal walk, moves movers
// between rooms, can fade what lies behind it to a flat colour with distance, and can show the place
// around a target portal through it (a teleport transform).
#pragma once
#include "feCore/CFFrustum.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/fPlaneId.h"

struct _TBPrimVertex;
struct TFRoomViewInfo;


enum EFPortalAreaType {
  EFPORTALAREA_VISIBILITY = 0,
  EFPORTALAREA_COLLISION = 1,
  EFPORTALAREATYPES = 2,
};

/// Portal flags (flag n at 0x80000000 >> n).
union TFPortalFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 14;
    unsigned int lookingThroughNow : 1;         // 17: the walk is passing through it
    unsigned int tooFarFromCamera : 1;          // 16
    unsigned int fadesToColour : 1;             // 15
    unsigned int hasMaxViewDistance : 1;        // 14
    unsigned int eitherSideCantSee : 1;         // 13
    unsigned int setClipRectangle : 1;          // 12
    unsigned int setNearClip : 1;               // 11
    unsigned int hasTransform : 1;              // 10
    unsigned int passableFromRear : 1;          // 9
    unsigned int transparentFromRear : 1;       // 8
    unsigned int validNormal : 1;               // 7
    unsigned int lookedThroughNoTransform : 1;  // 6
    unsigned int canSeePortalsBehind : 1;       // 5
    unsigned int canSeePortalsInFront : 1;      // 4
    unsigned int behindCamera : 1;              // 3
    unsigned int cameraInFront : 1;             // 2
    unsigned int passableFromFront : 1;         // 1
    unsigned int transparentFromFront : 1;      // 0: 0x80000000
  };
};
static_assert(sizeof(TFPortalFlags) == 4, "a flag word is 32 bits");

/// What InitialiseFromStructure takes.
struct _TPortalParams {
  unsigned int roomInFrontCRC;
  unsigned int roomBehindCRC;
  unsigned int targetPortalCRC;
  unsigned int portalFlags;
};

class CFWorldNodePortal : public CFWorldNodeAdvanced {
 public:
  /// Only setClipRectangle; no fade quad or target; the frustum of no camera.
  CFWorldNodePortal();
  ~CFWorldNodePortal() override;
  /// The advanced record, then the portal's; sets the world's portal visibility and crossing tests.
  void ParseNode(CFMode_World* world) override;
  /// Pass 0: the rooms (and the target with its teleport matrices) from their name CRCs.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The distance from the current camera and the fade level.
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  /// The opaque fade quad.
  void Render_Midground(TFRoomViewInfo* roomView) override;
  /// The translucent fade quad.
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  virtual void MakePassable(int passable);
  virtual void MakeTransparent(int transparent);

  void UpdateNormal();
  void UpdateWorldCorners();
  /// 0 when the portal can be seen from roomView: viewMin and viewMax are narrowed to what is seen
  /// through it and the portal's frustum is rebuilt; non-zero when it cannot.
  int UpdateStatus(float* viewMin, float* viewMax, TFRoomViewInfo* roomView, CFFrustum* cameraFrustum);
  /// 1 when start to end crosses the plane within the rectangle of testArea (from behind to in front
  /// only, with entryOnly).
  int CollideLine(float* start, float* end, int entryOnly, EFPortalAreaType testArea);
  /// The room on the other side when start to end passes through the collision rectangle from
  /// startRoom's side, else null.
  CFWorldNodeRoom* TestLine(float* start, float* end, CFWorldNodeRoom* startRoom);
  /// The fade level last applied (0..127).
  int FadeLevel() const { return fadeColour[3]; }

  TFPortalFlags portalFlags;
  float uMin[2], uMax[2], vMin[2], vMax[2];  // by EFPortalAreaType
  EFPlaneId plane;
  union {
    CFWorldNodeRoom* roomInFront;
    unsigned int roomInFrontCRC;
  };
  union {
    CFWorldNodeRoom* roomBehind;
    unsigned int roomBehindCRC;
  };
  float normal[4];  // world plane: unit normal and normal . position
  float worldCorners[4][4];
  CFFrustum frustum;
  _TBPrimVertex* renderVerts;  // the fade quad, or null
  float maxVisibleDistance;
  float fadeStartDistance;
  unsigned char fadeColour[4];  // [3]: the fade level last applied
  union {
    CFWorldNodePortal* targetPortal;
    unsigned int targetPortalCRC;
  };
  TBMatrix teleportTransform;
  TBMatrix teleportTransformInverse;

 private:
  void fBuildFadeQuad();
};
