/*
 * Runs the frame cycle shared by the enemies and lets the cylinder pass its hits on to main
 * character 0. In Update the current state leaves its wanted motion in velocityPer60th; PostUpdate
 * takes up a requested state change and hands that motion to the character as input velocity. The
 * state objects are members of the derived classes, so the base holds only pointers to them. The
 * saved record has to be read in exactly the order in which it is written.
 */
#include "CPropGiantNimbrelEnemy.h"

#include <math.h>
#include <string.h>

#include "Effects/CEffectManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"

CPropGiantNimbrelEnemy::CPropGiantNimbrelEnemy() : m_fActivationRadius(0.0f), m_xStateSystem(this) {}

CPropGiantNimbrelEnemy::~CPropGiantNimbrelEnemy() {
  // The states belong to the derived kinds, gone by now.
  m_xStateSystem.ClearState();
  m_xStateSystem.m_nextState = nullptr;
}

void CPropGiantNimbrelEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  SetCharacter(1, 1, 1, 1);
  if (character) {
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(character->inputVelocity, still, sizeof still);
    memcpy(character->originalInputVelocity, still, sizeof still);
  }
}

void CPropGiantNimbrelEnemy::Update() {
  CPropCharacter::Update();
  m_xStateSystem.Update();
}

void CPropGiantNimbrelEnemy::PostUpdate() {
  const float* w = movingTransform->velocityPer60th;
  // Per sixtieth to per second: 20 becomes 1200. The copy is taken before the base PostUpdate, so
  // later changes to velocityPer60th do not reach the input velocity.
  const float v[4] = {w[0] * 60.0f, w[1] * 60.0f, w[2] * 60.0f, 1.0f};
  CPropCharacter::PostUpdate();
  m_xStateSystem.CheckForStateChange();
  Character_SetInputVelocity(v, 0);
}

int CPropGiantNimbrelEnemy::UserFunction1(void* i_pParms) {
  UtilWriteInt(g_ppSaveDataPos, m_boDefeated);
  SaveGraphicStatus(i_pParms);
  SaveGraphicStatus(i_pParms);
  return 0;
}

int CPropGiantNimbrelEnemy::UserFunction2(void* i_pParms) {
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, 4, true)) {
    bkPrintf("CPropGiantNimbrelEnemy: the snapshot record of node %08x is cut short at its defeated flag; it is not read\n",
             crc);
    return 0;
  }
  int defeated = 0;
  UtilReadInt(c, &defeated);
  if (!LoadGraphicStatus(i_pParms) || !LoadGraphicStatus(i_pParms)) return 0;
  // Set only after both graphic status reads succeed, so a refused record leaves the defeated flag
  // as it was.
  m_boDefeated = defeated;
  return 1;
}

void CPropGiantNimbrelEnemy::Explode(unsigned int i_nEffectCRC) {
  if (CEffectManager* effects = g_globalData.m_pxEffectManager)
    effects->StartEffectByCRC(i_nEffectCRC, transform->position, nullptr, nullptr, 0, 0, 0, 0);
  ExcludeFromSimulation(1);
  ShowNode(0);
  // Virtual: for a helicopter this also stops the looping sound.
  EnableNode(0);
}

// --- The collision cylinder --------------------------------------------------------------------

static const int kCylinderGroups = 0x00080000, kCylinderExcluded = (int)0xFFBB0000u, kGroupMask = (int)0xFFFF0000u;

void CPropGiantNimbrelCollisionCylinder::ParseNode(CFMode_World* i_pxWorld) {
  CPropBase::ParseNode(i_pxWorld);
  _TBBody* b = simObjectType == EFSIMOBJECT_BODY ? body : nullptr;
  if (!b) return;
  collisionGroups = kCylinderGroups;
  // Both group values lie wholly in the upper sixteen bits, the part kGroupMask covers.
  if (b->cNode) bcCollisionNodeSetCollisionGroups(b->cNode, kGroupMask, kCylinderGroups, kGroupMask, kCylinderExcluded, 1, 1);
}

int CPropGiantNimbrelCollisionCylinder::Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force,
                                             float* impactPoint, float damage) {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  return player ? player->Hit(hitType, collidingObject, force, impactPoint, damage) : 0;
}
