/*
 * Runs the roof-top boss's attacks as a state machine in Update: laser, roar, throw and shake,
 * plus the dodge that interrupts them. The Start functions play an animation and set m_eState, and
 * Update carries the attack on until the state returns to NONE, where the next one is chosen. The
 * laser takes more steps: it waits for EnableNimbrelLaser, then casts a ray in each update, and a
 * hit on the active satellite dish turns it into a reflected beam. EnableNimbrelLaser(0) is the
 * common way out and resets the state, so a caller that wants another state must set it
 * afterwards.
 */
#include "CPropRoofTopNimbrel.h"

#include <math.h>
#include <string.h>

#include "CPropRoofTopProjectile.h"
#include "CPropRoofTopSatellite.h"
#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "Effects/FxLazer.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/simulationQuery.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldSector.h"

const float fLaserAimAdjustDelay = 0.25f;
const float fLaserEyeAimAdjustment = -150.0f;
const float ROOFTOP_NIMBREL_DODGE_ANIM_SPEED = 0.85f;
// The share of the turn made per sixtieth of a second; Update compounds it over longer frames.
const float NIMBREL_ROOFTOP_DODGE_SLERP = 0.1f;
const char* const sDodgeAnims[3] = {"dodge_right", "duck", "dodge_left"};
// Yaw in radians for the dodge of the same index in sDodgeAnims.
const float NIMBREL_ROOFTOP_DODGE_Y_ROT[3] = {3.1415927f, 2.7f, 3.1415927f};
const float ROOFTOP_NIMBREL_REFLECT_RANGE = 100.0f;
const float ROOFTOP_NIMBREL_LASER_LENGTH = 8000.0f;

static const float kQuickBlend = 0.12f, kBlend = 0.5f;
static const float kTurnPerSixtieth = 0.02f;
static const float kSequenceViolence = 40.0f, kSequenceDuration = 4.0f;
static const int kSequenceSteps = 4;
// Compared with <=, so a throw may start while the active count is 0 or 1.
static const int kMostInFlight = 1;
static const float kReflectDrop = 300.0f;
static const float kPlayerLaserDamage = 1.0f, kObjectLaserDamage = 1000.0f;
static const int kShakeWobbleStyle = 3;
static const float kShakeWobblesPerSecond = 2.0f, kShakeLead = 0.5f;
static const float kHeadFollowRate = 2.0f;
static const float kHeadMaxAngleFactor = 0.75f;

static unsigned int C(const char* name) { return bkStringCRC(name, 0); }

// An attack sequence of -1 means that none is running; 0 to 3 is its current step.
CPropRoofTopNimbrel::CPropRoofTopNimbrel()
    : m_nNoofThrows(2),
      m_nThrowsTaken(0),
      m_boHitLeftSide(1),
      m_boHeadTrackPlayer(0),
      m_nNoofProjectileActive(0),
      m_boAttacking(1),
      m_pxRoofTopManager(nullptr),
      m_pxLaser(nullptr),
      m_pxReflectedLaser(nullptr),
      m_boReflectLaser(0),
      m_vLaserSource{0.0f, 0.0f, 0.0f, 1.0f},
      m_vLaserTarget{0.0f, 0.0f, 0.0f, 1.0f},
      m_vLastTargetPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxReflectedDish(nullptr),
      m_fRumbleDuration(0.0f),
      m_unDodgeAnimCRC(0),
      m_pxNeck(nullptr),
      m_pxHead(nullptr),
      m_fAttackTimer(0.0f),
      m_fOriginalLaserOffset(0.0f),
      m_pxCurrentlyActiveSatellite(nullptr),
      m_eState(EROOFTOPNIMBRELSTATE_NONE),
      m_nHurtCounter(0),
      m_nInAttackSequence(-1),
      m_nTimesAttackedByLaser(0),
      m_vInitialTobblePosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_fAimAdjustDelay(0.0f) {}

CPropRoofTopNimbrel::~CPropRoofTopNimbrel() {}

CECRoofTopNimbrel* CPropRoofTopNimbrel::RoofTopInfo() const {
  return entityClass ? dynamic_cast<CECRoofTopNimbrel*>(entityClass) : nullptr;
}

