/*
 * Carries the rider attachment from ride to fall: removal starts a one-shot fall animation and
 * raises m_boFalling, and Update then polls that animation until it ends.
 */
#include "CPropEnemyAttachment.h"

#include "CPropPatrollingEnemy.h"
#include "Game/CGlobalData.h"
#include "bKernel/crc.h"

/// The attachment follows the enemy's node in position, orientation and scale.
static const unsigned int ENEMY_ATTACHMENT_FOLLOW_FLAGS = 0xE0000000u;

static unsigned int FallAnimCRC() { return g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_UNI_FALL); }

void CPropEnemyAttachment::Update() {
  CPropGameObject::Update();
  // The flag is needed because a ridden attachment is not playing its fall either, and would
  // otherwise be hidden.
  if (m_boFalling && !IsAnimPlaying(FallAnimCRC())) {
    m_boFalling = 0;
    ShowNode(0);
  }
}

void CPropEnemyAttachment::AttachToEnemy(CPropPatrollingEnemy* i_pxEnemy) {
  ShowNode(1);
  MakeAttachment(i_pxEnemy, bkStringCRC("root", 0), ENEMY_ATTACHMENT_FOLLOW_FLAGS, nullptr);
}

void CPropEnemyAttachment::RemoveFromEnemy() {
  BreakAttachment();
  m_boFalling = 1;
  PlayAnimOfType(FallAnimCRC(), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
}
