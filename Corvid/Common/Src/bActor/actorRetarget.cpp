// Retargeting (another actor's animation or mesh for an instance), the environment-map texture
// matrices, and the stencil-shadow entry points.
#include <math.h>
#include <string.h>

#include "bActor/actor.h"
#include "bActor/actorStencil.h"
#include "bDisplay/display.h"
#include "bMaths/matrix.h"

// Lets an instance play another actor's animation or wear its mesh, builds the texture matrices
// for environment maps, and switches stencil shadows. baRetargetActorAnimation matches nodes by
// crc, stores the source's node indices in animNode and sets a starting pose; baRetargetActorMesh
// pairs the two trees by position instead and replaces the instance's actor.
// baInitEnvTextureMatrix has to run before baSetEnvTextureMatrixForSpecular, which multiplies by
// the default matrix it builds.
TBMatrix bDefaultEnvTextureMatrix;
// The matrix in effect: a copy of the default until the specular function replaces it.
TBMatrix bEnvTextureMatrix;

namespace {

const _TBActorAnimNode* RecordOf(const _TBActorAnimSegment* seg, const _TBActorNode* n) {
  if (!seg || !n || n->nodeIndex >= seg->noofNodes) return nullptr;
  return seg->animNode[n->nodeIndex];
}

_TBActorNode* SourceNode(_TBActor* source, u32 crc) {
  // A linear search in which the first node with the crc wins, should two share it.
  for (int i = 0; i < source->noofNodes; ++i)
    if (source->nodePtrs[i]->crc == crc) return source->nodePtrs[i];
  return nullptr;
}

void MorphFlags(_TBActorNodeInstance* ni, const _TBActorNode* own, const _TBActorNode* s) {
  // The instance's own morph header takes precedence, and the source's counts only if there is
  // none. The bits are only raised here, never cleared.
  const _TBMorphHeader* m = own && own->morphTargetData ? own->morphTargetData.get() : s ? s->morphTargetData.get() : nullptr;
  if (m && (m->flags & 2)) ni->flags |= 0x200 | 0x800;
}

}  // namespace

