// The wakey-shakey game's tower: a game object that takes one strike at a time while the controller
// allows it, then plays the floor's collapse with a camera wobble, an explosion sound and an effect,
// and keeps out of the simulation until the animation has ended. Its doors open at the end.
#pragma once
#include "Game/GameNode.h"
#include "Props/CPropGameObject.h"

class CECWakeyShakeyTower;

enum EWakeyShakeyTower_AnimID : int {
  EWAKEYSHAKEYTOWER_ANIMID_HIT = 0,
  EWAKEYSHAKEYTOWER_ANIMID_SECONDFLOOR_HIT = 1,
  EWAKEYSHAKEYTOWER_ANIMID_THIRDFLOOR_HIT = 2,
  EWAKEYSHAKEYTOWER_ANIMID_FINAL_HIT = 3,
  EWAKEYSHAKEYTOWER_ANIMID_NOOF = 4,
};

class CWakeyShakeyTower : public CPropGameObject, public CGameNodeClass {
 public:
  CWakeyShakeyTower();
  ~CWakeyShakeyTower() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void Update() override;
  /// Always 0; a strike counts only while the building may be hit.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  virtual void UpdateAnimPlaying();

  void PlayCurrentAnim();
  int IsTowerAnimPlaying(EWakeyShakeyTower_AnimID i_eAnim);
  /// The animation's name CRC; 0 for an id outside the table.
  static unsigned int GetAnimCRC(EWakeyShakeyTower_AnimID i_eAnim);
  void SetupNextContactAnim(EWakeyShakeyTower_AnimID i_eAnim, int i_boPlayInstant, int i_boDisableEffects);
  void OpenDoors();

  union {
    unsigned int unAllFlags;
    struct {
      unsigned int : 27;
      unsigned int boDisableEffects : 1;
      unsigned int boPlayAnim : 1;
      unsigned int boAnimPlaying : 1;
      unsigned int boHitBuilding : 1;
      unsigned int boCanHitBuilding : 1;  // the most significant flag
    };
  } m_xFlags;
  CECWakeyShakeyTower* m_pxEntityInfo;
  CPropBase* m_pxDoors;
  unsigned int m_unCurrentAnimCRC;
  unsigned int m_unTargetAnimCRC;
};
