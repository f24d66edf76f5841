/*
 * Drives a character that chases a moving point on a travel spline while the spline's own speed is
 * governed by the distance to the first player. Load fixup finds the spline and places the
 * opponent on it; each update then waits for the start condition, steers and accelerates toward
 * the spline's current point, and sets how fast that point moves next. Post-update hands the
 * resulting velocity to the character as its input. Speeds are held per 60th of a second and
 * multiplied by 60 wherever a per-second value is passed on.
 */
#include "CPropDrivingOpponent.h"

#include <math.h>
#include <string.h>

#include "FrontEnd/CGameMode_PauseMenu.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CSplineManager.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

static const float kPi = 3.14159265358979f;
// The body flag that holds the opponent still until the level has loaded.
static const unsigned int kHeldBodyFlag = 0x100u;
static const unsigned int kOpponentCollisionGroups = 0x00040000u, kOpponentExcludeGroups = 0xFFFE0000u;
// Chasing the lead point: how far its direction may point back before the car turns to it, how much of
// the way the orientation and the velocity move.
static const float kLeadBehindDot = -0.6f, kTurnToLead = 0.1f, kTurnAlong = 0.02f, kChase = 0.1f;
// Share of the gap to the target speed closed per update; after ten updates about 35% of the
// original gap remains (0.9 to the tenth).
static const float kLeadSmoothing = 0.1f;
static const float kAnimBlend = 0.5f;

// The first pass copies the tuning values from the entity class, and the last pass places the
// opponent, so the spline and ranges are known before they are used.
void CPropDrivingOpponent::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  const CECDrivingOpponent* info = entityClass ? dynamic_cast<const CECDrivingOpponent*>(entityClass) : nullptr;
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (!info) return;
    m_pxSplineManager = dynamic_cast<CSplineManager*>(info->travelSpline.Node());
    m_fDesiredRange = info->desiredDistance;
    m_fMaximumVelocity = info->maximumVelocity;
    m_fMinimumVelocity = info->minimumVelocity;
    return;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // Second attempt for a spline that the first pass could not resolve; one already found is kept.
  if (info && !m_pxSplineManager) m_pxSplineManager = dynamic_cast<CSplineManager*>(info->travelSpline.Node());
  if (m_pxSplineManager) {
    m_pxSplineManager->ResetSplineTime(-1.0f);
    float p[4] = {0.0f, 0.0f, 0.0f, 1.0f}, q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pxSplineManager->GetCurrentSplinePosition(p, q);
    // The opponent faces half a turn away from the spline's orientation; Update applies the same
    // turn when it follows the spline.
    QuatYAdd(q, kPi);
    TeleportToPoint(p, q, nullptr);
    m_pxSplineManager->EnableSplineManager(1);
    m_pxSplineManager->SetSpeed(m_fVelocity * 60.0f);
  }
  if (object && object->cNode)
    bcCollisionNodeSetCollisionGroups(object->cNode, (int)0xFFFF0000, (int)kOpponentCollisionGroups, (int)0xFFFF0000,
                                      (int)kOpponentExcludeGroups, 1, 1);
  PlayAnimOfType(0, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  SetCharacter(1, 1, 1, 1);
  if (character) {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(character->inputVelocity, zero, sizeof zero);
    memcpy(character->originalInputVelocity, zero, sizeof zero);
  }
}

