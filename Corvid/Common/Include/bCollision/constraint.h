// The constraint solvers: Gauss-Jordan elimination and substitution, Gauss-Seidel iteration, and the
// pivoting solver of mixed equality, unilateral and friction rows. Dense, in place, on arrays the
// caller owns; nothing allocates. The module-level tolerance, friction switch and simulation pointer
// make them non-reentrant: they run on the thread that steps the simulation.
#pragma once

struct _TBSimulation;

// Row kinds of the solver (bits of a row's flag word).
#define BCONSTRAINT_UNILATERAL 0x100
#define BCONSTRAINT_EQUALITY 0x200
#define BCONSTRAINT_FRICTION 0x400

/// The tolerance of every test of the solvers; set before each solve.
extern float constraintEpsilon;
/// Couples friction rows into the sub-problem of the pivoting solver.
extern int useFriction;

/// The simulation being solved, whose `ignore` array a singular pivot marks (NULL: none). The caller
/// clears it when the solve is over.
void bcConstraintSetSimulation(_TBSimulation* simulation);
_TBSimulation* bcConstraintGetSimulation();

/// Sets size entries of column destCol to 0, stepping pitch floats.
void colZero(float* matrix, int size, int pitch, int destCol);
/// Eliminates column start and then steps - 1 further columns (no row exchange). A pivot of 0.0001 or
/// less makes a unit row with right-hand side 0 and marks its constraint row 2 in the simulation's
/// `ignore` array.
void bcGaussianEliminate(float* matrix, float* vector, int size, int start, int steps);
/// Makes the elimination take only the base vector instructions (base non-zero) or the wider ones (AVX)
/// where the CPU has them (0, the default); both give the same bits. Returns 1 where the CPU has AVX.
int bcSetEliminationBaseVectors(int base);
/// The matrices bcGaussianEliminateLanes eliminates at once.
enum { BCELIMINATION_LANES = 8 };
/// Eliminates every column of BCELIMINATION_LANES matrices of one size together, one to a vector lane:
/// entry (i, j) of lane l is matrix[(i * size + j) * BCELIMINATION_LANES + l] and right-hand side i is
/// vector[i * BCELIMINATION_LANES + l]. Each lane takes the operations bcGaussianEliminate takes on its
/// matrix alone, so its right-hand side gets the same bits (its matrix ends as the unit matrix up to the
/// signs of its zeros); small[s] gets a bit (1 << l) for each lane whose pivot s was too small, where
/// bcGaussianEliminate would mark that row, and marks no row itself. Returns 0 where an entry met was
/// infinite or NaN, whose lanes could then differ: the caller eliminates each matrix alone instead.
int bcGaussianEliminateLanes(float* matrix, float* vector, int size, unsigned char* small);
/// Eliminates every column, then substitutes. A and b are destroyed.
void bcLCPSolveGE(float* A, float* b, float* x, int size);
/// bcLCPSolveGE, keeping (on this thread) A as it was and what the elimination did to b.
void bcLCPSolveGEKept(float* A, float* b, float* x, int size);
/// Solves A x = b where A is bit for bit the matrix that the last bcLCPSolveGEKept eliminated: b takes
/// the operations that eliminating A anew would take (so x gets the same bits, and the same rows are
/// marked in the simulation's `ignore` array), A is left as it is and b is destroyed. Returns 0, doing
/// nothing, for any other matrix.
int bcLCPSolveGEAgain(const float* A, float* b, float* x, int size);
/// Solves an eliminated system; variables nothing determines keep 3.4028235e38.
void bcLCPSolve(float* matrix, float* vector, float* answer, int size);
/// Gauss-Seidel on Ain x = b (inv[i] = 1 / Ain[i][i]); iterations 0 means 3; epsilon 0 never stops early.
void bcLCPIterativeSolveGS(float* Ain, float* b, float* x, float* inv, int size, float epsilon, int iterations,
                           bool useFirstGuess);

// --- The pivoting solver ---
int updateClampedSet(int* clamped, int* ignore, int problem, int constraints);
void setupSubMatrix(float* Ain, float* A11, float* v1, float* friction, int problem, int constraints, int* clamped,
                    int* ignore, int* flags);
int isThisConstraintsDisobeyed(float* a, float* f, float* friction, int* clamped, int x, int* flags);
int areThereAnyDisobeyedConstraints(float* a, float* f, float* friction, int contacts, int* problem, int* clamped,
                                    int* ignore, int* flags);
float calculateMaximumStepSize(float* a, float* f, float* aChange, float* fChange, int* clamped, int* ignore,
                               float* friction, int problem, int constraints, int* naughty, int* flags);