// Null until the first fixup pass has found the manager node, and also when that node has no class
// data of the right type, so callers must check.
CECRoofTopManager* CPropRoofTopNimbrel::Manager() const {
  CFEntityClass* ec = m_pxRoofTopManager ? m_pxRoofTopManager->entityClass : nullptr;
  return ec ? dynamic_cast<CECRoofTopManager*>(ec) : nullptr;
}

static CPropMainCharacter* Player() { return g_globalData.m_axMainCharacters[0]; }

void CPropRoofTopNimbrel::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGiantNimbrelBoss::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    CECRoofTopNimbrel* info = RoofTopInfo();
    m_pxRoofTopManager = info ? info->roofTopManager.Node() : nullptr;
    CECRoofTopManager* manager = Manager();
    CFWorldNode* laser = nullptr;
    if (manager) {
      laser = manager->nimbrelLaserEffect.Node();
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      // The reference may carry a CRC without a resolved node; the level is then searched for it.
      if (!laser && manager->nimbrelLaserEffect.nodeCrc && level)
        laser = level->FindNodeByCrc(manager->nimbrelLaserEffect.nodeCrc, nullptr, 1).node;
    }
    m_pxLaser = laser ? dynamic_cast<CFxLazer*>(laser) : nullptr;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    // The reflected beam is a copy of the boss's own laser, so both can be lit at once with
    // different end points. Without a laser or a level it stays null, and its users check for
    // that.
    CFWorldNode* clone = m_pxLaser && level ? level->CloneNode(m_pxLaser, 1, nullptr, 0, nullptr, 0) : nullptr;
    m_pxReflectedLaser = clone ? dynamic_cast<CFxLazer*>(clone) : nullptr;
  }
  if (i_nFixupPass == fLastFixupPassNumber && actorResource) {
    m_pxNeck = actorResource->GetNewNodeInstancePtr(C("neck"));
    m_pxHead = actorResource->GetNewNodeInstancePtr(C("head"));
  }
}

void CPropRoofTopNimbrel::TurnTowardsPlayer() {
  CECRoofTopNimbrel* info = RoofTopInfo();
  CPropMainCharacter* player = Player();
  if (!info || !info->trackPlayer || !player || !player->transform) return;
  float d[4] = {player->transform->position[0] - transform->position[0], 0.0f,
                player->transform->position[2] - transform->position[2], 1.0f};
  if (d[0] == 0.0f && d[2] == 0.0f) return;
  float wanted[4];
  bmVanillaDirectionToQuat(wanted, d, 0.0f);
  // Scaled by elapsed time: a frame of two sixtieths turns 4% of the remaining way. The clamp
  // keeps a very long frame from overshooting the heading.
  float t = CFSystem::deltaT60ths * kTurnPerSixtieth;
  if (t > 1.0f) t = 1.0f;
  bmVanillaQuatSlerp(nextTransform->orientation, transform->orientation, wanted, t);
  nextTransform->flags.dirtyTransform = 1;
}

int CPropRoofTopNimbrel::DodgeIndex() const {
  // Maps hits 1, 2 and 3 to dodges 0, 1 and 2, and clamps other counts to that range so that the
  // two tables can be indexed without a check.
  const int i = m_nTimesAttackedByLaser - 1;
  return i < 0 ? 0 : i > 2 ? 2 : i;
}

void CPropRoofTopNimbrel::StartThrowAttack() {
  m_boAttacking = 1;
  m_eState = EROOFTOPNIMBRELSTATE_THROW_INIT;
}

void CPropRoofTopNimbrel::StartShakeAttack(float i_fViolence, float i_fDuration) {
  PlayAnimOfType(C("wakeypunch"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kQuickBlend, 1.0f, 0.0f);
  m_boAttacking = 1;
  m_eState = EROOFTOPNIMBRELSTATE_SHAKE_UPDATE;
  m_fRumbleDuration = i_fDuration;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->cameraContext)
    level->cameraContext->Wobble(i_fViolence, i_fDuration, kShakeWobbleStyle, kShakeWobblesPerSecond);
  if (CPropMainCharacter* player = Player()) {
    // The player stops shaking half a second before the camera and the state do: 4 seconds give
    // 3.5.
    player->m_fShakeDuration = i_fDuration - kShakeLead;
    player->SetupShakeVel();
  }
}

