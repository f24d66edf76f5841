// The follow camera: orbits its target within a distance band, a height band and a bearing
// tolerance, each corrected with frame-rate-independent smoothing; the second stick turns it and
// moves it in and out; a ray from the target keeps it in front of obstacles.
#include <math.h>
#include <string.h>

#include "bInput/input.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_DefaultVantorFollowCamera.h"
#include "bCollision/simulationQuery.h"

namespace {

const float kDegreesToRadians = 0.017453292f;
const float kPi = 3.14159265f;

// The positions in this table are the channel numbers given to StickRatio: 0 turns the camera, 1
// moves it in and out.
_TFInputChannelDesc followCamInputs[2] = {
    {"LeftRight", "Move camera left and right", 0x4, 0, 0, 0},
    {"MoveInOut", "Move camera in and out", 0x4, 0, 0, 0},
};
// The first value of each binding is its channel, and the entry with -1 ends the list, as no count
// of bindings is passed on.
_TFInputBindingDesc followCamInputBindings[3] = {
    {0, BIINPUT_GAMECUBE_X2, 0, 0},
    {1, BIINPUT_GAMECUBE_Y2, 0, 0},
    {-1, 0, 0, 0},
};

/// The per-frame blend of a smoothing factor: the same fraction of the error goes per second at any
/// frame rate.
float Blend(float lerp) { return lerp == 1.0f ? 1.0f : 1.0f - powf(1.0f - lerp, CFSystem::deltaTSeconds); }

/// A channel's value over its maximum.
float StickRatio(const CFController* c, int channel) {
  // A missing controller or channel reads as a centred stick, so the camera still follows without
  // any input.
  if (!c || !c->channels || channel >= c->fNoofActiveInputs || !c->channels[channel]) return 0.0f;
  const _TBIInputChannel* ch = c->channels[channel];
  return ch->maxValue ? (float)ch->value / (float)ch->maxValue : 0.0f;
}

/// The look-at point: the target's position, its local z offset turned by its orientation, and the
/// height offset.
void LookAtPoint(const CFTransform* target, const _TFEFVantorFollowCameraPSD& p, float* g) {
  // targetOffsetZ turns with the target, whereas targetOffsetY is added afterwards along the
  // world's y axis, so a tilted target does not swing the height offset sideways.
  float offset[4] = {0.0f, 0.0f, p.targetOffsetZ, 0.0f};
  bmVanillaQuatRotateVector(target->orientation, offset);
  for (int i = 0; i < 3; ++i) g[i] = target->position[i] + offset[i];
  g[1] += p.targetOffsetY;
  g[3] = 1.0f;
}

}  // namespace

CFWorldNodeFollowCamera::CFWorldNodeFollowCamera() : targetTransform(nullptr), controller(nullptr) {
  memset(targetPosition, 0, sizeof targetPosition);
  targetPosition[3] = 1.0f;
  pollFlags.update = 1;
}

CFWorldNodeFollowCamera::~CFWorldNodeFollowCamera() {
  if (targetTransform) targetTransform->Release(EFREFTYPE_HARD);
  targetTransform = nullptr;
  if (controller) controller->Release();
  controller = nullptr;
}

void CFWorldNodeFollowCamera::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeCamera::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  // Created once only; a repeated fix-up keeps the existing controller.
  if (!controller) {
    controller = dynamic_cast<CFController*>(feCreateClass("CFController"));
    if (controller) controller->CreateControllerMap(0, 2, followCamInputs, followCamInputBindings);
  }
  if (camera) camera->SetTransform(GetSafeTransform());
  CECDefaultVantorFollowCamera* ec = dynamic_cast<CECDefaultVantorFollowCamera*>(entityClass);
  if (!ec) return;
  // A CRC of 0 means no target. The result is stored in the entity class, where Update looks to
  // see whether the target's transform has been replaced.
  CFWorldNode* target = worldPtr && ec->fVantorFollowCameraPSD.target.nodeCrc ? worldPtr->FindNodeByCrc(ec->fVantorFollowCameraPSD.target.nodeCrc, nullptr, 1) : nullptr;
  ec->fVantorFollowCameraPSD.target.nodePtr = target;
  if (!target || !target->transform) return;
  if (targetTransform) targetTransform->Release(EFREFTYPE_HARD);
  targetTransform = target->transform;
  targetTransform->AddRef(EFREFTYPE_HARD);
  // Starting at the true look-at point keeps the first smoothed update from sweeping in from the
  // origin set by the constructor.
  LookAtPoint(targetTransform, ec->fVantorFollowCameraPSD, targetPosition);
}

