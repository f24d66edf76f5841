/*
 * Runs a patrolling enemy from load to pop. Fix-up reads the class data, links spline or nav mesh,
 * attachment and callbacks, and enters the first state. After that Update watches range and
 * timers, while Hit, IceHit, the death box callback and the collision callback turn outside events
 * into health loss and changes of one shared state system. KillEnemy locks the death state and
 * marks the enemy defeated; a later Update makes it pop through ExplodeAndRemove, which pays out
 * objective and pickups. UserFunction2 unlocks and clears all this for a new life, and two static
 * counters track the wave across enemies.
 */
#include "CPropPatrollingEnemy.h"

#include <math.h>
#include <string.h>

#include "CAIManager.h"
#include "CEnemyAttackPriorityList.h"
#include "CPropEnemyAttachment.h"
#include "CPropMeleeEnemyArmour.h"
#include "Effects/CEffectManager.h"
#include "Effects/FxElectric.h"
#include "FrontEnd/COverlayManager.h"
#include "FrontEnd/COverlayVariableSet.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "Game/GameSectorNodes.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CTriggerBoxManager.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_ElectricEffect.h"
#include "qexp_SetupEnemyWave.h"

// Added to the height of the headtop node when the spotted effect starts; at zero the effect sits
// on the node itself.
const float NME_SPOT_PLAYER_Y_OFFSET = 0.0f;
// Compared with m_fDeadTime: past this a defeated enemy pops by itself, while past the shorter
// limit below a contact is enough.
const float PATROLLING_ENEMY_POP_TIME = 5.0f;
const float PATROLLING_ENEMY_TOUCH_POP_TIME = 0.5f;
// In seconds, like the friendly time below, since Update counts both down by deltaTSeconds.
const float PATROLLING_ENEMY_INVULNERABLE_TIME = 1.0f;
const float PATROLLING_ENEMY_FRIENDLY_TIME = 1.2f;
const float PATROLLING_ENEMY_HIT_FORCE = 800.0f;
const float PATROLLING_ENEMY_CONTACT_FORCE = 800.0f;
/// The knock-back of a hit rises at this slope before it is scaled.
static const float PATROLLING_ENEMY_HIT_LIFT = 0.7f;
/// A head contact's normal points down at least this much.
static const float PATROLLING_ENEMY_HEAD_NORMAL_Y = -0.7f;
/// An enemy heading at another one this squarely sidesteps it.
static const float PATROLLING_ENEMY_SIDESTEP_DOT = 0.8f;
/// An ice hit this strong kills at once.
static const float PATROLLING_ENEMY_ICE_KILL_DAMAGE = 2.0f;
/// Sounds and pickups of a pop, and the contact sound's range.
static const float PATROLLING_ENEMY_POP_SOUND_MIN = 300.0f, PATROLLING_ENEMY_POP_SOUND_MAX = 3000.0f;
static const float PATROLLING_ENEMY_PICKUP_HEIGHT = 50.0f;
static const float PATROLLING_ENEMY_PICKUP_OUT_FORCE = 350.0f, PATROLLING_ENEMY_PICKUP_UP_FORCE = 100.0f;
/// The priority the player's remark on a hit is given over the others.
static const char PATROLLING_ENEMY_HIT_SPEECH_PRIORITY = -100;
/// Armour follows its node in position and orientation.
static const unsigned int PATROLLING_ENEMY_ARMOUR_FLAGS = 0xC0000000u;

int CPropPatrollingEnemy::m_snEnemiesThisWave = 0;
int CPropPatrollingEnemy::m_snEnemiesKilledThisWave = 0;

static CGameMode_World* Level() { return g_globalData.m_pxCurrentLevel; }
static unsigned int StringCRC(EGlobalStringCRC index) { return g_globalData.m_xStringCRCs.GetCRC(index); }

CPropPatrollingEnemy::CPropPatrollingEnemy()
    : m_boExcludeFromList(0),
      m_boBounceOnSpline(0),
      m_boStartHit(0),
      m_boRunning(0),
      m_boInList(0),
      m_fPostAttackDelay(0.0f),
      m_boUseAttachment(0),
      m_boDismounting(0),
      m_boReadyForExplode(0),
      m_boBlown(0),
      m_fDeadTime(0.0f),
      m_fInvulnTime(0.0f),
      m_fFriendlyTime(0.0f),
      m_boHasIdles(0),
      m_pxSpottedPlayerEffectNode(nullptr),
      m_pnEnemyAttachmentAnimCRCs(nullptr),
      m_eEntryType(EPSEENEMY_ENTRY_TYPE_NONE),
      m_uEntryAnimCRC(0),
      m_boHeld(0),
      m_boAttacking(0),
      m_nDeathEffectCRC(0),
      m_pxContactEffect(nullptr),
      m_unContactSoundCRC(0),
      m_pxAttachment(nullptr),
      m_pxPatrolSpline(nullptr),
      m_pxNavMesh(nullptr),
      m_pxRoute(nullptr),
      m_ePatrolType(EPSEENEMY_PATROL_TYPES_NONE),
      m_fPatrolVelocity(0.0f),
      m_fAttackVelocity(0.0f),
      m_eContactReactionType(EPSECONTACT_REACTION_TYPE_HEAD_REBOUND),
      m_fPriorityPoints(0),
      m_nNumberPickups(0),
      m_nNumberOfArmourPieces(0),
      m_pxArmourPiece() {
  const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  memcpy(m_vAdditionalVelocity, none, sizeof none);
  memcpy(m_vHitForce, none, sizeof none);
  // Both counters are static, so building an enemy zeroes them for the whole class.
  m_snEnemiesThisWave = 0;
  m_snEnemiesKilledThisWave = 0;
}

