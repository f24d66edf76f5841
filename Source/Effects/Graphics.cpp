// The effect utilities (see the header): effect-tree walks and the effects' vertex, texture-scroll and
// colour helpers.
#include "Graphics.h"

#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexpEntityClassTypes.h"

#include <stddef.h>

// The colour variation is read in place: the spread follows the HSV switch byte directly.
static_assert(offsetof(_TFEColourVariationPSD, colourVariation) == 5 && sizeof(_TFEColourVariationPSD) == 24,
              "the colour-variation record's layout");

namespace {

// The delta of the latest switch-on walk that had to work one out; a walk hands it down its own
// subtree by address.
TBVector vMoveByAmount;
// Both deltas are shared by all walks. A later walk that works out its own overwrites them, so a
// pointer to them must not be kept beyond the walk that set it.
TBQuaternion qRotateByAmount;

// Whether the texture scroll holds the wrap state locked.
int gs_boTextureScrollMatrixSet = 0;

// The type tag alone decides; the cast is not checked at run time, so a node tagged as an effect
// has to be one.
CFWorldNodeEffect* AsEffect(CFWorldNode* node) {
  return node->type == EFWORLDNODETYPE_EFFECT ? static_cast<CFWorldNodeEffect*>(node) : nullptr;
}

/// Calls visit for each child of the node in the order of its children ring, until visit returns true;
/// whether one did.
template <class TVisit>
bool AnyChild(CFWorldNode* node, TVisit visit) {
  // The children form a ring, so coming back to the first one ends the loop, as does a null link.
  CFWorldNode* first = node->children;
  if (!first) return false;
  CFWorldNode* child = first;
  do {
    CFWorldNode* next = child->next;  // taken first: the visit may move the child
    if (visit(child)) return true;
    child = next;
  } while (child && child != first);
  return false;
}

/// Calls visit for the node and then, depth first in ring order, every node below it.
template <class TVisit>
void WalkTree(CFWorldNode* node, TVisit& visit) {
  visit(node);
  AnyChild(node, [&](CFWorldNode* child) {
    WalkTree(child, visit);
    // False keeps AnyChild going, so the whole subtree is visited.
    return false;
  });
}

/// The other nodes attached to the same parent as node, when the walk is asked to take them.
template <class TVisit>
void WalkAttachSiblings(CFWorldNode* node, int takeSiblings, TVisit visit) {
  // The node's own entry is where the ring starts and ends, so the node itself is not visited
  // again. The next link is read after the visit, so visit must leave the entry in place.
  if (!takeSiblings || !node->nodeFlags.advanced || !node->attachmentInfo) return;
  TFAttachmentInfo* own = node->attachmentInfo;
  for (TFAttachmentInfo* entry = own->next; entry && entry != own; entry = entry->next)
    if (entry->attachChild) visit(entry->attachChild);
}

/// Whether the effect is a particle system by its class (every particle-system class derives from the
/// default one) and is one in code.
CFWorldNodeParticleSystem* AsParticleSystem(CFWorldNodeEffect* effect) {
  // Both tests count: the entity class says what the node was set up as, the dynamic_cast whether
  // the object really has that type. An effect without a class is treated as a plain one.
  CFEntityClass* c = effect->entityClass;
  if (!c) return nullptr;
  if (c->classEnum != EFENTITYCLASSID_DEFAULTPARTICLESYSTEM &&
      !c->HasParentClass((EFEntityClassId)EFENTITYCLASSID_DEFAULTPARTICLESYSTEM))
    return nullptr;
  return dynamic_cast<CFWorldNodeParticleSystem*>(effect);
}

void Copy4(float* d, const float* s) { memcpy(d, s, 4 * sizeof(float)); }
/// A position given by a caller: x, y and z (callers hand in three-float points too); w stays.
void CopyPosition(float* d, const float* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }

/// q with x, y and z negated.
void Conjugate(float* d, const float* q) { d[0] = -q[0], d[1] = -q[1], d[2] = -q[2], d[3] = q[3]; }

// The arguments of one switch-on walk. pos and orient are the caller's target, null where nothing
// should change. moveBy and rotateBy may start null; the first effect that needs a delta fills
// them in, and the nodes reached from it reuse them.
struct TSwitchOn {
  const float* pos;
  const float* orient;
  int ensureDeleteWhenFinished, maintainPositions;
  const float* moveBy;
  int maintainOrientations;
  const float* rotateBy;
  int reset, attachSiblings, setRestart;
};

/// Where a particle system starts: P and Q into pos and orient, null when not given.
void StartPlacement(const TSwitchOn& a, const CFTransform* current, float* pos, float* orient, const float*& outPos,
                    const float*& outOrient, const float*& moveBy, const float*& rotateBy) {
  // Without maintainPositions the system goes straight to the target. With it, the first system
  // lands on the target and records how far it moved, and those below move by the same amount. For
  // a target of (10, 0, 0) and a first system at (4, 0, 0) the delta is (6, 0, 0), so a child at
  // (5, 1, 0) starts at (11, 1, 0). Orientations follow the same three cases.
  outPos = nullptr;
  outOrient = nullptr;
  if (a.pos) {
    if (!a.maintainPositions) {
      outPos = a.pos;
    } else if (moveBy) {
      for (int i = 0; i < 3; ++i) pos[i] = current->position[i] + moveBy[i];
      pos[3] = current->position[3];
      outPos = pos;
    } else {
      for (int i = 0; i < 3; ++i) vMoveByAmount[i] = a.pos[i] - current->position[i];
      vMoveByAmount[3] = 0.0f;
      moveBy = vMoveByAmount;
      outPos = a.pos;
    }
  }
  if (a.orient) {
    if (!a.maintainOrientations) {
      outOrient = a.orient;
    } else if (rotateBy) {
      bmVanillaQuatMultiply(orient, current->orientation, rotateBy);
      outOrient = orient;
    } else {
      // The conjugate is the inverse of a unit quaternion, so the product is the turn that
      // separates the current orientation from the target.
      float conj[4];
      Conjugate(conj, current->orientation);
      bmVanillaQuatMultiply(qRotateByAmount, a.orient, conj);
      rotateBy = qRotateByAmount;
      outOrient = a.orient;
    }
  }
}

/// A plain effect: its next transform moved and turned, then teleported, reset and switched on.
void PlaceAndSwitchOn(const TSwitchOn& a, CFWorldNodeEffect* e, const float*& moveBy, const float*& rotateBy) {
  // A new delta is measured from the current transform, but the results are written to the next
  // one. If either is missing the placement is skipped, yet the effect is still reset on request
  // and switched on.
  CFTransform* next = e->nextTransform;
  const CFTransform* current = e->transform;
  if (next && current) {
    if (a.pos) {
      if (!a.maintainPositions) {
        CopyPosition(next->position, a.pos);
      } else if (moveBy) {
        for (int i = 0; i < 3; ++i) next->position[i] += moveBy[i];
      } else {
        for (int i = 0; i < 3; ++i) vMoveByAmount[i] = a.pos[i] - current->position[i];
        vMoveByAmount[3] = 0.0f;
        moveBy = vMoveByAmount;
        CopyPosition(next->position, a.pos);
      }
    }
    if (a.orient) {
      if (!a.maintainOrientations) {
        Copy4(next->orientation, a.orient);
      } else if (rotateBy) {
        // The destination is also an operand, so the old value is copied out first; the product
        // then cannot read components it has already overwritten.
        float old[4];
        Copy4(old, next->orientation);
        bmVanillaQuatMultiply(next->orientation, old, rotateBy);
      } else {
        float conj[4];
        Conjugate(conj, current->orientation);
        bmVanillaQuatMultiply(qRotateByAmount, a.orient, conj);
        rotateBy = qRotateByAmount;
        Copy4(next->orientation, a.orient);
      }
    }
    // Done only when a position or orientation was asked for, and after both have been written.
    if (a.pos || a.orient) e->Teleport();
  }
  if (a.reset) e->Reset();
  e->SwitchOn();
}

void SwitchOnTree(CFWorldNode* node, const TSwitchOn& args) {
  if (!node) return;
  // A private copy: a delta worked out here reaches this node's children and attach siblings, but
  // not the nodes its parent visits next. Under a parent that passed none down, each child works
  // out its own.
  TSwitchOn a = args;
  if (CFWorldNodeEffect* e = AsEffect(node)) {
    // A zero argument leaves the flag as it was; it does not clear it.
    if (a.ensureDeleteWhenFinished) e->SetFlag(FEFFECTFLAG_DELETEWHENFINISHED, 1);
    if (a.setRestart) e->SetFlag(FEFFECTFLAG_RESTART, 1);
    CFWorldNodeParticleSystem* system = AsParticleSystem(e);
    // A particle system without a transform takes the plain path, where the placement is skipped
    // for the same lack.
    if (system && system->transform) {
      // p and q may point into these arrays, so they have to live until UtilStartParticleEffect
      // has copied from them.
      float pos[4], orient[4];
      const float *p, *q;
      StartPlacement(a, system->transform, pos, orient, p, q, a.moveBy, a.rotateBy);
      UtilStartParticleEffect(system, p, q, a.reset);
    } else {
      PlaceAndSwitchOn(a, e, a.moveBy, a.rotateBy);
    }
  }
  AnyChild(node, [&](CFWorldNode* child) {
    SwitchOnTree(child, a);
    return false;
  });
  TSwitchOn siblings = a;
  // The siblings' own siblings include this node, so passing the request on would make two
  // attached nodes call each other without end. The children above still receive it.
  siblings.attachSiblings = 0;
  WalkAttachSiblings(node, a.attachSiblings, [&](CFWorldNode* n) { SwitchOnTree(n, siblings); });
}

// Nodes that are not effects are left as they are, but the walk still passes through them to their
// children and attach siblings. A null node is accepted.
void SwitchOffTree(CFWorldNode* node, int instant, int attachSiblings, int stopRestart) {
  if (!node) return;
  if (CFWorldNodeEffect* e = AsEffect(node)) {
    if (stopRestart) e->SetFlag(FEFFECTFLAG_RESTART, 0);
    e->SwitchOff();
    // An instant stop also hides and disables the effect; otherwise it is only told to switch off.
    if (instant) {
      e->ShowNode(0);
      e->EnableNode(0);
    }
  }
  AnyChild(node, [&](CFWorldNode* child) {
    SwitchOffTree(child, instant, attachSiblings, stopRestart);
    return false;
  });
  // The zero stops siblings from visiting each other in turn, as in SwitchOnTree.
  WalkAttachSiblings(node, attachSiblings, [&](CFWorldNode* n) { SwitchOffTree(n, instant, 0, stopRestart); });
}

// --- Plotting helpers ------------------------------------------------------------------------------

/// The reciprocal square root by the bit-pattern estimate and one refinement step, sign cleared. A
/// zero gives a large finite value, so a zero vector scaled by it stays zero.
inline float FastInvSqrt(float x) {
  // memcpy moves the bits between float and int without breaking the aliasing rules. Shifting the
  // bits right halves the exponent and the subtraction negates it, which gives a rough first
  // estimate.
  int i;
  memcpy(&i, &x, 4);
  i = 0x5F3759DF - (i >> 1);
  float y;
  memcpy(&y, &i, 4);
  // One Newton step, y * (1.5 - 0.5 * x * y * y), multiplied out. The result lands slightly low:
  // an input of 4 gives just under 0.5.
  y = 1.5f * y - (0.5f * x) * y * y * y;
  unsigned int bits;
  memcpy(&bits, &y, 4);
  bits &= 0x7FFFFFFFu;
  memcpy(&y, &bits, 4);
  return y;
}

/// The camera's position in the space of the view's object matrix.
void CameraInObjectSpace(float* cam) {
  Copy4(cam, bViewInfo.position);
  // With an identity object matrix both spaces coincide, so the inversion is saved.
  if (bViewInfo.objectMatrixIsIdentity) return;
  TBMatrix inverse;
  bmVanillaMatInverse(inverse, bViewInfo.objectMatrix);
  bmGCMatMultiplyVector(inverse, cam);
}

// Each value is cut to its low eight bits, not clamped: 256 would become 0. Callers have to keep
// the channels within 0 to 255.
inline void PackColour(_TBPrimVertex* v, int r, int g, int b, int a) {
  // The bytes run r, g, b, a in memory, as the graphics processor reads them.
  v->rgba[0] = (unsigned char)r, v->rgba[1] = (unsigned char)g, v->rgba[2] = (unsigned char)b;
  v->rgba[3] = (unsigned char)a;
}

/// The side vector at point p facing the camera: (cam - p) x dir, of length size.
inline void StreakSide(float* side, const float* cam, const float* p, const float* dir, float size) {
  // If dir points straight at the camera the cross product is zero, and so is the side vector:
  // both vertices of the pair then fall on p. The length of dir does not matter, as the result is
  // normalised.
  const float tx = cam[0] - p[0], ty = cam[1] - p[1], tz = cam[2] - p[2];
  const float sx = ty * dir[2] - tz * dir[1], sy = tz * dir[0] - tx * dir[2], sz = tx * dir[1] - ty * dir[0];
  const float k = FastInvSqrt(sx * sx + sy * sy + sz * sz) * size;
  side[0] = sx * k, side[1] = sy * k, side[2] = sz * k;
}

// The vertices lie on both sides of p, so the strip is twice the given size wide. The colour is
// packed once and copied as a single value.
inline void StreakPair(_TBPrimVertex* v, const float* p, const float* side, const int* colour) {
  v[0].x = p[0] + side[0], v[0].y = p[1] + side[1], v[0].z = p[2] + side[2];
  v[1].x = p[0] - side[0], v[1].y = p[1] - side[1], v[1].z = p[2] - side[2];
  PackColour(&v[0], colour[0], colour[1], colour[2], colour[3]);
  v[1].colour = v[0].colour;
}

/// The four corners of a square of half side dim turned by ang in the plane of axes r0 and r1 (r2 its
/// normal): A and B, B being A a quarter turn on.
inline void SquareCorners(float* A, float* B, const float* r0, const float* r1, const float* r2, float dim, float ang) {
  // A is the corner (dim, -dim) turned by ang, so it lies dim times the square root of 2 from the
  // centre. An angle of zero gives the same corner without the sine and cosine.
  float ax, ay;
  if (ang != 0.0f) {
    const float s = bmVanillaSinApprox(ang), c = bmVanillaCosApprox(ang);
    ax = dim * (s + c), ay = dim * (s - c);
  } else {
    ax = dim, ay = -dim;
  }
  for (int i = 0; i < 3; ++i) A[i] = ax * r0[i] + ay * r1[i];
  // A x r2 is a quarter turn only if the three axes are perpendicular and of unit length. With
  // identity axes and no angle, A = (dim, -dim, 0) gives B = (-dim, -dim, 0).
  B[0] = A[1] * r2[2] - A[2] * r2[1];
  B[1] = A[2] * r2[0] - A[0] * r2[2];
  B[2] = A[0] * r2[1] - A[1] * r2[0];
}

inline void SetPos(_TBPrimVertex* v, const float* c, const float* d, float sign) {
  v->x = c[0] + sign * d[0], v->y = c[1] + sign * d[1], v->z = c[2] + sign * d[2];
}

void PlotSquare(const float* centre, const float* r0, const float* r1, const float* r2, float dim, float ang,
                int uFlip, int vFlip, int r, int g, int b, int a, _TBPrimVertex* v) {
  float A[3], B[3];
  SquareCorners(A, B, r0, r1, r2, dim, ang);
  float ua = 1.0f, ub = 0.0f, va = 1.0f, vb = 0.0f;
  if (uFlip) ua = 0.0f, ub = 1.0f;
  if (vFlip) va = 0.0f, vb = 1.0f;
  // The order A, B, -B, -A makes a triangle strip whose two triangles share the diagonal from B to
  // -B. With identity axes and no angle the corners are (d, -d), (-d, -d), (d, d) and (-d, d).
  // Each flip swaps the two values of its texture axis.
  SetPos(&v[0], centre, A, 1.0f), v[0].u = ua, v[0].v = va;
  SetPos(&v[1], centre, B, 1.0f), v[1].u = ub, v[1].v = va;
  SetPos(&v[2], centre, B, -1.0f), v[2].u = ua, v[2].v = vb;
  SetPos(&v[3], centre, A, -1.0f), v[3].u = ub, v[3].v = vb;
  PackColour(&v[0], r, g, b, a);
  v[1].colour = v[2].colour = v[3].colour = v[0].colour;
}

// Fractions are cut off, and results beyond a byte wrap: 200 * 1.5 = 300 becomes 44.
unsigned char MulByte(unsigned char c, float f) { return (unsigned char)((int)((float)c * f) & 0xFF); }

int Clamp127(int v) { return v < 0 ? 0 : (v > 127 ? 127 : v); }
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// --- Effect trees ------------------------------------------------------------------------------------

void UtilSwitchOnEffectRecursive(CFWorldNode* i_pxNode, const float* i_vPos, const float* i_qOrient,
                                 int i_boEnsureDleteWhenFinished, int i_boMaintainRelativePositions,
                                 const float* i_vMoveByAmount, int i_boMaintainRelativeOrientations,
                                 const float* i_qRotateByAmount, int i_boReset, int i_boEffectAttachSiblings,
                                 int i_boSetRestart) {
  // The values must follow the field order of TSwitchOn. Several neighbours have the same type, so
  // two swapped ones would still compile.
  const TSwitchOn args = {i_vPos,         i_qOrient,          i_boEnsureDleteWhenFinished, i_boMaintainRelativePositions,
                          i_vMoveByAmount, i_boMaintainRelativeOrientations, i_qRotateByAmount, i_boReset,
                          i_boEffectAttachSiblings, i_boSetRestart};
  SwitchOnTree(i_pxNode, args);
}

void UtilSwitchOffEffectRecursive(CFWorldNode* i_pxNode, int i_boInstant, int i_boEffectAttachSiblings,
                                  int i_boStopRestart) {
  SwitchOffTree(i_pxNode, i_boInstant, i_boEffectAttachSiblings, i_boStopRestart);
}

void UtilStartParticleEffect(CFWorldNodeParticleSystem* i_pEffect, const float* i_vPos, const float* i_qOrient,
                             int i_boReset) {
  // The system is stopped and its attachment updated before the placement is written, so the
  // caller's values are the last ones to reach the transforms.
  i_pEffect->SwitchOff();
  i_pEffect->UpdateAttachment();
  CFTransform* next = i_pEffect->nextTransform;
  CFTransform* current = i_pEffect->transform;
  if (next && current) {
    // A null argument keeps that part of the next transform, which is then still copied to the
    // current one below.
    if (i_vPos) CopyPosition(next->position, i_vPos);
    if (i_qOrient) Copy4(next->orientation, i_qOrient);
    // The system starts at its new place, with no trail of emission from the old one.
    Copy4(i_pEffect->previousPosition, next->position);
    // The two pointers may name the same transform, in which case nothing needs copying.
    if (current != next) {
      Copy4(current->position, next->position);
      Copy4(current->orientation, next->orientation);
    }
    // The fields were written directly, so the flag has to be raised by hand.
    current->flags.dirtyTransform = 1;
  }
  i_pEffect->SetFlag(FEFFECTFLAG_RESTART, 0);
  if (i_boReset) i_pEffect->Reset();
  i_pEffect->SwitchOn();
}

void UtilSetDeleteWhenFinishedRecursive(CFWorldNode* i_pxNode, int i_boDeleteWhenFinished) {
  auto visit = [&](CFWorldNode* n) {
    // Only the lowest bit of the argument counts, so 2 would clear the flag. The starting node
    // must not be null here, in contrast to the switch-on and switch-off walks.
    if (CFWorldNodeEffect* e = AsEffect(n)) e->SetFlag(FEFFECTFLAG_DELETEWHENFINISHED, i_boDeleteWhenFinished & 1);
  };
  WalkTree(i_pxNode, visit);
}

void UtilSetFinishedRecursive(CFWorldNode* i_pxNode, int i_boFinished) {
  auto visit = [&](CFWorldNode* n) {
    if (CFWorldNodeEffect* e = AsEffect(n)) e->SetFlag(FEFFECTFLAG_FINISHED, i_boFinished & 1);
  };
  WalkTree(i_pxNode, visit);
}

void UtilSetEffectIntensityRecursive(CFWorldNode* i_pxNode, void* i_pxParms) {
  auto visit = [&](CFWorldNode* n) {
    // Each effect in the tree receives the same parameter pointer.
    if (CFWorldNodeEffect* e = AsEffect(n)) e->UserFunction4(i_pxParms);
  };
  WalkTree(i_pxNode, visit);
}

int UtilIsNodeVisibleRecursive(CFWorldNode* i_pxNode) {
  // The first visible node ends the search. A visible node below a hidden parent counts too.
  if (i_pxNode->nodeFlags.visible) return 1;
  return AnyChild(i_pxNode, [](CFWorldNode* child) { return UtilIsNodeVisibleRecursive(child) != 0; }) ? 1 : 0;
}

void UtilDisableAndHideRecursive(CFWorldNode* i_pxNode) {
  // This applies to every node of the tree, not just to effects as the instant switch-off does.
  auto visit = [](CFWorldNode* n) {
    n->ShowNode(0);
    n->EnableNode(0);
  };
  WalkTree(i_pxNode, visit);
}

// --- Vertices ----------------------------------------------------------------------------------------

int UtilPlotMultiStreak3D(int i_noofPoints, const float* i_pointArray, const float* i_sizeArray,
                          const int* i_colourArray, _TBPrimVertex* i_destVerts, int i_fixedColSize, int i_wrapIndex,
                          int i_firstIndex, int i_setUVs) {
  // Each point yields two vertices, one on each side of the line as seen from the camera, so
  // i_destVerts needs room for 2 * i_noofPoints. A single point has no direction, and nothing is
  // written for it.
  if (i_noofPoints < 2) return 0;
  float cam[4];
  CameraInObjectSpace(cam);
  // A non-zero i_wrapIndex turns the arrays into a ring: with a wrap of 8 and a first index of 6,
  // five points come from entries 6, 7, 0, 1 and 2. Zero means a straight run from i_firstIndex.
  int index = i_wrapIndex ? i_firstIndex % i_wrapIndex : i_firstIndex;
  float carriedUnit[3] = {0.0f, 0.0f, 0.0f};  // the unit direction of the segment just passed
  float carriedHalf[3] = {0.0f, 0.0f, 0.0f};  // half of that segment
  _TBPrimVertex* v = i_destVerts;
  for (int k = 0; k < i_noofPoints; ++k, v += 2) {
    int next = index + 1;
    // The index is below the wrap before the step, so one subtraction is enough.
    if (i_wrapIndex && next >= i_wrapIndex) next -= i_wrapIndex;
    const float* p = i_pointArray + 4 * index;
    float dir[3];
    float u;
    if (k == i_noofPoints - 1) {
      dir[0] = carriedUnit[0], dir[1] = carriedUnit[1], dir[2] = carriedUnit[2];
      u = 1.0f;
    } else {
      const float* q = i_pointArray + 4 * next;
      const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      // The unit direction is used at the first point and carried to the last only.
      if (k == 0 || k == i_noofPoints - 2) {
        const float k1 = FastInvSqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) carriedUnit[i] = d[i] * k1;
      }
      if (k == 0) {
        dir[0] = carriedUnit[0], dir[1] = carriedUnit[1], dir[2] = carriedUnit[2];
        u = 0.0f;
      } else {
        // Half the vector from the previous point to the next: only its direction matters.
        for (int i = 0; i < 3; ++i) dir[i] = carriedHalf[i] + 0.5f * d[i];
        // Inner points all get 0.5, so the texture's two halves cover the first and last segments
        // and its middle column is stretched over the rest.
        u = 0.5f;
      }
      // Kept for the next point, which adds half of its own segment: (2, 0, 0) followed by (0, 2,
      // 0) gives the direction (1, 1, 0) at the corner.
      for (int i = 0; i < 3; ++i) carriedHalf[i] = 0.5f * d[i];
    }
    // With a fixed colour and size entry 0 is used, whatever the first index is; otherwise both
    // arrays wrap along with the points.
    const int entry = i_fixedColSize ? 0 : index;
    float side[3];
    StreakSide(side, cam, p, dir, i_sizeArray[entry]);
    StreakPair(v, p, side, i_colourArray + 4 * entry);
    if (i_setUVs) {
      v[0].u = v[1].u = u;
      v[0].v = 0.0f;
      v[1].v = 1.0f;
    }
    index = next;
  }
  return 2 * i_noofPoints;
}

