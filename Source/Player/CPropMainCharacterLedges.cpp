// The ledge probes: short rays into the landscape that tell whether the main character could hang
// from a wall top it falls past (a grab) or from the edge it walks towards (a drop), where the edge
// is, and whether it could shimmy along it. The Move and Jump states ask AllowLedgeSystem first.
#include <math.h>
#include <string.h>

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"

// The probes' fixed arguments: one result, the landscape only, and the character's own groups left out.
static const unsigned int kLedgeProbeExcludeMask = 0x80000u, kLedgeProbeExcludeGroups = 0xFFEC0000u;
// A top whose normal, seen across the wall, is nearer the vertical than 30 degrees allows a shimmy,
// nearer than 45 degrees a grab.
static const float kShimmyCos = 0.8660254f, kGrabCos = 0.70710677f;
// The grab: the reach of the wall probe, the height above it that must be open, the top probe.
static const float kWallReach = 80.0f, kAboveWall = 20.0f, kTopStep = 2.5f, kTopReach = 20.0f;
// Squared horizontal distance under which two wall hits are the same wall.
static const float kSameWallSq = 0.0001f;
// The hanging body: out from the wall, its room below the edge, its reach down.
static const float kHangOut = 10.0f, kHangReach = 120.0f;
// The lateral test: out from the wall, below the edge, to either side.
static const float kSideOut = 20.0f, kSideBelow = 70.0f, kSideHalfWidth = 30.0f;
// The drop: the ground probe, the step ahead, the ground-ahead probe, the heights above the feet.
static const float kGroundUp = 25.0f, kGroundReach = 50.0f, kDropAhead = 25.0f, kDropLift = 10.0f;
static const float kGroundAheadReach = 150.0f;
// The node's upward speed at which the character counts as rising.
static const float kRisingSpeed = 0.001f;

unsigned int LedgeProbeIntoLevel(const float* i_vStart, const float* i_vDirection, float* o_vImpact, float* o_vNormal) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return 0;
  CSweptVolumeCollisioninfo info;
  memset(&info, 0, sizeof info);
  const unsigned int hits = level->TraceRayIntoWorld(i_vStart, i_vDirection, &info, 1, nullptr, 1,
                                                     kLedgeProbeExcludeMask, kLedgeProbeExcludeGroups);
  if (!hits) return 0;
  memcpy(o_vImpact, info.xCollisionInfo.impact, 4 * sizeof(float));
  memcpy(o_vNormal, info.xCollisionInfo.normal, 4 * sizeof(float));
  return hits;
}

TLedgeProbe g_pxLedgeProbe = LedgeProbeIntoLevel;
int g_boAllowLedgeSystem = 0;

static unsigned int Probe(const float* start, const float* direction, float* impact, float* normal) {
  float scratchImpact[4], scratchNormal[4];
  return g_pxLedgeProbe(start, direction, impact ? impact : scratchImpact, normal ? normal : scratchNormal);
}

static void Set(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1.0f; }

/// v projected onto the plane of the normal (made unit first), then normalised.
static void ProjectAndNormalise(float* o_v, const float* i_v, const float* i_vNormal) {
  float n[4];
  bmVanillaVectorNorm(n, i_vNormal);
  n[3] = 1.0f;
  GetProjectionOfVectorOntoPlane(o_v, i_v, n);
  bmVanillaVectorNorm(o_v, o_v);
  o_v[3] = 1.0f;
}

unsigned int CPropMainCharacter::DetectLedgeShimmyType(float* vEdgeSurfaceNormal, float* vWallNormal) {
  float p[4];
  ProjectAndNormalise(p, vEdgeSurfaceNormal, vWallNormal);
  const float c = fabsf(p[1]);
  if (m_eCurrentGameType == EPSEGAMETYPE_PLATFORM && c > kShimmyCos) return ELEDGEGRABTYPE_SHIMMY;
  if (c > kGrabCos) return ELEDGEGRABTYPE_GRABONLY;
  return ELEDGEGRABTYPE_NOGRAB;
}

int CPropMainCharacter::CheckForLedgeGrabLateralCollision(float* vEdgePosition, float* vWallNormal) {
  const float* n = vWallNormal;
  const float side[3] = {-n[2], 0.0f, n[0]};
  float start[4], along[4];
  for (int k = 0; k < 3; ++k) {
    start[k] = vEdgePosition[k] + n[k] * kSideOut - side[k] * kSideHalfWidth;
    along[k] = side[k] * 2.0f * kSideHalfWidth;
  }
  start[1] -= kSideBelow;
  start[3] = along[3] = 1.0f;
  return Probe(start, along, nullptr, nullptr) ? 1 : 0;
}