void baRetargetActorAnimation(_TBActor* source, _TBActorInstance* dest) {
  if (!source || !dest) return;
  // Each actor's first frame supplies the starting pose. If either has no segment, the instance is
  // left as it was.
  int sFrame = 0, oFrame = 0;
  _TBActorAnimSegment* sSeg = baGetFirstFrame(source, &sFrame);
  _TBActorAnimSegment* oSeg = baGetFirstFrame(dest->actor, &oFrame);
  if (!sSeg || !oSeg) return;
  if (dest->actor->noofNodes)
    for (_TBActorNodeInstance* ni = dest->rootNodeInstance; ni; ni = ni->nextInList) {
      _TBActorNode* own = ni->actorNode;
      _TBActorNode* s = SourceNode(source, ni->crc);
      if (!s) {
        // A node the source does not know is locked, so that ordinary posing leaves it in its
        // starting pose. EXTERNAL stays set only if the actor's own node is locked as well.
        ni->flags |= BNODEINSTFLAG_LOCKED;
        ni->flags &= ~(u32)BNODEINSTFLAG_EXTERNAL;
        if (own && (own->flags & BACTORNODEFLAG_LOCKED)) ni->flags |= BNODEINSTFLAG_EXTERNAL;
      } else {
        ni->flags &= ~(u32)(BNODEINSTFLAG_EXTERNAL | BNODEINSTFLAG_LOCKED);
        // 0x5C0 is 0x400, 0x100, 0x80 and 0x40 together, the bits that posing raises for morph,
        // scale, orientation and position. Node flags are merged straight in, which relies on both
        // flag sets using the same bit for LOCKED.
        ni->flags |= 0x5C0 | s->flags | (own ? own->flags : 0);
        if (ni->flags & BNODEINSTFLAG_LOCKED) ni->flags |= BNODEINSTFLAG_EXTERNAL;
        MorphFlags(ni, own, s);
      }
      // The rest pose: positions stay the instance's own unless the source animates them.
      _TBAnimState& st = ni->animState;
      const _TBActorAnimNode* sr = s ? RecordOf(sSeg, s) : nullptr;
      const _TBActorAnimNode* orr = RecordOf(oSeg, own);
      // A single source key does not count as animating the position, so the instance keeps its
      // own bone lengths. Scale and orientation below accept a single source key.
      if (sr && sr->positionKeys && sr->noofPositionKeys > 1) {
        bEvalAnimTrack3(st.position, &s->positionQuantisationNode, sr->noofPositionKeys, sr->positionKeys, sFrame);
      } else if (orr && orr->positionKeys && orr->noofPositionKeys) {
        // Keys are decoded with the quantisation of the node they belong to: own for the
        // instance's keys, s for the source's. Mixing the two would give wrong values.
        bEvalAnimTrack3(st.position, &own->positionQuantisationNode, orr->noofPositionKeys, orr->positionKeys,
                        orr->noofPositionKeys == 1 ? orr->positionKeys[0].time * 1024 : oFrame);
      } else {
        st.position[0] = st.position[1] = st.position[2] = 0.0f;
      }
      if (sr && sr->scaleKeys && sr->noofScaleKeys) {
        bEvalAnimTrack3(st.scale, &s->scaleQuantisationNode, sr->noofScaleKeys, sr->scaleKeys,
                        sr->noofScaleKeys == 1 ? sr->scaleKeys[0].time * 1024 : sFrame);
      } else if (orr && orr->scaleKeys && orr->noofScaleKeys) {
        bEvalAnimTrack3(st.scale, &own->scaleQuantisationNode, orr->noofScaleKeys, orr->scaleKeys,
                        orr->noofScaleKeys == 1 ? orr->scaleKeys[0].time * 1024 : oFrame);
      } else {
        // Without keys on either side, scale falls back to one and orientation to the identity
        // quaternion.
        st.scale[0] = st.scale[1] = st.scale[2] = 1.0f;
      }
      if (sr && sr->orientationKeys && sr->noofOrientationKeys) {
        bEvalAnimTrack4(st.orientation, &s->orientationQuantisationNode, sr->noofOrientationKeys, sr->orientationKeys,
                        sr->noofOrientationKeys == 1 ? sr->orientationKeys[0].time * 1024 : sFrame);
      } else if (orr && orr->orientationKeys && orr->noofOrientationKeys) {
        bEvalAnimTrack4(st.orientation, &own->orientationQuantisationNode, orr->noofOrientationKeys,
                        orr->orientationKeys, orr->noofOrientationKeys == 1 ? orr->orientationKeys[0].time * 1024 : oFrame);
      } else {
        st.orientation[0] = st.orientation[1] = st.orientation[2] = 0.0f;
        st.orientation[3] = 1.0f;
      }
      // From here on the index refers to the source's node table, so frames have to be set with
      // the source actor. With -1 the frame setters skip the node.
      ni->animNode = s ? s->nodeIndex : -1;
    }
  // The bounds follow the source along with its animation.
  dest->boundsMin[0] = source->xMin, dest->boundsMin[1] = source->yMin, dest->boundsMin[2] = source->zMin;
  dest->boundsMax[0] = source->xMax, dest->boundsMax[1] = source->yMax, dest->boundsMax[2] = source->zMax;
}

void bRetargetMeshNode(_TBActorNode* source, _TBActorNodeInstance* dest) {
  _TBActorNode* s = source;
  _TBActorNodeInstance* d = dest;
  // Walks both sibling rings in step and stops as soon as either is back at its start. With 3
  // source nodes and 5 instances, the last 2 instances keep their old node.
  do {
    d->actorNode = s;
    // 0xA00 is 0x800 and 0x200, the two morph bits. They are cleared first, so a mesh without
    // suitable morph data does not inherit them from the old one.
    d->flags &= ~0xA00u;
    d->flags |= 0x5C0;
    if (s->morphTargetData && (s->morphTargetData->flags & 2)) d->flags |= 0xA00;
    d->flags = (d->flags & ~(u32)BNODEINSTFLAG_LOCKED) | (s->flags & BACTORNODEFLAG_LOCKED);
    if (d->flags & BNODEINSTFLAG_LOCKED)
      d->flags |= BNODEINSTFLAG_EXTERNAL;
    else
      d->flags &= ~(u32)BNODEINSTFLAG_EXTERNAL;
    // Comes after the EXTERNAL decision on purpose of order: a node without animation is locked,
    // but that lock alone does not mark it EXTERNAL.
    if (d->animNode == -1) d->flags |= BNODEINSTFLAG_LOCKED;
    if (s->children && d->children) bRetargetMeshNode(s->children, d->children);
    s = s->next;
    d = d->next;
  } while (s != source && d != dest);
}

