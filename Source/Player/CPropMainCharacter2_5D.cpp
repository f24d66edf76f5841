// The side-on (2.5D) movement: the character runs along the level's track spline. Its speed along the
// stored track direction becomes the track's speed, the track point pulls it back onto the spline,
// walls stop the track and step it back through a short history of free places, scripted skids take
// over the speed, and jump pads throw the character along an arc to a later point of the track.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "CPropMainCharacter.h"
#include "Effects/Graphics.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CSplineManager.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "qexp_Set2_5DSkid.h"

/// Closer to the giant boss than this, the character sweats.
static const float SWEAT_DISTANCE_2_5D = 1000.0f;
static const float kSweatSeconds = 0.2f;
static const float kPi = 3.14159265f;
static const float kCos45 = 0.70710678f;
// The track is stepped this far back (or on) a frame while a wall holds it.
static const float kWallStepBack = 2.0f;
// The character is pulled back by half its distance from the track each sixtieth.
static const float kPullPerSixtieth = 0.5f;
static const float kStillSpeed = 0.1f;
// A jump pad's flight lasts 1 / 0.8 seconds.
static const float kLaunchRate = 0.8f;

/// acos with its argument brought into [-1, 1].
static float ClampedAcos(float i_fCosine) {
  if (i_fCosine > 1.0f) return 0.0f;
  if (i_fCosine < -1.0f) return kPi;
  return acosf(i_fCosine);
}

static float HorizontalLength(const float* v) { return sqrtf(v[0] * v[0] + v[2] * v[2]); }

void CPropMainCharacter::LimitInput2_5D(float* io_vDirection) {
  const float x = io_vDirection[0], z = io_vDirection[2];
  if (fabsf(x) > fabsf(z)) {
    const float length = std::min(1.0f, sqrtf(x * x + z * z));
    io_vDirection[0] = x < 0.0f ? -length : length;
  }
  io_vDirection[2] = 0.0f;
}

void CPropMainCharacter::GetSplineForwardDirection(float* io_qDirection, int i_nForcedDirection) {
  CSplineManager* track = m_pxSplineTravelManager;
  if (!track) return;
  track->GetCurrentSplinePosition(m_vSplinePosition, io_qDirection);
  const CSplineManager* current = track->GetCurrentSpline();
  const int forwardTravel = current ? current->m_bForwardTravel : track->m_bForwardTravel;
  if (i_nForcedDirection == -1 || (!forwardTravel && i_nForcedDirection != 1)) QuatYAdd(io_qDirection, kPi);
}

/// The newest history entry replaced by the older one.
static void DropNewestHistory(CPropMainCharacter* c) {
  memcpy(c->m_vLastSplinePos[0], c->m_vLastSplinePos[1], sizeof c->m_vLastSplinePos[0]);
  memcpy(c->m_vLastSplineOri[0], c->m_vLastSplineOri[1], sizeof c->m_vLastSplineOri[0]);
  c->m_fLastSplinePosTime[0] = c->m_fLastSplinePosTime[1];
}

/// A wall stops the track: it goes back to the newest free time, then to the older one, then by two
/// units a frame, away from the wall.
static void HoldTrackAtWall(CPropMainCharacter* c, CSplineManager* track) {
  float* times = c->m_fLastSplinePosTime;
  const float now = track->m_fTValue;
  const bool front = c->m_boWallContactFront != 0;
  if ((front && times[0] > now) || (!front && times[0] < now)) times[0] = times[1] = now;
  if (now == times[0]) {
    if (now == times[1]) {
      times[0] = times[1] = times[0] + (front ? -kWallStepBack : kWallStepBack);
    } else {
      DropNewestHistory(c);
    }
  }
  track->m_fTValue = times[0];
}

