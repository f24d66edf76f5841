/*
 * Prepares the hover enemy, starts it, and handles its hits and its snapshot record. Load fixup
 * copies the entity class settings into members, ties four states to the inherited state system
 * and takes the node out of play. StartAttack brings the node back and asks for Init Attack, while
 * Hit lowers the health until it asks for Death.
 */
#include "CPropFlyingHoverEnemy.h"

#include <string.h>

#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_FlyingHoverEnemy.h"

static const float kDegreesToRadians = 0.017453292f;
static const float kAnimBlend = 0.5f;
static const float kRestoreBlend = 0.12f;

CPropFlyingHoverEnemy::CPropFlyingHoverEnemy()
    : m_fDistanceFromCenter(0.0f),
      m_fAngleFromCenter(0.0f),
      m_fSpeedMatchTime(0.0f),
      m_fTimeToSpline(0.0f),
      m_fCurrentTime(0.0f),
      m_fCombatDistance(0.0f),
      m_fTriggerDistance(0.0f),
      m_fShootTimer(0.0f),
      m_fShootVariation(0.0f),
      m_boShooter(0),
      m_boAutoTrigger(0),
      m_vStartPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_qStartOrientation{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxAttackSpline(nullptr) {}

CPropFlyingHoverEnemy::~CPropFlyingHoverEnemy() {}

void CPropFlyingHoverEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropFlyingEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (CECFlyingHoverEnemy* info = entityClass ? dynamic_cast<CECFlyingHoverEnemy*>(entityClass) : nullptr) {
      m_fDistanceFromCenter = info->splineDistanceOffset;
      // The setting is in degrees and the member in radians: 90 becomes about 1.5708.
      m_fAngleFromCenter = info->splineAngleOffset * kDegreesToRadians;
      m_fSpeedMatchTime = info->suicideTime;
      m_fTimeToSpline = info->timeToSpline;
      m_fCombatDistance = info->combatDistance;
      m_fTriggerDistance = info->triggerDistance;
      m_fShootTimer = info->shootingTime;
      m_fShootVariation = info->shootingVariation;
      // Widened with its sign, so a byte of 0xFF becomes -1, which still counts as true.
      m_boShooter = (int)(signed char)info->shooter;
      // Stays null when the setting names no node or a node that is not a spline.
      m_pxAttackSpline = dynamic_cast<CFWorldNodeSpline*>(info->attackSpline.nodePtr);
    }
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // The first state stands for all four: once it has a state system, a repeated last pass does not
  // set them up again.
  if (!m_xStates.xInitAttack.m_stateSystem) {
    m_xStates.xInitAttack.Setup("Init Attack", &m_xStateSystem);
    m_xStates.xMatchSpeed.Setup("Match Speed", &m_xStateSystem);
    m_xStates.xCharge.Setup("Charge", &m_xStateSystem);
    m_xStates.xDeath.Setup("Death", &m_xStateSystem);
  }
  Activate(0);
  memcpy(m_vStartPosition, transform->position, sizeof m_vStartPosition);
  memcpy(m_qStartOrientation, transform->orientation, sizeof m_qStartOrientation);
  SetDefaultAnim(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_BREATHE), 1, kAnimBlend, EFANIMIGNORE_NONE);
}

void CPropFlyingHoverEnemy::Update() { CPropFlyingEnemy::Update(); }

void CPropFlyingHoverEnemy::StartAttack() {
  // The base call records the active camera; without it Update would hold back the state asked for
  // below.
  CPropFlyingEnemy::StartAttack();
  Activate(1);
  m_xStateSystem.ChangeToState(&m_xStates.xInitAttack);
}

int CPropFlyingHoverEnemy::IsDying() { return m_xStateSystem.m_currentState == &m_xStates.xDeath; }

int CPropFlyingHoverEnemy::Hit(EPSEHitType, CPropBase*, float*, float*, float damage) {
  if (IsDying()) return 0;
  m_fHealth -= damage;
  // With health 10, a hit of 4 leaves 6, plays the animation and returns 0; a further hit of 6
  // leaves exactly 0, asks for Death and returns 1.
  if (m_fHealth <= 0.0f) {
    m_xStateSystem.ChangeToState(&m_xStates.xDeath);
    return 1;
  }
  PlayAnimOfType(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_HIT), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, 0,
                 kAnimBlend, 1.0f, 0.0f);
  return 0;
}

int CPropFlyingHoverEnemy::UserFunction1(void*) {
  UtilWriteInt(g_ppSaveDataPos, m_boDefeated);
  UtilWriteUint32(g_ppSaveDataPos, nodeFlags.allFlags);
  return 0;
}

int CPropFlyingHoverEnemy::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  // The record is two 4-byte values, hence 8. The test comes before the first read, so a short
  // record leaves the enemy's members as they were.
  if (!UtilSaveDataFits(c, 8, true)) {
    bkPrintf("CPropFlyingHoverEnemy: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  int defeated = 0;
  unsigned int flags = 0;
  UtilReadInt(c, &defeated);
  UtilReadUint32(c, &flags);  // kept in the record only: a restored hover enemy waits to be started
  m_boDefeated = defeated;
  SetDefaultAnim(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_BREATHE), 1, kRestoreBlend, EFANIMIGNORE_NONE);
  // Applies whether or not the enemy was defeated; only StartAttack brings the node back into
  // play.
  Activate(0);
  return 1;
}
