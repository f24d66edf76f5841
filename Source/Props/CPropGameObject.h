// The game object: the prop base for objects that take part in play. It keeps a blob shadow under the
// object as a decal that follows the ground (permanent: kept and collapsed out of range; temporary:
// freed and made again), a squash-and-stretch boing of its scale driven by two bouncy homers, a
// per-frame vector of external velocities, and its level objective.
#pragma once
#include "CPropBase.h"
#include "qexp_GameObject.h"
#include "Game/CHomerBouncy.h"

class CDecalSystemBase;
struct _TFDecalInfo;

/// The game object's flags (the first the most significant bit).
union TGameObjectFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 29;
    unsigned int boCalculateHeight : 1;
    unsigned int boForceOnGround : 1;
    unsigned int boUpdateBoingEffect : 1;  // the most significant bit
  };
};
static_assert(sizeof(TGameObjectFlags) == 4, "a flag word is 32 bits");

/// The life left to a temporary shadow's decal when it is freed (1/120 s).
extern const float GAME_OBJECT_FREED_SHADOW_LIFE;

class CPropGameObject : public CPropBase {
 public:
  CPropGameObject();
  ~CPropGameObject() override;

  /// The prop's fix-up; on the last pass the shadow starts (a permanent one at once) and an objective
  /// of its class registers with the game's progress.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The prop's frame, the ground probe, the boing, then the external velocity cleared.
  void Update() override;
  void ShowNode(int i_nVisible) override;
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;
  /// The game objects' hold (the top bit) stops the body.
  void PrepareForHoldState(unsigned int i_nIsHeld) override;

  /// The ground probe's result: the height above the ground (-1e6 for none), the hit's fraction along
  /// the probe, the hit point and the ground normal.
  virtual void HeightCalculated(float i_fGroundHeight, float i_fTime, float* i_vPosition, float* i_vNormal);

  /// Removes (temporary) or collapses (permanent) the shadow.
  void TurnOffShadow();
  /// The game object's entity class, when it has one.
  CECGameObject* GameObjectInfo() const;
  /// The decal system of the shadow: the object's own when it has one, else the level's.
  CDecalSystemBase* ShadowDecalSystem() const;

  CHomerBouncy m_xBoingAmountY;
  CHomerBouncy m_xBoingAmountXZ;
  float m_fFinishValueY;
  float m_fFinishValueXZ;
  int m_nBoingStoppedForFrames;
  TBVector m_vExternalVelocities;
  _TFDecalInfo* m_pxShadowDecal;
  TGameObjectFlags m_uGameObjectFlags;
  int m_nObjectiveID;
  int m_boHandlesObjectives;  // the object reports level objectives itself

 private:
  void UpdateBoing();
  /// A new shadow decal at the node of the size; null when the system has no room.
  _TFDecalInfo* AddShadowDecal(CDecalSystemBase* system, float size);
};
