// Contact and joint constraints: the rows of one constraint group, their matrix, the right-hand side
// of each stage (forces, impulses, displacements), the solve and the application to the bodies. A force
// F at offset r turns a body by F x r; a point at offset r moves with the body plus r x its rotation.
#include "bCollision/constraint.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <new>
#include <vector>

#include "bCollision/simulationContact.h"
#include "bodyInternal.h"
#include "colWide512.h"
#include "simulationPhases.h"

using namespace bcol;
using namespace bbody;

float bVelocityBias = 7.0f;
float bContactVelocityBias = 7.0f;
float bContactVelocityBiasTolerance = 2.0f;
float bDisplacementConstraintFactor = 1.0f;
bool bConstraintRowsWide = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);

namespace {

// Module state of the group being solved; rewritten by every set-up.
_TBSimulation* gSim = nullptr;
_TBSimulationContact* startContact = nullptr;
_TBJoint* startJoint = nullptr;
bool doContacts, doJoints, doJointContacts;
bool useAngularEffects, addAngularEffects, doIncremental, doIterativeSolve, fastAndLessAccurate;
TBVector lastRelative;
float* lastRel = nullptr;
/// Whether a displacement stage has moved bodies since the rows were set up, so that the rows' offsets
/// may no longer be each body's offset of its point.
bool rowsMoved = false;
/// While a constraint pass takes the groups of `sim` one after another, where the search for the next
/// group's first contact starts: every slot before it was handled or not live when the pass got there,
/// and a pass only ever marks contacts handled. Likewise the joint the search for the next group's
/// first joint starts from (none: the list's start): every joint before it in the walk is already in
/// a matrix, and a pass only ever puts joints in.
struct PassCursor {
  const _TBSimulation* sim = nullptr;
  int contact = 0;
  _TBJoint* joint = nullptr;
};
PassCursor passCursor;
/// The contact slots the pass's set-ups have taken, a bit each (the first passMarkable slots): the
/// search for the next group's first contact passes over them without reading their slots, whose flags
/// the set-up marked handled, and reads only the others' flags (a slot's flags sit on a line of its own).
std::vector<uint64_t> passHandled;
size_t passMarkable = 0;
/// Whether the pass's eliminations are kept for a later level (bcConstraintKeepEliminations).
bool keepEliminations = true;
/// Whether the pass's calls are of one level only, each setting up the next group
/// (bcConstraintPassOfOneLevel).
bool passOfOneLevel = false;

/// The contacts of the last set-up group's rows in row order (the first setUpContactCount), as the
/// set-up's walk found them.
thread_local std::vector<_TBSimulationContact*> setUpContacts;
int setUpContactCount = 0;

typedef void (*TBStageFunc)(_TBSimulation*, int);

/// The give of a contact row whose ring holds several points, as a fraction of its own response.
constexpr float kRingRowGive = 1e-4f;

typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Splat(float x) { return Float4{x, x, x, x}; }
typedef int Lanes4 __attribute__((vector_size(16)));
constexpr Lanes4 kLaneIndex = {0, 1, 2, 3};
inline Float4 Load4(const float* p) {
  Float4 v;
  memcpy(&v, p, sizeof(v));
  return v;
}
inline void Store4(float* p, Float4 v) { memcpy(p, &v, sizeof(v)); }

/// out[k] lane m = in[m] lane k.
inline void Transpose4(const Float4* in, Float4* out) {
  const Float4 lo01 = __builtin_shufflevector(in[0], in[1], 0, 4, 1, 5);
  const Float4 lo23 = __builtin_shufflevector(in[2], in[3], 0, 4, 1, 5);
  const Float4 hi01 = __builtin_shufflevector(in[0], in[1], 2, 6, 3, 7);
  const Float4 hi23 = __builtin_shufflevector(in[2], in[3], 2, 6, 3, 7);
  out[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
  out[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
  out[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
  out[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
}

enum { kNormal, kOffset1, kOffset2 };

/// The rows' normals and offsets as nine columns of floats (x, y, z of each), padded by four so that
/// four rows can be read from any row.
struct RowColumns {
  std::vector<float> data;
  int pitch = 0;
  void Fill(const _TBSimulation* s, int n) {
    // The pitch and the block in locals: the stores below could change the members as far as the
    // compiler knows.
    const int stride = pitch = (n + 7) & ~3;
    data.resize((size_t)stride * 9);
    float* const block = data.data();
    const TBVector* from[3] = {s->normal, s->worldOffset1, s->worldOffset2};
    for (int which = 0; which < 3; which++) {
      float* x = block + (size_t)which * 3 * stride;
      // Four rows' vectors turned into their x, y and z, four at a time.
      const TBVector* const rows = from[which];
      for (int j = 0; j < stride; j += 4) {
        // Each row's vector loaded into a register of its own (a block copied to the stack would be
        // read straight back from it).
        Float4 v0, v1, v2, v3;
        if (j + 4 <= n) {
          v0 = Load4(rows[j]), v1 = Load4(rows[j + 1]), v2 = Load4(rows[j + 2]), v3 = Load4(rows[j + 3]);
        } else {
          v0 = j < n ? Load4(rows[j]) : Splat(0);
          v1 = j + 1 < n ? Load4(rows[j + 1]) : Splat(0);
          v2 = j + 2 < n ? Load4(rows[j + 2]) : Splat(0);
          v3 = j + 3 < n ? Load4(rows[j + 3]) : Splat(0);
        }
        const Float4 lo01 = __builtin_shufflevector(v0, v1, 0, 4, 1, 5);
        const Float4 lo23 = __builtin_shufflevector(v2, v3, 0, 4, 1, 5);
        const Float4 hi01 = __builtin_shufflevector(v0, v1, 2, 6, 3, 7);
        const Float4 hi23 = __builtin_shufflevector(v2, v3, 2, 6, 3, 7);
        const Float4 xs = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
        const Float4 ys = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
        const Float4 zs = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
        memcpy(x + j, &xs, sizeof(xs));
        memcpy(x + stride + j, &ys, sizeof(ys));
        memcpy(x + 2 * stride + j, &zs, sizeof(zs));
      }
    }
  }
  Float4 Load(int which, int k, int j) const {
    Float4 v;
    memcpy(&v, data.data() + (size_t)(which * 3 + k) * pitch + j, sizeof(v));
    return v;
  }
};

/// Sets count floats to 0, four at a time: a plain loop rather than a call for these small matrices
/// (GCC would make the loop a call to memset).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void ClearMatrix(float* m, int count) {
  const Float4 zero = {0, 0, 0, 0};
  int t = 0;
  for (; t + 16 <= count; t += 16) {
    memcpy(m + t, &zero, sizeof(zero));
    memcpy(m + t + 4, &zero, sizeof(zero));
    memcpy(m + t + 8, &zero, sizeof(zero));
    memcpy(m + t + 12, &zero, sizeof(zero));
  }
  for (; t + 4 <= count; t += 4) memcpy(m + t, &zero, sizeof(zero));
  for (; t < count; t++) m[t] = 0.0f;
}

bool Movable(const _TBBody* b) { return b && (b->flags & BBODYFLAG_MOVABLE) && !(b->flags & BBODYFLAG_KINEMATIC); }
bool Turns(const _TBBody* b) { return !(b->flags & BBODYFLAG_NOROTATION); }
float MassInverse(const _TBBody* b) { return b->collision ? b->collision->massInverse : 0.0f; }

void Sub(float* out, const float* a, const float* b) { Set4(out, a[0] - b[0], a[1] - b[1], a[2] - b[2], 1); }

int AxisOf(int flags) { return (flags & BCONSTRAINT_AXIS0) ? 0 : (flags & BCONSTRAINT_AXIS1) ? 1 : 2; }
int PlaneOf(int flags) {
  for (int k = 0; k < 4; k++)
    if (flags & (BCONSTRAINT_PLANE0 << k)) return k;
  return 0;
}

/// Walks the rows with the contact or joint each belongs to.
struct RowWalk {
  _TBSimulationContact* contact = startContact;
  _TBJoint* joint = startJoint;
  bool IsJoint(int i) const { return (gSim->solverFlags[i] & BCONSTRAINT_JOINT) != 0; }
  void Advance(int i, int n) {
    const int fl = gSim->solverFlags[i];
    if (!(fl & BCONSTRAINT_LAST)) return;
    if (!IsJoint(i)) {
      contact = contact->constraintGroupNext;
      return;
    }
    int skip = 1 + (i + 1 < n ? (gSim->solverFlags[i + 1] & BCONSTRAINT_SKIPMASK) : 0);
    while (skip-- && joint) joint = joint->constraintGroupNext;
  }
};

/// The response of a body to a unit force along n at offset r: linear and angular acceleration.
void Response(const _TBBody* b, const float* n, const float* r, float* acc, float* angAcc) {
  const float mi = MassInverse(b);
  Set4(acc, n[0] * mi, n[1] * mi, n[2] * mi, 1);
  Set4(angAcc, 0, 0, 0, 1);
  if (addAngularEffects && Turns(b)) {
    float t[4];
    Cross(t, n, r);
    Apply33(angAcc, b->worldSpaceMoIInverse, t);
  }
}

void accDueToForce(_TBBody* b1, _TBBody* b2, bool b1Always, const float* n, const float* r1, const float* r2,
                   float* acc1, float* acc2, float* ang1, float* ang2) {
  if (b1 && (b1Always || Movable(b1))) {
    Response(b1, n, r1, acc1, ang1);
  } else {
    Set4(acc1, 0, 0, 0, 1);
    Set4(ang1, 0, 0, 0, 1);
  }
  if (Movable(b2)) {
    const float m[4] = {-n[0], -n[1], -n[2], 1};
    Response(b2, m, r2, acc2, ang2);
  } else {
    Set4(acc2, 0, 0, 0, 1);
    Set4(ang2, 0, 0, 0, 1);
  }
}

}  // namespace

void accDueToForceOnContact(_TBSimulationContact* c, float* acc1, float* acc2, float* angAcc1, float* angAcc2,
                            _TBBody** body1, _TBBody** body2, int) {
  float r1[4], r2[4];
  Sub(r1, c->collision.impact, c->body1->position);
  if (c->body2)
    Sub(r2, c->collision.impact, c->body2->position);
  else
    Set4(r2, 0, 0, 0, 1);
  accDueToForce(c->body1, c->body2, true, c->collision.normal, r1, r2, acc1, acc2, angAcc1, angAcc2);
  *body1 = c->body1;
  *body2 = c->body2;
}

void accDueToForceOnJoint(_TBJoint* j, float* acc1, float* acc2, float* angAcc1, float* angAcc2, _TBBody** body1,
                          _TBBody** body2, int, const float* normalIn, const float* offset1, const float* offset2) {
  accDueToForce(j->body1, j->body2, false, normalIn, offset1, offset2, acc1, acc2, angAcc1, angAcc2);
  *body1 = j->body1;
  *body2 = j->body2;
}

// --- Joint row geometry ---

void getJointNormal(float* normal, _TBJoint* j, int flags) {
  const float sign = (flags & BCONSTRAINT_REVERSED) ? -1.0f : 1.0f;
  const float* src;
  float s = 1.0f;
  if (flags & (BCONSTRAINT_SEPARATION0 | BCONSTRAINT_SEPARATION1)) {
    src = j->unitSeperation;
  } else if (flags & BCONSTRAINT_CONE) {
    src = ((_TBJointParamRotationCone*)j->paramRot)->unitSeperation, s = sign;
  } else if (flags & BCONSTRAINT_PLANES) {
    src = ((_TBJointParamRotationPlanes*)j->paramRot)->worldPlane[PlaneOf(flags)], s = -1.0f;
  } else if (flags & BCONSTRAINT_TWIST) {
    src = ((_TBJointParamLimitedTwist*)j->paramTwist)->unitSeperation, s = sign;
  } else if (flags & BCONSTRAINT_FAST) {
    src = j->unitSeperation;
  } else {
    src = j->worldAxis[AxisOf(flags)], s = sign;
  }
  Set4(normal, src[0] * s, src[1] * s, src[2] * s, 1);
}

void getJointWorldSpaceOffset(float* offset, _TBJoint* j, int flags, int body2) {
  if (flags & (BCONSTRAINT_CONE | BCONSTRAINT_TWIST)) {
    _TBJointParamRotationCone* c =
        (_TBJointParamRotationCone*)((flags & BCONSTRAINT_CONE) ? j->paramRot : j->paramTwist);
    Copy4(offset, c->worldPoint[body2 ? 1 : 0]);
  } else if (flags & BCONSTRAINT_PLANES) {
    _TBJointParamRotationPlanes* p = (_TBJointParamRotationPlanes*)j->paramRot;
    Copy4(offset, body2 ? p->worldPoint : p->worldImpact);
  } else if (!body2 && (j->flags & 0x1000000) && j->relativeTo && j->body1) {
    // The first body hangs on another joint's attachment.
    const _TBJoint* r = j->relativeTo;
    float at[4];
    if (r->body2)
      for (int k = 0; k < 3; k++) at[k] = r->worldP[1][k] + r->body2->position[k];
    else
      for (int k = 0; k < 3; k++) at[k] = r->worldP[0][k];
    Set4(offset, at[0] + j->worldP[0][0] - j->body1->position[0], at[1] + j->worldP[0][1] - j->body1->position[1],
         at[2] + j->worldP[0][2] - j->body1->position[2], 1);
    return;
  } else {
    Copy4(offset, j->worldP[body2 ? 1 : 0]);
  }
  offset[3] = 1.0f;
}

void getJointWorldSpaceSeperation(float* sep, _TBJoint* j, int flags) {
  const float* src = j->seperation;
  if (flags & (BCONSTRAINT_SEPARATION0 | BCONSTRAINT_SEPARATION1 | BCONSTRAINT_FAST)) {
    src = j->seperation;
  } else if (flags & BCONSTRAINT_CONE) {
    src = ((_TBJointParamRotationCone*)j->paramRot)->seperation;
  } else if (flags & BCONSTRAINT_PLANES) {
    _TBJointParamRotationPlanes* p = (_TBJointParamRotationPlanes*)j->paramRot;
    const int k = PlaneOf(flags);
    const float d = p->penetration[k];
    Set4(sep, -d * p->worldPlane[k][0], -d * p->worldPlane[k][1], -d * p->worldPlane[k][2], 1);
    return;
  } else if (flags & BCONSTRAINT_TWIST) {
    src = ((_TBJointParamLimitedTwist*)j->paramTwist)->seperation;
  }
  Set4(sep, -src[0], -src[1], -src[2], 1);
}

namespace {

float* Remembered(_TBJoint* j, int flags, bool impulse) {
  if (flags & BCONSTRAINT_SEPARATION0) return impulse ? &j->lastConstraintImpulse[0] : &j->lastConstraintForce[0];
  if (flags & BCONSTRAINT_SEPARATION1) return impulse ? &j->lastConstraintImpulse[1] : &j->lastConstraintForce[1];
  if (flags & (BCONSTRAINT_CONE | BCONSTRAINT_TWIST)) {
    _TBJointParamRotationCone* c = (_TBJointParamRotationCone*)((flags & BCONSTRAINT_CONE) ? j->paramRot : j->paramTwist);
    return impulse ? &c->lastConstraintImpulse : &c->lastConstraintForce;
  }
  if (flags & BCONSTRAINT_PLANES) {
    _TBJointParamRotationPlanes* p = (_TBJointParamRotationPlanes*)j->paramRot;
    const int k = PlaneOf(flags);
    return impulse ? &p->lastConstraintImpulse[k] : &p->lastConstraintForce[k];
  }
  if (flags & BCONSTRAINT_FAST) return impulse ? &j->lastConstraintImpulse[0] : &j->lastConstraintForce[0];
  const int k = AxisOf(flags);
  return impulse ? &j->lastConstraintImpulse[k] : &j->lastConstraintForce[k];
}

}  // namespace

float getJointLastForce(_TBJoint* j, int flags) { return *Remembered(j, flags, false); }
void setJointLastForce(_TBJoint* j, int flags, float value) { *Remembered(j, flags, false) = value; }
float getJointLastImpulse(_TBJoint* j, int flags) { return *Remembered(j, flags, true); }
void setJointLastImpulse(_TBJoint* j, int flags, float value) { *Remembered(j, flags, true) = value; }

// --- Set-up ---

namespace {

void findStartJointAndContact(_TBSimulation* s) {
  int group = 0;
  bool found = false;
  startContact = nullptr;
  startJoint = nullptr;
  if (doContacts) {
    const bool inPass = passCursor.sim == s;
    const uint64_t* const handled = passHandled.data();
    const int markable = inPass ? (int)passMarkable : 0;
    for (int i = inPass ? passCursor.contact : 0; i <= s->maxContactIndex && s->contact; i++) {
      if (i < markable) {
        // The slots from i on in its word that no set-up of the pass has taken.
        const uint64_t open = ~handled[i >> 6] >> (i & 63);
        if (open == 0) {
          i |= 63;
          continue;
        }
        i += __builtin_ctzll(open);
        if (i > s->maxContactIndex) break;
      }
      _TBSimulationContact* c = &s->contact[i];
      if ((c->flags & 0x1) && !(c->flags & 0x200)) {
        if (inPass) passCursor.contact = i;
        startContact = c;
        group = c->body1 ? c->body1->constraintGroup : 0;
        found = true;
        if (s->constraintFlags & 0x8) doJoints = false;
        break;
      }
    }
    doContacts = found;
  }
  if (doJoints) {
    // The walk runs from the head's next round to the head. Within a pass it starts at the cursor,
    // passing over the joints the pass has already taken (each search would otherwise walk them all
    // again, once per group).
    const bool inPass = passCursor.sim == s;
    _TBJoint* head = s->jointList;
    _TBJoint* j = inPass && passCursor.joint ? passCursor.joint : (head ? head->next : nullptr);
    _TBJoint* last = nullptr;
    bool allTaken = true;  // every joint walked so far is in a matrix
    for (; j; j = j->next) {
      last = j;
      if (!(j->flags & BJOINTFLAG_INMATRIX)) {
        if (allTaken && inPass) passCursor.joint = j;
        allTaken = false;
        const _TBBody* b = j->body1 ? j->body1 : j->body2;
        if (!found || (b && b->constraintGroup == group)) {
          startJoint = j;
          break;
        }
      }
      if (j == head) break;
    }
    if (allTaken && inPass && last) passCursor.joint = last;
    if (!startJoint) doJoints = false;
  }
}

void SetRowGeometry(int row, _TBJoint* j) {
  const int fl = gSim->solverFlags[row];
  getJointNormal(gSim->normal[row], j, fl);
  if (Movable(j->body1))
    getJointWorldSpaceOffset(gSim->worldOffset1[row], j, fl, 0);
  else
    Set4(gSim->worldOffset1[row], 0, 0, 0, 1);
  if (Movable(j->body2))
    getJointWorldSpaceOffset(gSim->worldOffset2[row], j, fl, 1);
  else
    Set4(gSim->worldOffset2[row], 0, 0, 0, 1);
}

/// The rows of one joint, written from row n on while they fit; the count made (even beyond the limit).
int JointRows(_TBSimulation* s, _TBJoint* j, int n) {
  const int first = n;
  const int limit = s->matrixSize;
  int made = 0, lastRow = -1;
  auto add = [&](int flags) {
    if (n + made < limit) {
      s->solverFlags[n + made] = flags;
      lastRow = n + made;
    }
    made++;
  };
  auto markNewPoint = [&]() {
    if (made > 0 && lastRow >= 0) s->solverFlags[lastRow] |= BCONSTRAINT_NEWPOINT;
  };
  if (fastAndLessAccurate && (j->flags & BJOINTFLAG_POINT)) {
    add(0x6000A00);
  } else {
    const int d = j->dof;
    const bool distance = (j->flags & 0x80) != 0;
    if (!(distance && d > 3)) {
      for (int k = 0; k < 3; k++) {
        const int axis = BCONSTRAINT_AXIS0 << k;
        if (k < 3 - d) {
          add(axis | BCONSTRAINT_JOINT | BCONSTRAINT_EQUALITY);
        } else if (fabsf(j->seperationDist[k]) > bcEpsilon) {
          int fl = axis | BCONSTRAINT_JOINT;
          if (j->seperationDist[k] < 0) fl |= BCONSTRAINT_REVERSED;
          if (j->maxDist[k] == 0) {
            fl |= BCONSTRAINT_EQUALITY;
          } else {
            fl |= BCONSTRAINT_UNILATERAL;
            doJointContacts = true;
          }
          if (distance && k == 3 - d) fl |= k == 0 ? BCONSTRAINT_SEPARATION0 : BCONSTRAINT_SEPARATION1;
          add(fl);
        }
        if (distance && k == 3 - d) break;
      }
    }
    if ((s->constraintFlags & 0x10) && (j->flags & 0x20000000) && (j->flags & 0x4)) {
      if ((j->flags & 0x10) && j->paramRot) {
        const float sd = ((_TBJointParamRotationCone*)j->paramRot)->seperationDist;
        if (sd > bcEpsilon || sd < -bcEpsilon) {
          markNewPoint();
          add(sd > 0 ? 0x8900 : 0x1008900);
          doJointContacts = true;
        }
      } else if ((j->flags & 0x40) && j->paramRot) {
        _TBJointParamRotationPlanes* p = (_TBJointParamRotationPlanes*)j->paramRot;
        bool marked = false;
        for (int k = 0; k < 4; k++)
          if (p->collision[k]) {
            if (!marked) markNewPoint(), marked = true;
            add((BCONSTRAINT_PLANE0 << k) | 0x900);
            doJointContacts = true;
          }
      }
      if ((j->flags & 0x8) && j->paramTwist) {
        const float sd = ((_TBJointParamLimitedTwist*)j->paramTwist)->seperationDist;
        if (sd > bcEpsilon || sd < -bcEpsilon) {
          markNewPoint();
          add(sd > 0 ? 0x100900 : 0x1100900);
          doJointContacts = true;
        }
      }
    }
  }
  if (made > 0 && lastRow == first + made - 1) s->solverFlags[lastRow] |= BCONSTRAINT_NEWPOINT | BCONSTRAINT_LAST;
  for (int r = first; r < first + made && r < limit; r++) SetRowGeometry(r, j);
  return made;
}

/// A later run that a run's bodies reach: for each of the two bodies, 0 where it is not one of the
/// run's bodies, else the sign of its term and which of the run's offsets it takes.
struct Reach {
  int first, end;
  float sign1, sign2;
  int offset1, offset2;
};

/// Four rows' bodies' response to a unit force along each row's normal, one row to a lane: linear
/// and angular acceleration of the first body, then of the second.
struct RowResponses {
  Float4 acc[2][3], ang[2][3];
};

/// The entries that rows q to q + lanes - 1 (one to a lane) make with each row j of [jFrom, jEnd).
struct EntryBlock {
  float* A;
  int n, q, lanes, jFrom, jEnd;
};

/// The first `valid` lanes of v (at least one) at p, p + pitch, ...: each lane taken from its register by
/// a fixed index, where a loop over them would read them back from the stack.
inline __attribute__((always_inline)) void StoreLanes(float* p, size_t pitch, Float4 v, int valid) {
  p[0] = v[0];
  if (valid > 1) p[pitch] = v[1];
  if (valid > 2) p[2 * pitch] = v[2];
  if (valid > 3) p[3 * pitch] = v[3];
}

/// Each row j reads the four rows' responses at its own point along its own normal, each lane
/// taking the same operations as one entry alone, and the entry goes to both triangles. Only the
/// entries with row i <= j are formed here: those below are the other rows' own.
template <bool kFirst, bool kSecond, bool kAngular>
inline __attribute__((always_inline)) void FormEntriesIn(const EntryBlock& block, const RowColumns& columns, const RowResponses& resp, const Reach& reach) {
  const float* const cols = columns.data.data();
  const size_t pitch = (size_t)columns.pitch;
  const Float4 sign1 = Splat(reach.sign1), sign2 = Splat(reach.sign2);
  /// One body's term: the four responses read at row j.
  auto term = [cols, pitch](int j, int offset, const Float4* acc, const Float4* ang) __attribute__((always_inline)) {
    const float* nv = cols + (size_t)kNormal * 3 * pitch + j;
    const Float4 n0 = Splat(nv[0]), n1 = Splat(nv[pitch]), n2 = Splat(nv[2 * pitch]);
    Float4 e = n0 * acc[0] + n1 * acc[1] + n2 * acc[2];
    if (kAngular) {
      const float* rv = cols + (size_t)offset * 3 * pitch + j;
      const Float4 r0 = Splat(rv[0]), r1 = Splat(rv[pitch]), r2 = Splat(rv[2 * pitch]);
      const Float4 t0 = r1 * ang[2] - r2 * ang[1], t1 = r2 * ang[0] - r0 * ang[2], t2 = r0 * ang[1] - r1 * ang[0];
      e = e + (t0 * n0 + t1 * n1 + t2 * n2);
    }
    return e;
  };
  auto entries = [&](int j) __attribute__((always_inline)) {
    Float4 sum = Splat(0);
    if (kFirst) sum = sum + sign1 * term(j, reach.offset1, resp.acc[0], resp.ang[0]);
    if (kSecond) sum = sum + sign2 * term(j, reach.offset2, resp.acc[1], resp.ang[1]);
    return sum;
  };
  float* const A = block.A;
  const int n = block.n, q = block.q;
  int j = block.jFrom;
  if (block.lanes == 4) {
    // Four rows j at a time: their entries turned about give the four rows' own entries whole.
    for (; j + 4 <= block.jEnd; j += 4) {
      const Float4 S[4] = {entries(j), entries(j + 1), entries(j + 2), entries(j + 3)};
      Float4 T[4];
      Transpose4(S, T);
      if (j == q) {
        // The rows' own block: row q + m holds what rows up to it make with it, and what it makes
        // with the rows after it.
        for (int m = 0; m < 4; m++) {
          const Lanes4 upTo = kLaneIndex <= Lanes4{m, m, m, m};
          Store4(A + (size_t)(q + m) * n + q, upTo ? S[m] : T[m]);
        }
      } else {
        for (int m = 0; m < 4; m++) {
          Store4(A + (size_t)(j + m) * n + q, S[m]);
          Store4(A + (size_t)(q + m) * n + j, T[m]);
        }
      }
    }
  }
  for (; j < block.jEnd; j++) {
    const Float4 sum = entries(j);
    const int valid = j - q + 1 < block.lanes ? j - q + 1 : block.lanes;
    float* const rowJ = A + (size_t)j * n + q;
    if (valid == 4) {
      Store4(rowJ, sum);
    } else if (q + 4 <= n) {
      // The other lanes' entries of row j belong to other rows: they keep what they hold.
      const Lanes4 within = kLaneIndex < Lanes4{valid, valid, valid, valid};
      Store4(rowJ, within ? sum : Load4(rowJ));
    } else {
      StoreLanes(rowJ, 1, sum, valid);
    }
    StoreLanes(A + (size_t)q * n + j, (size_t)n, sum, valid);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// GCC's AVX-512 intrinsics start their results from an undefined vector that they then write whole,
// which its uninitialised-value warnings take for a read: they are off for these kernels.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
/// The four rows (one to a lane) of a block of FormEntriesIn, repeated in a vector of sixteen lanes,
/// lane 4m + l taking lane m of v.
BCOL_WIDE512 inline __attribute__((always_inline)) __m512 EachLaneFour(Float4 v) {
  const __m512i spread = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  return _mm512_permutexvar_ps(spread, _mm512_castps128_ps512((__m128)v));
}

/// Four rows' floats from p in each quarter of a vector of sixteen lanes (lane 4m + l takes p[l]).
BCOL_WIDE512 inline __attribute__((always_inline)) __m512 FourRows(const float* p) {
  return _mm512_broadcast_f32x4(_mm_loadu_ps(p));
}

/// FormEntriesIn's term of one body for rows j to j + 3 at once: lane 4m + l the entry of row j + l
/// with row q + m, with the same operations as that lane's entry there.
template <bool kAngular>
BCOL_WIDE512 inline __attribute__((always_inline)) __m512 Term16(const float* cols, size_t pitch, int j, int offset,
                                                                 const __m512* acc, const __m512* ang) {
  const float* nv = cols + (size_t)kNormal * 3 * pitch + j;
  const __m512 n0 = FourRows(nv), n1 = FourRows(nv + pitch), n2 = FourRows(nv + 2 * pitch);
  __m512 e = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(n0, acc[0]), _mm512_mul_ps(n1, acc[1])), _mm512_mul_ps(n2, acc[2]));
  if (kAngular) {
    const float* rv = cols + (size_t)offset * 3 * pitch + j;
    const __m512 r0 = FourRows(rv), r1 = FourRows(rv + pitch), r2 = FourRows(rv + 2 * pitch);
    const __m512 t0 = _mm512_sub_ps(_mm512_mul_ps(r1, ang[2]), _mm512_mul_ps(r2, ang[1]));
    const __m512 t1 = _mm512_sub_ps(_mm512_mul_ps(r2, ang[0]), _mm512_mul_ps(r0, ang[2]));
    const __m512 t2 = _mm512_sub_ps(_mm512_mul_ps(r0, ang[1]), _mm512_mul_ps(r1, ang[0]));
    e = _mm512_add_ps(e, _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(t0, n0), _mm512_mul_ps(t1, n1)), _mm512_mul_ps(t2, n2)));
  }
  return e;
}

/// Quarter m of v stored at p.
template <int m>
BCOL_WIDE512 inline __attribute__((always_inline)) void StoreQuarter(float* p, __m512 v) {
  _mm_storeu_ps(p, _mm512_extractf32x4_ps(v, m));
}

/// FormEntriesIn with its blocks of four rows j by the four rows q in one vector each (Term16), the
/// block turned about by one permute; the rows left over as there.
template <bool kFirst, bool kSecond, bool kAngular>
BCOL_WIDE512 inline __attribute__((always_inline)) void FormEntries16(const EntryBlock& block, const RowColumns& columns,
                                                                      const RowResponses& resp, const __m512 (&acc)[2][3],
                                                                      const __m512 (&ang)[2][3], const Reach& reach) {
  const float* const cols = columns.data.data();
  const size_t pitch = (size_t)columns.pitch;
  const __m512 sign1 = _mm512_set1_ps(reach.sign1), sign2 = _mm512_set1_ps(reach.sign2);
  const __m512i turn = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  float* const A = block.A;
  const int n = block.n, q = block.q;
  int j = block.jFrom;
  if (block.lanes == 4) {
    for (; j + 4 <= block.jEnd; j += 4) {
      // T: lane 4m + l the entry of row j + l with row q + m (row q + m's entries); S turned about.
      __m512 T = _mm512_setzero_ps();
      if (kFirst) T = _mm512_add_ps(T, _mm512_mul_ps(sign1, Term16<kAngular>(cols, pitch, j, reach.offset1, acc[0], ang[0])));
      if (kSecond) T = _mm512_add_ps(T, _mm512_mul_ps(sign2, Term16<kAngular>(cols, pitch, j, reach.offset2, acc[1], ang[1])));
      const __m512 S = _mm512_permutexvar_ps(turn, T);
      if (j == q) {
        // Row q + m takes S's quarter m up to its own lane m, T's after it.
        const __m512 own = _mm512_mask_blend_ps(0xF731, T, S);
        StoreQuarter<0>(A + (size_t)q * n + q, own);
        StoreQuarter<1>(A + (size_t)(q + 1) * n + q, own);
        StoreQuarter<2>(A + (size_t)(q + 2) * n + q, own);
        StoreQuarter<3>(A + (size_t)(q + 3) * n + q, own);
      } else {
        StoreQuarter<0>(A + (size_t)j * n + q, S);
        StoreQuarter<1>(A + (size_t)(j + 1) * n + q, S);
        StoreQuarter<2>(A + (size_t)(j + 2) * n + q, S);
        StoreQuarter<3>(A + (size_t)(j + 3) * n + q, S);
        StoreQuarter<0>(A + (size_t)q * n + j, T);
        StoreQuarter<1>(A + (size_t)(q + 1) * n + j, T);
        StoreQuarter<2>(A + (size_t)(q + 2) * n + j, T);
        StoreQuarter<3>(A + (size_t)(q + 3) * n + j, T);
      }
    }
  }
  if (j < block.jEnd) {
    EntryBlock rest = block;
    rest.jFrom = j;
    FormEntriesIn<kFirst, kSecond, kAngular>(rest, columns, resp, reach);
  }
}

/// Every reach of rows q to q + lanes - 1 (FormMatrixIn's loop over them) in FormEntries16.
BCOL_WIDE512 __attribute__((noinline)) void FormReaches16(float* A, int n, int q, int lanes, const RowColumns& columns,
                                                          const RowResponses& resp, const Reach* reaches, int reachCount,
                                                          bool angular) {
  __m512 acc[2][3], ang[2][3];
#pragma GCC unroll 2
  for (int b = 0; b < 2; b++)
#pragma GCC unroll 3
    for (int k = 0; k < 3; k++) acc[b][k] = EachLaneFour(resp.acc[b][k]), ang[b][k] = EachLaneFour(resp.ang[b][k]);
  for (int k = 0; k < reachCount; k++) {
    const Reach& reach = reaches[k];
    const EntryBlock block = {A, n, q, lanes, reach.first > q ? reach.first : q, reach.end};
    const int which = (reach.sign1 != 0 ? 1 : 0) | (reach.sign2 != 0 ? 2 : 0) | (angular ? 4 : 0);
    switch (which) {
      case 1: FormEntries16<true, false, false>(block, columns, resp, acc, ang, reach); break;
      case 2: FormEntries16<false, true, false>(block, columns, resp, acc, ang, reach); break;
      case 3: FormEntries16<true, true, false>(block, columns, resp, acc, ang, reach); break;
      case 5: FormEntries16<true, false, true>(block, columns, resp, acc, ang, reach); break;
      case 6: FormEntries16<false, true, true>(block, columns, resp, acc, ang, reach); break;
      case 7: FormEntries16<true, true, true>(block, columns, resp, acc, ang, reach); break;
      default: break;
    }
  }
}
#pragma GCC diagnostic pop
#endif

// The bodies of each row, read once, and whether it is a point of a ring of several.
struct RowBodies {
  _TBBody* body1;
  _TBBody* body2;
  bool contact, ringPoint;
};

/// Consecutive rows [first, end) on one pair of bodies and of one kind (a contact ring's points, a
/// joint's rows).
struct Run {
  int first, end;
};

/// What forming the matrix of a group's rows reads.
struct MatrixForm {
  float* A;
  int n;
  const RowBodies* rowBodies;
  const Run* runList;
  size_t runCount;
  const RowColumns* columns;
  Reach* reaches;
  bool holding, turning, angular;
};

/// Run by run: the run's rows respond, four at a time, to a unit force along each row's normal, and
/// every row from theirs on that shares a body with them reads that response (FormEntriesIn). A row
/// sharing no body with a run takes 0: the matrix is cleared first and only the runs that share a
/// body with the run are read.
template <bool kSixteen>
inline __attribute__((always_inline)) void FormMatrixIn(const MatrixForm& form) {
  // The matrix's stores could reach anything through a pointer as far as the compiler knows, so
  // what the loops read stays in locals.
  float* const A = form.A;
  const int n = form.n;
  const RowBodies* const rowBodies = form.rowBodies;
  const Run* const runList = form.runList;
  const size_t runCount = form.runCount;
  const RowColumns& columns = *form.columns;
  const float* const cols = columns.data.data();
  const size_t pitch = (size_t)columns.pitch;
  Reach* const reaches = form.reaches;
  const bool holding = form.holding, turning = form.turning, angular = form.angular;
  for (size_t I = 0; I < runCount; I++) {
    const RowBodies& ri = rowBodies[runList[I].first];
    _TBBody* b1 = ri.body1;
    _TBBody* b2 = ri.body2;
    const bool movable1 = Movable(b1), use2 = b2 && Movable(b2);
    int reachCount = 0;
    for (size_t J = I; J < runCount; J++) {
      const RowBodies& rj = rowBodies[runList[J].first];
      Reach reach = {runList[J].first, runList[J].end, 0, 0, kOffset1, kOffset1};
      if (b1 && (movable1 || rj.contact)) {
        if (b1 == rj.body1) reach.sign1 = 1;
        else if (b1 == rj.body2) reach.sign1 = -1, reach.offset1 = kOffset2;
      }
      if (use2) {
        if (b2 == rj.body1) reach.sign2 = 1;
        else if (b2 == rj.body2) reach.sign2 = -1, reach.offset2 = kOffset2;
      }
      if (reach.sign1 != 0 || reach.sign2 != 0) reaches[reachCount++] = reach;
    }
    const _TBBody* bodies[2] = {ri.body1, ri.body2};
    bool takes[2] = {ri.body1 && (ri.contact || Movable(ri.body1)), Movable(ri.body2)};
    // Where the world holds its contacts, a sleeping body under an awake one stands like a fixed
    // one: the forces put on it do not move it until something wakes it.
    for (int b = 0; b < 2; b++)
      if (takes[b] && ri.contact && holding && (bodies[b]->state & BBODYSTATE_DISABLED)) takes[b] = false;
    for (int q = runList[I].first; q < runList[I].end; q += 4) {
      // Rows q to q + 3 of the run, one to a lane: their bodies' response to a unit force along each
      // row's normal (linear and angular acceleration of the first body, then of the second), with
      // the same operations as Response for one row.
      RowResponses resp;
      const float* nv = cols + (size_t)kNormal * 3 * pitch + q;
      const Float4 nq[3] = {Load4(nv), Load4(nv + pitch), Load4(nv + 2 * pitch)};
      for (int b = 0; b < 2; b++) {
        Float4* acc = resp.acc[b];
        Float4* ang = resp.ang[b];
        for (int k = 0; k < 3; k++) acc[k] = ang[k] = Splat(0);
        if (!takes[b]) continue;
        const _TBBody* body = bodies[b];
        const Float4 mi = Splat(MassInverse(body));
        const Float4 m[3] = {b ? -nq[0] : nq[0], b ? -nq[1] : nq[1], b ? -nq[2] : nq[2]};
        for (int k = 0; k < 3; k++) acc[k] = m[k] * mi;
        if (turning && Turns(body)) {
          const float* rv = cols + (size_t)(b ? kOffset2 : kOffset1) * 3 * pitch + q;
          const Float4 r[3] = {Load4(rv), Load4(rv + pitch), Load4(rv + 2 * pitch)};
          const Float4 t[3] = {m[1] * r[2] - m[2] * r[1], m[2] * r[0] - m[0] * r[2], m[0] * r[1] - m[1] * r[0]};
          const TBMatrix& inv = body->worldSpaceMoIInverse;
#pragma GCC unroll 3
          for (int k = 0; k < 3; k++)
            ang[k] = t[0] * Splat(inv[0][k]) + t[1] * Splat(inv[1][k]) + t[2] * Splat(inv[2][k]);
        }
      }
      const int lanes = runList[I].end - q < 4 ? runList[I].end - q : 4;
#if defined(__x86_64__) || defined(__i386__)
      if constexpr (kSixteen) {
        FormReaches16(A, n, q, lanes, columns, resp, reaches, reachCount, angular);
        continue;
      }
#endif
      for (int k = 0; k < reachCount; k++) {
        const Reach& reach = reaches[k];
        const EntryBlock block = {A, n, q, lanes, reach.first > q ? reach.first : q, reach.end};
        const int which = (reach.sign1 != 0 ? 1 : 0) | (reach.sign2 != 0 ? 2 : 0) | (angular ? 4 : 0);
        switch (which) {
          case 1: FormEntriesIn<true, false, false>(block, columns, resp, reach); break;
          case 2: FormEntriesIn<false, true, false>(block, columns, resp, reach); break;
          case 3: FormEntriesIn<true, true, false>(block, columns, resp, reach); break;
          case 5: FormEntriesIn<true, false, true>(block, columns, resp, reach); break;
          case 6: FormEntriesIn<false, true, true>(block, columns, resp, reach); break;
          case 7: FormEntriesIn<true, true, true>(block, columns, resp, reach); break;
          default: break;
        }
      }
    }
  }
}

void FormMatrix(const MatrixForm& form) { FormMatrixIn<false>(form); }

/// FormMatrix in the wider instructions of processors that have them, with the same operations.
__attribute__((target("avx"))) void FormMatrixWide(const MatrixForm& form) { FormMatrixIn<false>(form); }

#if defined(__x86_64__) || defined(__i386__)
/// Its rows' blocks of four by four are formed sixteen entries at a time (FormReaches16).
BCOL_WIDE512 void FormMatrixWide512(const MatrixForm& form) { FormMatrixIn<true>(form); }
#endif

int bSetupContactsInConstraintMatrix(_TBSimulation* s) {
  const bool holding = bSimulationHoldsContacts(s) != 0;
  if (s->contacts <= 0) doContacts = false;
  if (s->joints <= 0) doJoints = false;
  if (!doContacts && !doJoints) return 0;
  const int limit = s->matrixSize;
  int n = 0;
  // The rows' bodies and the runs are written by index into room kept from group to group: a vector's
  // end, as a push moves it, is a store and load on every row.
  thread_local std::vector<RowBodies> rows;
  if (rows.size() < (size_t)limit) rows.resize((size_t)limit);
  RowBodies* const rowList = rows.data();
  int contactRows = 0;
  setUpContactCount = 0;
  if (doContacts) {
    // What the walk reads of the world stays in locals: its stores could reach anything as far as the
    // compiler knows.
    _TBSimulationContact* const start = startContact;
    int* const solverFlags = s->solverFlags;
    auto* const normal = s->normal;
    auto* const offset1 = s->worldOffset1;
    auto* const offset2 = s->worldOffset2;
    if (setUpContacts.size() < (size_t)limit) setUpContacts.resize((size_t)limit);
    _TBSimulationContact** const contactOfRow = setUpContacts.data();
    _TBSimulationContact* c = start;
    // Within a pass, each slot taken is marked for the search for the next group's first contact.
    uint64_t* const handled = passCursor.sim == s ? passHandled.data() : nullptr;
    const uintptr_t slots = (uintptr_t)s->contact;
    const size_t markable = handled ? passMarkable : 0;
    do {
      c->flags |= 0x200;
      {
        const size_t slot = ((uintptr_t)c - slots) / sizeof(_TBSimulationContact);
        if (slot < markable) handled[slot >> 6] |= uint64_t{1} << (slot & 63);
      }
      if (n < limit) {
        contactOfRow[n] = c;
        rowList[n] = {c->body1, c->body2, true, c->noofSimultaneousContacts > 1};
        solverFlags[n] = (c->flags & 0x10) ? 0x800200 : 0x800100;
        Copy4(normal[n], c->collision.normal);
        Sub(offset1[n], c->collision.impact, c->body1->position);
        if (Movable(c->body2))
          Sub(offset2[n], c->collision.impact, c->body2->position);
        else
          Set4(offset2[n], 0, 0, 0, 1);
      }
      n++;
      c = c->constraintGroupNext;
    } while (c && c != start);
    setUpContactCount = contactRows = n < limit ? n : limit;
  }
  if (doJoints) {
    doJointContacts = false;
    int skip = 0, firstJointRow = -1;
    _TBJoint* j = startJoint;
    do {
      j->flags |= BJOINTFLAG_INMATRIX;
      const int made = JointRows(s, j, n);
      if (made == 0) {
        skip++;
      } else {
        if (n < limit) s->solverFlags[n] |= skip & BCONSTRAINT_SKIPMASK;
        if (firstJointRow < 0) firstJointRow = n;
        skip = 0;
      }
      n += made;
      j = j->constraintGroupNext;
    } while (j && j != startJoint);
    if (firstJointRow >= 0 && firstJointRow < limit) {
      for (int k = s->solverFlags[firstJointRow] & BCONSTRAINT_SKIPMASK; k > 0; k--)
        startJoint = startJoint->constraintGroupNext;
    }
  }
  // Rows past the arrays stay handled and unsolved for this pass.
  if (n > limit) n = limit;
  {
    float* const f = s->f;
    int* const ignore = s->ignore;
    for (int i = 0; i < n; i++) f[i] = 0, ignore[i] = 0;
  }
  // The joints' rows follow the contacts'.
  {
    RowWalk walk;
    for (int j = contactRows; j < n; j++) {
      rowList[j] = {walk.joint->body1, walk.joint->body2, false, false};
      walk.Advance(j, n);
    }
  }
  // Runs of consecutive rows with one pair of bodies and of one kind (a contact ring's points, a
  // joint's rows). Column by column: row i's bodies respond to a unit force along its normal; each
  // row j from i on reads that response at its own point along its own normal, and the entry goes to
  // both triangles. A row sharing no body with row i takes 0, so the matrix is cleared first and only
  // the runs that share a body with row i's run are formed.
  thread_local std::vector<Run> runs;
  if (runs.size() < (size_t)n) runs.resize((size_t)n);
  Run* const runList = runs.data();
  size_t runCount = 0;
  for (int j = 0; j < n; j++) {
    const RowBodies& rj = rowList[j];
    if (j > 0) {
      const RowBodies& rp = rowList[j - 1];
      if (rj.body1 == rp.body1 && rj.body2 == rp.body2 && rj.contact == rp.contact) {
        runList[runCount - 1].end = j + 1;
        continue;
      }
    }
    runList[runCount++] = {j, j + 1};
  }
  float* const A = s->A;
  ClearMatrix(A, n * n);
  // Each row's normal and offsets, component by component, for four rows at a time.
  thread_local RowColumns columns;
  columns.Fill(s, n);
  thread_local std::vector<Reach> reachList;
  reachList.resize(runCount);
  const MatrixForm form = {A,       n,       rowList, runList, runCount, &columns, reachList.data(),
                           holding, addAngularEffects, useAngularEffects};
#if defined(__x86_64__) || defined(__i386__)
  if (bConstraintRowsWide && bcol::wide512)
    FormMatrixWide512(form);
  else
#endif
  if (bConstraintRowsWide)
    FormMatrixWide(form);
  else
    FormMatrix(form);
  // The points of one ring lie in one touching region and hold its pair together: four corners of a
  // face hold a box's three freedoms, so their rows are dependent and the matrix is singular up to
  // rounding, where the solve would drop a row it still needs. A slight give on each such row keeps
  // the pivots away from zero and shares the load among the points.
  for (int i = 0; i < n; i++)
    if (rowList[i].ringPoint) A[(size_t)i * n + i] *= 1.0f + kRingRowGive;
  return n;
}

int commonSetup(_TBSimulation* s) {
  useFriction = 0;
  addAngularEffects = !(s->flags & 0x20);
  useAngularEffects = !(s->flags & 0x10);
  doIncremental = (s->constraintFlags & 0x1) != 0;
  doIterativeSolve = (s->constraintFlags & 0x2) != 0;
  fastAndLessAccurate = (s->constraintFlags & 0x4) != 0;
  if ((s->contacts > 0 && doContacts) || (s->joints > 0 && doJoints)) {
    findStartJointAndContact(s);
    if (!doContacts && !doJoints) return 0;
    if (doContacts && startContact->body1) bSimulationFetchGroupContacts(s, startContact->body1->constraintGroup);
    rowsMoved = false;
    return bSetupContactsInConstraintMatrix(s);
  }
  return 0;
}

// --- Right-hand sides ---

/// Relative motion of a joint row's point: linear + r x angular of a movable first body minus the same
/// of a movable second body.
void JointRelative(float* out, _TBJoint* j, int i, bool velocity) {
  Set4(out, 0, 0, 0, 1);
  _TBBody* bodies[2] = {j->body1, j->body2};
  const float* offsets[2] = {gSim->worldOffset1[i], gSim->worldOffset2[i]};
  for (int b = 0; b < 2; b++) {
    _TBBody* B = bodies[b];
    if (!B) continue;
    if (velocity ? !(B->flags & BBODYFLAG_MOVABLE) : !Movable(B)) continue;
    float v[4];
    if (velocity) {
      Copy4(v, B->velocity);
      if (useAngularEffects && Turns(B)) {
        float t[4];
        Cross(t, offsets[b], B->angularVelocity);
        AddScaled(v, v, t, 1.0f);
      }
    } else {
      const float mi = MassInverse(B);
      Set4(v, B->force[0] * mi, B->force[1] * mi, B->force[2] * mi, 1);
      if (useAngularEffects && Turns(B)) {
        float alpha[4], t[4];
        Apply33(alpha, B->worldSpaceMoIInverse, B->torque);
        Cross(t, offsets[b], alpha);
        AddScaled(v, v, t, 1.0f);
      }
    }
    AddScaled(out, out, v, b == 0 ? 1.0f : -1.0f);
  }
}

enum Stage { kForces, kImpulses, kDisplacements };

/// The relative acceleration of a contact's bodies at a point from their forces, as
/// bGetRelativeAcceleration finds it (the same operations in the same order), with each body's linear
/// acceleration and its torque turned by its inverse inertia formed once for the rows of a ring.
class ForceAccelerations {
 public:
  void At(float* out, _TBSimulation* sim, _TBBody* body1, _TBBody* body2, const float* point) {
    Set4(out, 0, 0, 0, 1);
    float sign = 1;
    if (!Movable(body1)) {
      body1 = body2, body2 = nullptr, sign = -1;
      if (!Movable(body1)) return;
    }
    const bool linear = sim && (sim->flags & 0x10);
    float a[4];
    Of(body1, linear).PointAcceleration(a, body1, point);
    AddScaled(out, out, a, sign);
    if (Movable(body2)) {
      Of(body2, linear).PointAcceleration(a, body2, point);
      AddScaled(out, out, a, -sign);
    }
    out[3] = 1;
  }

  /// At for four contacts on one pair of bodies, one to a lane, each lane taking the same operations
  /// as one contact alone: the relative acceleration at each point read along each normal.
  void AtFour(float* out, _TBSimulation* sim, _TBBody* body1, _TBBody* body2, const float* const points[4],
              const float* const normals[4]) {
    Float4 rel[3] = {Splat(0), Splat(0), Splat(0)};
    float sign = 1;
    bool any = true;
    if (!Movable(body1)) {
      body1 = body2, body2 = nullptr, sign = -1;
      any = Movable(body1);
    }
    if (any) {
      Float4 p[4], P[4];
      for (int l = 0; l < 4; l++) memcpy(&p[l], points[l], sizeof(Float4));
      Transpose4(p, P);
      const bool linear = sim && (sim->flags & 0x10);
      Float4 a[3];
      // The sums unrolled, so that the three rows stay in registers.
      Of(body1, linear).PointAccelerations(a, body1, P);
#pragma GCC unroll 3
      for (int k = 0; k < 3; k++) rel[k] = rel[k] + a[k] * Splat(sign);
      if (Movable(body2)) {
        Of(body2, linear).PointAccelerations(a, body2, P);
#pragma GCC unroll 3
        for (int k = 0; k < 3; k++) rel[k] = rel[k] + a[k] * Splat(-sign);
      }
    }
    Float4 v[4], N[4];
    for (int l = 0; l < 4; l++) memcpy(&v[l], normals[l], sizeof(Float4));
    Transpose4(v, N);
    Store4(out, rel[0] * N[0] + rel[1] * N[1] + rel[2] * N[2]);
  }

 private:
  struct Body {
    const _TBBody* body = nullptr;
    float linear[4], angular[4];
    bool turns;
    void PointAcceleration(float* out, const _TBBody* b, const float* point) const {
      Copy4(out, linear);
      if (!turns) return;
      float r[4], w[4];
      Sub(r, point, b->position);
      Cross(w, r, angular);
      AddScaled(out, out, w, 1.0f);
    }
    /// PointAcceleration at four points given as their x, y and z over the lanes.
    void PointAccelerations(Float4* out, const _TBBody* b, const Float4* point) const {
#pragma GCC unroll 3
      for (int k = 0; k < 3; k++) out[k] = Splat(linear[k]);
      if (!turns) return;
      const Float4 r[3] = {point[0] - Splat(b->position[0]), point[1] - Splat(b->position[1]),
                           point[2] - Splat(b->position[2])};
      const Float4 w[3] = {r[1] * Splat(angular[2]) - r[2] * Splat(angular[1]),
                           r[2] * Splat(angular[0]) - r[0] * Splat(angular[2]),
                           r[0] * Splat(angular[1]) - r[1] * Splat(angular[0])};
#pragma GCC unroll 3
      for (int k = 0; k < 3; k++) out[k] = out[k] + w[k] * Splat(1.0f);
    }
  };
  Body known[2];
  int next = 0;
  const Body& Of(const _TBBody* b, bool linearOnly) {
    for (const Body& k : known)
      if (k.body == b) return k;
    Body& k = known[next];
    next ^= 1;
    k.body = b;
    const float mi = MassInverse(b);
    Set4(k.linear, b->force[0] * mi, b->force[1] * mi, b->force[2] * mi, 1.0f);
    k.turns = !linearOnly && !(b->flags & BBODYFLAG_NOROTATION);
    if (k.turns) Turn33(k.angular, b->worldSpaceMoIInverse, b->torque);
    return k;
  }
};

void SetupVector(_TBSimulation* s, int n, Stage stage) {
  RowWalk walk;
  ForceAccelerations accelerations;
  lastRel = nullptr;
  // The contact rows' contacts as the set-up's walk found them, where they are this group's: read by
  // index, where the walk would follow the ring from contact to contact.
  _TBSimulationContact* const* const rowContact =
      setUpContactCount > 0 && setUpContacts[0] == walk.contact ? setUpContacts.data() : nullptr;
  const int contactRows = rowContact ? setUpContactCount : 0;
  for (int i = 0; i < n; i++) {
    if (stage == kForces && !lastRel && i + 4 <= n) {
      // Four points of one ring at once where each takes its own relative acceleration.
      _TBSimulationContact* four[4];
      int q = 0;
      if (i + 4 <= contactRows) {
        for (; q < 4; q++) {
          _TBSimulationContact* const c = rowContact[i + q];
          const int f = s->solverFlags[i + q];
          if ((f & BCONSTRAINT_JOINT) || !(f & BCONSTRAINT_LAST)) break;
          if (q > 0 && (c->body1 != four[0]->body1 || c->body2 != four[0]->body2)) break;
          four[q] = c;
        }
      } else {
        for (_TBSimulationContact* c = walk.contact; q < 4; q++, c = c->constraintGroupNext) {
          const int f = s->solverFlags[i + q];
          if (!c || (f & BCONSTRAINT_JOINT) || !(f & BCONSTRAINT_LAST)) break;
          if (q > 0 && (c->body1 != four[0]->body1 || c->body2 != four[0]->body2)) break;
          four[q] = c;
        }
      }
      if (q == 4) {
        const float* points[4] = {four[0]->collision.impact, four[1]->collision.impact, four[2]->collision.impact,
                                  four[3]->collision.impact};
        const float* normals[4] = {s->normal[i], s->normal[i + 1], s->normal[i + 2], s->normal[i + 3]};
        accelerations.AtFour(s->a + i, s, four[0]->body1, four[0]->body2, points, normals);
        if (doIncremental)
          for (q = 0; q < 4; q++) s->f[i + q] = four[q]->lastConstraintForce;
        // Each of the four rows is the last of its contact: the walk moves on by four contacts.
        if (i + 4 < contactRows)
          walk.contact = rowContact[i + 4];
        else
          for (q = 0; q < 4; q++) walk.Advance(i + q, n);
        i += 3;
        continue;
      }
    }
    const int fl = s->solverFlags[i];
    if (!walk.IsJoint(i)) {
      _TBSimulationContact* c = walk.contact;
      if (stage == kDisplacements) {
        float d[4];
        Set4(d, -c->collision.penetration * c->collision.normal[0], -c->collision.penetration * c->collision.normal[1],
             -c->collision.penetration * c->collision.normal[2], 1);
        s->a[i] = bDisplacementConstraintFactor * Dot(d, s->normal[i]);
      } else {
        if (!lastRel) {
          if (stage == kForces)
            accelerations.At(lastRelative, s, c->body1, c->body2, c->collision.impact);
          else
            bGetRelativeVelocity(lastRelative, s, c->body1, c->body2, c->collision.impact, nullptr, nullptr);
          lastRel = lastRelative;
        }
        s->a[i] = Dot(lastRel, s->normal[i]);
        if (stage == kImpulses && c->collision.penetration > bContactVelocityBiasTolerance)
          s->a[i] -= bContactVelocityBias * (c->collision.penetration - bContactVelocityBiasTolerance);
        if (doIncremental) s->f[i] = stage == kForces ? c->lastConstraintForce : c->lastConstraintImpulse;
      }
    } else {
      _TBJoint* j = walk.joint;
      float sep[4];
      if (stage == kDisplacements) {
        getJointWorldSpaceSeperation(sep, j, fl);
        s->a[i] = bDisplacementConstraintFactor * Dot(sep, s->normal[i]);
      } else {
        if (!lastRel) {
          JointRelative(lastRelative, j, i, stage == kImpulses);
          lastRel = lastRelative;
        }
        s->a[i] = Dot(lastRel, s->normal[i]);
        if (stage == kImpulses) {
          getJointWorldSpaceSeperation(sep, j, fl);
          s->a[i] += bVelocityBias * Dot(sep, s->normal[i]);
        }
        if (doIncremental) s->f[i] = stage == kForces ? getJointLastForce(j, fl) : getJointLastImpulse(j, fl);
      }
    }
    if (fl & (BCONSTRAINT_NEWPOINT | BCONSTRAINT_LAST)) lastRel = nullptr;
    walk.Advance(i, n);
  }
  lastRel = nullptr;
  if (doIncremental && stage != kDisplacements) {
    for (int i = 0; i < n; i++) {
      float sum = 0;
      for (int j = 0; j < n; j++) sum += s->A[i * n + j] * s->f[j];
      s->aChange[i] = sum;
    }
    for (int i = 0; i < n; i++) s->a[i] += s->aChange[i];
  }
}

inline __attribute__((always_inline)) void ApplyToBody(_TBBody* b, Stage stage, float F, const float* dir,
                                                    const float* r) {
  const float* point = addAngularEffects ? r : nullptr;
  if (stage == kForces)
    bBodyApplyForce(b, F, dir, point);
  else if (stage == kImpulses)
    bBodyApplyImpulse(b, F, dir, point);
  else
    bBodyApplyDisplacement(b, F, dir, point);
}

/// A body's force and torque while the force stage's rows on it are applied, x, y and z in the first
/// three lanes of a vector each, so that they stay in registers from row to row.
struct HeldForce {
  _TBBody* body;
  bool takes, turns;
  Float4 force, torque;
};

/// bBodyApplyForce in line, with the same operations lane by lane: F along dir at offset r (no turn
/// where the body does not turn) added to the held force and torque. The fourth lanes are never stored.
inline __attribute__((always_inline)) void AddForce(HeldForce& h, float F, const float* dir, const float* r) {
  const Float4 f = Load4(dir) * Splat(F);
  h.force = h.force + f;
  if (!h.turns) return;
  const Float4 R = Load4(r);
  // Lane k: f[k + 1] * r[k + 2] - f[k + 2] * r[k + 1], the indices taken mod 3.
  const Float4 fYZX = __builtin_shufflevector(f, f, 1, 2, 0, 3), fZXY = __builtin_shufflevector(f, f, 2, 0, 1, 3);
  const Float4 rYZX = __builtin_shufflevector(R, R, 1, 2, 0, 3), rZXY = __builtin_shufflevector(R, R, 2, 0, 1, 3);
  h.torque = h.torque + (fYZX * rZXY - fZXY * rYZX);
}

/// Holds an awake, driven body's force and torque (takes is false for none or any other body).
inline __attribute__((always_inline)) HeldForce HoldForce(_TBBody* b) {
  HeldForce h = {b, b && !(b->state & BBODYSTATE_DISABLED) && !(b->flags & BBODYFLAG_KINEMATIC),
                 addAngularEffects && b && !(b->flags & BBODYFLAG_NOROTATION), Splat(0), Splat(0)};
  if (h.takes) h.force = Load4(b->force), h.torque = Load4(b->torque);
  return h;
}

/// The first three lanes of v stored at p; p[3] keeps what it holds.
inline __attribute__((always_inline)) void Store3(float* p, Float4 v) {
  Store4(p, __builtin_shufflevector(v, Load4(p), 0, 1, 2, 7));
}

inline __attribute__((always_inline)) void ReleaseForce(const HeldForce& h) {
  if (!h.takes) return;
  Store3(h.body->force, h.force);
  Store3(h.body->torque, h.torque);
}

/// The force stage's contact rows from row i on while they are on the first one's pair of bodies,
/// before any displacement has moved the bodies (so that the rows' offsets are still each body's
/// offset of the point): each body's force and torque are held from row to row, each row adding to
/// them as row by row. Returns the row after them.
int ApplyContactForces(_TBSimulation* s, RowWalk& walk, int i, int n) {
  _TBBody* const body1 = walk.contact->body1;
  _TBBody* const body2 = walk.contact->body2;
  HeldForce h1 = HoldForce(body1), h2 = HoldForce(Movable(body2) ? body2 : nullptr);
  const float epsilon = constraintEpsilon;
  for (; i < n && !walk.IsJoint(i); i++) {
    _TBSimulationContact* c = walk.contact;
    if (c->body1 != body1 || c->body2 != body2) break;
    const float F = s->f[i];
    if (fabsf(F) >= epsilon) {
      if (h1.takes) AddForce(h1, F, c->collision.normal, s->worldOffset1[i]);
      if (h2.takes) AddForce(h2, -F, c->collision.normal, s->worldOffset2[i]);
      // The contact pass bounds the friction of a held contact by the load it carries.
      c->lastConstraintForce = F;
    } else {
      c->lastConstraintForce = c->lastConstraintFrictionForce = 0;
    }
    walk.Advance(i, n);
  }
  ReleaseForce(h1);
  ReleaseForce(h2);
  return i;
}

void Apply(_TBSimulation* s, int n, Stage stage) {
  RowWalk walk;
  if (stage == kDisplacements) rowsMoved = true;
  for (int i = 0; i < n;) {
    if (stage == kForces && !rowsMoved && !walk.IsJoint(i)) {
      i = ApplyContactForces(s, walk, i, n);
      continue;
    }
    const int fl = s->solverFlags[i];
    const float F = s->f[i];
    const bool big = fabsf(F) >= constraintEpsilon;
    if (!walk.IsJoint(i)) {
      _TBSimulationContact* c = walk.contact;
      if (big) {
        float r1[4], r2[4];
        Sub(r1, c->collision.impact, c->body1->position);
        ApplyToBody(c->body1, stage, F, c->collision.normal, r1);
        if (Movable(c->body2)) {
          Sub(r2, c->collision.impact, c->body2->position);
          ApplyToBody(c->body2, stage, -F, c->collision.normal, r2);
        }
        if (stage == kImpulses) c->lastConstraintImpulse = F;
      } else if (stage == kForces) {
        c->lastConstraintForce = c->lastConstraintFrictionForce = 0;
      } else if (stage == kImpulses) {
        c->lastConstraintImpulse = c->lastConstraintFrictionImpulse = 0;
      }
    } else {
      _TBJoint* j = walk.joint;
      if (big) {
        if (Movable(j->body1)) ApplyToBody(j->body1, stage, F, s->normal[i], s->worldOffset1[i]);
        if (Movable(j->body2)) ApplyToBody(j->body2, stage, -F, s->normal[i], s->worldOffset2[i]);
      }
      if (stage == kForces) setJointLastForce(j, fl, big ? F : 0.0f);
      if (stage == kImpulses) setJointLastImpulse(j, fl, big ? F : 0.0f);
    }
    walk.Advance(i, n);
    i++;
  }
}

/// Whether the group's rows hold as they are: nothing to solve.
bool RowsHold(const _TBSimulation* s, int n) {
  for (int i = 0; i < n; i++) {
    const bool holds = (s->solverFlags[i] & BCONSTRAINT_UNILATERAL) ? s->a[i] >= -constraintEpsilon
                                                                      : fabsf(s->a[i]) <= constraintEpsilon;
    if (!holds) return false;
  }
  return true;
}

/// The group's matrix eliminated for the right-hand side -a, the answer in fChange.
void EliminateGroup(_TBSimulation* s, int n) {
  // The levels that solve one group one after the other solve one matrix: the impulse level's
  // right-hand side takes the row operations the force level's elimination found.
  for (int i = 0; i < n; i++) s->inverse2[i] = -s->a[i];
  if (!bcLCPSolveGEAgain(s->A, s->inverse2, s->fChange, n)) {
    memcpy(s->R, s->A, (size_t)n * n * sizeof(float));
    if (keepEliminations)
      bcLCPSolveGEKept(s->R, s->inverse2, s->fChange, n);
    else
      bcLCPSolveGE(s->R, s->inverse2, s->fChange, n);
  }
}

/// After the solve's answer (in fChange): the forces, the pivoting over the rows that push or pull
/// the wrong way, and their application.
void FinishGroup(_TBSimulation* s, int n, Stage stage) {
  // The arrays in locals: the stores could change the world's pointers as far as the compiler knows.
  float* const f = s->f;
  const float* const fChange = s->fChange;
  if (doIncremental)
    for (int i = 0; i < n; i++) f[i] = f[i] + fChange[i];
  else if (n > 0)
    memmove(f, fChange, (size_t)n * sizeof(float));
  if (doContacts || doJointContacts) {
    ClearMatrix(s->a, n);
    bSolveConstraints(s->A, s->R, s->f, s->a, s->A11, s->X1, s->v1, s->fChange, s->aChange, s->clamped, s->ignore,
                      s->friction, s->inverse, s->inverse2, n, s->solverFlags);
  }
  Apply(s, n, stage);
}

/// One group's solve, its rows set up.
void SolveGroup(_TBSimulation* s, int n, Stage stage) {
  SetupVector(s, n, stage);
  if (RowsHold(s, n)) {
    if (doIncremental) Apply(s, n, stage);
    return;
  }
  if (doIterativeSolve) {
    for (int i = 0; i < n; i++) {
      s->a[i] = -s->a[i];
      if (s->A[i * n + i] != 0) s->inverse[i] = 1.0f / s->A[i * n + i];
    }
    bcLCPIterativeSolveGS(s->A, s->a, s->fChange, s->inverse, n, 0, 0, false);
  } else {
    EliminateGroup(s, n);
  }
  FinishGroup(s, n, stage);
}

// --- The force level over several groups ---
//
// Groups of one size (the stacks of a scene of stacks) are eliminated together, one matrix to a vector
// lane (bcGaussianEliminateLanes), each lane taking the operations of its matrix alone. Every group is
// set up into arrays of its own, the matrices eliminated, and the groups then finished in the order
// they were set up, so that the bodies' forces take the rows' forces in the order of one group at a
// time. A group's set-up reads nothing a group before it finishes by writing: the groups share no
// movable body, the set-up reads the forces of movable bodies only, and the finish writes the forces
// of the group's own bodies (and of a fixed first body, which no set-up reads) and its own contacts'
// forces.

/// The most groups set up before they are finished, and the largest matrix whose groups are.
constexpr int kGroupsTogether = 2 * BCELIMINATION_LANES;
constexpr int kLargestTogether = 128;
/// Groups with fewer rows are eliminated alone.
constexpr int kFewestTogether = 8;

/// The arrays of one group's rows, which the world's own stand for while the group is set up and
/// finished.
struct GroupArrays {
  std::vector<float> A, a, f;
  std::vector<int> ignore, flags;
  std::vector<float> normal, offset1, offset2;  // four floats a row
  void Fit(int size) {
    if (A.size() >= (size_t)size * size && a.size() >= (size_t)size) return;
    A.resize((size_t)size * size), a.resize((size_t)size), f.resize((size_t)size);
    ignore.resize((size_t)size), flags.resize((size_t)size);
    normal.resize((size_t)size * 4), offset1.resize((size_t)size * 4), offset2.resize((size_t)size * 4);
  }
};

struct WorldArrays {
  float *A, *a, *f;
  int *ignore, *flags;
  TBVector *normal, *offset1, *offset2;
  static WorldArrays Of(const _TBSimulation* s) {
    return {s->A, s->a, s->f, s->ignore, s->solverFlags, s->normal, s->worldOffset1, s->worldOffset2};
  }
  static WorldArrays Of(GroupArrays& g) {
    auto rows = [](std::vector<float>& v) { return reinterpret_cast<TBVector*>(v.data()); };
    return {g.A.data(), g.a.data(), g.f.data(), g.ignore.data(), g.flags.data(), rows(g.normal), rows(g.offset1),
            rows(g.offset2)};
  }
  void Use(_TBSimulation* s) const {
    s->A = A, s->a = a, s->f = f, s->ignore = ignore, s->solverFlags = flags;
    s->normal = normal, s->worldOffset1 = offset1, s->worldOffset2 = offset2;
  }
  /// Copies a group's rows (n of them) into these arrays.
  void CopyFrom(const WorldArrays& g, int n) const {
    memcpy(A, g.A, (size_t)n * n * sizeof(float));
    memcpy(a, g.a, (size_t)n * sizeof(float));
    memcpy(f, g.f, (size_t)n * sizeof(float));
    memcpy(ignore, g.ignore, (size_t)n * sizeof(int));
    memcpy(flags, g.flags, (size_t)n * sizeof(int));
    memcpy(normal, g.normal, (size_t)n * sizeof(TBVector));
    memcpy(offset1, g.offset1, (size_t)n * sizeof(TBVector));
    memcpy(offset2, g.offset2, (size_t)n * sizeof(TBVector));
  }
};

/// What the finish of a set-up group needs of the module's state.
struct SetUpGroup {
  int n;
  _TBSimulationContact* startContact;
  _TBJoint* startJoint;
  bool doContacts, doJoints, doJointContacts, holds;
  int lane;  // -1: eliminated alone
};

bool groupsTogether = true;

/// Whether the force level may set up several groups before it finishes them: a world without
/// joints, no incremental or iterative solve, and no later level that takes up what this one leaves
/// (an elimination kept for it, or the rows of a group that the levels solve together, which the
/// world's arrays hold for one group only: the pass must be of this level alone).
bool SolvesTogether(const _TBSimulation* s) {
  return groupsTogether && passOfOneLevel && !keepEliminations && s->joints == 0 && !(s->constraintFlags & 0x3) &&
         s->matrixSize >= kFewestTogether && s->matrixSize <= kLargestTogether;
}

/// out[e * 8 + l] = in[l][e] for e in [0, count): eight rows of floats turned into columns.
void Interleave(float* out, const float* const* in, size_t count) {
  for (size_t e = 0; e < count; e++)
    for (int l = 0; l < 8; l++) out[e * 8 + l] = in[l][e];
}

#if defined(__x86_64__) || defined(__i386__)
/// Interleave eight columns at a time, an 8 x 8 block turned about in registers.
__attribute__((target("avx"))) void InterleaveWide(float* out, const float* const* in, size_t count) {
  size_t e = 0;
  for (; e + 8 <= count; e += 8) {
    const __m256 r0 = _mm256_loadu_ps(in[0] + e), r1 = _mm256_loadu_ps(in[1] + e);
    const __m256 r2 = _mm256_loadu_ps(in[2] + e), r3 = _mm256_loadu_ps(in[3] + e);
    const __m256 r4 = _mm256_loadu_ps(in[4] + e), r5 = _mm256_loadu_ps(in[5] + e);
    const __m256 r6 = _mm256_loadu_ps(in[6] + e), r7 = _mm256_loadu_ps(in[7] + e);
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
    const __m256 t4 = _mm256_unpacklo_ps(r4, r5), t5 = _mm256_unpackhi_ps(r4, r5);
    const __m256 t6 = _mm256_unpacklo_ps(r6, r7), t7 = _mm256_unpackhi_ps(r6, r7);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    float* const o = out + e * 8;
    _mm256_storeu_ps(o, _mm256_permute2f128_ps(u0, u4, 0x20));
    _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(u1, u5, 0x20));
    _mm256_storeu_ps(o + 16, _mm256_permute2f128_ps(u2, u6, 0x20));
    _mm256_storeu_ps(o + 24, _mm256_permute2f128_ps(u3, u7, 0x20));
    _mm256_storeu_ps(o + 32, _mm256_permute2f128_ps(u0, u4, 0x31));
    _mm256_storeu_ps(o + 40, _mm256_permute2f128_ps(u1, u5, 0x31));
    _mm256_storeu_ps(o + 48, _mm256_permute2f128_ps(u2, u6, 0x31));
    _mm256_storeu_ps(o + 56, _mm256_permute2f128_ps(u3, u7, 0x31));
  }
  for (; e < count; e++)
    for (int l = 0; l < 8; l++) out[e * 8 + l] = in[l][e];
}
#endif

/// The lanes' matrices and right-hand sides (-a) interleaved; the lanes past count repeat the first.
void InterleaveLanes(float* M, float* vec, const WorldArrays* lanes, int count, int n) {
  static_assert(BCELIMINATION_LANES == 8, "the lanes are interleaved eight at a time");
  const float* matrices[8];
  for (int l = 0; l < 8; l++) matrices[l] = lanes[l < count ? l : 0].A;
#if defined(__x86_64__) || defined(__i386__)
  if (bConstraintRowsWide)
    InterleaveWide(M, matrices, (size_t)n * n);
  else
#endif
    Interleave(M, matrices, (size_t)n * n);
  // The right-hand sides' arrays in locals: the stores could change the lanes' pointers as far as the
  // compiler knows.
  const float* rhs[8];
  for (int l = 0; l < 8; l++) rhs[l] = lanes[l < count ? l : 0].a;
  for (int i = 0; i < n; i++)
#pragma GCC unroll 8
    for (int l = 0; l < 8; l++) vec[i * 8 + l] = -rhs[l][i];
}

/// Floats from the start of a cache line: the lanes' elimination takes each entry's eight lanes as one
/// vector of 32 bytes and two neighbouring entries as one of 64, which an array that malloc places 16
/// bytes past a line's start would split across two lines.
class LineFloats {
 public:
  LineFloats() = default;
  LineFloats(const LineFloats&) = delete;
  LineFloats& operator=(const LineFloats&) = delete;
  ~LineFloats() { free(data_); }
  /// Room for count floats (where the room grows, it is cleared: what it held is not kept).
  void resize(size_t count) {
    if (count <= room_) return;
    const size_t bytes = (count * sizeof(float) + kLine - 1) / kLine * kLine;
    float* const grown = static_cast<float*>(aligned_alloc(kLine, bytes));
    if (!grown) throw std::bad_alloc();
    // Cleared, as a vector's grown room is, so that no lane is ever worked on from an unset value.
    memset(grown, 0, bytes);
    free(data_);
    data_ = grown, room_ = count;
  }
  float* data() { return data_; }

