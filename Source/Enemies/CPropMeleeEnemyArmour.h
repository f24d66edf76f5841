// A piece of melee armour: a child of a patrolling enemy that sits on one of the enemy's actor nodes
// and takes one hit in its place, then drops off and falls to the ground, where it vanishes.
#pragma once
#include "Props/CPropGameObject.h"
#include "qexp_MeleeEnemyArmour.h"

/// The speed (per sixtieth) at which a knocked-off piece leaps up.
extern const float MELEE_ARMOUR_RELEASE_SPEED;

class CPropMeleeEnemyArmour : public CPropGameObject {
 public:
  CPropMeleeEnemyArmour();
  ~CPropMeleeEnemyArmour() override;
  /// Last pass: the CRC of the actor node the piece sits on.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// Registers with the parent once it is enabled; then falls when released, or shows like its parent.
  void Update() override;
  /// The falling piece moves by its velocity.
  void PostUpdate() override;

  /// The piece comes off its enemy, whose height is given: it leaps up and falls to that height.
  virtual void RemovedFromParent(float i_fGroundHeight);
  /// A piece knocked off goes back, hidden, to be worn again from its next update.
  virtual void ResetArmour();

  int m_boReleased;
  float m_fGroundHeight;
  unsigned int m_nAttachedNodeCRC;
  int m_boRegistered;
};