CPropPatrollingEnemy::~CPropPatrollingEnemy() {
  // An enemy unloaded while listed leaves no entry behind that points at it.
  LeaveAttackList();
  delete[] m_pnEnemyAttachmentAnimCRCs;
  // The route goes back through bkHeapFree and not delete, so whatever fills m_pxRoute has to
  // allocate it from that heap.
  if (m_pxRoute) bkHeapFree(m_pxRoute);
}

CECPatrollingEnemy* CPropPatrollingEnemy::PatrollingEnemyInfo() const {
  // Null when no class is set or it is of another type, so callers test the result before reading
  // from it.
  return entityClass ? dynamic_cast<CECPatrollingEnemy*>(entityClass) : nullptr;
}

CEnemyAttackPriorityList* CPropPatrollingEnemy::AttackList() {
  CGameMode_World* level = Level();
  // Null while there is no level or AI manager. Update then leaves m_boInList at 0 and tries to
  // register again on its next run.
  return level && level->m_pxAIManager ? level->m_pxAIManager->m_pxPriorityList : nullptr;
}

void CPropPatrollingEnemy::LeaveAttackList() {
  if (!m_boInList) return;
  if (CEnemyAttackPriorityList* list = AttackList()) list->RemoveEnemy(this);
  // Cleared even when the list itself is gone, so a second call returns at once and Update may
  // register the enemy afresh.
  m_boInList = 0;
}

// --- Fix-up and life cycle ------------------------------------------------------------------------

void CPropPatrollingEnemy::CreateAnimLookups() {
  // Both tables are indexed by the animation enum, so their order has to follow it. GetEnumAnimCRC
  // uses the same index in either table, depending on whether the enemy is riding.
  static const EGlobalStringCRC kNormal[EPATROLLING_ENEMY_ANIM_NOOF] = {
      ESTRINGCRC_ANIM_BREATHE, ESTRINGCRC_ANIM_WALK, ESTRINGCRC_ANIM_RUN,          ESTRINGCRC_ANIM_ATTACK,
      ESTRINGCRC_ANIM_HIT,     ESTRINGCRC_ANIM_DEAD, ESTRINGCRC_ANIM_ATTACK_START, ESTRINGCRC_ANIM_BLOWN};
  // While riding: the attachment's set ("uni" animations); the wind-up has none.
  static const EGlobalStringCRC kRiding[EPATROLLING_ENEMY_ANIM_NOOF] = {
      ESTRINGCRC_ANIM_UNI_BREATHE, ESTRINGCRC_ANIM_UNI_WALK, ESTRINGCRC_ANIM_UNI_WALK, ESTRINGCRC_ANIM_UNI_ATTACK,
      ESTRINGCRC_ANIM_UNI_FALL,    ESTRINGCRC_ANIM_UNI_FALL, ESTRING_CRC_NOOF,          ESTRINGCRC_ANIM_UNI_FALL};
  // Allocated on the first call only; a repeated call refills the same arrays.
  if (!m_pnEnemyAnimCRCs) m_pnEnemyAnimCRCs = new ("File", 0, 0x1001) unsigned int[EPATROLLING_ENEMY_ANIM_NOOF];
  if (!m_pnEnemyAttachmentAnimCRCs)
    m_pnEnemyAttachmentAnimCRCs = new ("File", 0, 0x1001) unsigned int[EPATROLLING_ENEMY_ANIM_NOOF];
  for (int i = 0; i < EPATROLLING_ENEMY_ANIM_NOOF; ++i) {
    m_pnEnemyAnimCRCs[i] = StringCRC(kNormal[i]);
    // ESTRING_CRC_NOOF marks an animation that does not exist and is stored as 0 instead of being
    // looked up. The entry at index 6 is such a case, so asking for it while riding gives 0.
    m_pnEnemyAttachmentAnimCRCs[i] = kRiding[i] == ESTRING_CRC_NOOF ? 0u : StringCRC(kRiding[i]);
  }
}

void CPropPatrollingEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatformEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECPatrollingEnemy* info = PatrollingEnemyInfo();
  // Class data and linked nodes are read in the first pass; states, callbacks and the first state
  // wait for the last one, which relies on those links.
  if (i_nFixupPass == fFirstFixupPassNumber && info) {
    m_ePatrolType = info->patrolStyle;
    if (m_ePatrolType == EPSEENEMY_PATROL_TYPES_SPLINE_LOOP || m_ePatrolType == EPSEENEMY_PATROL_TYPES_SPLINE_BOUNCE) {
      m_pxPatrolSpline = dynamic_cast<CFWorldNodeSpline*>(info->patrolSpline.Node());
      // A missing or wrongly typed spline turns the patrol off, so ReturnToPatrolling falls
      // through to idle instead of entering a patrol with no path. The nav mesh below is treated
      // alike.
      if (!m_pxPatrolSpline) m_ePatrolType = EPSEENEMY_PATROL_TYPES_NONE;
    } else if (m_ePatrolType == EPSEENEMY_PATROL_TYPES_RANDOM) {
      m_pxNavMesh = dynamic_cast<CNavMeshBase*>(info->navMesh.Node());
      if (!m_pxNavMesh) m_ePatrolType = EPSEENEMY_PATROL_TYPES_NONE;
    }
    m_fPatrolVelocity = info->patrolVelocity;
    m_fPriorityPoints = info->priorityPoints;
    m_nNumberPickups = info->numberOfPickups;
    m_fAttackVelocity = info->attackVelocity;
    m_fPostAttackDelay = info->postAttackDelay;
    m_boHasIdles = info->hasIdles;
    m_eEntryType = info->entryType;
    m_uEntryAnimCRC = info->entryAnim.attributeCRC;
    m_eContactReactionType = info->contactReboundStyle;
    m_pxContactEffect = info->contactDamageEffect.Node();
    m_unContactSoundCRC = info->contactSound.attributeCRC;
    if (m_eEntryType == EPSEENEMY_ENTRY_TYPE_ANIM) SetDefaultAnim(m_uEntryAnimCRC, 1, 1.0f, EFANIMIGNORE_NONE);
    // The game object registers the objective with the progress in its last pass.
    if (info->nodeIsLevelObjective) m_boHandlesObjectives = 1;
    // Zero points keep the enemy off the attack list. Update then lets it attack on its own as
    // soon as the player is in range.
    if (m_fPriorityPoints == 0) m_boExcludeFromList = 1;
    m_pxAttachment = dynamic_cast<CPropEnemyAttachment*>(FindChildNodeOfECType(this, EFENTITYCLASSID_ENEMY_ATTACHMENT));
    m_boUseAttachment = m_pxAttachment ? 1 : 0;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  static const char* const kNames[10] = {"Entry",  "Idle", "Attack",    "Retreat", "Patrol",
                                         "Random Patrol", "Hit",  "FATALITY!", "Iced",    "IceDeath"};
  CPatrollingEnemyState* const states[10] = {&m_xStates.xEntry,  &m_xStates.xIdle,         &m_xStates.xAttack,
                                             &m_xStates.xRetreat, &m_xStates.xPatrol,      &m_xStates.xRandomPatrol,
                                             &m_xStates.xHit,     &m_xStates.xDeath,       &m_xStates.xIced,
                                             &m_xStates.xIceDeath};
  // The entry state stands for all ten: once it has a state system, they have been set up and a
  // repeated fix-up leaves them alone.
  if (!m_xStates.xEntry.m_stateSystem)
    for (int i = 0; i < 10; ++i) states[i]->Setup(kNames[i], &m_xStateSystem);
  if (m_pxAttachment) {
    m_pxAttachment->AttachToEnemy(this);
    m_pxAttachment->ShowNode(nodeFlags.visible);
  }
  if (m_ePatrolType == EPSEENEMY_PATROL_TYPES_RANDOM) Route();
  m_xTriggerCallbackData.pxTargetNode = this;
  // The context is handed back to the static callback, which has no other way to find its enemy.
  m_xTriggerCallbackData.pxContext = this;
  m_xTriggerCallbackData.pxCallback = InTriggerBoxCallback;
  // All trigger types are cleared before the death box bit is set, so the record listens to death
  // boxes alone. It is registered only while it is on no list, which avoids a second entry.
  m_xTriggerCallbackData.exTriggerTypes.allFlags = 0;
  m_xTriggerCallbackData.exTriggerTypes.bDeathbox = 1;
  if (CGameMode_World* level = Level(); level && level->m_pxTriggerBoxManager && !m_xTriggerCallbackData.m_list)
    level->m_pxTriggerBoxManager->RegisterTriggerCallback(&m_xTriggerCallbackData);
  if (_TBBody* b = Body()) b->collisionCallback = EnemyColCallback;
  // Has to come after the states are set up and the attachment is linked, because it changes state
  // straight away.
  EnterFirstState();
  pauseType = EFSIMOBJECTPAUSE_PERMDISABLE;
  m_fDeadTime = 0.0f;
  m_nDeathEffectCRC = bkStringCRC("enemy_pop_effect", 0);
  // Fetched once and kept; StartSpottedEffect places its effect there and does nothing without it.
  if (actorResource && !m_pxSpottedPlayerEffectNode)
    m_pxSpottedPlayerEffectNode = actorResource->GetNewNodeInstancePtr(bkStringCRC("headtop", 0));
}

void CPropPatrollingEnemy::EnterFirstState() {
  if (m_eEntryType != EPSEENEMY_ENTRY_TYPE_NONE) {
    // During an entry the enemy is out of the simulation. The lock is set after the change of
    // state, not before, so that it guards the entry state instead of blocking the way into it.
    ExcludeFromSimulation(1);
    m_xStateSystem.ChangeToState(&m_xStates.xEntry);
    m_xStateSystem.m_boLockState = 1;
  } else {
    ReturnToPatrolling();
  }
}

void CPropPatrollingEnemy::LinkAttachment() {
  // Searched for again because RemoveAttachment dropped the pointer when the enemy lost its mount.
  // Finding the child puts the enemy back on the riding animations.
  m_pxAttachment = dynamic_cast<CPropEnemyAttachment*>(FindChildNodeOfECType(this, EFENTITYCLASSID_ENEMY_ATTACHMENT));
  m_boUseAttachment = m_pxAttachment ? 1 : 0;
  if (!m_pxAttachment) return;
  m_pxAttachment->AttachToEnemy(this);
  m_pxAttachment->ShowNode(nodeFlags.visible);
}

void CPropPatrollingEnemy::Reset() {
  CPropPlatformEnemy::Reset();
  m_boReadyForExplode = 0;
  m_fDeadTime = 0.0f;
  // Goes straight back to the patrol, without the entry state that UserFunction2 runs through
  // again.
  ReturnToPatrolling();
}

