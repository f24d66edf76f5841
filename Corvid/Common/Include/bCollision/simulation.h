// The simulation world: one physical world of bodies, joints, fast springs and multi-body systems with
// its collision, contact and solver work space, the tuning of its step, the step itself and the body
// update and integration of each partial step.
#pragma once
#include "bCollision/body.h"
#include "bKernel/timer.h"

struct _TBSimulation;
struct _TBSimulationCollision;
struct _TBSimulationContact;
struct _TBJoint;
struct _TBSpring;
struct _TBSimulationSystem;
struct _TBBodyCache;
struct _TBDeferredSimulation;
struct _TBStickyParams;
struct _TBBodyRemovalCallbackInfo;

/// One pair of materials: what a contact between them does.
struct _TBMaterialPair {
  float coefficientOfRestitution;
  float coefficientOfFriction;
  float coefficientOfRollingFriction;
  float coefficientOfDrag;
  float coefficientOfAngularDrag;
  float coefficientOfStickiness;
};

struct _TBSimulationMaterial {
  float density;
};

enum EBSimulationMethodType {
  BSIMMETHOD_PENALTYMETHODS = 0,
  BSIMMETHOD_PENALTYWITHRIGIDJOINTS = 1,
  BSIMMETHOD_IMPULSEBASED = 2,
  BSIMMETHOD_CONSTRAINTSOLVER = 3,
  BSIMMETHOD_NOPHYSICS = 4,
  BSIMMETHOD_IMPULSENOPENETRATION = 5,
};

enum EBIntegratorType {
  EBSIMINTTYPE_EULER = 0,
  EBSIMINTTYPE_QUASISTATIC = 1,
  EBSIMINTTYPE_SMOOTHEDEULER = 2,
  EBSIMINTTYPE_IMPROVEDEULER = 3,
  EBSIMINTTYPE_RUNGEKUTTA = 4,
  EBSIMINTTYPE_VERLET = 5,
};

enum EBSimStopwatchIndex {
  EBSIMSTOPWATCH_TOTAL = 0,
  EBSIMSTOPWATCH_CONSTRAINT,
  EBSIMSTOPWATCH_CONSTRAINT2,
  EBSIMSTOPWATCH_CONSTRAINT3,
  EBSIMSTOPWATCH_COLLISION,
  EBSIMSTOPWATCH_COLLISIONSPACE,
  EBSIMSTOPWATCH_CHECKFORCONTACT,
  EBSIMSTOPWATCH_AUTOUPDATENODES,
  EBSIMSTOPWATCH_PRECOLLUPDATE,
  EBSIMSTOPWATCH_COLLPRIMTESTS,
  EBSIMSTOPWATCH_RESOLVE,
  EBSIMSTOPWATCH_UPDATECONTACTS,
  EBSIMSTOPWATCH_ACTOR,
  EBSIMSTOPWATCH_UPDATEJOINTS,
  EBSIMSTOPWATCH_JOINTFORCES,
  EBSIMSTOPWATCH_INTEGRATE,
  EBSIMSTOPWATCH_DISABLING,
  EBSIMSTOPWATCH_FORCES,
  EBSIMSTOPWATCH_SYSTEMS,
  EBSIMSTOPWATCH_MISC,
  EBSIMSTOPWATCHES
};
extern const char* const bSimStopwatchNames[EBSIMSTOPWATCHES];

// Create flags.
enum {
  BSIMCREATE_FULLMATERIALTABLE = 0x1,
  BSIMCREATE_PACKEDMATERIALTABLE = 0x2,
  BSIMCREATE_SIZEMATRICES = 0x4,
  BSIMCREATE_ONEROWPERCOLLISION = 0x8,
  BSIMCREATE_NOCOLLISIONROWS = 0x10,
  BSIMCREATE_NOJOINTROWS = 0x20,
  BSIMCREATE_NOAUTODISABLE = 0x40,
  BSIMCREATE_QUICKDISABLE = 0x80,
  BSIMCREATE_NOCONTACTS = 0x800,
  BSIMCREATE_DEFERRED = 0x20000000,
  BSIMCREATE_DELETED = 0x40000000,
  BSIMCREATE_CALLERSTORAGE = 0x80000000u,
};

