// Joints: elementary constraint records (sub-joints) that relate an anchor on one body to an anchor on
// another (or on the world) along up to three axes, the 24 joint kinds built from them, their rotation
// and twist limits, springs, motors, breaking and the coupling to actor nodes; and the fast spring.
//
// A joint of several sub-joints is one contiguous array whose first record carries BJOINTFLAG_FIRST;
// operations that take any sub-joint act on the whole joint. Vectors turn from body to world space as
// row vectors times the body's orientation matrix, as everywhere in the body code.
#pragma once
#include "bCollision/body.h"

struct _TBSimulation;
struct _TBJoint;

enum EBJointType {
  EBJOINT_NOJOINT = -1,
  EBJOINT_BALLANDSOCKET = 0,
  EBJOINT_LIMITEDBALLANDSOCKET = 1,
  EBJOINT_PERPENDICULAR = 2,
  EBJOINT_FIXEDDIRECTION = 3,
  EBJOINT_FIXEDORIENTATION = 4,
  EBJOINT_HINGE = 5,
  EBJOINT_LIMITEDHINGE = 6,
  EBJOINT_SPRUNGHINGE = 7,
  EBJOINT_SLIDINGHINGE = 8,
  EBJOINT_TWISTINGHINGE = 9,
  EBJOINT_WHEEL = 10,
  EBJOINT_LINE = 11,
  EBJOINT_LIMITEDLINE = 12,
  EBJOINT_PRISMATIC = 13,
  EBJOINT_LIMITEDPRISMATIC = 14,
  EBJOINT_SPRUNGPRISMATIC = 15,
  EBJOINT_PLANAR = 16,
  EBJOINT_TWISTABLEPLANAR = 17,
  EBJOINT_LIMITEDPLANAR = 18,
  EBJOINT_BOX = 19,
  EBJOINT_FIXED = 20,
  EBJOINT_SPRING = 21,
  EBJOINT_FASTSPRING = 22,
  EBJOINT_SUSPENSION = 23,
  EBJOINT_NOOFTYPES = 24,
};

// Joint flags.
#define BJOINTFLAG_ENABLED 0x1u
#define BJOINTFLAG_WORLDAXES 0x2u
#define BJOINTFLAG_LIMITED 0x4u
#define BJOINTFLAG_TWISTLIMIT 0x8u
#define BJOINTFLAG_ROTATIONCONE 0x10u
#define BJOINTFLAG_ELLIPTICCONE 0x20u
#define BJOINTFLAG_ROTATIONPLANES 0x40u
#define BJOINTFLAG_MOVEMENTSPHERE 0x80u
#define BJOINTFLAG_ACTORDRIVEN 0x100u
#define BJOINTFLAG_ACTORPOSITION 0x200u
#define BJOINTFLAG_FIXEDKIND 0x400u
#define BJOINTFLAG_WORLDOFFSETS 0x800u
#define BJOINTFLAG_WORLDPARAMS 0x1000u
#define BJOINTFLAG_DELETEWITHWORLD 0x2000u
/// Set on every joint by the constraint grouping and cleared on those it groups; the constraint solver
/// sets it again on each joint it has entered in its matrix, so a set flag means "not for the solver now".
#define BJOINTFLAG_INMATRIX 0x4000u
#define BJOINTFLAG_SOFT 0x8000u
#define BJOINTFLAG_TEMPNOCONSTRAINT 0x10000u
#define BJOINTFLAG_FIRST 0x20000u
#define BJOINTFLAG_POINT 0x40000u
#define BJOINTFLAG_FOLLOWACTOR 0x80000u
#define BJOINTFLAG_DIRECTIONONLY 0x100000u
#define BJOINTFLAG_OWNSPRINGFORCE 0x200000u
#define BJOINTFLAG_OWNSPRINGDAMPING 0x400000u
#define BJOINTFLAG_SUSPENSIONSPRING 0x800000u
#define BJOINTFLAG_RELATIVE 0x1000000u
#define BJOINTFLAG_SOLVEDELSEWHERE 0x2000000u
#define BJOINTFLAG_FRICTIONLESS 0x4000000u
#define BJOINTFLAG_ACTORSEPARATION 0x10000000u
#define BJOINTFLAG_CSROTATION 0x20000000u
#define BJOINTFLAG_DELETED 0x40000000u
#define BJOINTFLAG_CALLERSTORAGE 0x80000000u