/// Moves f and a (a = Ain f + b) until every row obeys its rule, at most 4 n pivot steps. Returns the
/// last direction: 0 when every row obeys.
int bSolveConstraints(float* Ain, float* R, float* f, float* a, float* A11, float* X1, float* v1, float* fChange,
                      float* aChange, int* clamped, int* ignore, float* friction, float* inverse, float* inverse2,
                      int constraints, int* flags);

// --- Contact and joint constraint rows ---
struct _TBSimulationContact;
struct _TBJoint;
struct _TBBody;

// Row flag word of the constraint rows (beyond the three kind bits above).
#define BCONSTRAINT_SKIPMASK 0xFF          ///< on a joint's first row: joints before it that made no rows
#define BCONSTRAINT_JOINT 0x800
#define BCONSTRAINT_AXIS0 0x1000
#define BCONSTRAINT_AXIS1 0x2000
#define BCONSTRAINT_AXIS2 0x4000
#define BCONSTRAINT_CONE 0x8000
#define BCONSTRAINT_PLANE0 0x10000         ///< << k for plane k
#define BCONSTRAINT_PLANES 0xF0000
#define BCONSTRAINT_TWIST 0x100000
#define BCONSTRAINT_SEPARATION1 0x200000   ///< a distance-limited joint's row on axis 1 or 2
#define BCONSTRAINT_SEPARATION0 0x400000   ///< ... on axis 0
#define BCONSTRAINT_LAST 0x800000
#define BCONSTRAINT_REVERSED 0x1000000
#define BCONSTRAINT_NEWPOINT 0x2000000
#define BCONSTRAINT_FAST 0x4000000

/// Tuning of the velocity and displacement targets.
extern float bVelocityBias;
extern float bContactVelocityBias;
extern float bContactVelocityBiasTolerance;
extern float bDisplacementConstraintFactor;
/// Whether a group's matrix is formed in the wider (AVX) instructions, with the same results to the
/// bit: set where the processor has them.
extern bool bConstraintRowsWide;

/// The three stages of one constraint group: forces against relative accelerations, impulses against
/// relative velocities, displacements against separations. constraints 0 sets up the next group; the
/// count a previous call returned reuses its rows and matrix. Returns the rows solved, 0 when no group
/// is left.
int bApplyConstraintSolverForces(_TBSimulation* simulation, int constraints);
int bApplyConstraintSolverImpulses(_TBSimulation* simulation, int constraints);
int bApplyConstraintSolverDisplacements(_TBSimulation* simulation, int constraints);
/// Brackets a constraint pass's calls that take the groups of one grouping one after another with 0:
/// between them nothing but those calls changes the contacts, so each group's search goes on from
/// where the last one found its first contact rather than from the first slot.
void bcConstraintBeginPass(_TBSimulation* simulation);
void bcConstraintEndPass();
/// Test hook: whether the force level may eliminate groups of one size together, a matrix to a vector
/// lane (together non-zero, the default), or solves each group alone (0); both give the same bits.
/// Returns the setting before.
int bcConstraintSetGroupsTogether(int together);
/// Whether the eliminations of the pass just begun are kept for a later level to solve again
/// (bcLCPSolveGEAgain; kept by default): a pass that no later level of the step follows keeps none.
/// Either way the answers are the same to the bit, as solving a kept elimination again gives the bits
/// of a fresh one. The pass's end puts the default back.
void bcConstraintKeepEliminations(int keep);
/// Whether the calls of the pass just begun are of one level only, each with 0, so that none reuses
/// the rows of a group set up before (not so by default): only then may the force level set up and
/// solve several groups in one call. The pass's end puts the default back.
void bcConstraintPassOfOneLevel(int oneLevel);

void getJointNormal(float* normal, _TBJoint* joint, int flags);
void getJointWorldSpaceOffset(float* offset, _TBJoint* joint, int flags, int body2);
void getJointWorldSpaceSeperation(float* seperation, _TBJoint* joint, int flags);
float getJointLastForce(_TBJoint* joint, int flags);
void setJointLastForce(_TBJoint* joint, int flags, float value);
float getJointLastImpulse(_TBJoint* joint, int flags);
void setJointLastImpulse(_TBJoint* joint, int flags, float value);
/// The response of a contact's (or joint row's) two bodies to a unit force along the normal: linear and
/// angular accelerations of each (zeros for a body that does not move).
void accDueToForceOnContact(_TBSimulationContact* contact, float* acc1, float* acc2, float* angAcc1, float* angAcc2,
                            _TBBody** body1, _TBBody** body2, int flags);
void accDueToForceOnJoint(_TBJoint* joint, float* acc1, float* acc2, float* angAcc1, float* angAcc2, _TBBody** body1,
                          _TBBody** body2, int flags, const float* normalIn, const float* offset1, const float* offset2);
