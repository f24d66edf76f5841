// The maths helpers over actor nodes and world nodes (see UtilMaths.h).
#include <string.h>

#include "UtilMaths.h"
#include "bActor/actorInstance.h"
#include "bCollision/colPrims.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeSimulation.h"

// Each ray test of UtilAltitude reuses this array, so read the results before the next call.
_TBCollision g_axAltitudeCollInfo[4];

// Solves for the local rotation by conjugates. The product is P times the conjugate of the wanted
// rotation W; its own conjugate is W times the conjugate of P, which cancels the parent's turn.
// With P the identity, local comes out as W. Only the animation state's orientation is written,
// not the node's matrices.
void SetNodesWorldOrientation(_TBActorInstance* i_actorInstance, _TBActorNodeInstance* i_nodeInstance,
                              const float* i_nodeWorldOrientation) {
  if (!i_actorInstance || !i_nodeInstance || !i_nodeWorldOrientation) return;
  // P: the orientation the node's parent space has in the world.
  TBMatrix parentToWorld;
  if (i_nodeInstance->parent)
    bmGCMatMultiply44(parentToWorld, i_actorInstance->objectToWorld, i_nodeInstance->parent->nodeToLocalWorld);
  else
    memcpy(parentToWorld, i_actorInstance->objectToWorld, sizeof(TBMatrix));
  float parent[4], desiredConjugate[4], product[4];
  bmVanillaMatrixToQuat(parent, parentToWorld);
  desiredConjugate[0] = -i_nodeWorldOrientation[0];
  desiredConjugate[1] = -i_nodeWorldOrientation[1];
  desiredConjugate[2] = -i_nodeWorldOrientation[2];
  desiredConjugate[3] = i_nodeWorldOrientation[3];
  bmVanillaQuatMultiply(product, parent, desiredConjugate);
  QuatNormSafe(product, product);
  float* local = i_nodeInstance->animState.orientation;
  local[0] = -product[0];
  local[1] = -product[1];
  local[2] = -product[2];
  local[3] = product[3];
}

CFWorldNode* FindChildNodeOfECType(CFWorldNode* pxNode, int nType) {
  CFWorldNode* first = pxNode ? pxNode->children : nullptr;
  if (!first) return nullptr;
  // Siblings form a ring, so the walk ends on coming back to the first child, or at a null link.
  CFWorldNode* child = first;
  do {
    if (child->entityClass && child->entityClass->classEnum == nType) return child;
    child = child->next;
  } while (child && child != first);
  return nullptr;
}

float UtilAltitude(const float* i_vPosition, CFWorldSector* i_pxSector, unsigned int i_nCollisionGroups,
                   unsigned int i_nExcludeGroups, float i_fDistanceToCheck, CFWorldNode* i_pxExcludeNode) {
  if (!i_vPosition || !i_pxSector) return UTIL_ALTITUDE_NONE;
  // Starting 50 units up also finds a surface somewhat above the position, which gives a negative
  // altitude. For y = 10 and a distance of 100 the ray runs from 60 down to -90; a hit at 4
  // returns 6, one at 30 returns -20.
  float start[4] = {i_vPosition[0], i_vPosition[1] + 50.0f, i_vPosition[2], 1.0f};
  float dir[4] = {0.0f, -(i_fDistanceToCheck + 50.0f), 0.0f, 0.0f};
  TBSimRayTestParams params;
  memset(&params, 0, sizeof params);
  params.flags = 0x107u;
  // Equal to the length of g_axAltitudeCollInfo; change the two together.
  params.maxCollisionsPerBody = 4;
  params.collisionGroups = i_nCollisionGroups;
  params.excludeGroups = i_nExcludeGroups;
  params.collisionInfo = g_axAltitudeCollInfo;
  if (!i_pxSector->CheckRayCollisions(start, dir, &params, nullptr, nullptr, i_pxExcludeNode)) return UTIL_ALTITUDE_NONE;
  return i_vPosition[1] - g_axAltitudeCollInfo[0].impact[1];
}

void EvaluateSpline(CFSplineTransform* i_pxSplineTransform, float i_tValue) {
  CFSplineTransform* st = i_pxSplineTransform;
  if (!st) return;
  // Set before the spline is tested, so t is updated even for a transform without a spline.
  st->t = i_tValue * st->splineDelta;
  CFWorldNodeSpline* spline = st->spline;
  if (!spline) return;
  spline->EvalSpline(st->position, &st->rollRadians, st->t, st->posMode, st->loopMode, 1, nullptr);
  if (st->flags.orientation) {
    float other[4] = {0.0f, 0.0f, 0.0f, 1.0f}, direction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float* p = st->position;
    // All three branches make direction point against the travel: position minus a point ahead, or
    // a point behind minus position. Keep the operand order when changing a branch, or the object
    // turns round.
    if (st->posMode != EPSEEVALSPLINEPOSITION_BYDISTANCE) {
      spline->EvalSpline(other, nullptr, st->t + 0.05f, st->posMode, st->loopMode, 1, nullptr);
      for (int i = 0; i < 3; ++i) direction[i] = p[i] - other[i];
    } else if (st->t + 10.0f >= spline->length && st->loopMode == EPSEEVALSPLINELOOPMODE_CLAMP) {
      // Ahead would be past the end, where the clamped point stays put: look back instead.
      const float back = st->t - 5.0f < 0.0f ? 0.0f : st->t - 5.0f;
      spline->EvalSpline(other, nullptr, back, st->posMode, st->loopMode, 1, nullptr);
      for (int i = 0; i < 3; ++i) direction[i] = other[i] - p[i];
    } else {
      spline->EvalSpline(other, nullptr, st->t + 5.0f, st->posMode, st->loopMode, 1, nullptr);
      for (int i = 0; i < 3; ++i) direction[i] = p[i] - other[i];
    }
    // A spline of no extent gives no direction; the orientation is then left as it was.
    if (direction[0] != 0.0f || direction[1] != 0.0f || direction[2] != 0.0f)
      bmVanillaDirectionToQuat(st->orientation, direction, -st->rollRadians);
  }
  // Set in either case, because the position has changed even when the orientation has not.
  st->flags.dirtyTransform = 1;
}