// Break flags (breakFlags of the first sub-joint).
#define BJOINTBREAK_BREAKABLE 0x1
#define BJOINTBREAK_AXIS0POS 0x2
#define BJOINTBREAK_AXIS0NEG 0x4
#define BJOINTBREAK_AXIS1POS 0x8
#define BJOINTBREAK_AXIS1NEG 0x10
#define BJOINTBREAK_AXIS2POS 0x20
#define BJOINTBREAK_AXIS2NEG 0x40
#define BJOINTBREAK_MAXFORCE 0x2000
#define BJOINTBREAK_MINFORCE 0x4000
#define BJOINTBREAK_FREEONLY 0x8000
#define BJOINTBREAK_CONSTRAINEDONLY 0x10000
#define BJOINTBREAK_DELETE 0x20000
#define BJOINTBREAK_REMOVE 0x40000

typedef void (*TBJointBreakCallback)(_TBJoint* joint, int reason);

/// A rotation-cone limit (paramRot with BJOINTFLAG_ROTATIONCONE) or a twist limit (paramTwist with
/// BJOINTFLAG_TWISTLIMIT): a limit on the distance between two auxiliary points, one on each body.
struct _TBJointParamRotationCone {
  TBVector bodyPoint[2];   ///< each in its body's frame (world coordinates where the body is absent)
  TBVector worldPoint[2];  ///< the same turned into world orientation
  TBVector seperation;
  TBVector unitSeperation;
  float seperationDist;
  float squaredDistanceLimit, distanceLimit;
  float squaredDistance, distance;
  bool maxDistance;  ///< true: the distance stays at or below the limit; false: above it
  float lastConstraintForce;
  float lastConstraintImpulse;
  float springForce, springForceFactor, springDamping, springDampingFactor;
};
typedef _TBJointParamRotationCone _TBJointParamLimitedTwist;

/// A cone read with a scale along the third rotation axis (BJOINTFLAG_ELLIPTICCONE).
struct _TBJointParamEllipticRotationCone {
  _TBJointParamRotationCone cone;
  float scale;
};

/// Four limit planes (paramRot with BJOINTFLAG_ROTATIONPLANES).
struct _TBJointParamRotationPlanes {
  TBVector body1Plane[4];  ///< normal and distance, body1's frame
  TBVector worldPlane[4];
  TBVector body1Impact;
  TBVector worldImpact;
  TBVector bodyPoint;
  TBVector worldPoint;
  float penetration[4];
  int collision[4];
  float lastConstraintForce[4];
  float lastConstraintImpulse[4];
  float springForce, springForceFactor, springDamping, springDampingFactor;
};

/// The wheel's steering record (the first sub-joint's param).
struct _TBJointImplementationParamWheel {
  TBVector centralOffset;  ///< the steering anchor at steering angle zero
  TBVector steerAxis;      ///< body1's frame
};

/// One sub-joint.
struct _TBJoint {
  _TBBody* body1;
  _TBBody* body2;
  unsigned int flags;
  EBJointType type;
  TBVector bodyP[2];
  TBVector worldP[2];  ///< the anchor offsets in world orientation (body position not added)
  TBVector body1Axis[3];
  TBVector worldAxis[3];
  TBVector body1RotationAxis[3];
  TBVector worldRotationAxis[3];
  TBVector body2Direction, body2Up;
  TBVector worldDirection, worldUp;
  float lastConstraintForce[4], lastConstraintImpulse[4];
  TBVector staticBodyP;
  _TBBody* staticBody;  ///< an unmovable end the step has turned into a world anchor
  int order;
  float maxAngle[2];
  int dof;  ///< free translational axes: the constrained ones are worldAxis[0 .. 2 - dof]
  float maxDist[3];
  float dist[3];
  float suspensionForce;
  float maxTwist;
  int breakFlags;
  float minSquaredForce, maxSquaredForce;
  TBJointBreakCallback breakCallback;
  _TBJoint* prev;
  _TBJoint* next;
  void* paramRot;
  void* paramTwist;
  float seperationDist[3];
  TBVector seperation, unitSeperation;
  TBVector forceDirection, torqueAxis;  ///< body1's frame
  _TBJoint* constraintGroupNext;
  int constraintGroup;
  float springForce, springForceFactor, springDamping, springDampingFactor;
  float currentTorque, currentForce;
  _TBJoint* relativeTo;
  void* param;
  float restLength;
  _TBSimulation* simulation;
  int systemType;
  float linearFriction, angularFriction;
  unsigned int crc;
  float actorAngleFactors[4];
  float creationSize;
  void* context;
};