// Switches from the waiting animation to the driving one and seeds the speed, from which the lead
// smoothing then continues. The caller returns straight afterwards, so the spline point first
// moves on the next update.
void CPropDrivingOpponent::StartOpponent() {
  m_boStarted = 1;
  PlayAnimOfType(1, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  m_eVelocityMode = EVELOCITYMODE_LEAD;
  m_fVelocity = m_fTargetVelocity;
}

// Sets the speed from the gap to the player measured along dir on the ground plane, so sideways
// offset does not count and a player ahead or behind gives the same result. Without a player or a
// transform the speed stays as it was.
void CPropDrivingOpponent::ScaleVelocityFromPerpDistance(float* dir) {
  const CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform || !transform) return;
  float n[2] = {dir[0], dir[2]};
  const float length = sqrtf(n[0] * n[0] + n[1] * n[1]);
  if (length > 0.0f) n[0] /= length, n[1] /= length;
  const float* own = transform->position;
  const float* other = player->transform->position;
  m_fDistanceFromPlayer = fabsf((n[0] * own[0] + n[1] * own[2]) - (n[0] * other[0] + n[1] * other[2]));
  // Out of range drops to the minimum at once, without smoothing. This exit also keeps a desired
  // range of zero from reaching the division below.
  if (m_fDistanceFromPlayer >= m_fDesiredRange) {
    m_fVelocity = m_fMinimumVelocity;
    return;
  }
  // The closer the player, the faster the target: with range 20, speeds 0.2 to 0.6 and distance 5,
  // it is 15 / 20 * 0.4 + 0.2 = 0.5. From a speed of 0.3 the smoothing then gives 0.32.
  float target = (m_fDesiredRange - m_fDistanceFromPlayer) / m_fDesiredRange * (m_fMaximumVelocity - m_fMinimumVelocity) +
                 m_fMinimumVelocity;
  if (target > m_fMaximumVelocity) target = m_fMaximumVelocity;
  m_fVelocity = m_fVelocity * (1.0f - kLeadSmoothing) + target * kLeadSmoothing;
}

void CPropDrivingOpponent::Update() {
  CPropCharacter::Update();
  // Releases the body held by UserFunction2 once the level is parsed and the needed packages are
  // in. It comes before the spline check so that an opponent without a spline is released too.
  if (m_boReengageGravity) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && level->parseStatus != EFPARSESTATUS_NOTPARSED &&
        (!fePackageHandler || fePackageHandler->FinishedLoading(EFPACKAGEPRIORITY_NEEDED))) {
      if (_TBBody* b = Body()) bcBodySetFlags(b, kHeldBodyFlag, 0);
      m_boReengageGravity = 0;
    }
  }
  // Without a travel spline there is nothing to follow: the opponent stands still.
  if (!m_pxSplineManager || !movingTransform || !transform) return;
  // Until started, both the car and its spline point are kept still. A driving level waits for the
  // player's countdown to fall below zero; other levels start as soon as no pause menu is active.
  if (!m_boStarted) {
    movingTransform->velocityPer60th[0] = movingTransform->velocityPer60th[2] = 0.0f;
    m_pxSplineManager->SetSpeed(0.0f);
    const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    const CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
    if (level && level->m_eGameType == EPSEGAMETYPE_DRIVING) {
      if (player && player->m_xStates.xDrive.m_fStartCountdown < 0.0f) StartOpponent();
    } else {
      const CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
      if (!pause || !pause->m_boActive) StartOpponent();
    }
    return;
  }
  float p[4] = {0.0f, 0.0f, 0.0f, 1.0f}, q[4] = {0.0f, 0.0f, 0.0f, 1.0f}, d[4];
  m_pxSplineManager->GetCurrentSplinePosition(p, q);
  bmVanillaQuatToDirection(d, q, nullptr);
  float o[4] = {p[0] - transform->position[0], 0.0f, p[2] - transform->position[2], 1.0f};
  const float length = sqrtf(o[0] * o[0] + o[2] * o[2]);
  CFTransform* next = nextTransform ? nextTransform : transform;
  if (length > 0.0f) {
    const float dot = (o[0] * d[0] + o[2] * d[2]) / length;
    float wanted[4];
    float t;
    // A dot below -0.6 means the point lies more than about 127 degrees off the spline's
    // direction, so the car turns to the point itself instead of following the spline's
    // orientation.
    if (dot < kLeadBehindDot) {
      float towards[4] = {o[0] / length, 0.0f, o[2] / length, 1.0f};
      bmVanillaDirectionToQuat(wanted, towards, (const float*)nullptr);
      t = kTurnToLead;
    } else {
      memcpy(wanted, q, sizeof wanted);
      QuatYAdd(wanted, kPi);
      t = kTurnAlong * CFSystem::deltaT60ths;
    }
    bmVanillaQuatLerp(next->orientation, transform->orientation, wanted, t);
  }
  // The velocity sought is a tenth of the offset, approached by a tenth per update: from rest with
  // the point 10 units away, the first update gives 0.1 of the sought 1.0.
  const float chase[4] = {o[0] * kChase, 0.0f, o[2] * kChase, 1.0f};
  bmVectorXZLerp(movingTransform->velocityPer60th, movingTransform->velocityPer60th, chase, kChase);
  switch (m_eVelocityMode) {
    case EVELOCITYMODE_LEAD:
      ScaleVelocityFromPerpDistance(d);
      break;
    case EVELOCITYMODE_ACCELERATE: {
      // The step is clamped at the target so the speed cannot overshoot and swing around it: from
      // 0.5 toward 0.6, a step of 0.15 ends at 0.6.
      const float step = m_fAcceleration * CFSystem::deltaTSeconds;
      if (m_fVelocity < m_fTargetVelocity)
        m_fVelocity = m_fVelocity + step >= m_fTargetVelocity ? m_fTargetVelocity : m_fVelocity + step;
      else if (m_fVelocity > m_fTargetVelocity)
        m_fVelocity = m_fVelocity - step <= m_fTargetVelocity ? m_fTargetVelocity : m_fVelocity - step;
      break;
    }
    default:
      break;
  }
  m_pxSplineManager->SetSpeed(m_fVelocity * 60.0f);
}

