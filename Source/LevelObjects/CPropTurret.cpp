// The turret (see the header).
#include "CPropTurret.h"

#include <string.h>

#include "CProjectileManager.h"
#include "CPropProjectile.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "bKernel/crc.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "Game/frResetActionList.h"
#include "frRuntime/FunctionAction.h"

// Drives a turret as a state machine that Update advances by at most one handler a frame, from
// opening through tracking and firing to closing. ActivateTurret starts a run, called from outside
// or by Update itself when boHandleActivation is set and the target is in range; boLive stays set
// until the run ends. Opening, firing and closing each wait for their animation to stop playing,
// while the other waits use timers. The turret takes part in the simulation only between the end
// of opening and the start of closing.
const float TURRET_SHOT_INTERVAL = 2.0f;
// The dot of two unit quaternions is the cosine of half the angle between them, so this tolerance
// allows an error of about 1.5 degrees.
const float TURRET_AIMED_TOLERANCE = 8.726646e-05f;
static const float kMaxTurnSpeed = 9999.0f;
static const float kAnimBlend = 0.5f;
static const unsigned int kGroupWord = 0x00020000u, kExcludedWord = 0x00030000u, kUpperHalf = 0xFFFF0000u;
// Five four-byte values; it has to match what UserFunction1 writes.
static const int kTurretRecordSize = 5 * 4;

static const float kIdentityQuat[4] = {0.0f, 0.0f, 0.0f, 1.0f};

CPropTurret::CPropTurret() {
  memcpy(m_xOrientation.m_value, kIdentityQuat, sizeof kIdentityQuat);
  memcpy(m_xOrientation.m_valueAim, kIdentityQuat, sizeof kIdentityQuat);
  m_xOrientation.m_factor = 0.0f;
  m_xOrientation.m_maxSpeed = kMaxTurnSpeed;
  memset(m_qOriginalOrientation, 0, sizeof m_qOriginalOrientation);
  m_pxEntityInfo = nullptr;
  m_pxTarget = m_pxBase = nullptr;
  m_pxParentGroup = nullptr;
  m_fChargeTime = m_fIdleTimer = 0.0f;
  m_unNoofShots = 0;
  m_eTurretState = ETURRET_STATE_INITIALISE;
  m_xTurretFlags.allFlags = 0;
}

// Stops at exactly zero, which is what lets the callers compare a timer with 0.0f: 0.01 s left and
// a frame of 0.03 s give 0, not -0.02.
static float TickDown(float t) {
  t -= CFSystem::deltaTSeconds;
  return t > 0.0f ? t : 0.0f;
}

static _TBBody* MainBody(CFWorldNodeSimulationObject* node) {
  if (node->mainBodyPtr && *node->mainBodyPtr) return *node->mainBodyPtr;
  return node->simObjectType == EFSIMOBJECT_BODY ? node->body : nullptr;
}

void CPropTurret::ParseNode(CFMode_World* i_pxWorld) {
  // The base parse comes first because the groups are set on the main body's collision node, which
  // is looked up only afterwards.
  CPropDestructionObject::ParseNode(i_pxWorld);
  _TBBody* main = MainBody(this);
  if (!main || !main->cNode) return;
  bcCollisionNodeSetCollisionGroups(main->cNode, (int)kUpperHalf, (int)kGroupWord, (int)kUpperHalf, (int)kExcludedWord, 1, 1);
}