int UtilPlotMultiStreak3D_Reduced(int i_noofPoints, const float* i_pointArray, const float* i_sizeArray,
                                  const int* i_colourArray, _TBPrimVertex* i_destVerts, const float* i_lengthArray) {
  // The same strip as UtilPlotMultiStreak3D, but without the ring, the shared colour entry or the
  // texture coordinates, which stay as they are in i_destVerts.
  if (i_noofPoints < 2) return 0;
  float cam[4];
  CameraInObjectSpace(cam);
  float carriedUnit[3] = {0.0f, 0.0f, 0.0f};
  float carriedHalf[3] = {0.0f, 0.0f, 0.0f};
  _TBPrimVertex* v = i_destVerts;
  const int last = i_noofPoints - 1;
  for (int i = 0; i < i_noofPoints; ++i, v += 2) {
    const float* p = i_pointArray + 4 * i;
    float dir[3];
    if (i == last) {
      dir[0] = carriedUnit[0], dir[1] = carriedUnit[1], dir[2] = carriedUnit[2];
    } else {
      const float* q = p + 4;
      const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      // The caller's factor for the segment from point i to the next takes the place of the
      // reciprocal square root; the reciprocal of the segment's length makes a unit vector. The
      // last point reuses the carried direction, so its entry is not read.
      const float k1 = i_lengthArray[i];
      if (i == 0)
        dir[0] = d[0] * k1, dir[1] = d[1] * k1, dir[2] = d[2] * k1;
      else
        for (int c = 0; c < 3; ++c) dir[c] = carriedHalf[c] + 0.5f * d[c];
      for (int c = 0; c < 3; ++c) carriedUnit[c] = d[c] * k1, carriedHalf[c] = 0.5f * d[c];
    }
    float side[3];
    StreakSide(side, cam, p, dir, i_sizeArray[i]);
    StreakPair(v, p, side, i_colourArray + 4 * i);
  }
  return 2 * i_noofPoints;
}