void baRetargetActorMesh(_TBActor* source, _TBActorInstance* dest) {
  if (!source || !dest) return;
  // animNode is left alone, so an animation retargeted earlier keeps its node indices.
  dest->actor = source;
  if (source->rootNode && dest->rootNodeInstance) bRetargetMeshNode(source->rootNode, dest->rootNodeInstance);
  dest->boundsMin[0] = source->xMin, dest->boundsMin[1] = source->yMin, dest->boundsMin[2] = source->zMin;
  dest->boundsMax[0] = source->xMax, dest->boundsMax[1] = source->yMax, dest->boundsMax[2] = source->zMax;
  dest->boundsMin[3] = dest->boundsMax[3] = 1.0f;
}

// --- Environment-map matrices -----------------------------------------------------------------------------

void baInitEnvTextureMatrix() {
  TBMatrix s, t;
  // Maps x and y from the range -1 to 1 onto 0 to 1 with y flipped, scaling before moving: (-1, 1)
  // becomes (0, 0) and (1, -1) becomes (1, 1). The zero z scale and the offset of 1 make z always
  // 1.
  bmVanillaMatScale(s, 0.5f, -0.5f, 0.0f);
  bmVanillaMatTranslate(t, 0.5f, 0.5f, 1.0f);
  bmGCMatMultiply44(bDefaultEnvTextureMatrix, t, s);
  memcpy(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix));
}

namespace {

void Unit(float* v) {
  const float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0.0f)
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

}  // namespace

void baSetEnvTextureMatrixForSpecular(float* lightDir, float* actorPos, float hvBias) {
  const float L[3] = {-lightDir[0], -lightDir[1], -lightDir[2]};
  float V[3];
  // With a position, the view direction runs from the viewer to the actor. Without one, a row of
  // the inverse view rotation serves as a single direction for everything.
  if (actorPos) {
    for (int k = 0; k < 3; ++k) V[k] = actorPos[k] - bViewInfo.position[k];
    Unit(V);
  } else {
    for (int k = 0; k < 3; ++k) V[k] = bViewInfo.invRotMatrix[2][k];
  }
  float H[3] = {L[0] + V[0], L[1] + V[1], L[2] + V[2]};
  Unit(H);
  // hvBias adds more of the view direction to the half-way vector. Once negated below, H lies
  // between lightDir and the direction back to the viewer, and a positive bias leans it towards
  // the viewer.
  for (int k = 0; k < 3; ++k) H[k] += hvBias * V[k];
  Unit(H);
  for (float& c : H) c = -c;
  float hv[4] = {H[0], H[1], H[2], 0.0f};
  bmGCMatMultiply33Vector(bViewInfo.worldToView, hv);
  float N[3] = {hv[0], hv[1], hv[2]};
  Unit(N);
  for (float& c : N) c = -c;
  float A[3];
  // A must be perpendicular to N. The usual choice (N[2], 0, -N[0]) shrinks to nothing when N lies
  // along y: for N = (0, 1, 0) it is zero, while the other choice gives (0, 0, -1).
  if (fabsf(hv[1]) > 0.999f)
    A[0] = 0.0f, A[1] = N[2], A[2] = -N[1];
  else
    A[0] = N[2], A[1] = 0.0f, A[2] = -N[0];
  Unit(A);
  // B is N cross A, which completes three perpendicular unit axes.
  const float B[3] = {N[1] * A[2] - N[2] * A[1], N[2] * A[0] - N[0] * A[2], N[0] * A[1] - N[1] * A[0]};
  TBMatrix mt;  // the transpose of the matrix with rows A, B, N
  memcpy(mt, bIdentityMatrix, sizeof(TBMatrix));
  for (int k = 0; k < 3; ++k) {
    mt[k][0] = A[k];
    mt[k][1] = B[k];
    mt[k][2] = N[k];
  }
  // A normal equal to N has dot products 0, 0 and 1 with A, B and N, so the default matrix puts it
  // at (0.5, 0.5), the middle of the map.
  bmGCMatMultiply44(bEnvTextureMatrix, bDefaultEnvTextureMatrix, mt);
}

// --- Stencil shadows ----------------------------------------------------------------------------------------

void baEnableStencilShadows() { bStencilShadowsOn = 1; }
void baDisableStencilShadows() { bStencilShadowsOn = 0; }
void baBeginStencilShadow() {
  // Begin and end each test the switch for themselves, so it must not change between the two or
  // one would run without the other.
  if (bStencilShadowsOn) bBeginStencilShadow();
}
void baEndStencilShadow(int alpha, unsigned int) {
  if (bStencilShadowsOn) bEndStencilShadow(alpha);
}