/// The fast spring (kind EBJOINT_FASTSPRING), kept in the world's spring list.
struct _TBSpring {
  _TBBody* body1;
  _TBBody* body2;
  unsigned int flags;  ///< 0x1 enabled, 0x4 breakable, 0x8 own spring force, 0x400000 own damping
  EBJointType type;
  TBVector bodyP[2];
  float springForce, springDamping, restLength, maxSquaredForce;
  _TBSpring* prev;
  _TBSpring* next;
  void* context;
};

/// The distance creators place auxiliary anchors at (0.25 world units unless a method or node sets it).
extern float bJointSize;
/// The gain of the torque that pulls bodies toward their actor pose (1000).
extern float bcBlendForce;

// --- Creation and deletion ---
/// A joint of the kind (its first sub-joint; a fast spring's _TBSpring for EBJOINT_FASTSPRING), in joint
/// when that kind takes caller storage, else in a new heap block. NULL with nothing allocated for an
/// unknown kind or when the heap has no room for a record or a limit block.
_TBJoint* bcJointCreate(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                        int flags, EBJointType type, const void* params, void* userContext);
/// Takes the joint out of its world and releases its blocks; caller storage is only marked deleted.
void bcJointDelete(_TBJoint* joint);
/// Prepares one sub-joint; with NULL storage first allocates count records (NULL when the heap is full).
_TBJoint* initJoint(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1, const float* off2, int flags,
                    void* userContext, int count);
void initJointWorldSpaceVectors(_TBJoint* joint);
void bJointSetupWorldSpaceVectors(_TBJoint* joint);
/// The first sub-joint of the joint the record belongs to.
_TBJoint* bJointGetFirst(_TBJoint* joint);
/// The number of sub-joints of the record's kind.
int bJointGetNoof(const _TBJoint* joint);
/// Two reference axes perpendicular to a hinge axis (w = 1).
void bJointGetSensibleAxes(const _TBBody* body1, const _TBBody* body2, const float* off1, const float* off2,
                           const float* axis, float* axis1Out, float* axis2Out);

// --- The kinds (parameters in the order of the kind's parameter record) ---
_TBJoint* bJointCreateBallAndSocket(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1,
                                    const float* off2, int flags, void* context);
_TBJoint* bJointCreateLimitedBallAndSocket(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1,
                                           const float* off2, const float* body1Direction,
                                           const float* body2Direction, float maxAngle, float minTwist,
                                           float maxTwist, int flags, void* context);
_TBJoint* bJointCreatePerpendicular(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* d1, const float* d2,
                                    int flags, void* context);
_TBJoint* bJointCreateFixedDirection(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* d1,
                                     const float* d2, int flags, void* context);
_TBJoint* bJointCreateFixedOrientation(_TBBody* body1, _TBBody* body2, const float* d1, const float* d2, int flags,
                                       void* context);
_TBJoint* bJointCreateHinge(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                            const float* hingeAxis, int flags, void* context);
_TBJoint* bJointCreateLimitedHinge(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                   const float* hingeAxis, float minAngle, float maxAngle, int flags, void* context);
_TBJoint* bJointCreateSprungHinge(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                  const float* hingeAxis, float minAngle, float maxAngle, float springAngle,
                                  float springForce, int flags, void* context);
_TBJoint* bJointCreateSlidingHinge(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                   const float* hingeAxis, const float* slideDirection, float minDist, float maxDist,
                                   float minAngle, float maxAngle, int flags, void* context);
_TBJoint* bJointCreateTwistingHinge(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                    const float* hingeAxis, const float* twistAxis, const float* body2Direction,
                                    float maxAngle, float minTwist, float maxTwist, int flags, void* context);
_TBJoint* bJointCreateWheel(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                            const float* hingeAxis, const float* steerAxis, float currentAngle,
                            float suspensionLower, float suspensionUpper, float suspensionForce, int flags,
                            void* context);
_TBJoint* bJointCreateLine(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                           const float* movementAxis, float maxDist, int flags, void* context);
_TBJoint* bJointCreateLimitedLine(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1,
                                  const float* off2, const float* movementAxis, const float* body1Direction,
                                  const float* body2Direction, float maxDist, float maxAngle, float minTwist,
                                  float maxTwist, int flags, void* context);
_TBJoint* bJointCreatePrismatic(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                const float* movementAxis, int flags, void* context);
_TBJoint* bJointCreateLimitedPrismatic(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                       const float* movementAxis, float minDist, float maxDist, float minTwist,
                                       float maxTwist, int flags, void* context);
