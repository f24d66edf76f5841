/*
 * Runs a satellite dish that rises, stays up for a set time and folds down again, or is destroyed
 * and left smoking. Update drives it through its states by asking which animation is still
 * playing, so the animation CRCs must be set first, which the last fixup pass sees to. While up,
 * the dish is entered on the boss as the active one, and it is taken off when it lowers or breaks.
 * Update itself does not enter RISE_INIT or DESTROY_INIT; they are set from outside. The two user
 * functions write and read its saved record.
 */
#include "CPropRoofTopSatellite.h"

#include <math.h>
#include <string.h>

#include "CPropRoofTopNimbrel.h"
#include "Effects/FxLazer.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeEffect.h"

// Taken off the height of m_vPoint on lowering; the node's transform is not changed by it.
const float SATELLITE_LOWER_DROP = 300.0f;
const float SATELLITE_SMOKE_OFFSET = 35.0f;
static const float kBlend = 0.5f, kDestroyBlend = 0.12f;
static const float kKnockForce = 700.0f, kKnockDamage = 1.0f;
static const float kSmokeTime = 10.0f;

/// Going up, going down, idle up, idle down, by kind.
static const char* const kAnimNames[ESATELLITETYPE_NOOF][4] = {
    {"open", "close", "openbreathe", "closedbreathe"},
    {"goup", "godown", "upbreathe", "downbreathe"},
};

// Gives null for a null node, one without an entity class or one of another class; classes derived
// from the satellite's are accepted.
CPropRoofTopSatellite* RoofTopSatelliteOf(CFWorldNode* i_pxNode) {
  if (!i_pxNode || !i_pxNode->entityClass) return nullptr;
  const CFEntityClass* ec = i_pxNode->entityClass;
  if (ec->classEnum != EFENTITYCLASSID_ROOFTOP_SATELLITE && !ec->HasParentClass(EFENTITYCLASSID_ROOFTOP_SATELLITE))
    return nullptr;
  return dynamic_cast<CPropRoofTopSatellite*>(i_pxNode);
}

// Starting in LOWER lets the first updates settle the dish: with no closing animation playing, it
// starts the lowered idle and goes to NONE.
CPropRoofTopSatellite::CPropRoofTopSatellite()
    : m_eState(ESATELLITESTATE_LOWER),
      m_vPoint{0.0f, 0.0f, 0.0f, 1.0f},
      m_fTimer(0.0f),
      m_fSmokeTimer(0.0f),
      m_boBeingDestroyed(0),
      m_boHasFiredOnce(0),
      m_boAnimationsSet(0),
      m_boPauseTimer(0),
      m_boSmoking(0),
      m_pxLazer(nullptr),
      m_pxNimbrel(nullptr),
      m_pxSmokeEffect(nullptr),
      m_nEnableAnimation(0),
      m_nDisableAnimation(0),
      m_nEnabledIdle(0),
      m_nDisabledIdle(0),
      m_ePrevState(ESATELLITESTATE_LOWER) {}

CPropRoofTopSatellite::~CPropRoofTopSatellite() {}

CECRoofTopSatellite* CPropRoofTopSatellite::SatelliteInfo() const {
  return entityClass ? dynamic_cast<CECRoofTopSatellite*>(entityClass) : nullptr;
}

CPropRoofTopNimbrel* CPropRoofTopSatellite::Boss() const {
  return m_pxNimbrel ? dynamic_cast<CPropRoofTopNimbrel*>(m_pxNimbrel) : nullptr;
}

// The first valid kind wins and later calls do nothing. Another kind than the one PostLoadFixup
// asks for must therefore be set before its last pass. An invalid kind leaves the flag clear, so a
// later call can still succeed.
void CPropRoofTopSatellite::SetAnimationCRCs(eSatelliteType i_eType) {
  if (m_boAnimationsSet || i_eType < 0 || i_eType >= ESATELLITETYPE_NOOF) return;
  m_boAnimationsSet = 1;
  m_nEnableAnimation = bkStringCRC(kAnimNames[i_eType][0], 0);
  m_nDisableAnimation = bkStringCRC(kAnimNames[i_eType][1], 0);
  m_nEnabledIdle = bkStringCRC(kAnimNames[i_eType][2], 0);
  m_nDisabledIdle = bkStringCRC(kAnimNames[i_eType][3], 0);
}