int CPropPatrollingEnemy::UserFunction2(void* i_pParms) {
  // A record refused leaves the enemy as it was.
  if (!CPropPlatformEnemy::UserFunction2(i_pParms)) return 0;
  m_snEnemiesKilledThisWave = 0;
  m_boReadyForExplode = 0;
  m_boAttacking = 0;
  m_fDeadTime = 0.0f;
  LinkAttachment();
  // A life may have ended in a locked state, so state and lock are both cleared before
  // EnterFirstState asks for a new one.
  m_xStateSystem.ClearState();
  m_xStateSystem.m_boLockState = 0;
  // An enemy with points becomes a candidate for the list again; one with zero points keeps the
  // exclusion it got at fix-up.
  if (m_fPriorityPoints) m_boExcludeFromList = 0;
  LeaveAttackList();
  EnterFirstState();
  // Hit lowers the count but leaves the pointers in their slots, which is how knocked-off pieces
  // are still found here. They register again from their own Update, filling the slots above those
  // still worn.
  for (CPropMeleeEnemyArmour* piece : m_pxArmourPiece)
    if (piece) piece->ResetArmour();
  ClearIce(1);
  return 1;
}

// --- The frame ------------------------------------------------------------------------------------

void CPropPatrollingEnemy::Update() {
  CPropPlatformEnemy::Update();
  const float dt = CFSystem::deltaTSeconds;
  if (m_fFriendlyTime >= 0.0f) m_fFriendlyTime -= dt;
  // Compared with a squared distance, which saves a square root: a range of 300 gives 90000, so a
  // squared distance of 80000 is inside.
  const float rangeSqr = m_fAttackRange * m_fAttackRange;
  if (!m_boAttacking) {
    // An excluded enemy decides for itself and must first wait out its friendly time. Any other
    // enemy only registers here; entering the list does not start the attack in this function.
    if (m_boExcludeFromList) {
      if (m_fFriendlyTime <= 0.0f && m_fDistanceToTargetSqr < rangeSqr) {
        ChangeToAttack(0);
        // ChangeToAttack may refuse, so the spotted effect waits for the flag it sets.
        if (m_boAttacking) StartSpottedEffect();
      }
    } else if (!m_boInList) {
      // The player counts as out of reach only if bounding is active, a mesh is assigned and the
      // player is off it. Without a mesh the range alone decides.
      const bool playerOff = m_xBoundingMesh.m_boActive && m_xBoundingMesh.m_pxBoundingNavMesh &&
                             !m_xBoundingMesh.m_pxBoundingNavMesh->m_boPlayerInBounds;
      if (!playerOff && m_fDistanceToTargetSqr < rangeSqr) {
        if (CEnemyAttackPriorityList* list = AttackList()) {
          list->RegisterEnemy(this, m_fPriorityPoints);
          m_boInList = 1;
          StartSpottedEffect();
        }
      }
    }
  }
  if (m_nNumberOfArmourPieces > 0) UpdateAttachment();
  if (m_fInvulnTime > 0.0f) m_fInvulnTime -= dt;
  // Two ways to pop: a contact has set the ready flag, or a defeated enemy has lain for longer
  // than 5. The flag is raised in the collision callback but acted on here.
  if (m_boReadyForExplode || (m_boDefeated && m_fDeadTime > PATROLLING_ENEMY_POP_TIME)) ExplodeAndRemove();
  if (m_boUseAttachment && m_pxAttachment && m_pxAttachment->nodeFlags.visible != nodeFlags.visible)
    m_pxAttachment->ShowNode(nodeFlags.visible);
  const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Cleared at the end of each update, so a sidestep set by Hit lasts no longer than this and
  // needs a new contact to go on.
  memcpy(m_vAdditionalVelocity, none, sizeof none);
}

void CPropPatrollingEnemy::StartSpottedEffect() {
  if (!pollFlags.visibleThisFrame || !m_pxSpottedPlayerEffectNode || !m_pxSpottedPlayerEffectNode->nodeInstance)
    return;
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (!effects || !actorResource) return;
  float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  actorResource->GetNodeInfo(m_pxSpottedPlayerEffectNode, position, nullptr, nullptr);
  position[1] += NME_SPOT_PLAYER_Y_OFFSET;
  effects->StartEffectByCRC(StringCRC(ESTRINGCRC_NME_SPOT_PLAYER), position, nullptr, nullptr, 0, 0, 0, 0);
}

// --- Requests -------------------------------------------------------------------------------------

int CPropPatrollingEnemy::ChangeToAttack(int boForceAttackState) {
  // A forced call skips this test. Otherwise a player off the bounding mesh means a refusal that
  // leaves both the state and m_boAttacking untouched.
  if (!boForceAttackState && m_xBoundingMesh.m_boActive && m_xBoundingMesh.m_pxBoundingNavMesh &&
      !m_xBoundingMesh.m_pxBoundingNavMesh->m_boPlayerInBounds)
    return 0;
  m_boAttacking = 1;
  m_xStateSystem.ChangeToState(&m_xStates.xAttack);
  return 1;
}

int CPropPatrollingEnemy::ChangeToRetreat() {
  // The list entry is kept, unlike in ReturnToPatrolling, so a retreating enemy does not register
  // a second time.
  m_boAttacking = 0;
  return m_xStateSystem.ChangeToState(&m_xStates.xRetreat);
}

int CPropPatrollingEnemy::ChangeToIdle() { return m_xStateSystem.ChangeToState(&m_xStates.xIdle); }