void CPropRoofTopNimbrel::StartRoarAttack(float i_fViolence, float i_fDuration) {
  m_boAttacking = 1;
  m_eState = EROOFTOPNIMBRELSTATE_ROAR_UPDATE;
  m_fRumbleDuration = i_fDuration;
  PlayAnimOfType(C("growlstanding"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kQuickBlend, 1.0f, 0.0f);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraBaseNode* active = level && level->m_pxCameraManager ? level->m_pxCameraManager->m_pxActiveCamera : nullptr;
  if (active && active->m_pxCamera) active->m_pxCamera->ErraticWobble(i_fViolence, i_fDuration);
}

void CPropRoofTopNimbrel::StartLaserAttack() {
  CECRoofTopNimbrel* info = RoofTopInfo();
  const bool tracking = info && info->level == EPSENIMBREL_BOSS_LEVEL_ROOFTOP_4A;
  CPropMainCharacter* player = Player();
  if (tracking) {
    m_boHeadTrackPlayer = 1;
    // The tracked shot first aims at where the player stands now and follows only after the delay,
    // which leaves a moment to move away.
    if (player && player->transform) memcpy(m_vInitialTobblePosition, player->transform->position, sizeof(TBVector));
    m_fAimAdjustDelay = fLaserAimAdjustDelay;
  } else {
    m_boHeadTrackPlayer = 0;
  }
  PlayAnimOfType(C(tracking ? "rooftop_laserahead" : "rooftoplaser"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kBlend,
                 1.0f, 0.0f);
  m_boAttacking = 1;
  // Update does nothing in this state; the beam starts when EnableNimbrelLaser(1) is called.
  m_eState = EROOFTOPNIMBRELSTATE_LASER_WAITFOREVENT;
}

// Derived from the boss's own CRC, so the loop can be stopped by the same ID it was started with,
// without storing a handle.
static unsigned int LaserSoundId(unsigned int bossCrc) { return bkStringLwrCRC("laser", bossCrc); }

// Turning the beam on only arms it: LASER_INIT lights it in the next Update. Turning it off also
// ends head tracking and reflection and leaves the state at NONE, whatever attack was running.
void CPropRoofTopNimbrel::EnableNimbrelLaser(int i_bEnable) {
  m_boAttacking = i_bEnable;
  if (i_bEnable) {
    m_eState = EROOFTOPNIMBRELSTATE_LASER_INIT;
    m_boUpdateEyeBall = 0;
    return;
  }
  m_boUpdateEyeBall = 1;
  if (m_pxLaser) m_pxLaser->SwitchOff();
  if (m_pxReflectedLaser) m_pxReflectedLaser->SwitchOff();
  m_boHeadTrackPlayer = 0;
  m_boReflectLaser = 0;
  // A dish that reflected the beam is destroyed when the beam ends, not when it is hit, so it
  // lasts through the reflection. The pointer is cleared next so that a later switch-off does not
  // destroy it again.
  if (CPropRoofTopSatellite* dish = RoofTopSatelliteOf(m_pxReflectedDish)) dish->m_eState = ESATELLITESTATE_DESTROY_INIT;
  m_pxReflectedDish = nullptr;
  m_eState = EROOFTOPNIMBRELSTATE_NONE;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager) level->m_pxSFXManager->StopSoundByID(LaserSoundId(crc));
}

void CPropRoofTopNimbrel::OnLaserHit(CFWorldNode* i_pxHit, const float* i_vImpact, float* i_vRay) {
  CPropMainCharacter* player = Player();
  const bool playerDead = !player || player->IsInDeathState();
  if (i_pxHit && i_pxHit == static_cast<CFWorldNode*>(m_pxCurrentlyActiveSatellite) && i_pxHit->transform) {
    const float dx = i_vImpact[0] - i_pxHit->transform->position[0], dz = i_vImpact[2] - i_pxHit->transform->position[2];
    // The hit must lie within 100 units of the dish's centre in plan. Offsets of 60 and 70 give
    // 8500, under 10000, and reflect; 80 and 70 give 11300, and the beam merely stops there.
    if (dx * dx + dz * dz < ROOFTOP_NIMBREL_REFLECT_RANGE * ROOFTOP_NIMBREL_REFLECT_RANGE && !playerDead) {
      m_pxReflectedDish = m_pxCurrentlyActiveSatellite;
      m_pxCurrentlyActiveSatellite->m_boBeingDestroyed = 1;
      // Set before ReflectLaser, which starts the second beam from this point.
      memcpy(m_vLaserTarget, i_vImpact, sizeof(float) * 3);
      m_vLaserTarget[3] = 1.0f;
      ReflectLaser();
    }
  } else if (i_pxHit && player && i_pxHit == static_cast<CFWorldNode*>(player)) {
    float impact[4] = {i_vImpact[0], i_vImpact[1], i_vImpact[2], 1.0f};
    player->Hit(EPSEHIT_TYPE_ENEMY_GENERAL, this, nullptr, impact, kPlayerLaserDamage);
  } else if (i_pxHit && i_pxHit->entityClass &&
             (i_pxHit->entityClass->classEnum == EFENTITYCLASSID_REACTIVE_OBJECT ||
              i_pxHit->entityClass->HasParentClass(EFENTITYCLASSID_REACTIVE_OBJECT))) {
    if (CPropBase* object = dynamic_cast<CPropBase*>(i_pxHit)) {
      float impact[4] = {i_vImpact[0], i_vImpact[1], i_vImpact[2], 1.0f};
      object->Hit(EPSEHIT_TYPE_ROOFTOP_LASER, this, i_vRay, impact, kObjectLaserDamage);
    }
  }
  // Whatever was hit, the beam ends at the impact and shows its contact sprite.
  memcpy(m_vLaserTarget, i_vImpact, sizeof(float) * 3);
  m_vLaserTarget[3] = 1.0f;
  if (m_pxLaser) m_pxLaser->m_boDrawContactSprite = 1;
}

// The beam runs the way the eye looks: its facing direction (the node's -z, the axis the eye is turned
// along), not its +z, which points back through the head.
void CPropRoofTopNimbrel::UpdateLaser() {
  float direction[4] = {0.0f, 0.0f, -1.0f, 1.0f};
  // The boss's own position and orientation are the fallback; with a usable pupil node the beam
  // starts at the eye and follows its rotation.
  memcpy(m_vLaserSource, transform->position, sizeof(TBVector));
  if (m_pxPupil && actorResource && m_pxPupil->nodeInstance) {
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    actorResource->GetNodeInfo(m_pxPupil, m_vLaserSource, nullptr, q);
    bmVanillaQuatToDirection(direction, q, nullptr);
  } else {
    bmVanillaQuatToDirection(direction, transform->orientation, nullptr);
  }
  CPropMainCharacter* player = Player();
  if (!player || player->IsInDeathState()) {
    // Also changes m_eState, which LASER_INIT checks after this call so that it does not light the
    // beam again.
    EnableNimbrelLaser(0);
    return;
  }
  // No ray is cast during a reflection, so the target stays fixed on the dish and nothing else is
  // hit, while the source still follows the eye.
  if (!m_boReflectLaser) {
    float ray[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 3; ++k) ray[k] = direction[k] * ROOFTOP_NIMBREL_LASER_LENGTH;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CFWorldSector* sector = level ? level->worldSector : nullptr;
    _TBCollision hits[4];
    TBSimRayTestParams params;
    memset(&params, 0, sizeof params);
    params.flags = 0x107u;
    params.maxCollisionsPerBody = 4;
    params.collisionInfo = hits;
    float start[4];
    memcpy(start, m_vLaserSource, sizeof start);
    if (sector && sector->CheckRayCollisions(start, ray, &params, nullptr, nullptr, this)) {
      CFWorldNode* hit = params.body ? static_cast<CFWorldNode*>(
                                           static_cast<CFWorldNodeSimulationObject*>(params.body->feSimulationObjectNode))
                                     : nullptr;
      OnLaserHit(hit, hits[0].impact, ray);
    } else {
      // On a miss the beam is drawn to its full 8000 units, with no contact sprite in the air.
      for (int k = 0; k < 3; ++k) m_vLaserTarget[k] = m_vLaserSource[k] + ray[k];
      m_vLaserTarget[3] = 1.0f;
      if (m_pxLaser) m_pxLaser->m_boDrawContactSprite = 0;
    }
  }
  if (m_pxLaser) m_pxLaser->SetTarget(m_vLaserSource, m_vLaserTarget, room);
}

void CPropRoofTopNimbrel::ReflectLaser() {
  m_boReflectLaser = 1;
  // Must start before UpdateLaserReflect runs, because that function ends the laser as soon as
  // this animation is not playing.
  PlayAnimOfType(C("rooftopelectrified"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kQuickBlend, 1.0f, 0.0f);
  if (m_pxReflectedLaser) m_pxReflectedLaser->SwitchOn(), m_pxReflectedLaser->m_boDrawContactSprite = 1;
  if (m_pxLaser) m_pxLaser->m_boDrawContactSprite = 1;
  UpdateLaserReflect();
}

void CPropRoofTopNimbrel::UpdateLaserReflect() {
  // The reflected beam goes straight down from the dish: a hit at height 500 ends at 200.
  float below[4] = {m_vLaserTarget[0], m_vLaserTarget[1] - kReflectDrop, m_vLaserTarget[2], 1.0f};
  if (m_pxReflectedLaser) m_pxReflectedLaser->SetTarget(m_vLaserTarget, below, room);
  if (!IsAnimPlaying(C("rooftopelectrified"))) EnableNimbrelLaser(0);
}

void CPropRoofTopNimbrel::UpdateHeadTrackPlayer() {
  if (!m_boHeadTrackPlayer || !actorResource || !actorResource->actorInstance) return;
  if (!m_pxHead || !m_pxHead->nodeInstance || !m_pxPupil || !m_pxPupil->nodeInstance) return;
  float h[4] = {0.0f, 0.0f, 0.0f, 1.0f}, p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  actorResource->GetNodeInfo(m_pxHead, h, nullptr, nullptr);
  actorResource->GetNodeInfo(m_pxPupil, p, nullptr, nullptr);
  float aim[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The head is what turns, but the eye has to point at the target, so the eye's offset from the
  // head is taken off the aim point.
  for (int k = 0; k < 3; ++k) aim[k] = m_vInitialTobblePosition[k] - (p[k] - h[k]);
  // Height gets a further correction, which raises the aim by 150. With the target at 0 and the
  // eye 40 above the head, the aim is 0 - (40 - 150) = 110.
  aim[1] = m_vInitialTobblePosition[1] - (p[1] - h[1] + fLaserEyeAimAdjustment);
  if (m_fAimAdjustDelay > 0.0f) {
    // The height is refreshed until the delay runs out and then held, so the later tracking
    // follows the player in x and z only.
    m_fOriginalLaserOffset = aim[1];
    m_fAimAdjustDelay -= CFSystem::deltaTSeconds;
  } else if (CPropMainCharacter* player = Player()) {
    // Closes the gap to the player at a rate of 2 per second, about 3.3% in a frame of one
    // sixtieth, so the beam trails a running player. The clamp stops a long frame from passing the
    // target.
    float t = kHeadFollowRate * CFSystem::deltaTSeconds;
    if (t > 1.0f) t = 1.0f;
    for (int k = 0; k < 3; ++k)
      aim[k] = m_vLastTargetPosition[k] + (player->transform->position[k] - m_vLastTargetPosition[k]) * t;
    aim[1] = m_fOriginalLaserOffset;
  }
  float reference[4] = {0.0f, 0.0f, -1.0f, 1.0f};
  baNodeLookAtUnconstrained(actorResource->actorInstance, m_pxHead->nodeInstance, aim, reference, 1.0f, kHeadMaxAngleFactor,
                            1);
  // The next update continues from this aim; the delay phase fills it too, so tracking starts
  // without a jump.
  memcpy(m_vLastTargetPosition, aim, sizeof aim);
}

void CPropRoofTopNimbrel::Hurt() {
  // The first hit plays a hold on one side; the second starts the charge and resets the count, so
  // the pair can repeat.
  ++m_nHurtCounter;
  CPropMainCharacter* player = Player();
  float a = 0.0f;
  if (player && player->transform) {
    float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 3; ++k) d[k] = player->transform->position[k] - transform->position[k];
    const float l = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (l > 0.0f)
      for (int k = 0; k < 3; ++k) d[k] /= l;
    d[1] = 0.0f;
    float f[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatToForwardVector(f, transform->orientation);
    const float dot = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
    // Rounding can push the dot just past 1 or -1, where acosf has no result.
    a = dot > 1.0f ? 0.0f : dot < -1.0f ? 3.1415927f : acosf(dot);
    // d x Y = (-d.z, 0, d.x) for Y = (0, 1, 0).
    const float side = f[0] * -d[2] + f[2] * d[0];
    // Gives the angle a side. Facing +z with the player towards +x, side is 1 and the angle
    // becomes negative, which picks the left-hand animations; an angle of exactly 0 picks them
    // too.
    if (side > 0.0f) a = -a;
  }
  const char* first;
  const char* second;
  if (m_nHurtCounter != 2) {
    first = a > 0.0f ? "roofholdboth2right" : "roofholdboth2left";
    second = a > 0.0f ? "roofholdright" : "roofholdleft";
  } else {
    first = a > 0.0f ? "roofholdleft2charge" : "roofholdright2charge";
    second = "roofholdcharge";
    m_eState = EROOFTOPNIMBRELSTATE_NONE;
    m_nHurtCounter = 0;
    CECRoofTopManager* manager = Manager();
    // Update counts this down in state NONE and fires the laser when it runs out. A time of 0
    // starts no such countdown.
    m_fAttackTimer = manager ? manager->nimbrelChargeTime : 0.0f;
  }
  PlayAnimOfType(C(first), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kQuickBlend, 1.0f, 0.0f);
  // Appended, so the looping hold follows the first animation instead of replacing it.
  PlayAnimOfType(C(second), EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, FANIMPLAYBACK_APPEND, -1, kQuickBlend, 1.0f, 0.0f);
}

void CPropRoofTopNimbrel::AttackedByLaser() {
  // A beam that stays on the boss during a dodge counts as one hit, not one per call.
  if (m_eState == EROOFTOPNIMBRELSTATE_DODGE_INIT || m_eState == EROOFTOPNIMBRELSTATE_DODGE) return;
  m_eState = EROOFTOPNIMBRELSTATE_DODGE_INIT;
  ++m_nTimesAttackedByLaser;
}

void CPropRoofTopNimbrel::StopRoofTopBoDsAttackSequence() {
  m_eState = EROOFTOPNIMBRELSTATE_NONE;
  // Without this, state NONE would go on to the next step of the sequence.
  m_nInAttackSequence = -1;
  EnableNimbrelLaser(0);
}

void CPropRoofTopNimbrel::Update() {
  const float dt = CFSystem::deltaTSeconds;
  // The fourth laser hit stops the attack states for good, as nothing here lowers the count; the
  // base update and the head tracking still run.
  if (m_nTimesAttackedByLaser <= 3) {
    switch (m_eState) {
      case EROOFTOPNIMBRELSTATE_NONE:
        TurnTowardsPlayer();
        if (IsAnimPlaying(C("idle5"))) break;
        // A pending charge comes before the sequence, and both wait until "idle5" is over.
        if (m_fAttackTimer > 0.0f) {
          m_fAttackTimer -= dt;
          if (m_fAttackTimer <= 0.0f) StartLaserAttack();
        } else if (m_nInAttackSequence >= 0) {
          m_eState = EROOFTOPNIMBRELSTATE_ATTAcKSEQUENCE_INIT;
        }
        break;
      case EROOFTOPNIMBRELSTATE_ATTAcKSEQUENCE_INIT:
        // The step advances before it is used and wraps after 3. Coming from -1 the sequence opens
        // with the laser, from 0 with the roar.
        m_nInAttackSequence = m_nInAttackSequence + 1 >= kSequenceSteps ? 0 : m_nInAttackSequence + 1;
        switch (m_nInAttackSequence) {
          case 0: StartLaserAttack(); break;
          case 1: StartRoarAttack(kSequenceViolence, kSequenceDuration); break;
          case 2: StartThrowAttack(); break;
          default: StartShakeAttack(kSequenceViolence, kSequenceDuration); break;
        }
        break;
      case EROOFTOPNIMBRELSTATE_THROW_INIT:
        m_nThrowsTaken = 0;
        m_nNoofProjectileActive = 0;
        m_boAttacking = 1;
        // True for 51 to 99, so 49 times in 100.
        m_boHitLeftSide = bmVanillaRand() % 100 > 50 ? 1 : 0;
        m_eState = EROOFTOPNIMBRELSTATE_THROW;
        break;
      case EROOFTOPNIMBRELSTATE_THROW:
        if (IsAnimPlaying(C("rooftopcarthrow"))) break;
        if (m_nThrowsTaken >= m_nNoofThrows) {
          m_boAttacking = 0;
          // A finished throw attack doubles the next one: 2, 4, 8 throws. One cut short by a dodge
          // does not reach this line.
          m_nNoofThrows *= 2;
          m_eState = EROOFTOPNIMBRELSTATE_NONE;
        } else if (m_nNoofProjectileActive <= kMostInFlight) {
          ++m_nThrowsTaken;
          PlayAnimOfType(C("rooftopcarthrow"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kBlend, 1.0f, 0.0f);
        }
        break;
      case EROOFTOPNIMBRELSTATE_LASER_WAITFOREVENT:
        break;
      case EROOFTOPNIMBRELSTATE_LASER_INIT:
        if (!m_pxLaser) {
          m_eState = EROOFTOPNIMBRELSTATE_NONE;
          break;
        }
        m_boAttacking = 1;
        // Sets both ends of the beam before it is switched on, so it does not show for a frame at
        // its old place.
        UpdateLaser();
        if (m_eState != EROOFTOPNIMBRELSTATE_LASER_INIT) break;  // switched off: the player is dead
        m_pxLaser->SwitchOn();
        m_pxLaser->m_boDrawContactSprite = 0;
        m_eState = EROOFTOPNIMBRELSTATE_LASER_UPDATE;
        if (CGameMode_World* level = g_globalData.m_pxCurrentLevel)
          if (level->m_pxSFXManager)
            level->m_pxSFXManager->PlayAdvancedSound(C("s_nimbrel_eyebeam_loop.wav"), 255, 0, m_pxLaser->transform, nullptr,
                                                     1, 0, LaserSoundId(crc), 0xFFFFFFFFu, 0.0f);
        break;
      case EROOFTOPNIMBRELSTATE_LASER_UPDATE:
        UpdateLaser();
        if (m_boReflectLaser) UpdateLaserReflect();
        break;
      case EROOFTOPNIMBRELSTATE_ROAR_UPDATE:
        // The roar keeps turning to the player while its time runs; the shake joins below and
        // holds its heading.
        TurnTowardsPlayer();
        // fall through
      case EROOFTOPNIMBRELSTATE_SHAKE_UPDATE:
        m_fRumbleDuration -= dt;
        if (m_fRumbleDuration <= 0.0f) m_eState = EROOFTOPNIMBRELSTATE_NONE;
        break;
      case EROOFTOPNIMBRELSTATE_DODGE_INIT: {
        const int i = DodgeIndex();
        m_unDodgeAnimCRC = C(sDodgeAnims[i]);
        m_boAttacking = 0;
        if (m_pxLaser) EnableNimbrelLaser(0);
        // Set after EnableNimbrelLaser, which would otherwise leave the state at NONE and skip the
        // dodge.
        m_eState = EROOFTOPNIMBRELSTATE_DODGE;
        // Cars still in the boss's hands fade away where they are.
        CFWorldNode* held[16];
        int n = 0;
        // The attachment list is circular, so the walk ends on coming back to its head. The cars
        // are gathered first because breaking an attachment while walking would change the list
        // underfoot. At most 16 are taken.
        for (TFAttachmentInfo* a = childAttachmentInfo; a && n < 16;
             a = a->next == childAttachmentInfo ? nullptr : a->next)
          if (a->attachChild && a->attachChild->entityClass &&
              (a->attachChild->entityClass->classEnum == EFENTITYCLASSID_ROOFTOP_PROJECTILE ||
               a->attachChild->entityClass->HasParentClass(EFENTITYCLASSID_ROOFTOP_PROJECTILE)))
            held[n++] = a->attachChild;
        for (int k = 0; k < n; ++k) {
          if (CPropRoofTopProjectile* car = dynamic_cast<CPropRoofTopProjectile*>(held[k]))
            car->m_eState = EPROPROOFTOPPROJECTILESTATE_FADE;
          held[k]->BreakAttachment();
        }
        PlayAnimOfType(m_unDodgeAnimCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kBlend,
                       ROOFTOP_NIMBREL_DODGE_ANIM_SPEED, 0.0f);
        // Cleared while the dodge plays at its own speed of 0.85, and set again when it ends.
        m_boSetAnimSpeed = 0;
        break;
      }
      case EROOFTOPNIMBRELSTATE_DODGE:
        if (!IsAnimPlaying(m_unDodgeAnimCRC)) {
          m_eState = EROOFTOPNIMBRELSTATE_NONE;
          m_boSetAnimSpeed = 1;
        } else {
          float wanted[4];
          bmVanillaQuatYRotation(wanted, NIMBREL_ROOFTOP_DODGE_Y_ROT[DodgeIndex()]);
          // Compounds the 10% per sixtieth, so the turn does not depend on the frame rate: two
          // sixtieths give 1 - 0.9 * 0.9 = 0.19.
          const float t = 1.0f - powf(1.0f - NIMBREL_ROOFTOP_DODGE_SLERP, CFSystem::deltaT60ths);
          bmVanillaQuatSlerp(nextTransform->orientation, transform->orientation, wanted, t);
          nextTransform->flags.dirtyTransform = 1;
        }
        break;
      default:
        break;
    }
  }
  CPropGiantNimbrelBoss::Update();
  UpdateHeadTrackPlayer();
}

int CPropRoofTopNimbrel::UserFunction1(void* i_pParms) {
  CPropGiantNimbrelBoss::UserFunction1(i_pParms);
  SaveGraphicStatus(nullptr);
  // UserFunction2 reads these values back in the same order and checks their total size in
  // advance, so a change here needs the same change there.
  char** c = g_ppSaveDataPos;
  UtilWriteInt(c, m_boHeadTrackPlayer);
  UtilWriteInt(c, m_nThrowsTaken);
  UtilWriteInt(c, (int)m_eState);
  UtilWriteInt(c, m_nNoofProjectileActive);
  UtilWriteInt(c, m_boAttacking);
  UtilWriteInt(c, m_nNoofThrows);
  UtilWriteFloat(c, m_fAttackTimer);
  UtilWriteInt(c, m_nInAttackSequence);
  UtilWriteInt(c, m_nHurtCounter);
  return 0;
}

int CPropRoofTopNimbrel::UserFunction2(void* i_pParms) {
  if (!CPropGiantNimbrelBoss::UserFunction2(i_pParms)) return 0;
  if (!LoadGraphicStatus(nullptr)) return 0;
  char** c = g_ppSaveDataPos;
  // Nine values of four bytes, 36 in all, must be present before the first is read.
  if (!UtilSaveDataFits(c, 9 * 4, true)) {
    bkPrintf("CPropRoofTopNimbrel: the snapshot record of node %08x is cut short at its attack state; it is not read\n", crc);
    return 0;
  }
  // Read into locals, so a refused record leaves the attack members as they were, though the base
  // class and the graphic status have already been read by then.
  int track = 0, taken = 0, state = 0, active = 0, attacking = 0, throws = 0, sequence = 0, hurt = 0;
  float timer = 0.0f;
  UtilReadInt(c, &track);
  UtilReadInt(c, &taken);
  UtilReadInt(c, &state);
  UtilReadInt(c, &active);
  UtilReadInt(c, &attacking);
  UtilReadInt(c, &throws);
  UtilReadFloat(c, &timer);
  UtilReadInt(c, &sequence);
  UtilReadInt(c, &hurt);
  // A sequence of -1 is valid and means none is running; steps go up to 3.
  if (state < 0 || state >= EROOFTOPNIMBRELSTATE_NOOF || sequence < -1 || sequence >= kSequenceSteps) {
    bkPrintf("CPropRoofTopNimbrel: node %08x's snapshot record holds attack state %d, step %d, out of range; it is not read\n",
             crc, state, sequence);
    return 0;
  }
  m_boHeadTrackPlayer = track;
  m_nThrowsTaken = taken;
  m_eState = (ERoofTopNimbrelState)state;
  m_nNoofProjectileActive = active;
  m_boAttacking = attacking;
  m_nNoofThrows = throws;
  m_fAttackTimer = timer;
  m_nInAttackSequence = sequence;
  m_nHurtCounter = hurt;
  return 1;
}