 private:
  static constexpr size_t kLine = 64;
  float* data_ = nullptr;
  size_t room_ = 0;
};

/// The force level over up to kGroupsTogether groups; the last group's row count (0: none left).
int SolveForceGroupsTogether(_TBSimulation* s) {
  thread_local GroupArrays arrays[kGroupsTogether];
  thread_local LineFloats laneMatrix, laneVector;
  thread_local std::vector<unsigned char> smallPivots;
  thread_local std::vector<_TBSimulationContact*> groupContacts[kGroupsTogether];
  const WorldArrays world = WorldArrays::Of(s);
  const bool levelContacts = doContacts, levelJoints = doJoints;
  SetUpGroup groups[kGroupsTogether];
  WorldArrays laneArrays[BCELIMINATION_LANES];
  int count = 0, lanes = 0, size = 0, last = 0;
  while (count < kGroupsTogether && lanes < BCELIMINATION_LANES) {
    arrays[count].Fit(s->matrixSize);
    const WorldArrays own = WorldArrays::Of(arrays[count]);
    own.Use(s);
    doContacts = levelContacts, doJoints = levelJoints;
    const int n = commonSetup(s);
    if (n == 0) break;
    SetupVector(s, n, kForces);
    SetUpGroup& g = groups[count++];
    g = {n, startContact, startJoint, doContacts, doJoints, doJointContacts, RowsHold(s, n), -1};
    last = n;
    // The group's contacts, which its finish reads again after the set-ups of the groups after it: those
    // of its rows, as the set-up's walk found them (in a world without joints, every row's).
    {
      const int rowsOfContacts = n < setUpContactCount ? n : setUpContactCount;
      groupContacts[count - 1].assign(setUpContacts.data(), setUpContacts.data() + rowsOfContacts);
    }
    if (g.holds || n < kFewestTogether || (lanes > 0 && n != size)) continue;
    size = n;
    laneArrays[lanes] = own;
    g.lane = lanes++;
  }
  bool together = lanes > 1;
  if (together) {
    laneMatrix.resize((size_t)size * size * BCELIMINATION_LANES);
    laneVector.resize((size_t)size * BCELIMINATION_LANES);
    smallPivots.resize((size_t)size);
    InterleaveLanes(laneMatrix.data(), laneVector.data(), laneArrays, lanes, size);
    together = bcGaussianEliminateLanes(laneMatrix.data(), laneVector.data(), size, smallPivots.data()) != 0;
  }
  for (int k = 0; k < count; k++) {
    const SetUpGroup& g = groups[k];
    // The next group's contacts are fetched while this group finishes: the lines its finish reads (the
    // point and normal, the bodies and ring link, the forces kept).
    if (k + 1 < count)
      for (_TBSimulationContact* c : groupContacts[k + 1]) {
        __builtin_prefetch(c->collision.impact);
        __builtin_prefetch(&c->body1);
        __builtin_prefetch(&c->lastConstraintForce);
      }
    WorldArrays::Of(arrays[k]).Use(s);
    startContact = g.startContact, startJoint = g.startJoint;
    doContacts = g.doContacts, doJoints = g.doJoints, doJointContacts = g.doJointContacts;
    rowsMoved = false;
    if (g.holds) continue;
    if (together && g.lane >= 0) {
      const float* answer = laneVector.data() + g.lane;
      float* const fChange = s->fChange;
      int* const ignore = s->ignore;
      const unsigned char* const small = smallPivots.data();
      const unsigned laneBit = 1u << g.lane;
      for (int i = 0; i < g.n; i++) fChange[i] = answer[(size_t)i * BCELIMINATION_LANES];
      for (int i = 0; i < g.n; i++)
        if (small[i] & laneBit) ignore[i] = 2;
    } else {
      EliminateGroup(s, g.n);
    }
    FinishGroup(s, g.n, kForces);
  }
  world.Use(s);
  // The world's arrays end holding the last group's rows, as after solving the groups one by one.
  if (count > 0) world.CopyFrom(WorldArrays::Of(arrays[count - 1]), groups[count - 1].n);
  return last;
}

int commonSolve(_TBSimulation* s, int constraints, Stage stage) {
  gSim = s;
  bcConstraintSetSimulation(s);
  int n = constraints;
  if (n == 0 && stage == kForces && SolvesTogether(s)) {
    n = SolveForceGroupsTogether(s);
  } else {
    if (n == 0) n = commonSetup(s);
    if (n > 0) SolveGroup(s, n, stage);
  }
  // Nothing of this solve stays set for the next.
  bcConstraintSetSimulation(nullptr);
  gSim = nullptr;
  return n;
}

}  // namespace