// The camera's present place is read from transform and its new one written to nextTransform.
// Distance, bearing and height are corrected separately, then joined into one position that the
// ray test may shorten.
void CFWorldNodeFollowCamera::Update() {
  if (controller) controller->Update();
  CECDefaultVantorFollowCamera* ec = dynamic_cast<CECDefaultVantorFollowCamera*>(entityClass);
  // Without a target or tuning the camera stays where it is, but the base update still has to run.
  if (!targetTransform || !ec || !transform || !nextTransform) {
    CFWorldNode::Update();
    return;
  }
  const _TFEFVantorFollowCameraPSD& p = ec->fVantorFollowCameraPSD;
  // The target node may have been given another transform since the fix-up, so the held reference
  // moves over to the new one.
  if (p.target.nodePtr && p.target.nodePtr->transform && p.target.nodePtr->transform != targetTransform) {
    targetTransform->Release(EFREFTYPE_HARD);
    targetTransform = p.target.nodePtr->transform;
    targetTransform->AddRef(EFREFTYPE_HARD);
  }

  // The look-at point.
  float g[4];
  LookAtPoint(targetTransform, p, g);
  if (p.targetLerp == 1.0f)
    memcpy(targetPosition, g, sizeof g);
  else
    bmVanillaVectorLerp(targetPosition, targetPosition, g, Blend(p.targetLerp));
  float up[4];
  bmVanillaQuatToUpVector(up, targetTransform->orientation);
  // A limit of 0.2 allows a tilt of about 78 degrees. Beyond that the heading says little about
  // where the target faces, so the bearing is then left uncorrected.
  const bool upright = up[1] > 0.2f;

  // Distance within its band.
  const float inOut = StickRatio(controller, 1);
  const float dx = transform->position[0] - targetPosition[0];
  const float dz = transform->position[2] - targetPosition[2];
  // The distance is horizontal only. Full stick changes it by 2 percent per sixtieth of a second,
  // so 10 becomes 10.2 in one such frame.
  float d = sqrtf(dx * dx + dz * dz) * (1.0f + CFSystem::deltaT60ths * 0.02f * inOut);
  // With positionLerp 0.75, a half-second frame gives 1 - 0.25^0.5 = 0.5. Two of those leave a
  // quarter of the error, the same as one frame of a full second.
  const float positionBlend = Blend(p.positionLerp);
  // Only the part outside the band is corrected: with a maximum of 10 and a blend of 0.5, a
  // distance of 14 becomes 12. Inside the band the distance is left alone.
  if (d > p.maximumDistance)
    d += (p.maximumDistance - d) * positionBlend;
  else if (d < p.minimumDistance)
    d += (p.minimumDistance - d) * positionBlend;

  // Bearing within its tolerance of the target's heading.
  float theta = atan2f(dx, dz) + CFSystem::deltaTSeconds * kPi * StickRatio(controller, 0);
  if (upright) {
    float ex, heading, ez;
    bmVanillaQuatToEulerYXZ(targetTransform->orientation, &ex, &heading, &ez);
    // delta is the signed shortest way from the present bearing to the wanted one. With a
    // tolerance of 20 degrees, a delta of 50 and a full blend, the camera turns 30 degrees and
    // stops at the edge of the tolerance.
    const float delta = bmVanillaFindShortestAngleSigned(theta, heading - p.angleOffset * kDegreesToRadians);
    const float tau = p.angleTolerance * kDegreesToRadians;
    const float a = Blend(p.angleLerp);
    if (delta > tau)
      theta += (delta - tau) * a;
    else if (delta < -tau)
      theta += (delta + tau) * a;
  }

  // Height within its tolerance.
  const float wanted = targetPosition[1] + p.verticalOffset + CFSystem::deltaT60ths * 5.0f * inOut;
  float y = transform->position[1];
  // Positive when the camera is too high. With a tolerance of 1, an error of 3 and a blend of 0.5,
  // the camera drops by 1.
  const float e = y - wanted;
  if (e > p.verticalTolerance)
    y -= (e - p.verticalTolerance) * positionBlend;
  else if (e < -p.verticalTolerance)
    y -= (e + p.verticalTolerance) * positionBlend;

  float next[4] = {targetPosition[0] + d * sinf(theta), y, targetPosition[2] + d * cosf(theta), 1.0f};
  targetPosition[3] = 1.0f;

  // In front of whatever lies between the target and the camera.
  CFMode_World* world = sector ? sector->world : nullptr;
  if (world && world->worldSector) {
    float dir[4] = {next[0] - targetPosition[0], next[1] - targetPosition[1], next[2] - targetPosition[2], 0.0f};
    // A mesh may give a record for each of the four collisions a body is allowed.
    _TBCollision hit[4];
    memset(hit, 0, sizeof hit);
    TBSimRayTestParams params;
    bcSimRayTestParamsReset(&params);
    params.flags = 0x103;
    params.maxCollisionsPerBody = 4;
    params.collisionInfo = hit;
    // Only the first record is used, and the camera is placed exactly at its impact point.
    if (world->worldSector->CheckRayCollisions(targetPosition, dir, &params, nullptr, nullptr, p.target.nodePtr))
      for (int i = 0; i < 3; ++i) next[i] = hit[0].impact[i];
  }
  for (int i = 0; i < 3; ++i) nextTransform->position[i] = next[i];
  nextTransform->position[3] = 1.0f;
  // The position has to be in place before this call, since the direction to the target depends on
  // it.
  nextTransform->SetLookAt(targetPosition, 0.0f);
  CFWorldNode::Update();
}

// Snaps the camera into place by running one ordinary Update with full blends, no tolerances and a
// single allowed distance. A band of 4 to 10 collapses to 7, for example.
void CFWorldNodeFollowCamera::Reset() {
  CECDefaultVantorFollowCamera* ec = dynamic_cast<CECDefaultVantorFollowCamera*>(entityClass);
  if (!ec) return;
  _TFEFVantorFollowCameraPSD& p = ec->fVantorFollowCameraPSD;
  // The tuning is changed in the entity class itself, because Update reads it from there. Every
  // field altered below must therefore be put back after the call.
  const _TFEFVantorFollowCameraPSD saved = p;
  p.targetLerp = p.positionLerp = p.angleLerp = 1.0f;
  p.minimumDistance = p.maximumDistance = (saved.minimumDistance + saved.maximumDistance) * 0.5f;
  p.verticalTolerance = p.angleTolerance = 0.0f;
  Update();
  p.targetLerp = saved.targetLerp, p.positionLerp = saved.positionLerp, p.angleLerp = saved.angleLerp;
  p.minimumDistance = saved.minimumDistance, p.maximumDistance = saved.maximumDistance;
  p.verticalTolerance = saved.verticalTolerance, p.angleTolerance = saved.angleTolerance;
}