// Simulation flags.
enum {
  BSIMFLAG_COMPLETESTEP = 0x1,
  BSIMFLAG_FIXEDSTEP = 0x2,
  BSIMFLAG_ADAPTIVESTEP = 0x4,
  BSIMFLAG_NOPARTIALSTEPS = 0x8,
  BSIMFLAG_ZEROGRAVITY = 0x40,
  BSIMFLAG_NODRAG = 0x200,
  BSIMFLAG_NOANIMUPDATE = 0x400,
  BSIMFLAG_NOANIMVELOCITY = 0x800,
  BSIMFLAG_PROFILE = 0x8000,
  BSIMFLAG_PAUSED = 0x10000,
  BSIMFLAG_LASTSUBSTEP = 0x40000,
  BSIMFLAG_STABLEVELOCITY = 0x100000,
  BSIMFLAG_NOACTORCOUPLING = 0x400000,
  BSIMFLAG_FIRSTSUBSTEP = 0x800000,
};

typedef void (*TBSimCalculateForcesFunc)(_TBSimulation*, _TBBody*, float timestep);
typedef void (*TBSimIntegrateFunc)(_TBSimulation*, _TBBody*, float timestep, int firstIntegrateOfSubstep);
typedef int (*TBSimUserCollisionCheckFunc)(_TBSimulation*, _TBBody*, _TBBody*);
typedef void (*TBSimPenetrationResponseFunc)(_TBSimulation*, _TBSimulationContact*, float timestep);
typedef void (*TBSimCollisionResponseFunc)(_TBSimulation*, _TBSimulationCollision*, float factor);
typedef void (*TBSimContactResponseFunc)(_TBSimulation*, _TBSimulationContact*, float factor);
typedef void (*TBSimSubStepCallback)(_TBSimulation*);

struct _TBSimulation {
  _TBMaterialPair* materialTable;
  _TBSimulationMaterial* materialList;
  int noofMaterials;
  _TBBody* bodyList;  ///< first body, linked through prev and next (actor-driven bodies first)
  TBVector gravity;
  unsigned int flags;
  unsigned int methodFlags;
  unsigned int createFlags;
  unsigned int constraintFlags;
  int noofBodies;
  int maxCollisions;
  int collisions;
  _TBSimulationCollision* collision;
  int contacts;
  _TBSimulationContact* contact;  ///< maxCollisions slots, NULL without persistent contacts
  int maxContactIndex;
  int joints, maxJoints;
  _TBJoint* jointList;  ///< any joint of the circular list, or NULL
  int springs, maxSprings;
  _TBSpring* springList;
  float softContactSpring, softContactDamping, softContactFriction;
  float softJointSpring, softJointDamping;
  float subStep, subStepDesired, subStepChange;
  int subStepMaxCollisions;
  float timeStepRemainder, timeStepAt, timeStepMin, timeStepMax, timeStepLast;
  int maxPointsPerContact;
  _TBCollision* newCollisions;
  int integrator;
  float *A, *R, *A11, *v1, *X1, *a, *f, *fChange, *aChange;
  int *clamped, *solverFlags, *ignore;
  float *friction, *inverse, *inverse2;
  TBVector *normal, *worldOffset1, *worldOffset2;
  int matrixSize;
  float subStepLast, minSpeed, maxSpeed, maxAngVel;
  TBSimCalculateForcesFunc calculateForces;
  TBSimIntegrateFunc integrate;
  TBSimUserCollisionCheckFunc userCollisionCheck;
  TBSimPenetrationResponseFunc penetrationResponse;
  TBSimCollisionResponseFunc collisionResponse;
  TBSimContactResponseFunc contactResponse;
  TBSimSubStepCallback subStepCallback;
  void* context;
  float disablingVelSqrd, disablingAngVelSqrd, disablingAccSqrd, disablingAngAccSqrd;
  _TBCollisionSpace* space;
  int jointGroups;
  float unitDistanceInWorldScale, unitMassInWorldScale;
  float globalFluidViscosity;
  float accelerationConstraintEpsilon, velocityConstraintEpsilon, displacementConstraintEpsilon;
  _TBSimulationSystem* systemList;  ///< first system, or NULL
  _TBStickyParams* stickyParams;
  float stickyForce, stickyDamping;
  _TBBody** contactBodyList;
  void* feSimulationNode;
  _TBBodyCache* bodyCacheList;
  int maxBodies;
  float stableVelocityDisableTime, stableVelocityMaxDistanceSqrd, stepSize, stableVelocityMaxRotation;
  int noofSystems;
  _TBBody* enabledBodyList;  ///< first awake body, linked through prevEnabled and nextEnabled
  int drawFlags;
  _TBStopwatch stopwatch[EBSIMSTOPWATCHES];
  _TBBodyRemovalCallbackInfo* bodyRemoveCallbackList;  ///< first removal callback, or NULL
  void* block;  ///< the one heap block of the world's arrays
  _TBDeferredSimulation* deferred;
};