void CPropTurret::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropDestructionObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = entityClass ? dynamic_cast<CECTurret*>(entityClass) : nullptr;
    CFWorldNode* target = m_pxEntityInfo ? m_pxEntityInfo->target.Node() : nullptr;
    CFWorldNode* base = m_pxEntityInfo ? m_pxEntityInfo->base.Node() : nullptr;
    m_pxTarget = target ? dynamic_cast<CPropBase*>(target) : nullptr;
    m_pxBase = base ? dynamic_cast<CPropBase*>(base) : nullptr;
    m_xOrientation.m_factor = m_pxEntityInfo ? m_pxEntityInfo->rotationSpeed : 0.0f;
    m_fIdleTimer = 0.0f;
    // The whole word is cleared, so a SetAsGroupTurret call made before this pass would lose its
    // effect.
    m_xTurretFlags.allFlags = 0;
    m_xTurretFlags.boHandleActivation = m_pxEntityInfo && m_pxEntityInfo->handleOwnActivation ? 1 : 0;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // Kept for InitialiseOrientation, which returns to it on each activation when the turret is not
  // set to open facing its target.
  if (transform) memcpy(m_qOriginalOrientation, transform->orientation, sizeof m_qOriginalOrientation);
  SetupAnim(ETURRET_ANIMSTATE_CLOSED);
  ExcludeFromSimulation(1);
  if (actorResource) actorResource->actorFlags.fastOffscreenUpdate = 0;
  if (m_pxBase && m_pxBase->actorResource) m_pxBase->actorResource->actorFlags.fastOffscreenUpdate = 0;
}

// --- Animations ----------------------------------------------------------------------------------

unsigned int CPropTurret::GetAnimCRC(ETurret_AnimState state) const {
  switch (state) {
    case ETURRET_ANIMSTATE_OPEN: return g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_BREATHE);
    case ETURRET_ANIMSTATE_OPENING: return g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_UNPACK);
    case ETURRET_ANIMSTATE_FIRING: return g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_SHOOT);
    case ETURRET_ANIMSTATE_CLOSING: return g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_PACK);
    case ETURRET_ANIMSTATE_CLOSED: return g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_CLOSED);
  }
  // Zero means no animation: SetupAnim then plays nothing, and IsAnimActive reports it as not
  // playing, so a state that waits for it moves on.
  return 0;
}