int CPropMainCharacter::CheckForLedgeGrab(TLEDGEGRABDATA* data) {
  if (!data) return 0;
  if (movingTransform && movingTransform->velocityPer60th[1] >= kRisingSpeed) return 0;
  // A: the wall ahead at the test height.
  float reach[4] = {0.0f, 0.0f, -kWallReach, 1.0f};
  bmVanillaQuatRotateVector(data->qTestOrientation, reach);
  float start[4], wall[4];
  memcpy(start, data->vTestPosition, sizeof start);
  start[1] += data->fHeightOffset;
  if (!Probe(start, reach, wall, data->vWallNormal)) return 0;
  if (data->vWallNormal[1] > m_fLedgeGrabVerticalTolerance) return 0;
  // B: the wall must not go on above.
  start[1] += kAboveWall;
  float above[4];
  if (Probe(start, reach, above, nullptr)) {
    const float dx = above[0] - wall[0], dz = above[2] - wall[2];
    if (dx * dx + dz * dz < kSameWallSq) return 0;
  }
  // C: the top, a little in from the wall's face, and steep no more than 45 degrees across the wall.
  float in[4] = {0.0f, 0.0f, -kTopStep, 1.0f};
  bmVanillaQuatRotateVector(data->qTestOrientation, in);
  float top[4], topNormal[4];
  Set(start, wall[0] + in[0], wall[1] + kTopReach + in[1], wall[2] + in[2]);
  const float down[4] = {0.0f, -kTopReach, 0.0f, 1.0f};
  if (!Probe(start, down, top, topNormal)) return 0;
  const float* w = data->vWallNormal;
  const float edge[4] = {w[2], 0.0f, -w[0], 1.0f};  // (0, 1, 0) x the wall normal
  float across[4];
  ProjectAndNormalise(across, topNormal, edge);
  if (across[1] < kGrabCos) return 0;
  memcpy(data->vVerticalSurfaceNormal, topNormal, sizeof topNormal);
  static const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  bmVanillaDirectionToQuat(data->qVerticalSurfaceOrientation, data->vVerticalSurfaceNormal, up);
  data->un32LedgeGrabType = DetectLedgeShimmyType(data->vVerticalSurfaceNormal, data->vWallNormal);
  if (data->un32LedgeGrabType == ELEDGEGRABTYPE_NOGRAB) return 0;
  memcpy(data->vEdgePosition, top, sizeof top);
  // D: room to hang below the edge, down the wall's face.
  float hang[4], downFace[4];
  const float straightDown[4] = {0.0f, -1.0f, 0.0f, 1.0f};
  ProjectAndNormalise(downFace, straightDown, w);
  for (int k = 0; k < 3; ++k) hang[k] = top[k] + w[k] * kHangOut, downFace[k] *= kHangReach;
  hang[3] = 1.0f;
  if (Probe(hang, downFace, nullptr, nullptr)) return 0;
  return CheckForLedgeGrabLateralCollision(data->vEdgePosition, data->vWallNormal) ? 0 : 1;
}

int CPropMainCharacter::CheckForLedgeDrop(TLEDGEDROPDATA* data) {
  if (!data || !transform) return 0;
  const float* p = transform->position;
  // 1: the ground underfoot.
  float start[4], ground[4];
  Set(start, p[0], p[1] + kGroundUp, p[2]);
  const float down[4] = {0.0f, -kGroundReach, 0.0f, 1.0f};
  if (!Probe(start, down, ground, data->vVerticalSurfaceNormal)) return 0;
  // 2: the step ahead along the ground.
  float facing[4] = {0.0f, 0.0f, -1.0f, 1.0f};
  bmVanillaQuatRotateVector(transform->orientation, facing);
  float f[4], a[4];
  ProjectAndNormalise(f, facing, data->vVerticalSurfaceNormal);
  Set(a, f[0] * kDropAhead, f[1] * kDropAhead, f[2] * kDropAhead);
  // 3: no ground ahead within reach below the feet.
  Set(start, p[0] + a[0], p[1] + a[1] + kDropLift, p[2] + a[2]);
  const float deep[4] = {0.0f, -kGroundAheadReach, 0.0f, 1.0f};
  if (Probe(start, deep, nullptr, nullptr)) return 0;
  // 4: the way forward open.
  Set(start, p[0], p[1] + kDropLift, p[2]);
  if (Probe(start, a, nullptr, nullptr)) return 0;
  // 5: the edge, back towards the character just below the feet.
  Set(start, p[0] + a[0], p[1] + a[1] - kDropLift, p[2] + a[2]);
  float back[4], edge[4];
  Set(back, -a[0], -a[1], -a[2]);
  if (!Probe(start, back, edge, data->vWallNormal)) return 0;
  Set(data->vEdgePosition, edge[0], edge[1] + kDropLift, edge[2]);
  data->un32LedgeGrabType = DetectLedgeShimmyType(data->vVerticalSurfaceNormal, data->vWallNormal);
  if (data->vWallNormal[1] > m_fLedgeGrabVerticalTolerance || data->un32LedgeGrabType == ELEDGEGRABTYPE_NOGRAB) return 0;
  return CheckForLedgeGrabLateralCollision(data->vEdgePosition, data->vWallNormal) ? 0 : 1;
}