void CPropRoofTopSatellite::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  nodeFlags.actionListEnabled = 0;
  if (i_nFixupPass == fLastFixupPassNumber) {
    SetAnimationCRCs(ESATELLITETYPE_NORMAL);
    if (CECRoofTopSatellite* info = SatelliteInfo()) {
      CFWorldNode* laser = info->laserEffect.Node();
      m_pxLazer = laser ? dynamic_cast<CFxLazer*>(laser) : nullptr;
      CFWorldNode* boss = info->giantNimbrel.Node();
      m_pxNimbrel = boss ? dynamic_cast<CPropCharacter*>(boss) : nullptr;
      CFWorldNode* smoke = info->smokeEffect.Node();
      m_pxSmokeEffect = smoke ? dynamic_cast<CFWorldNodeEffect*>(smoke) : nullptr;
    }
    if (m_pxLazer) m_pxLazer->SwitchOff();
  }
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
}

// Keeps the rising dish from colliding with a player who stands inside its radius: the player is
// hit and the dish leaves the simulation until a later check finds the player outside. The offset
// is scaled to a fixed strength: (30, 0, 40) has length 50 and gives (420, 0, 560), which is 700
// long. At length 0 the force stays zero, avoiding a division by zero.
void CPropRoofTopSatellite::CheckForPlayerProximity() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform || !transform) return;
  float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) d[k] = transform->position[k] - player->transform->position[k];
  const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const float radius =
      simObjectType == EFSIMOBJECT_BODY && body && body->collision ? body->collision->boundingRadius : boundingRadius;
  if (squared > radius * radius) {
    ExcludeFromSimulation(0);
    return;
  }
  const float length = sqrtf(squared);
  float force[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (length > 0.0f)
    for (int k = 0; k < 3; ++k) force[k] = kKnockForce * d[k] / length;
  player->Hit(EPSEHIT_TYPE_ENEMY_GENERAL, this, force, transform->position, kKnockDamage);
  ExcludeFromSimulation(1);
}

// The effect is put 35 units along the dish's forward axis, in both transforms, before it is
// switched on. The timer restarts here and is counted in DESTROYED.
void CPropRoofTopSatellite::StartSmokeEffect() {
  if (!m_pxSmokeEffect || !transform) return;
  m_fSmokeTimer = 0.0f;
  m_boSmoking = 1;
  float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bmVanillaQuatToForwardVector(forward, transform->orientation);
  for (CFTransform* t : {m_pxSmokeEffect->transform, m_pxSmokeEffect->nextTransform}) {
    if (!t) continue;
    for (int k = 0; k < 3; ++k) t->position[k] = transform->position[k] + SATELLITE_SMOKE_OFFSET * forward[k];
    t->position[3] = 1.0f;
  }
  m_pxSmokeEffect->SwitchOn();
}

void CPropRoofTopSatellite::StopSmokeEffect() {
  if (!m_boSmoking) return;
  if (m_pxSmokeEffect) m_pxSmokeEffect->SwitchOff();
  m_boSmoking = 0;
}

void CPropRoofTopSatellite::Update() {
  CPropRoofTopNimbrel* boss = Boss();
  const float dt = CFSystem::deltaTSeconds;
  CECRoofTopSatellite* info = SatelliteInfo();
  switch (m_eState) {
    case ESATELLITESTATE_NONE:
      ExcludeFromSimulation(1);
      break;
    // Lasts one update. The dish joins the simulation before the proximity check, so that the
    // check has the last word and can take it out again.
    case ESATELLITESTATE_RISE_INIT:
      ExcludeFromSimulation(0);
      m_eState = ESATELLITESTATE_RISE;
      m_fTimer = 0.0f;
      CheckForPlayerProximity();
      PlayAnimOfType(m_nEnableAnimation, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kBlend, 1.0f, 0.0f);
      if (boss) boss->m_pxCurrentlyActiveSatellite = this;
      break;
    case ESATELLITESTATE_RISE:
      // The timer stands still until the opening animation ends, so duration is the time spent
      // fully up: with 5 s and an opening of 1 s, the dish lowers about 6 s after RISE_INIT.
      if (IsAnimPlaying(m_nEnableAnimation)) {
        CheckForPlayerProximity();
        break;
      }
      if (!m_boPauseTimer) m_fTimer += dt;
      if (!m_boBeingDestroyed && info && m_fTimer > info->duration) {
        // Cleared just when it still points here; otherwise a lowering dish would take off another
        // that rose after it.
        if (boss && boss->m_pxCurrentlyActiveSatellite == this) boss->m_pxCurrentlyActiveSatellite = nullptr;
        m_eState = ESATELLITESTATE_LOWER;
        m_vPoint[1] -= SATELLITE_LOWER_DROP;
        if (m_pxLazer) m_pxLazer->SwitchOff();
        PlayAnimOfType(m_nDisableAnimation, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kBlend, 1.0f, 0.0f);
      } else if (!IsAnimPlaying(m_nEnabledIdle)) {
        // Undoes an exclusion that the last proximity check may have left behind.
        ExcludeFromSimulation(0);
        PlayAnimOfType(m_nEnabledIdle, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, kBlend, 1.0f, 0.0f);
      }
      break;
    case ESATELLITESTATE_LOWER:
      if (!IsAnimPlaying(m_nDisableAnimation)) {
        PlayAnimOfType(m_nDisabledIdle, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kBlend, 1.0f, 0.0f);
        m_eState = ESATELLITESTATE_NONE;
      }
      break;
    case ESATELLITESTATE_DESTROY_INIT:
      if (boss && boss->m_pxCurrentlyActiveSatellite == this) boss->m_pxCurrentlyActiveSatellite = nullptr;
      PlayAnimOfType(m_nDisableAnimation, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kDestroyBlend, 1.0f, 0.0f);
      m_eState = ESATELLITESTATE_DESTROY;
      break;
    case ESATELLITESTATE_DESTROY:
      // The mesh is swapped after the folding animation has ended, so the intact dish is seen
      // going down. With no destroyed mesh named, the old one stays and the smoke starts all the
      // same.
      if (!IsAnimPlaying(m_nDisableAnimation)) {
        m_boBeingDestroyed = 0;
        m_eState = ESATELLITESTATE_DESTROYED;
        if (actorResource && info && info->destroyedMesh.resourceCrc)
          actorResource->SetMesh(info->destroyedMesh.resourceCrc, 0, 0);
        StartSmokeEffect();
      }
      break;
    case ESATELLITESTATE_DESTROYED:
      ExcludeFromSimulation(1);
      if (m_boSmoking) {
        m_fSmokeTimer += dt;
        if (m_fSmokeTimer >= kSmokeTime) StopSmokeEffect();
      }
      break;
    default:  // the shrink ray's own states
      break;
  }
  CPropGameObject::Update();
}

