// The fast constraint solver of a multi-body system: every supported joint becomes a bilateral constraint
// of two, three or five rows; the symmetric matrix of the rows is built once, only its diagonal and chain
// blocks are refreshed, and a fixed number of Gauss-Seidel sweeps solves it on accelerations (forces) and
// on velocities (impulses). The matrix is dense or kept in block-sparse rows.
#pragma once
#include "bCollision/constraint.h"
#include "bCollision/joint.h"

#define BFASTSOLVER_SPARSE 0x1
#define BFASTSOLVER_INVERSEREADY 0x2

struct _TBConstraintSolver {
  float* matrix;  ///< dense n x pitch, or the stored spans back to back; the start of the one array block
  float* acceleration;
  float* velocity;
  float* force;
  float* impulse;
  float* inverse;  ///< reciprocals of the diagonal
  int constraints;
  int pitch;
  int* matrixRows;  ///< first row of each joint
  int* compressedRowStarts;
  int* compressedRowLengths;
  int* compressedRowOffsets;
  int* rowOffsets;
  int flags;
  int noofJoints;
  _TBJoint** joint;  ///< owned by the caller
  int noofChangingBlocks;
  int* changingBlockPairs;  ///< two joint indices each: the first's body2 is the second's body1
  int* noofJointConstraints;
  void* context;
};

/// The tolerances of the last solve.
extern float fastConstraintVelocityTolerance, fastConstraintAccelerationTolerance;

/// The solver (allocated when solver is NULL) over the joints; NULL, with nothing kept, when the heap
/// cannot hold it.
_TBConstraintSolver* bcConstraintSolverCreate(_TBConstraintSolver* solver, _TBJoint** joint, int noofJoints, int flags,
                                              void* context);
/// Frees the array block and the record (for a record bcConstraintSolverCreate allocated).
void bcConstraintSolverDelete(_TBConstraintSolver* solver);
/// Rows of the joint's kind: 3, 5, 2 or 0 (unsupported).
int bJointNoofConstraints(const _TBJoint* joint);
/// 1 same body1, 2 j1's body1 is j2's body2, 3 j1's body2 is j2's body1, 4 same body2, else 0.
int bAreJointsDependent(const _TBJoint* j1, const _TBJoint* j2);
void bFastConstraintInitConstraintMatrix(_TBConstraintSolver* solver);
void bFastConstraintSetupConstraintMatrix(_TBConstraintSolver* solver);
void bFastConstraintSetupConstraintMatrixBlock(_TBConstraintSolver* solver, int a, int b, int pitch);
void bFastConstraintSetupInverseDiagonal(_TBConstraintSolver* solver);
/// Gauss-Seidel on the matrix: x from b, seven sweeps.
void bVanillaFastConstraintLCPIterativeSolveGS(_TBConstraintSolver* solver, const float* b, float* x, float* inverse);
void bFastConstraintSolveConstraints(_TBConstraintSolver* solver);