void CPropDrivingOpponent::PostUpdate() {
  CPropCharacter::PostUpdate();
  if (!movingTransform) return;
  const float* v = movingTransform->velocityPer60th;
  const float input[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
  Character_SetInputVelocity(input, 0);
}

// Restarts the opponent on another spline; null is ignored. The new spline is reset before its
// position is read, so the teleport goes to the reset point, and the orientation is not supplied.
void CPropDrivingOpponent::SetTravelSpline(CSplineManager* i_pxSpline) {
  if (!i_pxSpline) return;
  if (m_pxSplineManager) {
    m_pxSplineManager->m_bEnabled = 0;
    m_pxSplineManager->ResetSplineTime(-1.0f);
  }
  m_pxSplineManager = i_pxSpline;
  m_pxSplineManager->ResetSplineTime(-1.0f);
  m_pxSplineManager->m_bEnabled = 1;
  float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  m_pxSplineManager->GetCurrentSplinePosition(p, nullptr);
  TeleportToPoint(p, nullptr, i_pxSpline->room);
}

// Writes the graphic status, six four-byte values and then the base class's record. UserFunction2
// reads in this same order, so a new field must be added to both and to the size check there.
int CPropDrivingOpponent::UserFunction1(void* i_pParms) {
  SaveGraphicStatus(nullptr);
  char** c = g_ppSaveDataPos;
  UtilWriteFloat(c, m_fVelocity);
  UtilWriteFloat(c, m_fTargetVelocity);
  UtilWriteFloat(c, m_fAcceleration);
  UtilWriteUint32(c, (unsigned int)m_eVelocityMode);
  UtilWriteInt(c, m_boStarted);
  UtilWriteFloat(c, m_fDesiredRange);
  return CPropCharacter::UserFunction1(i_pParms);
}

int CPropDrivingOpponent::UserFunction2(void* i_pParms) {
  LoadGraphicStatus(nullptr);
  char** c = g_ppSaveDataPos;
  // Checked before any of the six values is read, so a short record leaves them unchanged and
  // returns 0 without holding the body.
  if (!UtilSaveDataFits(c, 6 * 4, true)) {
    bkPrintf("CPropDrivingOpponent: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  unsigned int mode = 0;
  UtilReadFloat(c, &m_fVelocity);
  UtilReadFloat(c, &m_fTargetVelocity);
  UtilReadFloat(c, &m_fAcceleration);
  UtilReadUint32(c, &mode);
  UtilReadInt(c, &m_boStarted);
  UtilReadFloat(c, &m_fDesiredRange);
  // The mode is read into a local first, so an out-of-range number never reaches the enum field.
  if (mode > EVELOCITYMODE_ACCELERATE) {
    bkPrintf("CPropDrivingOpponent: node %08x's record names speed mode %u, which is none; it drives at a fixed speed\n",
             crc, mode);
    mode = EVELOCITYMODE_FIXED;
  }
  m_eVelocityMode = (EVelocityMode)mode;
  const int result = CPropCharacter::UserFunction2(i_pParms);
  // Holds the body after a restore until Update sees that loading has finished.
  if (_TBBody* b = Body()) bcBodySetFlags(b, kHeldBodyFlag, kHeldBodyFlag);
  m_boReengageGravity = 1;
  return result;
}

CFWorldNode* NodeFactory_CPropDrivingOpponent() { return new ("File", 0, 0x1001) CPropDrivingOpponent(); }