int CPropPatrollingEnemy::ReturnToPatrolling() {
  m_boAttacking = 0;
  // Leaving the list also lets Update register the enemy again, with a new spotted effect, when
  // the player next comes into range.
  LeaveAttackList();
  switch (m_ePatrolType) {
    case EPSEENEMY_PATROL_TYPES_SPLINE_LOOP:
      // Loop and bounce share one patrol state; this flag, set before the state is entered, tells
      // them apart.
      m_boBounceOnSpline = 0;
      return m_xStateSystem.ChangeToState(&m_xStates.xPatrol);
    case EPSEENEMY_PATROL_TYPES_SPLINE_BOUNCE:
      m_boBounceOnSpline = 1;
      return m_xStateSystem.ChangeToState(&m_xStates.xPatrol);
    case EPSEENEMY_PATROL_TYPES_RANDOM: return m_xStateSystem.ChangeToState(&m_xStates.xRandomPatrol);
    default: return m_xStateSystem.ChangeToState(&m_xStates.xIdle);
  }
}

int CPropPatrollingEnemy::KillEnemy() {
  // A refused change returns before any flag is set, so an enemy is marked defeated only if it did
  // enter the death state. The lock follows the change, since it would otherwise stand in its way.
  if (!m_xStateSystem.ChangeToState(&m_xStates.xDeath)) return 0;
  m_xStateSystem.m_boLockState = 1;
  m_boStartHit = 1;
  m_boDefeated = 1;
  return 1;
}

void CPropPatrollingEnemy::RecheckHealth() {
  // Exactly zero counts as dead. The death box callback sets -1 and relies on this test.
  if (m_fHealth <= 0.0f) KillEnemy();
}

void CPropPatrollingEnemy::IceHit(float i_fDamage) {
  if (m_boDefeated) return;
  // A second ice hit kills a frozen enemy whatever its damage. For example, a hit of 1 is below 2
  // and freezes, and another hit of 1 then leads to the ice death; a first hit of 2 goes there
  // directly.
  if (m_xStateSystem.m_currentState == &m_xStates.xIced) {
    m_fHealth = 0.0f;
    // The lock has to go first, or it could hold the enemy in the iced state.
    m_xStateSystem.m_boLockState = 0;
    m_xStateSystem.ChangeToState(&m_xStates.xIceDeath);
  } else if (i_fDamage < PATROLLING_ENEMY_ICE_KILL_DAMAGE) {
    m_xStateSystem.ChangeToState(&m_xStates.xIced);
  } else {
    m_xStateSystem.ChangeToState(&m_xStates.xIceDeath);
  }
}

unsigned int CPropPatrollingEnemy::GetEnumAnimCRC(int i_nEnumElement) const {
  // An index outside the enum, or a table not yet built, gives 0 instead of a read out of bounds.
  if (i_nEnumElement < 0 || i_nEnumElement >= EPATROLLING_ENEMY_ANIM_NOOF) return 0;
  const unsigned int* table = m_boUseAttachment ? m_pnEnemyAttachmentAnimCRCs : m_pnEnemyAnimCRCs;
  return table ? table[i_nEnumElement] : 0;
}