extern _TBMaterialPair bSimDefaultMaterialTable[15];
extern _TBSimulationMaterial bSimDefaultMaterialList[15];
extern int bSimDefaultMaxPointsPerContact;
extern float bJointSize;

// --- Creation, deletion, tuning ---
/// A world (in sim, or a new heap record when sim is NULL); NULL with nothing kept when the heap has no
/// room or the deferred thread cannot start.
_TBSimulation* bcSimulationCreate(_TBSimulation* sim, int maxCollisions, unsigned int flags,
                                  _TBMaterialPair* materialTable, int noofMaterials, int maxPointsPerContact,
                                  int maxJoints, void* userContext, int constraintMatrixSize, int maxBodies);
void bcSimulationDelete(_TBSimulation* sim);
void bcSimulationSetGravity(_TBSimulation* sim, const float* gravity);
void bSimulationSetContactSpringConstant(_TBSimulation* sim, float spring);
void bcSimulationSetMethod(_TBSimulation* sim, EBSimulationMethodType method, float unitDistanceInWorldScale,
                           float unitMassInWorldScale, float typicalTimeStep, float substep);
void bcSimulationChangeSubstep(_TBSimulation* sim, float newSubstep);
void bcSimulationSetDisableParameters(_TBSimulation* sim, float velocity, float angularVelocity, float acceleration,
                                      float angularAcceleration, float timeOut, float distanceTolerance,
                                      float rotationTolerance);
/// The six properties of a pair of materials (low bytes of a and b); any output may be NULL.
void bGetMaterialPairProperties(_TBSimulation* simulation, int a, int b, float* coefficientOfRestitution,
                                float* coefficientOfFriction, float* coefficientOfRollingFriction, float* drag,
                                float* angularDrag, float* stickiness);

// --- The step ---
/// Advances the world by timestep; the number of sub-steps run (0 when paused).
int bcSimulationStep(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator);
int bSimulationSubStepFull(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator);
float bSimulationSubStep(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator);
void bSimulationUpdateSystems(_TBSimulation* sim, float timestep);

// --- Body update and integration ---
/// Pre-collision update of one awake movable body; context points to the time step. Always 1.
int bUpdateBody(_TBSimulation* sim, _TBBody* body, void* context);
void bLimitAngularSpeed(_TBBody* body, float maxAngSpeed);
void bSimulationCalculateForces(_TBSimulation* sim, _TBBody* body, float timestep);
void bSimulationIntegrate(_TBSimulation* sim, _TBBody* body, float timestep, int firstIntegrateOfSubstep);

typedef int (*TBSimBodyTraverseFunc)(_TBSimulation*, _TBBody*, void* context);
/// Calls func for each awake body (the next one read before the call); 0 as soon as func returns 0, else 1.
int bSimulationBodyTraverseEnabled(_TBSimulation* sim, TBSimBodyTraverseFunc func, void* context);
/// As bSimulationBodyTraverseEnabled, for the bodies whose flags masked by mask equal value; with
/// onlyActorBodies the walk ends (1) at the first awake body that is not an actor body.
int bSimulationBodyTraverseEnabledWithFlagCheck(_TBSimulation* sim, TBSimBodyTraverseFunc func, void* context,
                                                unsigned int mask, unsigned int value, int onlyActorBodies = 0);

// --- Deferred stepping on a thread of its own (create flag 0x20000000) ---
#include <atomic>

#include "sdk/os.h"

struct _TBDeferredSimulation {
  float timestep;
  int flags;
  int constraintFlags;
  int integrator;
  OSThread thread;
  OSSemaphore semaphore;
  int threadCreated;
  int semaphoreCreated;
  void* stack;
  std::atomic<int> running;    ///< 1 while a step runs
  std::atomic<int> terminate;  ///< set by shutdown, cleared by the thread as it ends
  std::atomic<int> stepping;   ///< set when a step is handed over, cleared by the thread after it
};