void CPropMainCharacter::Update2_5D(int i_boSetVelocity) {
  CSplineManager* track = m_pxSplineTravelManager;
  if (!track || !transform) return;
  const float dt60 = CFSystem::deltaT60ths;
  const float* position = transform->position;
  // 1.
  if (character)
    for (int k = 0; k < 3; ++k) m_vLastVel[k] = character->inputVelocity[k] / 60.0f;
  // 2. The crush test's block counts as a wall behind.
  if (m_boStopPlayerBackWalking) {
    m_boInContactWithWall = 1;
    m_boWallContactFront = 0;
  }
  // 3.
  if (CPropGiantNimbrelBoss* boss = g_globalData.m_pxGiantNimbrel) {
    CFWorldNode* bossNode = dynamic_cast<CFWorldNode*>(boss);
    if (bossNode && bossNode->transform &&
        bmVanillaVectorSquaredDistance(position, bossNode->transform->position) < SWEAT_DISTANCE_2_5D * SWEAT_DISTANCE_2_5D)
      m_fSweatTimer = kSweatSeconds;
  }
  // 4.
  float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  track->GetCurrentSplinePosition(m_vSplinePosition, q);
  // 5, 6.
  if (m_boLaunched) {
    ProcessJumpPad2_5D();
    return;
  }
  if (m_xStates.xGrab.IsActive()) {
    track->SetSpeed(0.0f);
    return;
  }
  // 7. The velocity: the body's, or the drift towards the track point.
  float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (i_boSetVelocity) {
    for (int k = 0; k < 3; ++k)
      v[k] = (character ? (character->baseVelocity[k] + character->extraVelocity[k]) / 60.0f : 0.0f) +
             m_vMovementVelocity60ths[k];
  } else {
    const float pull = powf(kPullPerSixtieth, dt60);
    for (int k = 0; k < 3; ++k) v[k] = (position[k] - m_vSplinePosition[k]) * pull;
  }
  // 8. Minus the velocity's part along the stored track direction.
  const float horizontal = HorizontalLength(v);
  const float flat[4] = {v[0], 0.0f, v[2], 1.0f};
  const float angle = horizontal > 0.0f && HorizontalLength(m_vCurrentOrientation) > 0.0f
                          ? bmVanillaAngleBetweenVectors(flat, m_vCurrentOrientation)
                          : kPi * 0.5f;
  m_fHorizVelocity = -horizontal * cosf(angle);
  // 9.
  float s = 0.0f;
  if (m_boInContactWithWall)
    HoldTrackAtWall(this, track);
  else
    s = m_fHorizVelocity * 60.0f;
  // 10. A scripted skid governs the speed by its level.
  if (m_xSkidLevel.m_value != 0.0f || m_xSkidLevel.m_valueAim != 0.0f) {
    float target;
    if (OnGround(nullptr, nullptr)) {
      const float a = 0.5f * m_fSkidSpeed, b = 1.5f * m_fSkidSpeed;
      target = std::clamp(m_fSkidSpeed + s, std::min(a, b), std::max(a, b));
      m_boDoneFirstSkid = 1;
    } else {
      const float b = 1.5f * m_fSkidSpeed;
      target = std::clamp(2.0f * s, std::min(0.0f, b), std::max(0.0f, b));
    }
    if (m_boDoneFirstSkid) m_xSkidLevel.Update(dt60);
    const float step = 2.0f * fabsf(m_fSkidSpeed) * CFSystem::deltaTSeconds;
    if (target - m_fCurrSkidSpeed > step)
      m_fCurrSkidSpeed += step;
    else if (m_fCurrSkidSpeed - target > step)
      m_fCurrSkidSpeed -= step;
    else
      m_fCurrSkidSpeed = target;
    const float level = m_xSkidLevel.m_value;
    s = s * (1.0f - level) + m_fCurrSkidSpeed * level;
  } else if (horizontal < kStillSpeed) {
    s = 0.0f;
  }
  // 11.
  track->SetSpeed(s);
  if (CSplineManager* current = track->GetCurrentSpline()) m_fSplineTime = current->m_fCurrentTime;
  // 12. The pull back onto the track.
  const float pull = powf(kPullPerSixtieth, dt60);
  const float d[4] = {(m_vSplinePosition[0] - position[0]) * pull, 0.0f, (m_vSplinePosition[2] - position[2]) * pull, 1.0f};
  float input[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (i_boSetVelocity) {
    input[1] = 1.0f;
    if (HorizontalLength(d) >= 1.0f) input[0] = d[0] * 60.0f, input[2] = d[2] * 60.0f;
  }
  Character_SetInputVelocity(input, 0);
  // 13, 14.
  bmVanillaQuatToDirection(m_vCurrentOrientation, q, nullptr);
  if (!m_boInContactWithWall) {
    memcpy(m_vLastSplinePos[1], m_vLastSplinePos[0], sizeof m_vLastSplinePos[0]);
    memcpy(m_vLastSplineOri[1], m_vLastSplineOri[0], sizeof m_vLastSplineOri[0]);
    m_fLastSplinePosTime[1] = m_fLastSplinePosTime[0];
    memcpy(m_vLastSplinePos[0], position, sizeof m_vLastSplinePos[0]);
    memcpy(m_vLastSplineOri[0], m_vCurrentOrientation, sizeof m_vLastSplineOri[0]);
    m_fLastSplinePosTime[0] = track->m_fTValue;
  }
  // 15.
  m_boInContactWithWall = 0;
  m_vCurrentOrientation[1] = 0.0f;
}

int CPropMainCharacter::Level2_5DContactCallback(_TBSimulation*, _TBBody* i_pxBody, _TBBody* i_pxBody2,
                                                 _TBSimulationContact* i_pCollisionInfoArray, int i_nCollisions) {
  CPropMainCharacter* c = nullptr;
  CPropBase* other = nullptr;
  CollisionSides(i_pxBody, i_pxBody2, &c, &other);
  if (!c) return 1;
  _TBBody* own = c->Body();
  _TBSimulationContact* contact = i_pCollisionInfoArray;
  for (int i = 0; i < i_nCollisions && contact; ++i, contact = contact->next) {
    float n[4];
    memcpy(n, contact->collision.normal, sizeof n);
    if (contact->body2 == own)
      for (int k = 0; k < 3; ++k) n[k] = -n[k];
    // A wall is a surface within 45 degrees of vertical (|acos(n.y) - pi/2| < pi/4); exactly 45 degrees
    // is not. Tested on the cosine itself, where acos would round either way at the boundary.
    const float up = std::clamp(n[1], -1.0f, 1.0f);
    if (!(fabsf(up) < kCos45)) continue;
    c->m_boInContactWithWall = 1;
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (c->m_pxSplineTravelManager) c->m_pxSplineTravelManager->GetCurrentSplinePosition(nullptr, q);
    float f[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatRotateVector(q, f);
    c->m_boWallContactFront = ClampedAcos(f[0] * n[0] + f[1] * n[1] + f[2] * n[2]) >= kPi * 0.5f ? 1 : 0;
  }
  return 1;
}

void CPropMainCharacter::ProcessJumpPad2_5D() {
  if (!nextTransform) return;
  float* at = nextTransform->position;
  bmVanillaVectorLerp(at, m_vLaunchStartPos, m_vLaunchEndPos, m_fLaunchCycle);
  at[3] = 1.0f;
  m_fLaunchCycle += CFSystem::deltaTSeconds * kLaunchRate;
  memcpy(nextTransform->orientation, m_qLaunchAngle, sizeof m_qLaunchAngle);
  at[1] += bmVanillaSinApprox(kPi * m_fLaunchCycle) * m_fDistance * 0.5f;
  nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
  memcpy(m_vLastSplinePos[1], m_vLastSplinePos[0], sizeof m_vLastSplinePos[0]);
  memcpy(m_vLastSplinePos[0], at, sizeof m_vLastSplinePos[0]);
  if (m_fLaunchCycle < 1.0f) return;
  // Landed: the history starts again at the landing point.
  m_boLaunched = 0;
  if (CECMainCharacter* info = MainCharacterInfo()) UtilSwitchOffEffectRecursive(info->jumpPadEffect.Node(), 0, 0, 0);
  bmVanillaQuatToDirection(m_vCurrentOrientation, m_qLaunchEndOri, nullptr);
  const float* here = transform ? transform->position : at;
  for (int i = 0; i < 2; ++i) {
    memcpy(m_vLastSplinePos[i], here, sizeof m_vLastSplinePos[i]);
    memcpy(m_vLastSplineOri[i], m_vCurrentOrientation, sizeof m_vLastSplineOri[i]);
    m_fLastSplinePosTime[i] = m_fLandTime;
  }
  if (CSplineManager* track = m_pxSplineTravelManager) {
    track->ResetSplineTime(m_fLandTime);
    track->GetCurrentSplinePosition(m_vSplinePosition, nullptr);
  }
  m_boInContactWithWall = 0;
  if (m_boSaveMinimum) m_fMinimumTime = m_fLandTime;
}

void Set2_5DSkid(CFFunctionActionParms* parms) {
  CFSet2_5DSkid* b = static_cast<CFSet2_5DSkid*>(parms);
  CPropMainCharacter* one = g_globalData.m_axMainCharacters[0];
  if (!one || !b) return;
  one->m_fSkidSpeed = b->skidSpeed;
  float aim = b->enableSkid ? 1.0f : 0.0f;
  const CSplineManager* track = one->m_pxSplineTravelManager;
  const CSplineManager* current = track ? track->GetCurrentSpline() : nullptr;
  const int forward = current ? current->m_bForwardTravel : 1;
  if ((b->skidSpeed < 0.0f && forward) || (b->skidSpeed > 0.0f && !forward)) aim = 1.0f - aim;
  one->m_xSkidLevel.m_valueAim = aim;
  if (aim != 0.0f) {
    one->m_fCurrSkidSpeed = 0.0f;
    one->m_boDoneFirstSkid = 0;
  }
}
