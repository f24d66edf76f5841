// The platform-enemy base: every ground enemy. A character that runs its behaviour through an enemy
// state machine, finds its animations through a table indexed by its kind's animation enumeration,
// may be held inside an area of a navigation mesh, deals melee damage through one hit node of its
// actor, can be frozen in an ice block taken from the level's block manager, registers with the
// level's AI manager, and keeps its health in the level snapshot. The states steer by writing the
// moving transform's velocity; the post-update hands it to the character controller.
#pragma once
#include "CEnemyStateSystem.h"
#include "Props/CPropCharacter.h"
#include "qexp_PlatformEnemy.h"

class CNavMeshBase;
class CPropBlock;
class CPropMainCharacter;
struct _TBActorNodeInstance;
struct _TFNavMeshZone;

/// Seconds of ice left below which the block shows its crack frames 1, 2 and 3.
extern const float ENEMY_ICE_CRACK_TIME[3];
/// Turn rate (radians per sixtieth of a second) of an enemy facing where it goes.
extern const float PLATFORM_ENEMY_TURN_SPEED;

/// The actor node that hurts the player in melee, and what a touch does.
struct CDynamicHitNode {
  _TBActorNodeInstance* m_pxNode;
  float m_fRadius;
  int m_boEnabled;
  int m_boContact;  // the node hit the player this frame
  int m_nForce;
  int m_nDamage;
  EPSEHitType m_eHitType;
};

/// The area of a navigation mesh the enemy may not leave, and whether the player is on it.
struct CAreaBoundingNavMesh {
  int m_boActive;
  int m_boWithinBounds;
  CNavMeshBase* m_pxBoundingNavMesh;
  _TFNavMeshZone* m_pxLastZone;  // the next test's hint
  float m_fXMin, m_fXMax, m_fZMin, m_fZMax;
  float m_fTimePlayerOutOfBounds;  // seconds the mesh has reported the player off it
};

class CPropPlatformEnemy : public CPropCharacter {
 public:
  CPropPlatformEnemy();
  /// Frees the animation table.
  ~CPropPlatformEnemy() override;

  // --- World-node operations ---
  /// First pass: range, health, bounding mesh, texture rule, and the AI manager's register; last
  /// pass: the target, the animation table, the texture frame, the start pose and the character body.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The character's frame; then, while the level runs its enemies, proximity, the state, the
  /// texture frame, the bounding area and the hit node.
  void Update() override;
  /// Back at the start with full health.
  void Reset() override;
  /// Defeated flag, graphic record, enabled flag, health.
  int UserFunction1(void* i_pParms) override;
  /// Reads the record of UserFunction1; a record cut short is refused with a logged error (0).
  int UserFunction2(void* i_pParms) override;
  /// The character's post-update, the pending state change, then the controller's input velocity.
  void PostUpdate() override;
  EPropBaseType GetType() override { return EPROPBASE_PLATFORM_ENEMY; }

  // --- Own virtual operations, in slot order ---
  /// Plays entry i_nEnumElement of the animation table.
  virtual void PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle);
  virtual float GetTurnSpeed() { return PLATFORM_ENEMY_TURN_SPEED; }
  /// Each kind builds its animation table here.
  virtual void CreateAnimLookups() {}

  /// Switches the melee hit node on (with its node, reach, damage and push) or off.
  void SetupHitNode(int boEnable, _TBActorNodeInstance* pxNode, float fRadius, int nDamage, int nForce);
  void DisableBoundingArea() { m_xBoundingMesh.m_boActive = 0; }
  /// The zone of the bounding mesh under the enemy and a point of it; null (output untouched) when
  /// the enemy is over no zone.
  _TFNavMeshZone* FindNearestPointInNavmesh(float* vNearPoint);
  /// Freezes the enemy in a free ice block; without a free block it stays unfrozen.
  void SetIce();
  /// Breaks the ice (with sound and effect unless silent while alive).
  void ClearIce(int i_boSilent);
  /// Counts the ice down; 1 when thawed (or not frozen at all).
  int UpdateIce();
  /// The squared distance to the target (0 without one); tells the music when an enemy is near.
  float CheckAttackProximity();
  void UpdateHitNode();
  int UpdateBoundingMesh();
  /// The enemy's class when it is a platform enemy (or derives from one); null otherwise.
  CECPlatformEnemy* PlatformEnemyInfo() const;
  /// A positional sound at the enemy through the level's sound effects.
  void PlaySoundAtEnemy(unsigned int soundCRC, int boTracking, float minRange, float maxRange);

  float m_fDeadTime;
  unsigned int* m_pnEnemyAnimCRCs;
  CAreaBoundingNavMesh m_xBoundingMesh;
  TBVector m_vProjectileTarget;
  CPropBlock* m_pxIceBlock;
  float m_fIceLifetimeSeconds;
  CEnemyStateSystem m_xStateSystem;
  CPropMainCharacter* m_pxAttackTarget;
  CDynamicHitNode m_pxHitNode;
  TBVector m_vStartPos;
  TBQuaternion m_vStartOrientation;
  float m_fDistanceToTargetSqr;
  float m_fAttackRange;
  int m_boMatchTextureToHealth;
  int m_nCurrentTextureFrame;
};