int CPropTurret::SetupAnim(ETurret_AnimState state) {
  const unsigned int crc = GetAnimCRC(state);
  if (!crc) return 0;
  PlayAnimOfType(crc, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  // The base copies the animation, but IsAnimActive asks only the turret, so the turret's own
  // animation sets the pace of the states.
  if (m_pxBase) m_pxBase->PlayAnimOfType(crc, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  return 1;
}

int CPropTurret::IsAnimActive(ETurret_AnimState state) {
  const unsigned int crc = GetAnimCRC(state);
  return crc ? IsAnimPlaying(crc) : 0;
}

// --- Aiming and firing ---------------------------------------------------------------------------

void CPropTurret::AimAtTarget(float* o_qAim) const {
  // The y difference is left out so that a higher or lower target does not tilt the turret. Target
  // and transforms are not checked here; both callers do that first.
  float d[4] = {m_pxTarget->transform->position[0] - transform->position[0], 0.0f,
                m_pxTarget->transform->position[2] - transform->position[2], 1.0f};
  bmVanillaVectorNorm(d, d);
  bmVanillaQuatRotateVector(transform->orientation, d);
  float q[4];
  bmVanillaDirectionToQuat(q, d, (const float*)nullptr);
  const float* o = transform->orientation;
  // The conjugate equals the inverse only for a unit quaternion, so the current orientation has to
  // be normalised.
  const float conjugate[4] = {-o[0], -o[1], -o[2], o[3]};
  bmVanillaQuatMultiply(o_qAim, conjugate, q);
}

void CPropTurret::ApplyOrientation() {
  if (!nextTransform) return;
  // The turn goes into nextTransform, while aiming and firing read transform.
  memcpy(nextTransform->orientation, m_xOrientation.m_value, sizeof(TBQuaternion));
  nextTransform->flags.dirtyTransform = 1;
}

void CPropTurret::InitialiseOrientation() {
  if (!m_pxTarget || !m_pxTarget->transform || !transform) return;
  if (m_pxEntityInfo && !m_pxEntityInfo->openFacingTarget)
    memcpy(m_xOrientation.m_valueAim, m_qOriginalOrientation, sizeof(TBQuaternion));
  else
    AimAtTarget(m_xOrientation.m_valueAim);
  // The current value jumps to the aim, so the turret opens already turned instead of swinging
  // round from where the last run left it.
  memcpy(m_xOrientation.m_value, m_xOrientation.m_valueAim, sizeof(TBQuaternion));
  ApplyOrientation();
}

int CPropTurret::TrackTarget(int snap) {
  // Without a target the answer is 0, so the turret never fires and stays in the tracking state
  // until it is deactivated.
  if (!m_pxTarget || !m_pxTarget->transform || !transform) return 0;
  AimAtTarget(m_xOrientation.m_valueAim);
  if (snap)
    memcpy(m_xOrientation.m_value, m_xOrientation.m_valueAim, sizeof(TBQuaternion));
  else
    m_xOrientation.Update(CFSystem::deltaT60ths);
  ApplyOrientation();
  const float dot = bmVanillaQuatDot(m_xOrientation.m_value, m_xOrientation.m_valueAim);
  return dot > 0.0f && 1.0f - dot < TURRET_AIMED_TOLERANCE ? 1 : 0;
}

void CPropTurret::FireProjectile() {
  CProjectileManager* projectiles = g_globalData.m_pxProjectileManager;
  _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  if (!projectiles || !m_pxEntityInfo || !instance || !instance->rootNodeInstance || !transform) return;
  _TBActorNodeInstance* muzzle = baFindNodeByCRC(instance->rootNodeInstance, bkStringCRC("barrelend", 0));
  if (!muzzle) return;  // the shot is counted all the same
  float at[4] = {muzzle->nodeToLocalWorld[3][0], muzzle->nodeToLocalWorld[3][1], muzzle->nodeToLocalWorld[3][2], 1.0f};
  // The node's matrix gives the position within the object; the fourth component of 1 lets the
  // object's translation apply as the point is taken to world space.
  bmGCMatMultiplyVector(instance->objectToWorld, at);
  float halfTurn[4], orientation[4];
  bmVanillaQuatYRotation(halfTurn, 3.1415927f);
  // The projectile's orientation is the turret's combined with half a turn about y.
  bmVanillaQuatMultiply(orientation, halfTurn, transform->orientation);
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  projectiles->Create(m_pxEntityInfo->projectile, player ? player->room : nullptr, at, orientation, 0, 0,
                      EPSEPROJECTILE_TARGET_NONE, this);
}

int CPropTurret::TargetInRange() {
  if (!m_pxTarget || !m_pxTarget->transform || !m_pxEntityInfo || !transform) return 0;
  float d2 = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float d = m_pxTarget->transform->position[k] - transform->position[k];
    d2 += d * d;
  }
  // Squares are compared to save a root. Unlike aiming, height counts here, and the edge is
  // outside: with a radius of 10, a target at an offset of (6, 0, 8) gives 100 and is not in
  // range.
  return d2 < m_pxEntityInfo->activationRadius * m_pxEntityInfo->activationRadius ? 1 : 0;
}

void CPropTurret::CalculateIdleTime() {
  if (!m_pxEntityInfo) {
    m_fIdleTimer = 0.0f;
    return;
  }
  const float span = m_pxEntityInfo->maxReactivationTime - m_pxEntityInfo->minReactivationTime;
  // With limits of 2 and 5 seconds and a random value of 0.5, the wait is 3.5. Limits that are
  // equal or reversed give the minimum.
  m_fIdleTimer = span > 0.0f ? m_pxEntityInfo->minReactivationTime + bmVanillaRandf() * span
                             : m_pxEntityInfo->minReactivationTime;
}

void CPropTurret::InitialiseTurretForSelfActivation() {
  if (!m_pxEntityInfo) return;
  const unsigned int lo = m_pxEntityInfo->minShots, hi = m_pxEntityInfo->maxShots;
  // The product is cut to a whole number: for 2 to 5 shots, a random value of 0.9 gives 2.7, cut
  // to 2, so 4 shots. The hi > lo test also keeps the unsigned subtraction from wrapping.
  const unsigned int shots = hi > lo ? lo + (unsigned int)(bmVanillaRandf() * (float)(hi - lo)) : lo;
  ActivateTurret(shots);
}

// --- Activation ----------------------------------------------------------------------------------

int CPropTurret::ActivateTurret(unsigned int shots) {
  // A live turret keeps its present run and shot count. Otherwise the turret is turned while out
  // of the simulation, and the opening animation starts at the next Update.
  if (m_xTurretFlags.boLive) return 0;
  ExcludeFromSimulation(1);
  InitialiseOrientation();
  UpdatePositionInSimulation(1, 1, -1.0f);
  m_unNoofShots = shots;
  m_eTurretState = ETURRET_STATE_INITIALISE;
  m_xTurretFlags.boLive = 1;
  // Drops a request left over from an earlier run, which would otherwise cut this one short.
  m_xTurretFlags.boDeactivate = 0;
  return 1;
}

void CPropTurret::DeactivateTurret() {
  if (!m_xTurretFlags.boLive) return;
  switch (m_eTurretState) {
    case ETURRET_STATE_DEACTIVATE:
      // Ends the open wait at once; the next Update starts the closing.
      m_fIdleTimer = 0.0f;
      break;
    case ETURRET_STATE_TRACKING:
      m_eTurretState = ETURRET_STATE_DEACTIVATE;
      m_fIdleTimer = 0.0f;
      break;
    case ETURRET_STATE_SHUTDOWN:
      break;
    default:
      // An opening or firing animation is left to finish. The request stays in the flag, which
      // Update reads while tracking and again after the last shot.
      m_xTurretFlags.boDeactivate = 1;
      break;
  }
}

void CPropTurret::ResetTurret() {
  m_xTurretFlags.boLive = 0;
  SetupAnim(ETURRET_ANIMSTATE_CLOSED);
  ExcludeFromSimulation(1);
}

void CPropTurret::SetAsGroupTurret(CTurretGroup* group) {
  if (!group) return;
  m_pxParentGroup = group;
  m_xTurretFlags.boGroupTurret = 1;
  // From here on the turret no longer starts itself; activation is left to calls from outside.
  m_xTurretFlags.boHandleActivation = 0;
}

int CPropTurret::Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) {
  if (!m_xTurretFlags.boLive) return 0;
  return CPropDestructionObject::Hit(hitType, collidingObject, force, impactPoint, damage);
}

