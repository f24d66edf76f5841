// Operations on an instance's node instances: posing at a frame (plain, by segment position, forced),
// the look-at, the additional position, orientation and scale, and the morph-target count.
#include <math.h>
#include <string.h>

#include "bActor/actor.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"

namespace {

// Poses an instance's node instances from an actor's animation at a frame, and adjusts single
// nodes on top of that. The frame setters all end in PoseAt, which finds the segment, takes each
// node's key record through RecordOf and writes the evaluated tracks into animState. The look-at
// turns a node's orientation there, while the additional position, orientation and scale go into
// its referenceMatrix instead. RecordOf gives null for a node the segment has no record for, and
// such a node keeps its position, scale and orientation.
const _TBActorAnimNode* RecordOf(const _TBActorAnimSegment* seg, const _TBActorNode* n) {
  if (!seg || !n || n->nodeIndex >= seg->noofNodes) return nullptr;
  return seg->animNode[n->nodeIndex];
}

// Key times count whole frames, while frames are passed in 1024ths. A lone key at time 5 is
// evaluated at 5120, its own time, whatever frame was asked for.
int TimeFor(int n, u16 keyTime, int frame) { return n == 1 ? keyTime * 1024 : frame; }

/// Poses the node instances from actor at frame; forced: locks and node flags are not consulted.
void PoseAt(_TBActorInstance* in, _TBActor* actor, unsigned int frame, bool forced) {
  _TBActorAnimSegment* seg = baGetAnimSegmentFromFrame(actor, (int)frame);
  // Recorded even when no segment holds the frame and nothing gets posed.
  in->targetFrame = (s32)frame;
  if (!seg || !actor) return;
  // The instance can override the locks of its nodes, but node flags still choose the tracks; only
  // forced skips both tests.
  const bool override = (in->flags & BACTORINSTFLAG_OVERRIDELOCKS) != 0;
  const int f = (int)frame;
  for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) {
    if (!forced && (ni->flags & BNODEINSTFLAG_LOCKED) && !override) continue;
    // Retargeting gives -1 to nodes without a counterpart in the source actor. The index refers to
    // the actor passed in, which need not be the instance's own.
    if (ni->animNode < 0 || ni->animNode >= actor->noofNodes) continue;
    _TBActorNode* n = actor->nodePtrs[ni->animNode];
    const _TBActorAnimNode* r = RecordOf(seg, n);
    // A direct pose ends any blend in progress on the node.
    ni->blendVal = 0.0f;
    if (r) {
      _TBAnimState& s = ni->animState;
      if ((forced || (n->flags & BACTORNODEFLAG_POSITION)) && r->positionKeys) {
        // A track with a key pointer but no keys keeps the old position, yet the flag bit below is
        // still raised. Scale and orientation follow the same pattern.
        if (r->noofPositionKeys)
          bEvalAnimTrack3(s.position, &n->positionQuantisationNode, r->noofPositionKeys, r->positionKeys,
                          TimeFor(r->noofPositionKeys, r->positionKeys[0].time, f));
        ni->flags |= 0x40;
      }
      if ((forced || (n->flags & BACTORNODEFLAG_SCALE)) && r->scaleKeys) {
        if (r->noofScaleKeys)
          bEvalAnimTrack3(s.scale, &n->scaleQuantisationNode, r->noofScaleKeys, r->scaleKeys,
                          TimeFor(r->noofScaleKeys, r->scaleKeys[0].time, f));
        ni->flags |= 0x100;
      }
      if ((forced || (n->flags & BACTORNODEFLAG_ORIENTATION)) && r->orientationKeys) {
        if (r->noofOrientationKeys)
          bEvalAnimTrack4(s.orientation, &n->orientationQuantisationNode, r->noofOrientationKeys, r->orientationKeys,
                          TimeFor(r->noofOrientationKeys, r->orientationKeys[0].time, f));
        ni->flags |= 0x80;
      }
    }
    _TBMorphHeader* morph = n->morphTargetData;
    // Morph keys hang on the node, not on the segment's record, so they are evaluated even when r
    // is null. Unless forced, the instance needs bit 0x200, which retargeting sets for suitable
    // headers.
    if (morph && morph->morpher.keys && morph->morpher.noofKeys && (forced || (ni->flags & 0x200))) {
      baEvalAnimTrackTarget3(ni->animState.morphWeights, ni->animState.targets, &morph->morpher, f);
      ni->flags |= 0x400;
    }
  }
}

int MorphTargetsBelow(_TBActorNodeInstance* first, bool ring) {
  // Finds the largest target count in the tree, not the sum: a node with 2 targets above a child
  // with 5 gives 5.
  int most = 0;
  _TBActorNodeInstance* n = first;
  do {
    if (n->actorNode && n->actorNode->morphTargetData && n->actorNode->morphTargetData->targets > most)
      most = n->actorNode->morphTargetData->targets;
    if (n->children) {
      const int below = MorphTargetsBelow(n->children, true);
      if (below > most) most = below;
    }
    // Without ring the loop runs once, which limits the search to the node and its descendants.
    // With ring the siblings must form a closed ring, since null is not tested.
    n = n->next;
  } while (ring && n != first);
  return most;
}

}  // namespace

void baSetActorInstanceFrame(_TBActorInstance* in, _TBActor* actor, unsigned int frame) { PoseAt(in, actor, frame, false); }

void baForceNodeInstanceFrame(_TBActorInstance* in, _TBActor* actor, unsigned int frame) { PoseAt(in, actor, frame, true); }

