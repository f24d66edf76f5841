// The crumbling platform: a character landing on it, or butt-bouncing it, starts a count-down during
// which it shakes and shows its warning effects; then it drops out of the world under gravity and
// disappears, and after its respawn time (when it has one) rises back into place from far below in a
// few slowing stages.
#pragma once
#include "CPropPlatform.h"
#include "qexp_CrumblingPlatform.h"

class CFWorldNodeEffect;

/// Seconds a dropped platform falls before it disappears.
extern const float CRUMBLING_PLATFORM_FALL_TIME;
/// How far below its start a respawning platform reappears.
extern const float CRUMBLING_PLATFORM_RESPAWN_DEPTH;

class CPropCrumblingPlatform : public CPropPlatform {
 public:
  CPropCrumblingPlatform();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// The crumbling record, with the base record inside it.
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// A butt bounce starts the crumble; nothing is taken (0).
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override { return EPROPBASE_CRUMBLING_PLATFORM; }
  /// The base test; a contact on a resting platform starts the crumble.
  int CheckContactWithBody(_TBBody* i_pxBody, CFTransform* i_pxTransform) override;
  virtual int TempFlyingNodeReset(void*);

  void StartCrumbling();
  void RespawnPlatform();

  TBVector m_vStartPosition;
  TBQuaternion m_qStartOrient;
  float m_fCurrentCrumbleTime;
  float m_fStartCrumbleTime;
  float m_fFallTime;
  int m_boFalling;
  int m_boStartCrumbling;
  float m_fTimeToRespawn;
  int m_nRespawningState;

 private:
  CECCrumblingPlatform* CrumblingInfo() const;
  /// The warning effects that are set.
  CFWorldNodeEffect* WarningEffect(int i) const;
  void Drop();
  void Shake();
  void Rise();
};