// The order of the fields is the record's format and must match UserFunction2. The smoke flag and
// its timer are not part of it.
int CPropRoofTopSatellite::UserFunction1(void*) {
  UtilWriteUint32(g_ppSaveDataPos, actorResource ? actorResource->actorCRCs[0] : 0u);
  SaveGraphicStatus(nullptr);
  UtilWriteInt(g_ppSaveDataPos, (int)m_eState);
  for (int k = 0; k < 4; ++k) UtilWriteFloat(g_ppSaveDataPos, m_vPoint[k]);
  UtilWriteFloat(g_ppSaveDataPos, m_fTimer);
  UtilWriteInt(g_ppSaveDataPos, m_boBeingDestroyed);
  UtilWriteInt(g_ppSaveDataPos, m_boHasFiredOnce);
  UtilWriteInt(g_ppSaveDataPos, m_boAnimationsSet);
  UtilWriteInt(g_ppSaveDataPos, m_boPauseTimer);
  UtilWriteInt(g_ppSaveDataPos, (int)m_ePrevState);
  return 0;
}

static int SatelliteRefused(unsigned int crc, const char* why) {
  bkPrintf("CPropRoofTopSatellite: the snapshot record of node %08x %s; it is not read\n", crc, why);
  return 0;
}

// The dish's own values are read into locals and checked before any is applied, so a refused
// record leaves these fields unchanged; the graphic status has been loaded by then. Returns 1 when
// the record was taken, 0 when it was refused.
int CPropRoofTopSatellite::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, 4, true)) return SatelliteRefused(crc, "is cut short at its mesh");
  unsigned int mesh = 0;
  UtilReadUint32(c, &mesh);
  if (!LoadGraphicStatus(nullptr)) return 0;
  // The dish's fields: the state, the point (4), the timer, four flags and the previous state.
  if (!UtilSaveDataFits(c, 4 * 11, true)) return SatelliteRefused(crc, "is cut short at its state");
  int state = 0, prev = 0, flags[4] = {0, 0, 0, 0};
  float point[4], timer = 0.0f;
  UtilReadInt(c, &state);
  for (float& p : point) UtilReadFloat(c, &p);
  UtilReadFloat(c, &timer);
  for (int& f : flags) UtilReadInt(c, &f);
  UtilReadInt(c, &prev);
  if (state < 0 || state >= ESATELLITESTATE_NOOF || prev < 0 || prev >= ESATELLITESTATE_NOOF)
    return SatelliteRefused(crc, "holds a state out of range");
  // 0 is what UserFunction1 writes for a dish without an actor resource; the current mesh is then
  // kept.
  if (mesh && actorResource) actorResource->SetMesh(mesh, 0, 0);
  m_eState = (ESatelliteState)state;
  memcpy(m_vPoint, point, sizeof point);
  m_fTimer = timer;
  m_boBeingDestroyed = flags[0], m_boHasFiredOnce = flags[1], m_boAnimationsSet = flags[2], m_boPauseTimer = flags[3];
  m_ePrevState = (ESatelliteState)prev;
  return 1;
}