_TBJoint* bJointCreateSprungPrismatic(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                      const float* movementAxis, float minDist, float maxDist, float minTwist,
                                      float maxTwist, float springDist, float springForce, int flags, void* context);
_TBJoint* bJointCreatePlanar(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                             const float* planeNormal, int flags, void* context);
_TBJoint* bJointCreateTwistablePlanar(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                                      const float* planeNormal, int flags, void* context);
_TBJoint* bJointCreateLimitedPlanar(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1,
                                    const float* off2, const float* planeAxis0, const float* planeAxis1,
                                    const float* body2Axis, const float* maxDist, float maxAngle, float minTwist,
                                    float maxTwist, int flags, void* context);
_TBJoint* bJointCreateBox(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                          const float* boxAxis0, const float* boxAxis1, const float* maxDist, int flags,
                          void* context);
_TBJoint* bJointCreateFixed(_TBBody* body1, _TBBody* body2, const float* off1, const float* off2, int flags,
                            void* context);
_TBJoint* bJointCreateSpring(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1, const float* off2,
                             float springForce, float springDamping, float restLength, int flags, void* context);
_TBSpring* bJointCreateFastSpring(_TBSpring* spring, _TBBody* body1, _TBBody* body2, const float* off1,
                                  const float* off2, float springForce, float springDamping, float restLength,
                                  float maxForce, int flags, void* context);
_TBJoint* bJointCreateSuspension(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1,
                                 const float* off2, const float* suspensionAxis, float minDist, float maxDist,
                                 float force, int flags, void* context);

// --- Common operations ---
void bcJointSetFlags(_TBJoint* joint, unsigned int mask, unsigned int values);
void bcJointSetName(_TBJoint* joint, unsigned int crc);
void bJointSetSystem(_TBJoint* joint, int systemType);
void bcJointSetFriction(_TBJoint* joint, float angularFriction, float linearFriction);
void bcJointSetTorque(_TBJoint* joint, float torque);
void bJointApplyTorque(_TBJoint* joint, float torque);
void bJointApplyForce(_TBJoint* joint, float force);
/// True when neither end has an awake body.
int bJointBothBodiesDisabled(const _TBJoint* joint);
void bJointRemoveTempNoConstraintFlag(_TBJoint* joint);

// --- Limits, springs, breaking ---
/// Attach and fill the limit blocks from the sub-joint's fields; 0 when the heap has no room.
int bJointSetRotationCone(_TBJoint* joint);
int bJointSetLimitedTwist(_TBJoint* joint);
void bJointUpdateLimitedTwist(_TBJoint* joint);
void bcJointSetWheelAngle(_TBJoint* joint, float angle);
void bcJointSetSpringFactors(_TBJoint* joint, float linearForce, float linearDamping, float rotForce,
                             float rotDamping, float twistForce, float twistDamping);
void bcJointMakeBreakable(_TBJoint* joint, int flags, float maxForce, float minForce,
                          TBJointBreakCallback breakCallback);

// --- Actor coupling ---
void bJointUpdateActorNodes(_TBJoint* joint, float timestep);
void bJointForceFromActorNodes(_TBJoint* joint);

// --- Geometric edits ---
void bJointMoveInWorld(_TBJoint* joint, const float* offset);
void bJointRotateInWorld(_TBJoint* joint, const float* rotation, const float* centreOfRotation);
void SubJointRotateInWorld(_TBJoint* joint, const TBMatrix rot, const TBMatrix combined);
void bJointAdjustOffsets(_TBJoint* joint, const float* shift1, const float* shift2);
void bJointGetWorldPosition(const _TBJoint* joint, float* pos, int body, int useSubJoint);
void bJointScaleSubJoint(_TBJoint* joint, float scale);
void bcJointScale(_TBJoint* joint, float scale);

// --- The step's joint phases ---
/// The break flag that tripped, 0 when intact.
int bJointIsBroken(_TBJoint* joint);
void bReduceRelativeVelocity(_TBSimulation* sim, _TBBody* body1, _TBBody* body2, const float* point, float fraction,
                             const float* vel, float maxImpulse, const float* nextVel);
float bAccDueToForceAtPoint(_TBBody* body1, _TBBody* body2, const float* point, const float* unitForce);
void bSimulationAddSpring(_TBSimulation* sim, _TBSpring* spring);
void bSimulationRemoveSpring(_TBSimulation* sim, _TBSpring* spring);
