// The fast constraint solver of a multi-body system (see fastSolver.h). Rows of a joint run along its
// first sub-joint's world axes (and two of its second sub-joint's for the hinge kinds) and measure the
// relative motion of the sub-joint's two anchors, body1's minus body2's. Forces act on body1 with a minus
// sign and on body2 with a plus sign, so every diagonal entry is positive.
#include "bCollision/fastSolver.h"

#include <string.h>

#include <initializer_list>

#include "bCollision/simulation.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "jointInternal.h"

using namespace bjoint;


float fastConstraintVelocityTolerance = 0.0001f, fastConstraintAccelerationTolerance = 0.0001f;

namespace {

constexpr int kSweeps = 7;

bool Movable(const _TBBody* b) { return b && (b->flags & BBODYFLAG_MOVABLE) && b->collision; }
float MassInverse(const _TBBody* b) { return Movable(b) ? b->collision->massInverse : 0.0f; }

/// The sub-joint that owns row k of a joint, and the axis of that row.
const _TBJoint* RowSub(const _TBJoint* j, int k, int rows, const float** axis) {
  if (rows == 5 && k >= 3) {
    *axis = j[1].worldAxis[k - 3];
    return &j[1];
  }
  *axis = j->worldAxis[k];
  return j;
}

int NotFinite(float v) {
  unsigned int u;
  memcpy(&u, &v, 4);
  return (u & 0x7F800000u) == 0x7F800000u;
}
bool NegativeZero(float v) {
  unsigned int u;
  memcpy(&u, &v, 4);
  return u == 0x80000000u;
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Turns(const _TBBody* b) { return Movable(b) && !(b->flags & BBODYFLAG_NOROTATION); }

/// The angular terms of a row along a at r over a body that turns: a x r, and I⁻¹ (a x r) for the rows
/// it meets as a column. The coupling of a row with a column is (a x r) . I⁻¹ (b x s), the one of each
/// row and column formed once per block.
struct Turn {
  float c[4], w[4];
};
void RowTurn(Turn* t, const float* a, const float* r) { Cross(t->c, a, r); }
void ColumnTurn(Turn* t, const _TBBody* body, const float* a, const float* r) {
  float c[4];
  Cross(c, a, r);
  Apply33(t->w, body->worldSpaceMoIInverse, c);
}
float Angular(bool turns, const Turn& row, const Turn& column) { return turns ? Dot3(row.c, column.w) : 0.0f; }

/// The dense form's column span of each row (first column, then one past the last): the columns of the
/// joints coupled to the row's joint. Every entry outside it is +0. After the joint counts in the block.
int* DenseRowSpans(const _TBConstraintSolver* s) { return s->noofJointConstraints + s->noofJoints; }

/// Where entry (row, col) lives in the matrix, or NULL outside the stored span.
float* Entry(_TBConstraintSolver* s, int row, int col) {
  if (!(s->flags & BFASTSOLVER_SPARSE)) return &s->matrix[row * s->pitch + col];
  const int off = s->compressedRowOffsets[row];
  if (col < off || col >= off + s->compressedRowLengths[row]) return nullptr;
  return &s->matrix[s->compressedRowStarts[row] + col - off];
}

void Put(_TBConstraintSolver* s, int row, int col, float v) {
  if (float* e = Entry(s, row, col)) *e = v;
}

/// The coupling block of two joints over the one body they share: joint b's rows (anchor at rb on the
/// shared body) against joint a's (anchor ra), written at b's rows and a's columns and mirrored.
void SharedBodyBlock(_TBConstraintSolver* s, int a, int b, const _TBBody* shared, int endA, int endB, float sign) {
  const _TBJoint* ja = s->joint[a];
  const _TBJoint* jb = s->joint[b];
  const int na = s->noofJointConstraints[a], nb = s->noofJointConstraints[b];
  const float mi = MassInverse(shared);
  const bool turns = Turns(shared);
  const float* axisA[5];
  const float* axisB[5];
  Turn ta[5], tb[5];
  for (int l = 0; l < na; l++) {
    const _TBJoint* sl = RowSub(ja, l, na, &axisA[l]);
    if (turns) ColumnTurn(&ta[l], shared, axisA[l], sl->worldP[endA]);
  }
  for (int k = 0; k < nb; k++) {
    const _TBJoint* sk = RowSub(jb, k, nb, &axisB[k]);
    if (turns) RowTurn(&tb[k], axisB[k], sk->worldP[endB]);
  }
  for (int k = 0; k < nb; k++)
    for (int l = 0; l < na; l++) {
      const float v = sign * (mi * Dot3(axisB[k], axisA[l]) + Angular(turns, tb[k], ta[l]));
      const int row = s->matrixRows[b] + k, col = s->matrixRows[a] + l;
      Put(s, row, col, v);
      Put(s, col, row, v);
    }
}

void DiagonalBlock(_TBConstraintSolver* s, int a) {
  const _TBJoint* j = s->joint[a];
  const int n = s->noofJointConstraints[a];
  const float mi = MassInverse(j->body1) + MassInverse(j->body2);
  const bool turns1 = Turns(j->body1), turns2 = Turns(j->body2);
  const float* axis[5];
  Turn t1[5], t2[5];
  for (int k = 0; k < n; k++) {
    const _TBJoint* sk = RowSub(j, k, n, &axis[k]);
    if (turns1) RowTurn(&t1[k], axis[k], sk->worldP[0]), ColumnTurn(&t1[k], j->body1, axis[k], sk->worldP[0]);
    if (turns2) RowTurn(&t2[k], axis[k], sk->worldP[1]), ColumnTurn(&t2[k], j->body2, axis[k], sk->worldP[1]);
  }
  for (int k = 0; k < n; k++)
    for (int l = k; l < n; l++) {
      const float v = mi * Dot3(axis[k], axis[l]) + Angular(turns1, t1[k], t1[l]) + Angular(turns2, t2[k], t2[l]);
      const int row = s->matrixRows[a] + k, col = s->matrixRows[a] + l;
      Put(s, row, col, v);
      Put(s, col, row, v);
    }
}

/// The relative velocity (or acceleration from the accumulated forces) of the sub-joint's anchors.
void Relative(const _TBJoint* sub, float* out, bool velocity) {
  Vec(out, 0, 0, 0);
  for (int e = 0; e < 2; e++) {
    const _TBBody* b = e ? sub->body2 : sub->body1;
    if (!Movable(b)) continue;
    float lin[4], ang[4], t[4];
    if (velocity) {
      Vec(lin, b->velocity[0], b->velocity[1], b->velocity[2]);
      Vec(ang, b->angularVelocity[0], b->angularVelocity[1], b->angularVelocity[2]);
    } else {
      Scale(lin, b->force, MassInverse(b));
      Apply33(ang, b->worldSpaceMoIInverse, b->torque);
    }
    if (b->flags & BBODYFLAG_NOROTATION) Vec(ang, 0, 0, 0);
    Cross(t, sub->worldP[e], ang);
    Add(t, t, lin);
    if (e) Sub(out, out, t);
    else Add(out, out, t);
  }
}

/// Fills one right-hand side; 1 when any row is beyond the tolerance.
int SetupVector(_TBConstraintSolver* s, float* out, bool velocity, float tolerance) {
  int need = 0;
  for (int i = 0; i < s->noofJoints; i++) {
    const int n = s->noofJointConstraints[i];
    const _TBJoint* measured = nullptr;  // the rows of one sub-joint share its relative motion
    float rel[4] = {0, 0, 0, 1};
    for (int k = 0; k < n; k++) {
      const float* axis;
      const _TBJoint* sub = RowSub(s->joint[i], k, n, &axis);
      if (sub != measured) Relative(sub, rel, velocity), measured = sub;
      float v = Dot3(rel, axis);
      if (velocity) v -= bVelocityBias * sub->seperationDist[k >= 3 ? k - 3 : k];
      out[s->matrixRows[i] + k] = v;
      if (v > tolerance || v < -tolerance) need = 1;
    }
  }
  return need;
}

/// Applies the solved magnitudes x as forces or impulses and records them on the sub-joints.
void Apply(_TBConstraintSolver* s, const float* x, bool impulse) {
  for (int i = 0; i < s->noofJoints; i++) {
    _TBJoint* j = s->joint[i];
    const int n = s->noofJointConstraints[i];
    if (!n) continue;
    for (int part = 0; part < (n == 5 ? 2 : 1); part++) {
      _TBJoint* sub = &j[part];
      const int first = part ? 3 : 0, count = n == 5 ? (part ? 2 : 3) : n;
      float P[4] = {0, 0, 0, 1};
      for (int k = 0; k < count; k++) {
        const float m = x[s->matrixRows[i] + first + k];
        for (int c = 0; c < 3; c++) P[c] += m * sub->worldAxis[k][c];
        (impulse ? sub->lastConstraintImpulse : sub->lastConstraintForce)[k] = m;
      }
      for (int e = 0; e < 2; e++) {
        _TBBody* b = e ? sub->body2 : sub->body1;
        if (!Movable(b)) continue;
        const float sign = e ? 1.0f : -1.0f;
        float t[4], w[4];
        Cross(t, P, sub->worldP[e]);
        if (impulse) {
          const float mi = MassInverse(b);
          for (int c = 0; c < 3; c++) b->velocity[c] += sign * P[c] * mi;
          if (!(b->flags & BBODYFLAG_NOROTATION)) {
            Apply33(w, b->worldSpaceMoIInverse, t);
            for (int c = 0; c < 3; c++) b->angularVelocity[c] += sign * w[c];
          }
        } else {
          for (int c = 0; c < 3; c++) b->force[c] += sign * P[c], b->torque[c] += sign * t[c];
        }
      }
    }
  }
}

}  // namespace

int bJointNoofConstraints(const _TBJoint* j) {
  switch (j->type) {
    case EBJOINT_BALLANDSOCKET:
    case EBJOINT_LIMITEDBALLANDSOCKET:
    case EBJOINT_WHEEL:
      return 3;
    case EBJOINT_HINGE:
    case EBJOINT_LIMITEDHINGE:
    case EBJOINT_SPRUNGHINGE:
      return 5;
    case EBJOINT_SUSPENSION:
      return 2;
    default:
      return 0;
  }
}

int bAreJointsDependent(const _TBJoint* j1, const _TBJoint* j2) {
  if (j1->body1 && j1->body1 == j2->body1) return 1;
  if (j1->body1 && j1->body1 == j2->body2) return 2;
  if (j1->body2 && j1->body2 == j2->body1) return 3;
  if (j1->body2 && j1->body2 == j2->body2) return 4;
  return 0;
}

_TBConstraintSolver* bcConstraintSolverCreate(_TBConstraintSolver* solver, _TBJoint** joint, int noofJoints, int flags,
                                              void* context) {
  if (noofJoints < 0 || (noofJoints > 0 && !joint)) return nullptr;
  const bool own = solver == nullptr;
  _TBConstraintSolver* s =
      own ? (_TBConstraintSolver*)bkHeapAlloc(sizeof(_TBConstraintSolver), "File", 0, 0x2009) : solver;
  if (!s) {
    bkPrintf("bcConstraintSolverCreate: no room for the solver\n");
    return nullptr;
  }
  memset(s, 0, sizeof(*s));
  s->context = context;
  s->flags = flags & BFASTSOLVER_SPARSE;
  s->joint = joint;
  s->noofJoints = noofJoints;
  int n = 0;
  for (int i = 0; i < noofJoints; i++) n += bJointNoofConstraints(joint[i]);
  s->constraints = s->pitch = n;
  int pairs = 0;
  for (int i = 0; i < noofJoints; i++)
    for (int j = i + 1; j < noofJoints; j++) {
      const int d = bAreJointsDependent(joint[i], joint[j]);
      if (d == 2 || d == 3) pairs++;
    }
  s->noofChangingBlocks = pairs;
  // The first row of each joint and, for the sparse form, the column span of the joints it depends on.
  int* firstRow = (int*)bkHeapAlloc((unsigned int)(3 * (noofJoints + 1) * sizeof(int)), "File", 0, 0x2009);
  if (!firstRow) {
    bkPrintf("bcConstraintSolverCreate: no room for the solver\n");
    if (own) bkHeapFree(s);
    return nullptr;
  }
  int* spanLo = firstRow + noofJoints + 1;
  int* spanHi = spanLo + noofJoints + 1;
  for (int i = 0, r = 0; i <= noofJoints; i++) {
    firstRow[i] = r;
    if (i < noofJoints) r += bJointNoofConstraints(joint[i]);
  }
  long long entries = (long long)n * n;
  if (s->flags & BFASTSOLVER_SPARSE) {
    long long total = 0;
    for (int i = 0; i < noofJoints; i++) {
      int lo = i, hi = i;
      for (int j = 0; j < noofJoints; j++)
        if (j == i || bAreJointsDependent(joint[i], joint[j]) || bAreJointsDependent(joint[j], joint[i])) {
          if (j < lo) lo = j;
          if (j > hi) hi = j;
        }
      spanLo[i] = firstRow[lo];
      spanHi[i] = firstRow[hi + 1];
      total += (long long)bJointNoofConstraints(joint[i]) * (spanHi[i] - spanLo[i]);
    }
    if ((double)total > 0.9 * (double)n * (double)n) s->flags &= ~BFASTSOLVER_SPARSE;
    else entries = total;
  }
  const bool sparse = (s->flags & BFASTSOLVER_SPARSE) != 0;
  long long words = entries + 6LL * n + 2LL * pairs + noofJoints + (sparse ? 4LL * n : 2LL * n);
  words = (words + 3) & ~3LL;
  if (words == 0) words = 4;
  float* block = words * 4 <= 0x7FFFFFFF ? (float*)bkHeapAllocEx((unsigned int)(words * 4), "File", 0, 0x2009,
                                                                  bGetCurrentGroup(), 64)
                                         : nullptr;
  if (!block) {
    bkPrintf("bcConstraintSolverCreate: no room for the solver's matrix\n");
    bkHeapFree(firstRow);
    if (own) bkHeapFree(s);
    return nullptr;
  }
  memset(block, 0, (size_t)words * 4);
  s->matrix = block;
  float* f = block + entries;
  s->acceleration = f, f += n;
  s->velocity = f, f += n;
  s->force = f, f += n;
  s->impulse = f, f += n;
  s->inverse = f, f += n;
  int* w = (int*)f;
  s->matrixRows = w, w += n;
  s->changingBlockPairs = w, w += 2 * pairs;
  s->noofJointConstraints = w, w += noofJoints;
  if (sparse) {
    s->compressedRowStarts = w, w += n;
    s->compressedRowOffsets = w, w += n;
    s->compressedRowLengths = w, w += n;
    s->rowOffsets = w, w += n;
  }
  for (int i = 0; i < noofJoints; i++) {
    s->matrixRows[i] = firstRow[i];
    s->noofJointConstraints[i] = bJointNoofConstraints(joint[i]);
  }
  int p = 0;
  for (int i = 0; i < noofJoints; i++)
    for (int j = i + 1; j < noofJoints; j++) {
      const int d = bAreJointsDependent(joint[i], joint[j]);
      if (d == 2) s->changingBlockPairs[2 * p] = j, s->changingBlockPairs[2 * p + 1] = i, p++;
      else if (d == 3) s->changingBlockPairs[2 * p] = i, s->changingBlockPairs[2 * p + 1] = j, p++;
      if (d == 1) {
        // Ball joints hanging from one body turn their axes with it (changed only once the solver
        // exists, so that a failed creation leaves the joints as they were).
        for (_TBJoint* x : {joint[i], joint[j]})
          if (x->type == EBJOINT_BALLANDSOCKET || x->type == EBJOINT_LIMITEDBALLANDSOCKET)
            x->flags &= ~BJOINTFLAG_WORLDAXES;
      }
    }
  if (sparse) {
    int start = 0;
    for (int i = 0; i < noofJoints; i++)
      for (int k = 0; k < s->noofJointConstraints[i]; k++) {
        const int r = firstRow[i] + k;
        s->compressedRowOffsets[r] = spanLo[i];
        s->compressedRowLengths[r] = spanHi[i] - spanLo[i];
        s->rowOffsets[r] = r * n + spanLo[i];
        s->compressedRowStarts[r] = start;
        start += spanHi[i] - spanLo[i];
      }
  }
  bkHeapFree(firstRow);
  bFastConstraintInitConstraintMatrix(s);
  return s;
}

void bcConstraintSolverDelete(_TBConstraintSolver* s) {
  if (!s) return;
  if (s->matrix) bkFreeAligned(s->matrix);
  bkHeapFree(s);
}

void bFastConstraintSetupConstraintMatrixBlock(_TBConstraintSolver* s, int a, int b, int) {
  if (a == b) {
    DiagonalBlock(s, a);
    return;
  }
  const _TBJoint* ja = s->joint[a];
  const _TBJoint* jb = s->joint[b];
  switch (bAreJointsDependent(ja, jb)) {
    case 1:
      if (a > b) SharedBodyBlock(s, a, b, ja->body1, 0, 0, 1.0f);
      return;
    case 2:
      return;  // built by the mirrored call
    case 3:
      SharedBodyBlock(s, a, b, ja->body2, 1, 0, -1.0f);
      return;
    default:
      if (!(s->flags & BFASTSOLVER_SPARSE))
        for (int k = 0; k < s->noofJointConstraints[b]; k++)
          for (int l = 0; l < s->noofJointConstraints[a]; l++)
            s->matrix[(s->matrixRows[b] + k) * s->pitch + s->matrixRows[a] + l] = 0.0f;
      return;
  }
}

void bFastConstraintInitConstraintMatrix(_TBConstraintSolver* s) {
  for (int a = 0; a < s->noofJoints; a++)
    for (int b = 0; b < s->noofJoints; b++) bFastConstraintSetupConstraintMatrixBlock(s, a, b, s->pitch);
  s->flags &= ~BFASTSOLVER_INVERSEREADY;
  if (s->flags & BFASTSOLVER_SPARSE) return;
  // The blocks written above and by later set-ups lie between joints that share a body now or were paired
  // at creation; every other entry stays +0, so the sweeps need only the span of those.
  int* lo = DenseRowSpans(s);
  int* hi = lo + s->constraints;
  for (int i = 0; i < s->noofJoints; i++) {
    int first = i, last = i;
    auto take = [&](int j) {
      if (j < first) first = j;
      if (j > last) last = j;
    };
    for (int j = 0; j < s->noofJoints; j++)
      if (bAreJointsDependent(s->joint[i], s->joint[j]) || bAreJointsDependent(s->joint[j], s->joint[i])) take(j);
    for (int p = 0; p < s->noofChangingBlocks; p++) {
      if (s->changingBlockPairs[2 * p] == i) take(s->changingBlockPairs[2 * p + 1]);
      if (s->changingBlockPairs[2 * p + 1] == i) take(s->changingBlockPairs[2 * p]);
    }
    const int from = s->matrixRows[first], to = s->matrixRows[last] + s->noofJointConstraints[last];
    for (int k = 0; k < s->noofJointConstraints[i]; k++) lo[s->matrixRows[i] + k] = from, hi[s->matrixRows[i] + k] = to;
  }
}

void bFastConstraintSetupConstraintMatrix(_TBConstraintSolver* s) {
  for (int a = 0; a < s->noofJoints; a++) bFastConstraintSetupConstraintMatrixBlock(s, a, a, s->pitch);
  for (int p = 0; p < s->noofChangingBlocks; p++)
    bFastConstraintSetupConstraintMatrixBlock(s, s->changingBlockPairs[2 * p], s->changingBlockPairs[2 * p + 1],
                                              s->pitch);
  s->flags &= ~BFASTSOLVER_INVERSEREADY;
}

void bFastConstraintSetupInverseDiagonal(_TBConstraintSolver* s) {
  for (int i = 0; i < s->constraints; i++) {
    float* d = Entry(s, i, i);
    s->inverse[i] = *d != 0 ? 1.0f / *d : 0.0f;
    *d = 0;
  }
  s->flags |= BFASTSOLVER_INVERSEREADY;
}

void bVanillaFastConstraintLCPIterativeSolveGS(_TBConstraintSolver* s, const float* b, float* x, float* inverse) {
  if (!(s->flags & BFASTSOLVER_INVERSEREADY)) bFastConstraintSetupInverseDiagonal(s);
  const int n = s->constraints;
  for (int i = 0; i < n; i++) x[i] = b[i] * inverse[i];
  if (s->flags & BFASTSOLVER_SPARSE) {
    for (int sweep = 0; sweep < kSweeps; sweep++)
      for (int i = 0; i < n; i++) {
        float sum = b[i];
        const float* row = s->matrix + s->compressedRowStarts[i];
        const float* xs = x + s->compressedRowOffsets[i];
        for (int c = 0; c < s->compressedRowLengths[i]; c++) sum -= row[c] * xs[c];
        x[i] = sum * inverse[i];
      }
    return;
  }
  // The dense rows are read over their spans only. Subtracting +0 * x[c] outside the span leaves the sum
  // as it is except where x[c] is not finite (NaN) or where the sum is -0 and x[c] is negative (+0). A sum
  // that does not start at -0 never reaches it (a difference is -0 only as -0 - +0), so the whole row is
  // summed only while some x is not finite or when b[i] is -0: every result is the one of the full row.
  const int* lo = DenseRowSpans(s);
  const int* hi = lo + n;
  int notFinite = 0;
  for (int i = 0; i < n; i++) notFinite += NotFinite(x[i]);
  for (int sweep = 0; sweep < kSweeps; sweep++)
    for (int i = 0; i < n; i++) {
      const float* row = s->matrix + i * s->pitch;
      float sum = b[i];
      if (notFinite || NegativeZero(sum)) {
        for (int c = 0; c < n; c++) sum -= row[c] * x[c];
      } else {
        for (int c = lo[i]; c < hi[i]; c++) sum -= row[c] * x[c];
      }
      const float xi = sum * inverse[i];
      notFinite += NotFinite(xi) - NotFinite(x[i]);
      x[i] = xi;
    }
}

void bFastConstraintSolveConstraints(_TBConstraintSolver* s) {
  if (!s || s->constraints == 0) return;
  const _TBSimulation* sim = s->noofJoints ? s->joint[0]->simulation : nullptr;
  fastConstraintVelocityTolerance = sim ? sim->velocityConstraintEpsilon : 0.0001f;
  fastConstraintAccelerationTolerance = sim ? sim->accelerationConstraintEpsilon : 0.0001f;
  const int needV = SetupVector(s, s->velocity, true, fastConstraintVelocityTolerance);
  const int needA = SetupVector(s, s->acceleration, false, fastConstraintAccelerationTolerance);
  if (needA || needV) bFastConstraintSetupConstraintMatrix(s);
  if (needA) {
    bVanillaFastConstraintLCPIterativeSolveGS(s, s->acceleration, s->force, s->inverse);
    Apply(s, s->force, false);
  }
  if (needV) {
    bVanillaFastConstraintLCPIterativeSolveGS(s, s->velocity, s->impulse, s->inverse);
    Apply(s, s->impulse, true);
  }
}