void bcConstraintBeginPass(_TBSimulation* simulation) {
  passCursor = {simulation, 0, nullptr};
  passMarkable = simulation && simulation->contact && simulation->maxContactIndex >= 0
                     ? (size_t)simulation->maxContactIndex + 1
                     : 0;
  passHandled.assign((passMarkable + 63) / 64, 0);
}
void bcConstraintEndPass() {
  passCursor = {};
  passMarkable = 0;
  keepEliminations = true;
  passOfOneLevel = false;
}
void bcConstraintPassOfOneLevel(int oneLevel) { passOfOneLevel = oneLevel != 0; }
int bcConstraintSetGroupsTogether(int together) {
  const int before = groupsTogether ? 1 : 0;
  groupsTogether = together != 0;
  return before;
}
void bcConstraintKeepEliminations(int keep) { keepEliminations = keep != 0; }

int bApplyConstraintSolverForces(_TBSimulation* s, int constraints) {
  doJoints = (s->methodFlags & 0x8) != 0;
  doContacts = (s->methodFlags & 0x1) != 0;
  constraintEpsilon = s->accelerationConstraintEpsilon;
  return commonSolve(s, constraints, kForces);
}

int bApplyConstraintSolverImpulses(_TBSimulation* s, int constraints) {
  doJoints = (s->methodFlags & 0x10) != 0;
  doContacts = (s->methodFlags & 0x2) != 0;
  constraintEpsilon = s->velocityConstraintEpsilon;
  return commonSolve(s, constraints, kImpulses);
}

int bApplyConstraintSolverDisplacements(_TBSimulation* s, int constraints) {
  doJoints = (s->methodFlags & 0x20) != 0;
  doContacts = (s->methodFlags & 0x4) != 0;
  constraintEpsilon = s->displacementConstraintEpsilon;
  return commonSolve(s, constraints, kDisplacements);
}