void CPropPatrollingEnemy::PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) {
  const unsigned int crc = GetEnumAnimCRC(i_nEnumElement);
  PlayAnimOfType(crc, i_eLoopStyle, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
  // The mount gets the same CRC and settings as its rider, so the two stay in step.
  if (m_boUseAttachment && m_pxAttachment)
    m_pxAttachment->PlayAnimOfType(crc, i_eLoopStyle, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
}

void CPropPatrollingEnemy::RemoveAttachment() {
  // The attachment is told before the pointer is dropped. From then on m_boDismounting makes Hit
  // ignore player and explosion hits, and the cleared use flag returns the enemy to its own
  // animation table.
  if (m_pxAttachment) m_pxAttachment->RemoveFromEnemy();
  m_pxAttachment = nullptr;
  m_boDismounting = 1;
  m_boUseAttachment = 0;
}

int CPropPatrollingEnemy::RegisterArmourPart(CPropMeleeEnemyArmour* i_pxArmour, unsigned int i_nNodeCRC) {
  // Zero means refused, and the armour piece asks again from its next update. Worn pieces fill the
  // slots from 0 up to the count without gaps, which Hit depends on when it takes one off.
  if (m_nNumberOfArmourPieces >= PATROLLING_ENEMY_MAX_ARMOUR || !i_pxArmour) return 0;
  if (!actorResource || !actorResource->actorInstance || !actorResource->FindNode(i_nNodeCRC)) return 0;
  i_pxArmour->MakeAttachment(this, i_nNodeCRC, PATROLLING_ENEMY_ARMOUR_FLAGS, nullptr);
  m_pxArmourPiece[m_nNumberOfArmourPieces++] = i_pxArmour;
  return 1;
}

void CPropPatrollingEnemy::AssignNavMesh(CNavMeshBase* i_pxNavMesh) {
  m_xBoundingMesh.m_pxBoundingNavMesh = i_pxNavMesh;
  m_pxNavMesh = i_pxNavMesh;
  // The route being walked belongs to the previous mesh, so a random patrol in progress has to
  // start a new one.
  if (m_xStateSystem.m_currentState == &m_xStates.xRandomPatrol) m_xStates.xRandomPatrol.ResetRoute();
}

int CPropPatrollingEnemy::GetSplineKnotPosition(int i_nKnotNumber, float* o_vPosition) {
  // Valid knots run from 0 to noofKnots - 1; for others o_vPosition is left unwritten and 0 is
  // returned.
  if (!m_pxPatrolSpline || i_nKnotNumber < 0 || i_nKnotNumber >= m_pxPatrolSpline->noofKnots) return 0;
  m_pxPatrolSpline->GetTransformedKnotPosition((unsigned int)i_nKnotNumber, o_vPosition);
  // The height is dropped, so callers can use x and z only.
  o_vPosition[1] = 0.0f;
  return 1;
}

// --- Hits, hold and touches -----------------------------------------------------------------------

int CPropPatrollingEnemy::Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float*, float damage) {
  // A range test on the enum: the player's hit types have to stay next to each other, from melee
  // to stomp.
  const bool playerHit = hitType >= EPSEHIT_TYPE_PLAYER_MELEE && hitType <= EPSEHIT_TYPE_PLAYER_STOMP;
  if (playerHit || hitType == EPSEHIT_TYPE_ENEMY_EXPLOSION) {
    // While mounted, a hit costs neither health nor armour. It leads to the hit state and returns
    // before force, ice and invulnerability are looked at.
    if (m_boUseAttachment) {
      m_xStateSystem.ChangeToState(&m_xStates.xHit);
      return 0;
    }
    if (m_boDismounting) return 0;
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float dir[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (force) memcpy(dir, force, 3 * sizeof(float));
    // Only the direction of the force counts, and its height is replaced by a fixed lift. A force
    // of (3, 0, 4) becomes (0.6, 0, 0.8) and gives a knock-back of (480, 560, 640). A zero vector
    // cannot be normalised, so it gives no knock-back.
    if (force && (dir[0] != 0.0f || dir[1] != 0.0f || dir[2] != 0.0f)) {
      bmVanillaVectorNorm(dir, dir);
      m_vHitForce[0] = dir[0] * PATROLLING_ENEMY_HIT_FORCE;
      m_vHitForce[1] = PATROLLING_ENEMY_HIT_LIFT * PATROLLING_ENEMY_HIT_FORCE;
      m_vHitForce[2] = dir[2] * PATROLLING_ENEMY_HIT_FORCE;
    } else {
      memcpy(m_vHitForce, none, sizeof none);
    }
    // Handled before the invulnerability test, so ice works on an enemy that was just hit. It
    // takes no armour and starts no invulnerable time.
    if (hitType == EPSEHIT_TYPE_PLAYER_ICE) {
      IceHit(damage);
      return 0;
    }
    if (m_fInvulnTime > 0.0f) return 0;
    if (playerHit) PlayHitSpeech();
    // Every damaging hit costs one unit, whatever its damage says: an armour piece when one is worn.
    if (m_nNumberOfArmourPieces > 0) {
      // The count is lowered first, so the piece registered last comes off first: with three worn,
      // slot 2 is released and two remain. The enemy's own height becomes the ground the piece
      // falls to.
      CPropMeleeEnemyArmour* piece = m_pxArmourPiece[--m_nNumberOfArmourPieces];
      if (piece) piece->RemovedFromParent(transform ? transform->position[1] : 0.0f);
    } else {
      m_fHealth -= 1.0f;
    }
    // With health 2 and no armour, the first hit leaves 1 and starts the hit state and a second of
    // invulnerability; the next hit after that leaves 0 and kills. A result of 1 tells the caller
    // that no health is left.
    if (m_fHealth > 0.0f) {
      m_boBlown = hitType == EPSEHIT_TYPE_PLAYER_PUFF ? 1 : 0;
      m_xStateSystem.ChangeToState(&m_xStates.xHit);
      m_fInvulnTime = PATROLLING_ENEMY_INVULNERABLE_TIME;
      return 0;
    }
    if (!m_boDefeated) KillEnemy();
    return 1;
  }
  // Reached through another enemy's collision callback. Only a random patrol sidesteps; in other
  // states the contact has no effect here.
  if (hitType == EPSEHIT_TYPE_ENEMY_GENERAL && m_xStateSystem.m_currentState == &m_xStates.xRandomPatrol &&
      collidingObject && collidingObject->transform && transform && movingTransform) {
    float toOther[4], heading[4];
    for (int k = 0; k < 4; ++k) {
      toOther[k] = collidingObject->transform->position[k] - transform->position[k];
      heading[k] = movingTransform->velocityPer60th[k];
    }
    bmVectorXZNorm(toOther, toOther);
    bmVectorXZNorm(heading, heading);
    // Both vectors are flat and of length 1, so 0.8 means the other object lies within about 37
    // degrees of the heading. The sidestep is the heading turned by a right angle: walking along
    // (0, 1) in x and z at speed 5 adds (-5, 0).
    if (toOther[0] * heading[0] + toOther[2] * heading[2] > PATROLLING_ENEMY_SIDESTEP_DOT) {
      const float speed = m_boRunning ? m_fAttackVelocity : m_fPatrolVelocity;
      m_vAdditionalVelocity[0] = -heading[2] * speed;
      m_vAdditionalVelocity[2] = heading[0] * speed;
    }
  }
  return 0;
}

void CPropPatrollingEnemy::PlayHitSpeech() {
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  CConversationManager* conversations = resident ? resident->m_pxConversationManager : nullptr;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  const CECMainCharacter* info = player ? player->MainCharacterInfo() : nullptr;
  // The line belongs to the player's class, not the enemy's, and a CRC of 0 means there is none to
  // play.
  if (!conversations || !info || !info->hitSpeech.attributeCRC) return;
  conversations->StartSimpleConversation(info->hitSpeech.attributeCRC, player, info->hitSpeechChanceOfPlaying,
                                         info->speakerType, nullptr, PATROLLING_ENEMY_HIT_SPEECH_PRIORITY,
                                         EPSESPEECH_GROUP_NOOF, 0, 0);
}

void CPropPatrollingEnemy::PrepareForHoldState(unsigned int i_nIsHeld) {
  if (i_nIsHeld & PATROLLING_ENEMY_HOLD_FLAG) {
    // A hold must not replace these states, as dying, freezing, being hit and entering have to run
    // to their end. m_boHeld then stays 0, so the release does not send the enemy back to its
    // patrol either.
    const Util_CState* s = m_xStateSystem.m_currentState;
    const bool busy = s == &m_xStates.xDeath || s == &m_xStates.xIced || s == &m_xStates.xIceDeath ||
                      s == &m_xStates.xHit || s == &m_xStates.xEntry;
    if (actorResource && actorResource->actorInstance && !busy && nodeFlags.visible && nodeFlags.enabled) {
      SetupHitNode(0, nullptr, 0.0f, 0, 0);
      ChangeToIdle();
      m_boHeld = 1;
    }
  } else if (m_boHeld) {
    ReturnToPatrolling();
    // Gives a released enemy 1.2 seconds before Update lets it attack on its own; this applies to
    // enemies kept off the list.
    m_fFriendlyTime = PATROLLING_ENEMY_FRIENDLY_TIME;
    m_boHeld = 0;
  }
  // A defeated enemy passes 0 on, so the base class does not treat it as held.
  CPropCharacter::PrepareForHoldState(m_boDefeated ? 0u : i_nIsHeld);
}

void CPropPatrollingEnemy::InTriggerBoxCallback(ETriggerState, EPSETriggerType type, CFWorldNode*, CFWorldNode* context,
                                                CTriggerBoxBase*) {
  CPropPatrollingEnemy* enemy = dynamic_cast<CPropPatrollingEnemy*>(context);
  if (!enemy || type != EPSETRIGGER_TYPE_DEATHBOX) return;
  // Written directly and not through Hit, so armour, mount and invulnerability offer no protection
  // from a death box.
  enemy->m_fHealth = -1.0f;
  enemy->RecheckHealth();
  // Reacts once: the record no longer listens to death boxes.
  enemy->m_xTriggerCallbackData.exTriggerTypes.bDeathbox = 0;
}

namespace {
/// An electric contact effect arcs on from the impact to the player, 50 above its origin, and its class
/// names the player as the node it is attached to.
void ArcToPlayer(CFWorldNodeEffect* started, CPropMainCharacter* player) {
  // This check of the class, or of one of its parents, is what makes the static_cast further down
  // valid. A null effect or one of another class is left as it started.
  CFEntityClass* c = started ? started->entityClass : nullptr;
  if (!c || !(c->classEnum == EFENTITYCLASSID_ELECTRIC_EFFECT || c->HasParentClass(EFENTITYCLASSID_ELECTRIC_EFFECT)))
    return;
  if (CFxElectric* arc = dynamic_cast<CFxElectric*>(started)) arc->SetEndPoint(player->transform, 50.0f);
  static_cast<CECElectricEffect*>(c)->attachedTo.nodePtr = player;
}
}  // namespace

int CPropPatrollingEnemy::EnemyColCallback(_TBSimulation*, _TBBody* body, _TBBody* body2,
                                           _TBSimulationCollision* collisionInfoArray, int collisions) {
  CPropPatrollingEnemy* enemy =
      body ? dynamic_cast<CPropPatrollingEnemy*>(static_cast<CFWorldNode*>(body->feSimulationObjectNode)) : nullptr;
  CFWorldNode* otherNode = body2 ? static_cast<CFWorldNode*>(body2->feSimulationObjectNode) : nullptr;
  if (!enemy) return 1;
  CPropBase* other = dynamic_cast<CPropBase*>(otherNode);
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // Null when no contact is reported; the contact effect is skipped in that case.
  float* impact = collisions > 0 && collisionInfoArray ? collisionInfoArray[0].collision.impact : nullptr;
  if (other && other != player) {
    // If the other object is also a patrolling enemy, this call is what may make it sidestep.
    other->Hit(EPSEHIT_TYPE_ENEMY_GENERAL, enemy, nullptr, impact, 0.0f);
  } else if (other && player->transform && enemy->transform) {
    float dir[4];
    for (int k = 0; k < 3; ++k) dir[k] = enemy->transform->position[k] - player->transform->position[k];
    dir[3] = 1.0f;
    bmVanillaVectorNorm(dir, dir);
    for (int k = 0; k < 3; ++k) dir[k] *= PATROLLING_ENEMY_CONTACT_FORCE;
    // A limit of -0.7 accepts normals within about 45 degrees of straight down: (0, -1, 0) is a
    // head contact, (0.8, -0.6, 0) is not.
    const bool head = collisions > 0 && collisionInfoArray &&
                      collisionInfoArray[0].collision.normal[1] < PATROLLING_ENEMY_HEAD_NORMAL_Y;
    const int style = enemy->m_eContactReactionType;
    const bool damages =
        style == EPSECONTACT_REACTION_TYPE_HEAD_REBOUND_AND_DAMAGE || style == EPSECONTACT_REACTION_TYPE_ALL_CONTACT_REBOUND_AND_DAMAGE;
    const bool allContact =
        style == EPSECONTACT_REACTION_TYPE_ALL_CONTACT_REBOUND || style == EPSECONTACT_REACTION_TYPE_ALL_CONTACT_REBOUND_AND_DAMAGE;
    // A head contact damages only if the style does so and the player is not invulnerable;
    // otherwise the player rebounds. With the two styles limited to the head, a contact from the
    // side stays at 0.
    int reaction = 0;  // 0 nothing, 1 rebound, 2 damage
    if (head)
      reaction = damages && !(player->m_fInvulnerable > 0.0f) ? 2 : 1;
    else if (allContact)
      reaction = damages ? 2 : 1;
    if (reaction == 1) {
      player->Hit(EPSEHIT_TYPE_ENEMY_FORCED_REBOUND, enemy, dir, impact, 0.0f);
    } else if (reaction == 2) {
      player->Hit(EPSEHIT_TYPE_ENEMY_MELEE, enemy, dir, impact, 1.0f);
      if (enemy->m_pxContactEffect && g_globalData.m_pxEffectManager && impact)
        ArcToPlayer(g_globalData.m_pxEffectManager->StartEffect(enemy->m_pxContactEffect, impact, nullptr, player,
                                                                1, 0, 1, 0),
                    player);
    }
    // Tied to the touch and not to the reaction, so it plays even when the player is neither
    // thrown back nor hurt.
    if (enemy->m_unContactSoundCRC)
      enemy->PlaySoundAtEnemy(enemy->m_unContactSoundCRC, 0, PATROLLING_ENEMY_POP_SOUND_MIN, PATROLLING_ENEMY_POP_SOUND_MAX);
  }
  // Only a flag is set, because ExplodeAndRemove takes the body out of the very simulation that is
  // calling here. Update does the removal.
  if (enemy->m_boDefeated && enemy->m_fDeadTime > PATROLLING_ENEMY_TOUCH_POP_TIME) enemy->m_boReadyForExplode = 1;
  return 1;
}

// --- Popping --------------------------------------------------------------------------------------

void CPropPatrollingEnemy::ExplodeAndRemove() {
  bkPrintf("CPropPatrollingEnemy: %08x pops\n", crc);
  if (CEffectManager* effects = g_globalData.m_pxEffectManager; effects && transform)
    effects->StartEffectByCRC(m_nDeathEffectCRC, transform->position, nullptr, nullptr, 0, 0, 0, 0);
  if (Body()) ExcludeFromSimulation(1);
  EnableNode(0);
  ShowNode(0);
  // KillEnemy left the state locked; without this a later request for a new state would still meet
  // that lock.
  m_xStateSystem.m_boLockState = 0;
  if (Level()) PlaySoundAtEnemy(bkStringCRC("s_nme_pop.wav", 0), 1, PATROLLING_ENEMY_POP_SOUND_MIN, PATROLLING_ENEMY_POP_SOUND_MAX);
  m_boReadyForExplode = 0;
  const CECPatrollingEnemy* info = PatrollingEnemyInfo();
  // Only level objectives count as wave kills; other enemies pop without changing the counter or
  // the display.
  if (info && info->nodeIsLevelObjective) {
    if (CGameProgress* progress = g_globalData.m_pxGameProgress)
      progress->SetObjectiveCompleted((int)info->levelObjectiveGroupID, m_nObjectiveID);
    m_snEnemiesKilledThisWave += 1;
    g_globalData.ShowHUD(EPSEGAME_VARIABLE_LEVEL_8_ENEMY_WAVE);
  }
  CGameMode_World* level = Level();
  // Pickups start 50 above the enemy's origin, so one at height 100 drops them from 150. All are
  // asked for in a single call.
  if (m_nNumberPickups > 0 && level && level->m_pxPickupManager && transform) {
    const float at[4] = {transform->position[0], transform->position[1] + PATROLLING_ENEMY_PICKUP_HEIGHT,
                         transform->position[2], 1.0f};
    level->m_pxPickupManager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, at, nullptr,
                                                      PATROLLING_ENEMY_PICKUP_OUT_FORCE, PATROLLING_ENEMY_PICKUP_UP_FORCE,
                                                      m_nNumberPickups, 1);
  }
}

// --- The wave action ------------------------------------------------------------------------------

void SetupEnemyWave(CFFunctionActionParms* i_pxParms) {
  // The cast is unchecked, so this action must be given a CFSetupEnemyWave block.
  const CFSetupEnemyWave* block = static_cast<const CFSetupEnemyWave*>(i_pxParms);
  CPropPatrollingEnemy::m_snEnemiesThisWave = block->numEnemies;
  CPropPatrollingEnemy::m_snEnemiesKilledThisWave = 0;
  COverlayManager* overlays = g_globalData.m_pxOverlayManager;
  COverlayData* record = overlays ? overlays->FindOverlayByGameType(EPSEGAME_VARIABLE_LEVEL_8_ENEMY_WAVE,
                                                                     EOVERLAYFINDREASON_DEFAULT)
                                  : nullptr;
  COverlayVariableSet* set = record ? record->pxOverlayData : nullptr;
  // The counters are already set by now, so the wave is counted even when its overlay is not
  // found.
  if (!set) return;
  set->m_xVarPointer.m_uMin.m_int = 0;
  // The display runs from 0 to the size of the wave, so a wave of 8 is full at 8 kills.
  set->m_xVarPointer.m_uMax.m_int = block->numEnemies;
  // The alpha is scaled to 127 and truncated: 1.0 gives 127 and 0.5 gives 63.
  if (set->rootOverlay && set->m_pxEntityInfo)
    set->rootOverlay->AlterToAlpha((unsigned char)(set->m_pxEntityInfo->visibleAlpha * 127.0f), 0.0f, EFCHANGETYPE_NONE);
}
