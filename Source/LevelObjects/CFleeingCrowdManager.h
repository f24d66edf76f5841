// The level's fleeing-crowd manager: the scare points crowds run from, the list of active waypoints,
// and the characters of every crowd queued for drawing this frame. All crowd records come from the
// shared block pool (FleeingCrowdMemoryBlocks.h), which the first manager creates.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexpEntityClassTypes.h"

class CFleeingCrowdWaypoint;
class CFActorResource;

enum EPSECharacterType : int {
  EPSECHARACTER_TYPE_MALE = 0,
  EPSECHARACTER_TYPE_FEMALE = 1,
  EPSECHARACTER_TYPE_FAT = 2,
  EPSECHARACTER_TYPE_NOOF_ENTRIES = 3,
};

#define FLEEING_CROWD_MAX_SCARE_POINTS 100
#define FLEEING_CROWD_NUM_BLOCKS 1200
#define FLEEING_CROWD_BLOCK_BYTES 96

struct TSCAREPOINT {
  union {
    float vPosition[4];         // a timed point's own copy
    const float (*pvPosition)[3];  // a persistent point follows a live position
  };
  float fDuration;  // seconds left; negative: persistent
  float fSquaredRadius;
  unsigned char bPad[8];
};

struct TWAYPOINT {
  TWAYPOINT* pxPrev;
  TWAYPOINT* pxNext;
  CFleeingCrowdWaypoint* pxWaypoint;
  float fSquaredDistanceFromPoint;
  float fSquaredDistanceFromScarePoint;  // -1.0: no scare point
  int boScary;
};

struct TCROWDSTATE {
  float vRelativePosition[4];
  float vPositionOffset[4];
  float qOrientation[4];
  EPSECharacterType eType;
};

struct TCHARACTERRENDER {
  float mObjectToWorld[4][4];
  TCHARACTERRENDER* pxNext;
};

class CFleeingCrowdManager : public CFWorldNodeRefPoint {
 public:
  CFleeingCrowdManager();
  ~CFleeingCrowdManager() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nPass) override;
  /// Timed scare points run down; last frame's character lists are released and the shared actors
  /// advanced.
  void Update() override;
  /// Draws every character listed this frame with its type's and state's shared actor.
  void Render_Midground(TFRoomViewInfo* roomView) override;

  /// Lists the waypoint (a pool block at the front of the list); 0 without a waypoint or a block.
  int RegisterWaypoint(CFleeingCrowdWaypoint* i_pxWaypoint);
  /// Unlists the waypoint and releases its record; 0 when it has none.
  int UnRegisterWaypoint(CFleeingCrowdWaypoint* i_pxWaypoint);
  /// The next free scare point, null when 100 are in use.
  TSCAREPOINT* AllocateScarePoint();
  /// A scare point at a copy of the position for the seconds given; 0 when refused.
  int AddScarePoint(const float* i_vPosition, float i_fRadius, float i_fDuration);
  /// A scare point that follows the position until removed; 0 when refused.
  int AddPersistantScarePoint(const float (*i_pvPosition)[3], float i_fRadius);
  /// Removes the first persistent point on that position (the last entry takes its slot); 0 when none.
  int RemovePersistantScarePoint(const float (*i_pvPosition)[3]);
  /// 1 when a scare point is nearer than the distance (widened by its own radius).
  int IsPositionScary(const float* i_vPosition, float i_fScareDistance) const;
  /// The nearest listed waypoint that is not scary (nor ignored), or null.
  CFleeingCrowdWaypoint* QueryNearestFleeWaypoint(const float* i_vPosition, float i_fScareDistance,
                                                  CFleeingCrowdWaypoint* i_pxIgnoreWaypoint);
  /// Queues a character to be drawn this frame; nothing when the pool is out of blocks.
  void RegisterCharacterForNextRender(const float* i_vPosition, const float* i_qOrientation,
                                      EPSECharacterType i_eType, EPSEFleeingCrowdState i_eState);

  CFActorResource* m_aapxActorResources[EPSECHARACTER_TYPE_NOOF_ENTRIES][EPSEFLEEING_CROWD_STATE_NOOF_ENTRIES];
  TCHARACTERRENDER* m_aapxRenderBatches[EPSECHARACTER_TYPE_NOOF_ENTRIES][EPSEFLEEING_CROWD_STATE_NOOF_ENTRIES];
  TSCAREPOINT m_axScarePoints[FLEEING_CROWD_MAX_SCARE_POINTS];
  unsigned int m_un32NoofScarePoints;
  TWAYPOINT* m_pxWaypoints;

 private:
  void ReleaseRenderBatches();
  void CreateActorResources(CFMode_World* i_pxWorld);
  void ReleaseActorResources();
  static const float* ScarePosition(const TSCAREPOINT& p);
};