void CPropTurret::Destroyed() {
  // With boLive off, Update leaves the state machine where it stands and further hits are turned
  // away.
  m_xTurretFlags.boLive = 0;
  if (m_pxEntityInfo && m_pxEntityInfo->destroyedActions) {
    frResetActionList(m_pxEntityInfo->destroyedActions);
    frExecCompleteActionList(m_pxEntityInfo->destroyedActions);
  }
}

// --- The frame -----------------------------------------------------------------------------------

void CPropTurret::Update() {
  CPropDestructionObject::Update();
  if (!m_uObjectFlags.boActive) return;
  if (!m_xTurretFlags.boLive) {
    if (!m_xTurretFlags.boHandleActivation) return;
    // The wait runs down even while the target is out of range, so a target that arrives late can
    // set the turret off at once.
    m_fIdleTimer = TickDown(m_fIdleTimer);
    if (TargetInRange() && m_fIdleTimer == 0.0f) InitialiseTurretForSelfActivation();
    return;
  }
  switch (m_eTurretState) {
    case ETURRET_STATE_INITIALISE:
      SetupAnim(ETURRET_ANIMSTATE_OPENING);
      m_eTurretState = ETURRET_STATE_ACTIVATE;
      break;
    case ETURRET_STATE_ACTIVATE:
      if (!IsAnimActive(ETURRET_ANIMSTATE_OPENING)) {
        ExcludeFromSimulation(0);  // the open turret collides and can be shot
        SetupAnim(ETURRET_ANIMSTATE_OPEN);
        m_eTurretState = ETURRET_STATE_TRACKING;
      }
      break;
    case ETURRET_STATE_TRACKING:
      if (m_xTurretFlags.boDeactivate) {
        m_eTurretState = ETURRET_STATE_DEACTIVATE;
        m_fIdleTimer = 0.0f;
      }
      m_fChargeTime = TickDown(m_fChargeTime);
      // TrackTarget stands first in the condition so that the turret keeps turning while it
      // charges; with the order reversed it would stand still until the charge ran out.
      if (TrackTarget(0) && m_fChargeTime == 0.0f) {
        SetupAnim(ETURRET_ANIMSTATE_FIRING);
        m_eTurretState = ETURRET_STATE_FIRING;
        FireProjectile();
      }
      break;
    case ETURRET_STATE_FIRING:
      if (!IsAnimActive(ETURRET_ANIMSTATE_FIRING)) {
        // The test keeps an unsigned zero from wrapping. Since the count is looked at only after a
        // shot, an activation with 0 shots still fires once, just as one with 1 does.
        if (m_unNoofShots) --m_unNoofShots;
        if (m_unNoofShots) {
          SetupAnim(ETURRET_ANIMSTATE_OPEN);
          m_eTurretState = ETURRET_STATE_TRACKING;
          // The interval starts when the firing animation ends, so shots are at least that
          // animation plus two seconds apart.
          m_fChargeTime = TURRET_SHOT_INTERVAL;
        } else {
          m_eTurretState = ETURRET_STATE_DEACTIVATE;
          // m_fIdleTimer has two uses that do not overlap: here it is the time the turret stays
          // open after its last shot, and once the turret is no longer live it is the wait before
          // it may start itself again.
          m_fIdleTimer = m_xTurretFlags.boDeactivate ? 0.0f : (m_pxEntityInfo ? m_pxEntityInfo->vulnerableTime : 0.0f);
        }
      }
      break;
    case ETURRET_STATE_DEACTIVATE:
      m_fIdleTimer = TickDown(m_fIdleTimer);
      if (m_fIdleTimer == 0.0f) {
        m_xTurretFlags.boDeactivate = 0;
        // Taken out of the simulation before the closing animation starts, not after it ends.
        ExcludeFromSimulation(1);
        SetupAnim(ETURRET_ANIMSTATE_CLOSING);
        m_eTurretState = ETURRET_STATE_SHUTDOWN;
      }
      break;
    case ETURRET_STATE_SHUTDOWN:
      if (!IsAnimActive(ETURRET_ANIMSTATE_CLOSING)) {
        SetupAnim(ETURRET_ANIMSTATE_CLOSED);
        m_xTurretFlags.boLive = 0;
        if (m_xTurretFlags.boHandleActivation) CalculateIdleTime();
      }
      break;
    default:
      break;
  }
}

