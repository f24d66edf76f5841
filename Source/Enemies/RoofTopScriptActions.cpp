// The roof-top level's script actions and conditions: the boss's attacks and hurts, raising a dish of a
// group, and the questions the level script asks about the fight.
#include "CPropRoofTopNimbrel.h"
#include "CPropRoofTopSatellite.h"
#include "Game/GameScriptSupport.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_ActivateSatellite.h"
#include "qexp_AreAllNodesDestroyedInGroup.h"
#include "qexp_FinishedRoofTopBossAttack.h"
#include "qexp_HurtRoofTopBossNimbrel.h"
#include "qexp_IsLaserBeingReflected.h"
#include "qexp_IsOnShrinkRay.h"
#include "qexp_StartRoofTopBoosAttackSequence.h"
#include "qexp_StartRoofTopBossLaserAttack.h"
#include "qexp_StartRoofTopBossRoarAttack.h"
#include "qexp_StartRoofTopBossShakeAttack.h"
#include "qexp_StartRoofTopBossThrowAttack.h"
#include "qexp_StopRoofTopBoosAttackSequence.h"

// A reference that resolves to nothing or to another class gives null, which the actions below
// treat as nothing to do and the questions answer with 0.
static CPropRoofTopNimbrel* Boss(TFWorldNodeRef& ref) {
  CFWorldNode* node = GameLevelLazyNode(ref);
  return node ? dynamic_cast<CPropRoofTopNimbrel*>(node) : nullptr;
}

/// The group's slots 0 .. lastUsedItem (within its size); -1 without items.
static int LastSlot(const CFWorldNodeGroup* g) {
  // The result is an index for inclusive loops, so it is held to the size minus one: lastUsedItem
  // 8 in a group of 8 slots gives 7.
  if (!g->nodePtrs) return -1;
  return g->lastUsedItem < g->maxGroupItems ? g->lastUsedItem : g->maxGroupItems - 1;
}

// The node's type field decides, and it must be tested before the static cast, which checks
// nothing itself.
static CFWorldNodeGroup* GroupOf(TFWorldNodeRef& ref) {
  CFWorldNode* node = GameLevelLazyNode(ref);
  return node && node->type == EFWORLDNODETYPE_GROUP ? static_cast<CFWorldNodeGroup*>(node) : nullptr;
}

void StartRoofTopBossThrowAttack(CFFunctionActionParms* parms) {
  if (CPropRoofTopNimbrel* b = Boss(static_cast<CFStartRoofTopBossThrowAttack*>(parms)->nimbrelBoss)) b->StartThrowAttack();
}

void StartRoofTopBossShakeAttack(CFFunctionActionParms* parms) {
  CFStartRoofTopBossShakeAttack* block = static_cast<CFStartRoofTopBossShakeAttack*>(parms);
  // Violence and duration go to the boss exactly as the script authored them.
  if (CPropRoofTopNimbrel* b = Boss(block->nimbrelBoss)) b->StartShakeAttack(block->violence, block->duration);
}

void StartRoofTopBossRoarAttack(CFFunctionActionParms* parms) {
  CFStartRoofTopBossRoarAttack* block = static_cast<CFStartRoofTopBossRoarAttack*>(parms);
  if (CPropRoofTopNimbrel* b = Boss(block->nimbrelBoss)) b->StartRoarAttack(block->violence, block->duration);
}

void StartRoofTopBossLaserAttack(CFFunctionActionParms* parms) {
  if (CPropRoofTopNimbrel* b = Boss(static_cast<CFStartRoofTopBossLaserAttack*>(parms)->nimbrelBoss)) b->StartLaserAttack();
}

void StartRoofTopBoosAttackSequence(CFFunctionActionParms* parms) {
  if (CPropRoofTopNimbrel* b = Boss(static_cast<CFStartRoofTopBoosAttackSequence*>(parms)->nimbrelBoss)) {
    // Raising the flag here makes FinishedRoofTopBossAttack answer 0 straight away, before the
    // boss has acted on its new state.
    b->m_boAttacking = 1;
    b->m_eState = EROOFTOPNIMBRELSTATE_ATTAcKSEQUENCE_INIT;
  }
}

