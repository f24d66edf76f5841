/*
 * Lets a piece of armour ride on its parent enemy until a hit knocks it off, then drops it to the
 * ground. Update registers the piece with the parent; the enemy's hit code later calls
 * RemovedFromParent, after which Update adds gravity and PostUpdate moves the piece. ResetArmour
 * undoes this for another life.
 */
#include "CPropMeleeEnemyArmour.h"

#include "CPropPatrollingEnemy.h"
#include "Game/CGlobalData.h"
#include "bKernel/crc.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

const float MELEE_ARMOUR_RELEASE_SPEED = 15.0f;

CPropMeleeEnemyArmour::CPropMeleeEnemyArmour()
    : m_boReleased(0), m_fGroundHeight(0.0f), m_nAttachedNodeCRC(0), m_boRegistered(0) {}

CPropMeleeEnemyArmour::~CPropMeleeEnemyArmour() {}

void CPropMeleeEnemyArmour::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  CECMeleeEnemyArmour* info = entityClass ? dynamic_cast<CECMeleeEnemyArmour*>(entityClass) : nullptr;
  if (info) m_nAttachedNodeCRC = bkStringLwrCRC(info->attachedNodeName, 0);
}

void CPropMeleeEnemyArmour::Update() {
  if (!m_boRegistered) {
    if (!parent || !parent->nodeFlags.enabled) return;
    CPropPatrollingEnemy* enemy = dynamic_cast<CPropPatrollingEnemy*>(parent);
    const int registered = enemy ? enemy->RegisterArmourPart(this, m_nAttachedNodeCRC) : 0;
    ShowNode(parent->nodeFlags.visible);
    // Refused (the enemy wears three already, or lacks the node): tried again next frame.
    if (!registered) return;
    m_boRegistered = 1;
  }
  if (m_boReleased) {
    if (movingTransform) movingTransform->velocityPer60th[1] += g_globalData.m_fGravity * CFSystem::deltaT60ths;
    // The ground is the enemy's height at release, not a collision test.
    if (transform && transform->position[1] <= m_fGroundHeight) {
      ShowNode(0);
      EnableNode(0);
    }
  } else if (parent && (int)nodeFlags.visible != (int)parent->nodeFlags.visible) {
    ShowNode(parent->nodeFlags.visible);
  }
  CPropGameObject::Update();
}

void CPropMeleeEnemyArmour::PostUpdate() {
  // The base runs first, so the position written below is the one that stands.
  CPropGameObject::PostUpdate();
  if (!transform || !nextTransform || !movingTransform) return;
  for (int k = 0; k < 3; ++k) nextTransform->position[k] = transform->position[k] + movingTransform->velocityPer60th[k];
}

void CPropMeleeEnemyArmour::RemovedFromParent(float i_fGroundHeight) {
  // Detached before the launch velocity is set, so the piece no longer follows its node.
  BreakAttachment();
  m_fGroundHeight = i_fGroundHeight;
  m_boReleased = 1;
  if (movingTransform) {
    float* v = movingTransform->velocityPer60th;
    v[0] = 0.0f, v[1] = MELEE_ARMOUR_RELEASE_SPEED, v[2] = 0.0f;
  }
}

void CPropMeleeEnemyArmour::ResetArmour() {
  // A piece still worn stays registered; clearing its flag would enter it in a second slot of the
  // enemy.
  if (!m_boReleased) return;
  m_boReleased = 0;
  m_boRegistered = 0;
  ShowNode(0);
  EnableNode(1);
}