void baSetAnimSegmentFrame(_TBActorInstance* in, _TBActorAnimSegment* segment, float animPos) {
  if (!segment) return;
  // With a start of 1024, an end of 11264 and animPos 0.5, the frame is 6144. animPos is not
  // clamped, and the frame is looked up again among all the actor's segments, so values outside 0
  // to 1 can pose from another segment or not at all.
  const int frame = segment->startFrame + (int)(animPos * (float)(segment->endFrame - segment->startFrame));
  baSetActorInstanceFrame(in, segment->actor, (unsigned)frame);
}

void baNodeLookAtUnconstrained(_TBActorInstance* in, _TBActorNodeInstance* node, float* worldFocusPoint, float* refVector,
                               float t, float maxAngleFactor, unsigned int flags) {
  TBMatrix p, inv;
  // Builds the parent's world matrix from its stored nodeToLocalWorld, which must be up to date.
  // Its inverse brings the focus point into the space in which the node's position and orientation
  // are given.
  if (node->parent)
    bmGCMatMultiply44(p, in->objectToWorldNoScale, node->parent->nodeToLocalWorld);
  else
    memcpy(p, in->objectToWorldNoScale, sizeof(TBMatrix));
  bmVanillaMatInverseNonSingular(inv, p);
  float local[4] = {worldFocusPoint[0], worldFocusPoint[1], worldFocusPoint[2], 1.0f};
  bmGCMatMultiplyVector(inv, local);
  float dir[3] = {local[0] - node->animState.position[0], local[1] - node->animState.position[1],
                  local[2] - node->animState.position[2]};
  const float len = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  if (len > 0.0f)
    for (float& c : dir) c /= len;
  // The turn axis is the cross product of the direction to the focus and refVector; the angle
  // comes from their dot product. refVector is not normalised here, so it has to be of unit length
  // for that to hold.
  float axis[4] = {dir[1] * refVector[2] - dir[2] * refVector[1], dir[2] * refVector[0] - dir[0] * refVector[2],
                   dir[0] * refVector[1] - dir[1] * refVector[0], 0.0f};
  const float alen = sqrtf(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (alen > 0.0f)
    for (int k = 0; k < 3; ++k) axis[k] /= alen;
  const float k = dir[0] * refVector[0] + dir[1] * refVector[1] + dir[2] * refVector[2];
  // Rounding can push the dot product just past 1 or -1, where acosf gives no number, hence the
  // fixed angles there. maxAngleFactor scales the angle and is not a cap: 0.5 makes a turn of 90
  // degrees one of 45.
  axis[3] = maxAngleFactor * (k > 1.0f ? 0.0f : k < -1.0f ? 3.14159265f : acosf(k));
  float q[4];
  bmVanillaRotationToQuat(q, axis);
  // The start orientation is copied out because the slerp writes its result into the same field.
  float from[4];
  memcpy(from, node->animState.orientation, sizeof from);
  bmVanillaQuatSlerpApprox(node->animState.orientation, from, q, t);
  // The same bit PoseAt raises after writing an orientation.
  node->flags |= 0x80;
  if (flags & 1) bPrepActorNode(in, node, (flags & 2) ? 1 : 0);
}

void baSetAdditionalNodePosition(_TBActorNodeInstance* node, const float* pos, _TBActorInstance* in) {
  // Reads four floats, not three, and replaces the whole last row of the matrix.
  memcpy(node->referenceMatrix[3], pos, 4 * sizeof(float));
  if (in) in->flags &= ~BACTORINSTFLAG_PLAIN;
}

void baSetAdditionalNodeOrientation(_TBActorNodeInstance* node, const float* orientation, _TBActorInstance* in) {
  float q[4];
  memcpy(q, orientation, sizeof q);
  // For a soft bone, the rotation's axis is first turned by the bone's inverse reference matrix,
  // which needs a detour through axis and angle.
  if (node->actorNode && node->actorNode->type == BACTORNODETYPE_SOFTBONE) {
    float rot[4];
    bmVanillaQuatToRotation(rot, orientation);
    bmGCMatMultiply33Vector(node->actorNode->softBone.invBoneReference, rot);
    bmVanillaRotationToQuat(q, rot);
  }
  bmVanillaQuatToMatrix33(node->referenceMatrix, q);
  if (in) in->flags &= ~BACTORINSTFLAG_PLAIN;
}

void baSetActorNodeScale(_TBActorNodeInstance* node, const float* scale, _TBActorInstance* in) {
  // Clears the whole matrix, including an additional position or orientation set before. To
  // combine them, set the scale first.
  memset(node->referenceMatrix, 0, sizeof(TBMatrix));
  node->referenceMatrix[0][0] = scale[0];
  node->referenceMatrix[1][1] = scale[1];
  node->referenceMatrix[2][2] = scale[2];
  node->referenceMatrix[3][3] = 1.0f;
  if (in) in->flags &= ~BACTORINSTFLAG_PLAIN;
}

int baCountMorphTargets(_TBActorInstance* in, _TBActorNodeInstance* node) {
  if (!in || !in->actor) return 0;
  // A soft skin has one morph header for the whole actor, so the node argument has no effect here.
  if (in->actor->flags & BACTORFLAG_SOFTSKIN)
    return in->actor->softSkin.morphTargetData ? in->actor->softSkin.morphTargetData->targets : 0;
  if (node) return MorphTargetsBelow(node, false);
  return in->rootNodeInstance ? MorphTargetsBelow(in->rootNodeInstance, true) : 0;
}