void UtilPlotFlatSprite3D(const float* i_centre, float i_dim, float i_ang, int i_uFlip, int i_vFlip, int i_r, int i_g,
                          int i_b, int i_a, _TBPrimVertex* i_destVerts) {
  // The rows of the inverse view rotation are the camera's axes in the world, so the square faces
  // the screen.
  const TBMatrix& axes = bViewInfo.invRotMatrix;
  PlotSquare(i_centre, axes[0], axes[1], axes[2], i_dim, i_ang, i_uFlip, i_vFlip, i_r, i_g, i_b, i_a, i_destVerts);
}

void UtilPlotFlatSprite3D_Reduced(const float* i_centre, float i_dim, float i_ang, _TBPrimVertex* i_destVerts) {
  const TBMatrix& axes = bViewInfo.invRotMatrix;
  float A[3], B[3];
  // Only positions are written; the caller has to have filled in colours and texture coordinates.
  SquareCorners(A, B, axes[0], axes[1], axes[2], i_dim, i_ang);
  SetPos(&i_destVerts[0], i_centre, A, 1.0f);
  SetPos(&i_destVerts[1], i_centre, B, 1.0f);
  SetPos(&i_destVerts[2], i_centre, B, -1.0f);
  SetPos(&i_destVerts[3], i_centre, A, -1.0f);
}