// --- The snapshot record -------------------------------------------------------------------------

int CPropTurret::UserFunction1(void* i_pParms) {
  // The base record comes first, and UserFunction2 reads in the same order. The target, base and
  // entity links are not among these five values, as PostLoadFixup resolves them.
  CPropDestructionObject::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  UtilWriteUint32(c, m_xTurretFlags.allFlags);
  UtilWriteUint32(c, m_unNoofShots);
  UtilWriteInt(c, m_eTurretState);
  UtilWriteFloat(c, m_fChargeTime);
  UtilWriteFloat(c, m_fIdleTimer);
  return 0;
}

int CPropTurret::UserFunction2(void* i_pParms) {
  if (!CPropDestructionObject::UserFunction2(i_pParms)) return 0;
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, kTurretRecordSize, true)) {
    bkPrintf("CPropTurret::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  unsigned int flags = 0, shots = 0;
  int state = 0;
  float charge = 0.0f, idle = 0.0f;
  UtilReadUint32(c, &flags);
  UtilReadUint32(c, &shots);
  UtilReadInt(c, &state);
  UtilReadFloat(c, &charge);
  UtilReadFloat(c, &idle);
  // The state is checked before any member is set, so a refused record leaves these five fields as
  // they were. Valid values are 0 to 5.
  if (state < 0 || state >= ETURRET_STATE_NOOF) {
    bkPrintf("CPropTurret::UserFunction2: node %08x: state %d out of range; the record is not read\n", crc, state);
    return 0;
  }
  m_xTurretFlags.allFlags = flags;
  m_unNoofShots = shots;
  m_eTurretState = (ETurret_State)state;
  m_fChargeTime = charge;
  m_fIdleTimer = idle;
  return 1;
}
