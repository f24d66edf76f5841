/*
 * Takes the boost values from the entity class on the first fix-up pass, then hands them to the
 * drive state of the player character that hits the pad; that hit also sets a timer, run down in
 * Update, that refuses further hits while it is above zero.
 */
#include "CPropDrivingSpeedupPad.h"

#include "Player/CPropMainCharacter.h"
#include "bCollision/colSpace.h"
#include "feCore/CFSystem.h"

static const unsigned int kPadCollisionGroups = 0x00010000u;

void CPropDrivingSpeedupPad::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (const CECDrivingSpeedupPad* info = entityClass ? dynamic_cast<const CECDrivingSpeedupPad*>(entityClass) : nullptr) {
      m_fAccelerateFactor = info->accelRaise;
      m_fMaxVelocityFactor = info->maxVelocityRaise;
      m_fDuration = info->duration;
    }
    return;
  }
  collisionGroups = (int)kPadCollisionGroups;
  if (object && object->cNode)
    bcCollisionNodeSetCollisionGroups(object->cNode, (int)0xFFFF0000, (int)kPadCollisionGroups, (int)0xFFFF0000, 0, 1, 1);
}

void CPropDrivingSpeedupPad::Update() {
  CPropGameObject::Update();
  // The timer may end a little below zero; the tests here and in Hit are for above zero, so that
  // counts as ready.
  if (m_fDisableTimer > 0.0f) m_fDisableTimer -= CFSystem::deltaTSeconds;
}

int CPropDrivingSpeedupPad::Hit(EPSEHitType hitType, CPropBase* collidingObject, float*, float*, float) {
  if (hitType != EPSEHIT_TYPE_PLAYER_DRIVING || m_fDisableTimer > 0.0f) return 0;
  CPropMainCharacter* driver = collidingObject ? dynamic_cast<CPropMainCharacter*>(collidingObject) : nullptr;
  // Another class of object leaves the timer alone, so the pad stays ready.
  if (!driver) return 0;
  driver->m_xStates.xDrive.ReceiveSpeedBoost(m_fDuration, m_fMaxVelocityFactor, m_fAccelerateFactor);
  m_fDisableTimer = SPEEDUP_PAD_DISABLE_TIME;
  return 0;
}

CFWorldNode* NodeFactory_CPropDrivingSpeedupPad() { return new ("File", 0, 0x1001) CPropDrivingSpeedupPad(); }