void UtilPlotRotatedQuad3D(const float* i_centre, const float i_orientMat[4][4], float i_dim, float i_ang, int i_uFlip,
                           int i_vFlip, int i_r, int i_g, int i_b, int i_a, _TBPrimVertex* i_destVerts) {
  // The first three rows of i_orientMat serve as the axes and should be perpendicular and of unit
  // length, or the square is distorted.
  PlotSquare(i_centre, i_orientMat[0], i_orientMat[1], i_orientMat[2], i_dim, i_ang, i_uFlip, i_vFlip, i_r, i_g, i_b,
             i_a, i_destVerts);
}

void UtilDrawDecal(const float* i_vPos, const float* i_vUp, float i_fSize, int i_nR, int i_nG, int i_nB, int i_nA,
                   _TBPrimVertex* i_pxVerts, float i_fUOffset, float i_fUWidth) {
  float side[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  // (z, 0, -x) is perpendicular to the up vector and horizontal, but it vanishes when up runs
  // along y; the x axis set above serves then. For up = (0, 1, 0) side is (1, 0, 0) and forward
  // (0, 0, 1), so the decal lies flat, reaching i_fSize from its centre along x and z.
  if (i_vUp[0] != 0.0f || i_vUp[2] != 0.0f) {
    side[0] = i_vUp[2], side[2] = -i_vUp[0];
    bmVanillaVectorNorm(side, side);
  }
  // Forward keeps the length of i_vUp: side x up.
  const float fwd[3] = {side[1] * i_vUp[2] - side[2] * i_vUp[1], side[2] * i_vUp[0] - side[0] * i_vUp[2],
                        side[0] * i_vUp[1] - side[1] * i_vUp[0]};
  float S[3], F[3];
  for (int i = 0; i < 3; ++i) S[i] = side[i] * i_fSize, F[i] = fwd[i] * i_fSize;
  // The offset and width choose a slice of the texture: 0.25 and 0.25 cover u from 0.25 to 0.5,
  // while v spans the full height.
  const float u0 = i_fUOffset, u1 = i_fUOffset + i_fUWidth;
  const float signS[4] = {1.0f, 1.0f, -1.0f, -1.0f}, signF[4] = {1.0f, -1.0f, 1.0f, -1.0f};
  for (int k = 0; k < 4; ++k) {
    _TBPrimVertex* v = &i_pxVerts[k];
    v->x = i_vPos[0] + signS[k] * S[0] + signF[k] * F[0];
    v->y = i_vPos[1] + signS[k] * S[1] + signF[k] * F[1];
    v->z = i_vPos[2] + signS[k] * S[2] + signF[k] * F[2];
    v->u = k < 2 ? u0 : u1;
    v->v = (k & 1) ? 1.0f : 0.0f;
    PackColour(v, i_nR, i_nG, i_nB, i_nA);
  }
}

void UtilDrawDebugBlob(float*, float, int, int, int, int) {}

// --- Texture scroll and vertex buffers ----------------------------------------------------------------

void UtilEnableTextureScroll(float i_fUScroll, float i_fVScroll) {
  TBMatrix m;
  bmVanillaMatTranslate(m, i_fUScroll, i_fVScroll, 0.0f);
  bdEnableTextureMatrix(0, BTEXTUREMATRIXTYPE_TEXTURECOORD);
  bdSetTextureMatrix(0, m, nullptr);
  // Further calls only replace the matrix. The lock is taken once, so a single
  // UtilDisableTextureScroll releases it however often the scroll has moved.
  if (!gs_boTextureScrollMatrixSet) {
    // No render-state block may change the wrapping while the strip scrolls.
    bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
    bdLockRenderState(EPSERENDERSTATE_TEXTUREWRAP);
  }
  gs_boTextureScrollMatrixSet = 1;
}

void UtilDisableTextureScroll() {
  // Without an active scroll there is no lock of this helper's to release, so a surplus call
  // changes nothing.
  if (!gs_boTextureScrollMatrixSet) return;
  bdUnlockRenderState(EPSERENDERSTATE_TEXTUREWRAP);
  bdDisableTextureMatrix(0);
  gs_boTextureScrollMatrixSet = 0;
}

void UtilDuplicateVertexBuffer(_TBVertexBuffer* i_pxVertexBuffer, int i_nNumVerts, int i_nFirstVert) {
  const size_t offset = (size_t)i_nFirstVert * sizeof(_TBPrimVertex);
  unsigned char* from = (unsigned char*)bdVertexBufferLock(i_pxVertexBuffer, 0) + offset;
  bdVertexBufferUnlock(i_pxVertexBuffer);
  // Raising the flip count makes the second lock return the other copy of a buffer that alternates
  // between copies by this count. If both locks give the same address there is nothing to
  // duplicate. The count is put back at the end, so the current frame carries on unchanged.
  ++bFlipCount;
  unsigned char* to = (unsigned char*)bdVertexBufferLock(i_pxVertexBuffer, 0) + offset;
  if (from != to) memcpy(to, from, (size_t)i_nNumVerts * sizeof(_TBPrimVertex));
  bdVertexBufferUnlock(i_pxVertexBuffer);
  --bFlipCount;
}

// --- Colours -----------------------------------------------------------------------------------------

void UtilTFColourMulRaw(TFColour& o_destColour, const TFColour& i_srcColour, float i_factor) {
  o_destColour.r = MulByte(i_srcColour.r, i_factor);
  o_destColour.g = MulByte(i_srcColour.g, i_factor);
  o_destColour.b = MulByte(i_srcColour.b, i_factor);
  o_destColour.a = MulByte(i_srcColour.a, i_factor);
}

void UtilTFColourAddRaw(TFColour& o_destColour, const TFColour& i_srcColour1, const TFColour& i_srcColour2) {
  // Sums wrap instead of saturating: 200 + 100 gives 44.
  o_destColour.r = (unsigned char)(i_srcColour1.r + i_srcColour2.r);
  o_destColour.g = (unsigned char)(i_srcColour1.g + i_srcColour2.g);
  o_destColour.b = (unsigned char)(i_srcColour1.b + i_srcColour2.b);
  o_destColour.a = (unsigned char)(i_srcColour1.a + i_srcColour2.a);
}

void UtilTFColourMix(TFColour& o_destColour, const TFColour& i_srcColour1, const TFColour& i_srcColour2, float i_t) {
  TFColour a, b;
  // The temporaries allow the destination to be one of the sources. Each part is cut to a whole
  // number separately, so the result can be one too low: 101 mixed with 101 at 0.5 gives 50 + 50 =
  // 100. For i_t between 0 and 1 the sum stays within a byte.
  UtilTFColourMulRaw(a, i_srcColour1, 1.0f - i_t);
  UtilTFColourMulRaw(b, i_srcColour2, i_t);
  UtilTFColourAddRaw(o_destColour, a, b);
}

void UtilColourVariation(_TFEColourVariationPSD* i_pxColourPSD, TFColour* o_pxColour) {
  const _TFEColourVariationPSD& p = *i_pxColourPSD;
  // Colours here use 0 to 127 per channel. They are doubled for the HSV conversion and halved
  // afterwards: 100 goes in as 200 and, with no variation, returns as about 100.
  if (p.hSVVariation) {
    TFColour doubled = {(unsigned char)(p.baseColour.r * 2), (unsigned char)(p.baseColour.g * 2),
                        (unsigned char)(p.baseColour.b * 2), p.baseColour.a};
    TFColourHSV hsv;
    fuRGBtoHSV(hsv, doubled);
    const float r1 = bmVanillaRandfSigned();
    const float r2 = bmVanillaRandfSigned();
    const float r3 = bmVanillaRandfSigned();
    // Variations count in 255ths of the full range. With a random factor of 1, a variation of 51
    // adds 0.2, so a hue of 0.9 reaches 1.1 and wraps to 0.1. Saturation and value do not wrap
    // round and are clamped instead.
    hsv.h += r1 * p.hVariation / 255.0f;
    if (hsv.h > 1.0f)
      hsv.h -= 1.0f;
    else if (hsv.h < 0.0f)
      hsv.h += 1.0f;
    hsv.s = Clamp01(hsv.s + r2 * p.sVariation / 255.0f);
    hsv.v = Clamp01(hsv.v + r3 * p.vVariation / 255.0f);
    TFColour out = *o_pxColour;
    fuHSVtoRGB(out, hsv);
    // Only red, green and blue are written back; both branches leave the output's alpha as the
    // caller set it.
    o_pxColour->r = (unsigned char)(out.r >> 1);
    o_pxColour->g = (unsigned char)(out.g >> 1);
    o_pxColour->b = (unsigned char)(out.b >> 1);
    return;
  }
  const unsigned char base[3] = {p.baseColour.r, p.baseColour.g, p.baseColour.b};
  const unsigned char spread[3] = {p.colourVariation.r, p.colourVariation.g, p.colourVariation.b};
  unsigned char* out[3] = {&o_pxColour->r, &o_pxColour->g, &o_pxColour->b};
  for (int c = 0; c < 3; ++c) {
    int value = base[c];
    // A zero spread is skipped because the remainder by zero is undefined. For a non-negative
    // random number a spread of 10 gives -10 to 9, so a base of 120 can reach 129, which is
    // clamped to 127.
    if (spread[c]) value += bmVanillaRand() % (2 * spread[c]) - spread[c];
    *out[c] = (unsigned char)Clamp127(value);
  }
}