struct _TBDeferredBody {
  TBVector currentPosition;
  TBVector deferredVelocity;
  TBVector deferredPosition;
  int deferredVelocityType;
  int deferredPositionType;
};

/// How the deferred thread is started (bkCreateThread; tests put a failing one here).
typedef OSThread* (*TBSimThreadCreateFunc)(OSThread*, void* (*)(void*), void*, int, int, void*, int, const char*);
extern TBSimThreadCreateFunc bDeferredSimulationCreateThread;

/// Starts the world's thread; 1 when it runs, 0 with everything undone.
int bDeferredSimulationInit(_TBSimulation* sim);
/// Stops the thread (waiting for a step under way to finish) and releases its semaphore and stack; 1.
int bDeferredSimulationShutdown(_TBSimulation* sim);
/// The thread's entry: params is the world.
void* bcSimulationThread(void* params);
/// Hands one step to the world's thread: writes the step's arguments, sets stepping and signals; 0 when
/// the world has no thread or a step is still under way.
int bcSimulationStepDeferred(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator);
/// Waits until the step handed to the thread has finished.
void bcSimulationWaitDeferred(_TBSimulation* sim);
/// A body's record of positions and velocities set while a step runs; 0 when the heap has no room.
int bcDeferredBodyInit(_TBBody* body);
void bcDeferredBodyDelete(_TBBody* body);

// --- Bodies and joints in the world ---
struct _TBBodyRemovalCallbackInfo;
typedef void (*TBBodyRemovalCallback)(_TBSimulation*, _TBBody*, _TBBodyRemovalCallbackInfo*);
struct _TBBodyRemovalCallbackInfo {
  _TBBodyRemovalCallbackInfo* next;
  _TBBodyRemovalCallbackInfo* prev;
  TBBodyRemovalCallback callback;
  void* context;
};

/// Puts the body in the world: its lists, a body cache, the space under parent's node (else parentNode);
/// an unmovable body is put to sleep at once.
void bcSimulationAddBody(_TBSimulation* sim, _TBBody* body, _TBBody* parent = nullptr,
                         _TBCollisionNode* parentNode = nullptr);
void bcSimulationAddBodyAsChild(_TBSimulation* sim, _TBBody* body, _TBCollisionNode* cParent);
/// Takes the body out of the world (callbacks told first; lists, space, contacts, cache, deferred record).
void bcSimulationRemoveBody(_TBSimulation* sim, _TBBody* body);
/// Sets or clears the actor-body flag and relinks the body (actor bodies first).
void bSimulationEnsureBodyPositionInList(_TBSimulation* sim, _TBBody* body);
void bSimulationAllocateBodyCache(_TBSimulation* sim, _TBBody* body);
void bcSimulationAddBodyRemovalCallback(_TBSimulation* sim, _TBBodyRemovalCallbackInfo* info);
void bcSimulationRemoveBodyRemovalCallback(_TBSimulation* sim, _TBBodyRemovalCallbackInfo* info);
/// Links the joint by its order key (0 at the head, others after those of equal or lower order).
void bcSimulationAddJoint(_TBSimulation* sim, _TBJoint* joint, int order);
/// Unlinks the joint; the joint that follows it (for walks that remove), NULL when the list is empty.
_TBJoint* bcSimulationRemoveJoint(_TBSimulation* sim, _TBJoint* joint);
void bSimulationSetJointForce(_TBSimulation* simulation, _TBJoint* joint);
void bSimulationSetJointDamping(_TBSimulation* simulation, _TBJoint* joint);

// --- Collisions and contacts ---
/// The pair tests between two bodies' world geometries (piece by piece for combined ones); the
/// number of records written.
int bSimulationCollide(_TBBody* body1, _TBBody* body2, const float* motion, const float* rotation,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions);
/// The pair's contact, or NULL.
_TBSimulationContact* bSimIsBodyInContactWithBody(_TBSimulation* sim, _TBBody* body, _TBBody* body2);
/// A contact of the body with a body of the system, or NULL.
_TBSimulationContact* bSimIsBodyInContactWithSystem(_TBSimulation* sim, _TBBody* body, _TBSimulationSystem* system);
/// Snaps a nearly vertical normal to straight up or down, a nearly horizontal one to the horizontal;
/// 1 when it changed the normal.
int bApplyNormalThresholds(float* normal, float verticalNormalThreshold, float horizontalNormalThreshold);
