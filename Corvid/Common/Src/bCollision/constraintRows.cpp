// Contact and joint constraints: the rows of one constraint group, their matrix, the right-hand side
// of each stage (forces, impulses, displacements), the solve and the application to the bodies. A force
// F at offset r turns a body by F x r; a point at offset r moves with the body plus r x its rotation.
#include "bCollision/constraint.h"

#include <string.h>

#include <vector>

#include "bCollision/simulationStandIns.h"
#include "bodyInternal.h"
#include "simulationPhases.h"

using namespace bcol;
using namespace bbody;

float bVelocityBias = 7.0f;
float bContactVelocityBias = 7.0f;
float bContactVelocityBiasTolerance = 2.0f;
float bDisplacementConstraintFactor = 1.0f;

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
/// and a pass only ever marks contacts handled.
struct PassCursor {
  const _TBSimulation* sim = nullptr;
  int contact = 0;
};
PassCursor passCursor;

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

enum { kNormal, kOffset1, kOffset2 };

/// The rows' normals and offsets as nine columns of floats (x, y, z of each), padded by four so that
/// four rows can be read from any row.
struct RowColumns {
  std::vector<float> data;
  int pitch = 0;
  void Fill(const _TBSimulation* s, int n) {
    pitch = (n + 7) & ~3;
    data.resize((size_t)pitch * 9);
    const TBVector* from[3] = {s->normal, s->worldOffset1, s->worldOffset2};
    for (int which = 0; which < 3; which++) {
      float* x = data.data() + (size_t)which * 3 * pitch;
      // Four rows' vectors turned into their x, y and z, four at a time.
      for (int j = 0; j < pitch; j += 4) {
        Float4 v[4];
        if (j + 4 <= n) {
          memcpy(v, from[which][j], sizeof(v));
        } else {
          for (int q = 0; q < 4; q++) {
            if (j + q < n)
              memcpy(&v[q], from[which][j + q], sizeof(Float4));
            else
              v[q] = Splat(0);
          }
        }
        const Float4 lo01 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
        const Float4 lo23 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
        const Float4 hi01 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
        const Float4 hi23 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
        const Float4 xs = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
        const Float4 ys = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
        const Float4 zs = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
        memcpy(x + j, &xs, sizeof(xs));
        memcpy(x + pitch + j, &ys, sizeof(ys));
        memcpy(x + 2 * pitch + j, &zs, sizeof(zs));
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
    for (int i = inPass ? passCursor.contact : 0; i <= s->maxContactIndex && s->contact; i++) {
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
    _TBJoint* head = s->jointList;
    _TBJoint* j = head ? head->next : nullptr;
    for (; j; j = j->next) {
      if (!(j->flags & BJOINTFLAG_INMATRIX)) {
        const _TBBody* b = j->body1 ? j->body1 : j->body2;
        if (!found || (b && b->constraintGroup == group)) {
          startJoint = j;
          break;
        }
      }
      if (j == head) break;
    }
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

int bSetupContactsInConstraintMatrix(_TBSimulation* s) {
  const bool holding = bSimulationHoldsContacts(s) != 0;
  if (s->contacts <= 0) doContacts = false;
  if (s->joints <= 0) doJoints = false;
  if (!doContacts && !doJoints) return 0;
  const int limit = s->matrixSize;
  int n = 0;
  // The bodies of each row, read once, and whether it is a point of a ring of several.
  struct RowBodies {
    _TBBody* body1;
    _TBBody* body2;
    bool contact, ringPoint;
  };
  thread_local std::vector<RowBodies> rows;
  rows.clear();
  if (doContacts) {
    _TBSimulationContact* c = startContact;
    do {
      c->flags |= 0x200;
      if (n < limit) {
        rows.push_back({c->body1, c->body2, true, c->noofSimultaneousContacts > 1});
        s->solverFlags[n] = (c->flags & 0x10) ? 0x800200 : 0x800100;
        Copy4(s->normal[n], c->collision.normal);
        Sub(s->worldOffset1[n], c->collision.impact, c->body1->position);
        if (Movable(c->body2))
          Sub(s->worldOffset2[n], c->collision.impact, c->body2->position);
        else
          Set4(s->worldOffset2[n], 0, 0, 0, 1);
      }
      n++;
      c = c->constraintGroupNext;
    } while (c && c != startContact);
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
  for (int i = 0; i < n; i++) {
    s->f[i] = 0;
    s->ignore[i] = 0;
  }
  // The joints' rows follow the contacts'.
  {
    RowWalk walk;
    for (int j = (int)rows.size(); j < n; j++) {
      rows.push_back({walk.joint->body1, walk.joint->body2, false, false});
      walk.Advance(j, n);
    }
  }
  // Runs of consecutive rows with one pair of bodies and of one kind (a contact ring's points, a
  // joint's rows). Column by column: row i's bodies respond to a unit force along its normal; each
  // row j from i on reads that response at its own point along its own normal, and the entry goes to
  // both triangles. A row sharing no body with row i takes 0, so the matrix is cleared first and only
  // the runs that share a body with row i's run are formed.
  struct Run {
    int first, end;
  };
  thread_local std::vector<Run> runs;
  runs.clear();
  for (int j = 0; j < n; j++) {
    const RowBodies& rj = rows[(size_t)j];
    if (j > 0) {
      const RowBodies& rp = rows[(size_t)j - 1];
      if (rj.body1 == rp.body1 && rj.body2 == rp.body2 && rj.contact == rp.contact) {
        runs.back().end = j + 1;
        continue;
      }
    }
    runs.push_back({j, j + 1});
  }
  float* const A = s->A;
  ClearMatrix(A, n * n);
  const RowBodies* const rowBodies = rows.data();
  const Run* const runList = runs.data();
  const size_t runCount = runs.size();
  // Each row's normal and offsets, component by component, for four rows at a time.
  thread_local RowColumns columns;
  columns.Fill(s, n);
  // The matrix's stores could reach anything through a pointer as far as the compiler knows, so
  // what the loops read stays in locals.
  const float* const cols = columns.data.data();
  const size_t pitch = (size_t)columns.pitch;
  const bool angular = useAngularEffects;
  // Each row's bodies' response to a unit force along its normal (linear and angular acceleration of
  // the first body, then of the second), formed four rows of a run at a time with the same operations
  // as Response for one row, and kept as twelve components each spread over four lanes, as the
  // entries read them.
  thread_local std::vector<Float4> responseData;
  responseData.resize(pitch * 12);
  Float4* const responses = responseData.data();
  const bool turning = addAngularEffects;
  for (size_t I = 0; I < runCount; I++) {
    const RowBodies& ri = rowBodies[runList[I].first];
    const _TBBody* bodies[2] = {ri.body1, ri.body2};
    bool takes[2] = {ri.body1 && (ri.contact || Movable(ri.body1)), Movable(ri.body2)};
    // Where the world holds its contacts, a sleeping body under an awake one stands like a fixed
    // one: the forces put on it do not move it until something wakes it.
    for (int b = 0; b < 2; b++)
      if (takes[b] && ri.contact && holding && (bodies[b]->state & BBODYSTATE_DISABLED)) takes[b] = false;
    for (int q = runList[I].first; q < runList[I].end; q += 4) {
      const float* nv = cols + (size_t)kNormal * 3 * pitch + q;
      const Float4 n[3] = {Load4(nv), Load4(nv + pitch), Load4(nv + 2 * pitch)};
      for (int b = 0; b < 2; b++) {
        Float4* out = responses + (size_t)q * 12 + (size_t)b * 6;
        Float4 acc[3] = {Splat(0), Splat(0), Splat(0)}, ang[3] = {Splat(0), Splat(0), Splat(0)};
        if (takes[b]) {
          const _TBBody* body = bodies[b];
          const Float4 mi = Splat(MassInverse(body));
          const Float4 m[3] = {b ? -n[0] : n[0], b ? -n[1] : n[1], b ? -n[2] : n[2]};
          for (int k = 0; k < 3; k++) acc[k] = m[k] * mi;
          if (turning && Turns(body)) {
            const float* rv = cols + (size_t)(b ? kOffset2 : kOffset1) * 3 * pitch + q;
            const Float4 r[3] = {Load4(rv), Load4(rv + pitch), Load4(rv + 2 * pitch)};
            const Float4 t[3] = {m[1] * r[2] - m[2] * r[1], m[2] * r[0] - m[0] * r[2], m[0] * r[1] - m[1] * r[0]};
            const TBMatrix& inv = body->worldSpaceMoIInverse;
            for (int k = 0; k < 3; k++)
              ang[k] = t[0] * Splat(inv[0][k]) + t[1] * Splat(inv[1][k]) + t[2] * Splat(inv[2][k]);
          }
        }
        for (int k = 0; k < 3; k++) {
          out[k] = __builtin_shufflevector(acc[k], acc[k], 0, 0, 0, 0);
          out[12 + k] = __builtin_shufflevector(acc[k], acc[k], 1, 1, 1, 1);
          out[24 + k] = __builtin_shufflevector(acc[k], acc[k], 2, 2, 2, 2);
          out[36 + k] = __builtin_shufflevector(acc[k], acc[k], 3, 3, 3, 3);
          out[3 + k] = __builtin_shufflevector(ang[k], ang[k], 0, 0, 0, 0);
          out[15 + k] = __builtin_shufflevector(ang[k], ang[k], 1, 1, 1, 1);
          out[27 + k] = __builtin_shufflevector(ang[k], ang[k], 2, 2, 2, 2);
          out[39 + k] = __builtin_shufflevector(ang[k], ang[k], 3, 3, 3, 3);
        }
      }
    }
  }
  /// A later run that row i's bodies reach: for each of the two bodies, 0 where it is not one of the
  /// run's bodies, else the sign of its term and which of the run's offsets it takes.
  struct Reach {
    int first, end;
    float sign1, sign2;
    int offset1, offset2;
  };
  thread_local std::vector<Reach> reachList;
  reachList.resize(runCount);
  Reach* const reaches = reachList.data();
  /// One body's term of four entries: its response (broadcast) read at four rows j from j0.
  auto term = [cols, pitch, angular](size_t j0, int offset, const Float4* acc, const Float4* ang) {
    const float* nv = cols + (size_t)kNormal * 3 * pitch + j0;
    const Float4 n0 = Load4(nv), n1 = Load4(nv + pitch), n2 = Load4(nv + 2 * pitch);
    Float4 e = n0 * acc[0] + n1 * acc[1] + n2 * acc[2];
    if (angular) {
      const float* rv = cols + (size_t)offset * 3 * pitch + j0;
      const Float4 r0 = Load4(rv), r1 = Load4(rv + pitch), r2 = Load4(rv + 2 * pitch);
      const Float4 t0 = r1 * ang[2] - r2 * ang[1], t1 = r2 * ang[0] - r0 * ang[2], t2 = r0 * ang[1] - r1 * ang[0];
      e = e + (t0 * n0 + t1 * n1 + t2 * n2);
    }
    return e;
  };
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
    for (int i = runList[I].first; i < runList[I].end; i++) {
      // Four rows j at a time, each lane taking the same operations as one row alone.
      const Float4* const a1 = responses + (size_t)i * 12;
      const Float4 *const g1 = a1 + 3, *const a2 = a1 + 6, *const g2 = a1 + 9;
      float* const rowI = A + (size_t)i * n;
      for (int k = 0; k < reachCount; k++) {
        const Reach reach = reaches[k];
        const Float4 sign1 = Splat(reach.sign1), sign2 = Splat(reach.sign2);
        for (int j = reach.first > i ? reach.first : i; j < reach.end; j += 4) {
          Float4 sum = Splat(0);
          if (reach.sign1 != 0) sum = sum + sign1 * term((size_t)j, reach.offset1, a1, g1);
          if (reach.sign2 != 0) sum = sum + sign2 * term((size_t)j, reach.offset2, a2, g2);
          float* column = A + (size_t)j * n + i;
          if (reach.end - j >= 4) {
            Store4(rowI + j, sum);
            column[0] = sum[0], column[n] = sum[1], column[2 * n] = sum[2], column[3 * n] = sum[3];
          } else if (j + 4 <= n) {
            // The run ends within these four: the row keeps its entries past the run's end.
            const int lanes = reach.end - j;
            const Lanes4 within = kLaneIndex < Lanes4{lanes, lanes, lanes, lanes};
            Store4(rowI + j, within ? sum : Load4(rowI + j));
            for (int q = 0; q < lanes; q++) column[(size_t)q * n] = sum[q];
          } else {
            const int lanes = reach.end - j;
            for (int q = 0; q < lanes; q++) column[(size_t)q * n] = rowI[j + q] = sum[q];
          }
        }
      }
    }
  }
  // The points of one ring lie in one touching region and hold its pair together: four corners of a
  // face hold a box's three freedoms, so their rows are dependent and the matrix is singular up to
  // rounding, where the solve would drop a row it still needs. A slight give on each such row keeps
  // the pivots away from zero and shares the load among the points.
  for (int i = 0; i < n; i++)
    if (rowBodies[i].ringPoint) A[(size_t)i * n + i] *= 1.0f + kRingRowGive;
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
  for (int i = 0; i < n; i++) {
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

/// bBodyApplyForce in line, with the same operations: F along dir at offset r (none: no turn) added to
/// an awake, driven body's force and torque.
inline __attribute__((always_inline)) void ForceOnBody(_TBBody* b, float F, const float* dir, const float* r) {
  if ((b->state & BBODYSTATE_DISABLED) || (b->flags & BBODYFLAG_KINEMATIC)) return;
  const float f0 = dir[0] * F, f1 = dir[1] * F, f2 = dir[2] * F;
  b->force[0] += f0, b->force[1] += f1, b->force[2] += f2;
  if (!r || (b->flags & BBODYFLAG_NOROTATION)) return;
  b->torque[0] += f1 * r[2] - f2 * r[1];
  b->torque[1] += f2 * r[0] - f0 * r[2];
  b->torque[2] += f0 * r[1] - f1 * r[0];
}

void Apply(_TBSimulation* s, int n, Stage stage) {
  RowWalk walk;
  if (stage == kDisplacements) rowsMoved = true;
  for (int i = 0; i < n; i++) {
    const int fl = s->solverFlags[i];
    const float F = s->f[i];
    const bool big = fabsf(F) >= constraintEpsilon;
    if (!walk.IsJoint(i)) {
      _TBSimulationContact* c = walk.contact;
      if (big && stage == kForces && !rowsMoved) {
        // Forces move nothing while they are applied, so the rows' offsets are still each body's
        // offset of the point.
        ForceOnBody(c->body1, F, c->collision.normal, addAngularEffects ? s->worldOffset1[i] : nullptr);
        if (Movable(c->body2))
          ForceOnBody(c->body2, -F, c->collision.normal, addAngularEffects ? s->worldOffset2[i] : nullptr);
        // The contact pass bounds the friction of a held contact by the load it carries.
        c->lastConstraintForce = F;
      } else if (big) {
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
  }
}

int commonSolve(_TBSimulation* s, int constraints, Stage stage) {
  gSim = s;
  bcConstraintSetSimulation(s);
  int n = constraints;
  if (n == 0) n = commonSetup(s);
  if (n > 0) {
    SetupVector(s, n, stage);
    bool holds = true;
    for (int i = 0; i < n && holds; i++) {
      if (s->solverFlags[i] & BCONSTRAINT_UNILATERAL)
        holds = s->a[i] >= -constraintEpsilon;
      else
        holds = fabsf(s->a[i]) <= constraintEpsilon;
    }
    if (holds) {
      if (doIncremental) Apply(s, n, stage);
    } else {
      if (doIterativeSolve) {
        for (int i = 0; i < n; i++) {
          s->a[i] = -s->a[i];
          if (s->A[i * n + i] != 0) s->inverse[i] = 1.0f / s->A[i * n + i];
        }
        bcLCPIterativeSolveGS(s->A, s->a, s->fChange, s->inverse, n, 0, 0, false);
      } else {
        memcpy(s->R, s->A, (size_t)n * n * sizeof(float));
        for (int i = 0; i < n; i++) s->inverse2[i] = -s->a[i];
        bcLCPSolveGE(s->R, s->inverse2, s->fChange, n);
      }
      for (int i = 0; i < n; i++) s->f[i] = doIncremental ? s->f[i] + s->fChange[i] : s->fChange[i];
      if (doContacts || doJointContacts) {
        for (int i = 0; i < n; i++) s->a[i] = 0;
        bSolveConstraints(s->A, s->R, s->f, s->a, s->A11, s->X1, s->v1, s->fChange, s->aChange, s->clamped, s->ignore,
                          s->friction, s->inverse, s->inverse2, n, s->solverFlags);
      }
      Apply(s, n, stage);
    }
  }
  // Nothing of this solve stays set for the next.
  bcConstraintSetSimulation(nullptr);
  gSim = nullptr;
  return n;
}

}  // namespace

void bcConstraintBeginPass(_TBSimulation* simulation) { passCursor = {simulation, 0}; }
void bcConstraintEndPass() { passCursor = {}; }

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