void StopRoofTopBoosAttackSequence(CFFunctionActionParms* parms) {
  CFStopRoofTopBoosAttackSequence* block = static_cast<CFStopRoofTopBoosAttackSequence*>(parms);
  CPropRoofTopNimbrel* b = Boss(block->nimbrelBoss);
  if (!b) return;
  // The block names the idle animation by its attribute CRC, and it is requested before the boss
  // is told to end its sequence.
  b->PlayAnimOfType(block->idleAnim.attributeCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
  b->StopRoofTopBoDsAttackSequence();
}

void HurtRoofTopBossNimbrel(CFFunctionActionParms* parms) {
  if (CPropRoofTopNimbrel* b = Boss(static_cast<CFHurtRoofTopBossNimbrel*>(parms)->nimbrelBoss)) b->Hurt();
}

// Raises one idle dish of the group, picked at random, when none is up and not all are destroyed.
// Members that are not dishes (empty slots, other nodes) take no part.
void ActivateSatellite(CFFunctionActionParms* parms) {
  CFActivateSatellite* block = static_cast<CFActivateSatellite*>(parms);
  CFWorldNodeGroup* group = GroupOf(block->satelliteRefPtGroup);
  if (!group) return;
  const int last = LastSlot(group);
  int idle = 0;
  for (int i = 0; i <= last; ++i) {
    CPropRoofTopSatellite* dish = RoofTopSatelliteOf(group->nodePtrs[i]);
    // Destroyed dishes neither block a new one nor count as candidates.
    if (!dish || dish->m_eState == ESATELLITESTATE_DESTROYED) continue;
    if (dish->m_eState != ESATELLITESTATE_NONE) return;  // one is up, or on its way
    ++idle;
  }
  // This exit is what lets the endless loop below finish: past it, at least one slot holds an idle
  // dish. It also catches a group without slots, where last is -1 and the modulo would divide by
  // zero.
  if (idle == 0) return;
  // The draw is the same as among dishes alone: a slot at random until an idle dish comes up.
  for (;;) {
    // With idle dishes in slots 1 and 3 of five, a draw of 0, 2 or 4 is thrown away and repeated,
    // so the choice falls between 1 and 3. The number of draws is not fixed, so the random
    // sequence advances by a varying amount.
    CPropRoofTopSatellite* dish = RoofTopSatelliteOf(group->nodePtrs[bmVanillaRand() % (last + 1)]);
    if (dish && dish->m_eState == ESATELLITESTATE_NONE) {
      // Leaving the idle state at once also closes the door on a second call, which will see this
      // dish as up and return.
      dish->m_eState = ESATELLITESTATE_RISE_INIT;
      return;
    }
  }
}

int AreAllNodesDestroyedInGroup(CFFunctionActionParms* parms) {
  CFWorldNodeGroup* group = GroupOf(static_cast<CFAreAllNodesDestroyedInGroup*>(parms)->group);
  // A missing group answers no, but a group that holds no dishes at all answers yes, because
  // nothing in it contradicts the question.
  if (!group) return 0;
  const int last = LastSlot(group);
  for (int i = 0; i <= last; ++i) {
    CPropRoofTopSatellite* dish = RoofTopSatelliteOf(group->nodePtrs[i]);
    if (dish && dish->m_eState != ESATELLITESTATE_DESTROYED) return 0;
  }
  return 1;
}

int FinishedRoofTopBossAttack(CFFunctionActionParms* parms) {
  CPropRoofTopNimbrel* b = Boss(static_cast<CFFinishedRoofTopBossAttack*>(parms)->nimbrelBoss);
  // A missing boss counts as not finished, so a script waiting on this answer keeps waiting.
  return b && !b->m_boAttacking ? 1 : 0;
}

int IsLaserBeingReflected(CFFunctionActionParms* parms) {
  CPropRoofTopNimbrel* b = Boss(static_cast<CFIsLaserBeingReflected*>(parms)->nimbrelBoss);
  return b ? b->m_boReflectLaser : 0;
}

int IsOnShrinkRay(CFFunctionActionParms* parms) {
  CFWorldNode* node = GameLevelLazyNode(static_cast<CFIsOnShrinkRay*>(parms)->tobble);
  CPropMainCharacter* character = node ? dynamic_cast<CPropMainCharacter*>(node) : nullptr;
  // The state system points at state objects held inside the character itself, so comparing
  // addresses tells which state is current.
  return character && character->m_xStateSystem.m_currentState == &character->m_xStates.xShrinkRay ? 1 : 0;
}
