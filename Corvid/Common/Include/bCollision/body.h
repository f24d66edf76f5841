// Rigid bodies: a collision geometry with mass properties, a place and orientation, the velocities and
// accumulators, a broad-phase collision node, flags, pushing groups, sleep and the coupling to actor
// nodes; the body dynamics (inertia, velocities, impulses, forces, torques); and the body's world copy
// of its geometry.
//
// Sign conventions shared with the solvers, controllers and the step: a force F at offset r from the
// centre of rotation gives the torque F x r, and a point at offset r moves with the body's velocity
// plus r x the angular velocity. Vectors turn from body to world space as row vectors times the
// orientation matrix R.
#pragma once
#include "bCollision/colSpace.h"
#include "bCollision/collGeometry.h"

struct _TBSimulation;
struct _TBSimulationSystem;
struct _TBSimulationContact;
struct _TBSimulationCollision;
struct _TBBodyCache;
struct _TBBodyController;
struct _TBDeferredBody;
struct _TBActorInstance;
struct _TBActorNodeInstance;

/// The head shared by bodies and multi-body systems.
struct _TBSimulationObject {
  _TBSimulation* simulation;
  union {
    void* internalContext;
    void* feSimulationObjectNode;
  };
  _TBCollisionNode* cNode;
  unsigned int crc;
  TBVector position;        ///< the world position of the centre of rotation
  TBQuaternion orientation;
  _TBCollisionAABox worldBoundingBox;
};

struct _TBBodyActorData {
  unsigned int flags;
  _TBActorInstance* actorInstance;
  _TBActorNodeInstance* node1;
  _TBActorNodeInstance* node2;
};

enum EBRenderType {
  EBRENDER_COLLISION = 0,
  EBRENDER_ACTOR = 1,
  EBRENDER_SET = 2,
  EBRENDER_SPHERE = 3,
  EBRENDER_AACAPSULE = 4,
  EBRENDER_CAPSULE = 5,
  EBRENDER_USER = 6,
};

struct _TBRenderGeometry {
  EBRenderType type;
  union {
    _TBCollisionGeometry* geometry;
    _TBActorInstance* actorInstance;
    void* set;
    void* primitive;
    void* user;
  } data;
  void* context;
  int flags;  ///< 0x10: an actor render geometry does not make the body actor-driven
  int refCount;
  int reserved[3];
};

struct _TBBodyContactInfo {
  _TBBody* body2;
  int index;
};

enum EBBodyPositionRefType {
  EBBODYPOSREF_ORIGIN = 0,
  EBBODYPOSREF_CENTREOFGEOMETRY = 1,
  EBBODYPOSREF_CENTREOFMASS = 2,
  EBBODYPOSREF_CENTREOFROTATION = 3,
};

enum EBBodySpaceRefType {
  EBBODYSPACEREF_BODY = 0,
  EBBODYSPACEREF_WORLD = 1,
};

// Body flags.
#define BBODYFLAG_MOVABLE 0x1u
#define BBODYFLAG_NOCOLLISION 0x2u
#define BBODYFLAG_NOGRAVITY 0x100u
#define BBODYFLAG_NODRAG 0x200u
#define BBODYFLAG_NOANIMVELOCITY 0x400u
#define BBODYFLAG_NOROTATION 0x800u
#define BBODYFLAG_SKIPMOVE 0x1000u
#define BBODYFLAG_OWNSGEOMETRY 0x8000u
#define BBODYFLAG_DELETEWITHSIMULATION 0x20000u
#define BBODYFLAG_SWEPT 0x40000u
#define BBODYFLAG_CLEARFORCES 0x100000u
#define BBODYFLAG_OWNSCONTEXT 0x200000u
#define BBODYFLAG_HASBOUNDS 0x400000u
#define BBODYFLAG_NEVERDISABLE 0x800000u
#define BBODYFLAG_SETTLESQUARE 0x1000000u
#define BBODYFLAG_BLOCKSANIMATED 0x8000000u
#define BBODYFLAG_KINEMATIC 0x10000000u
#define BBODYFLAG_ACTORDRIVEN 0x20000000u
#define BBODYFLAG_SINGLEBLOCK 0x40000000u
#define BBODYFLAG_CALLERSTORAGE 0x80000000u

// State bits.
#define BBODYSTATE_DISABLED 0x1u
#define BBODYSTATE_DISABLECANDIDATE 0x2u
#define BBODYSTATE_POSITIONCHANGED 0x10u
#define BBODYSTATE_INFLUID 0x20u
#define BBODYSTATE_STABLE 0x40u
#define BBODYSTATE_HELDDISABLED 0x400u
#define BBODYSTATE_JUSTENABLED 0x800u
#define BBODYSTATE_DELETED 0x40000000u

// Actor flags (the flags of _TBBodyActorData).
#define BBODYACTOR_PHYSICS 0x1u
#define BBODYACTOR_ANIMATED 0x2u
#define BBODYACTOR_FORCEPOSITION 0x4u
#define BBODYACTOR_FORCEORIENTATION 0x8u
#define BBODYACTOR_UPDATEACTOR 0x10u
#define BBODYACTOR_FORCED 0x20u
#define BBODYACTOR_MOVEINSTANCE 0x40u
#define BBODYACTOR_KEEPHEIGHT 0x80u

typedef int (*TBBodyCollisionCallback)(_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationCollision*, int);
typedef void (*TBBodyDragCallback)(_TBSimulation*, _TBBody*, const float* velocity, const float* angularVelocity,
                                   float* dragC, float* angularDragC);
typedef int (*TBBodyContactCallback)(_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationContact*, int);
typedef void (*TBBodyDisableCallback)(_TBSimulation*, _TBBody*);
typedef void (*TBBodyCalcForcesCallback)(_TBSimulation*, _TBBody*, float timestep);
typedef void (*TBBodyDeleteCallback)(_TBSimulation*, _TBBody*);

/// The turn-only parts of a box body's last world-copy build, beside the inputs they came from: built
/// again at a new place with the same turn, the copy takes them instead of working them out, with the
/// same bits. `kept` is 0 until there is a build to keep (creation zeroes the record).
struct _TBBodyWorldBuild {
  TBQuaternion orientation;         ///< the body's orientation
  TBQuaternion boxOrientation;      ///< the box's own orientation and centre in the body, and its half size
  TBVector boxPosition, halfSize;
  TBVector turnedPosition;          ///< the box's centre turned with the body, before the body's place is added
  TBQuaternion worldOrientation;    ///< the world copy's orientation
  TBVector extent;                  ///< the half extents of the world copy's tight bounds
  float axes[3][4];                 ///< the world copy's turned axes, the rows of its turn matrix
  int kept;
};

struct _TBBody : _TBSimulationObject {
  TBVector force, acceleration, velocity, preIntegrateVelocity;
  TBVector torque, angularAcceleration, angularVelocity, preIntegrateAngularVelocity;
  TBMatrix orientationMatrix, invOrientationMatrix;
  TBMatrix worldSpaceMoIInverse;
  TBVector nextPosition;
  TBQuaternion nextOrientation;
  TBVector lastForce, lastTorque;
  TBVector lastPosition;
  TBQuaternion lastOrientation;
  TBVector motion;
  TBQuaternion rotation;
  unsigned int flags;
  unsigned int methodFlags;
  _TBCollisionGeometry* collision;
  _UBGeometryType worldCollision;
  _TBRenderGeometry* render;
  void* context;
  _TBBody* prev;
  _TBBody* next;
  float distance;
  _TBBodyActorData* actorData;
  int systemType;
  _TBSimulationSystem* system;
  int material;
  int jointGroup, constraintGroup;
  unsigned int state;
  TBBodyCollisionCallback collisionCallback;
  TBBodyDragCallback dragCoefficientCallback;
  TBBodyContactCallback contactCallback;
  TBBodyDisableCallback disableCallback;
  TBBodyCalcForcesCallback calcForcesCallback;
  float verticalNormalThreshold, horizontalNormalThreshold;
  float gravityMultiplier;
  _TBBody* disabledNext;
  _TBBodyCache* bodyCache;
  _TBBody* prevEnabled;
  _TBBody* nextEnabled;
  TBVector stableVelocityPosition, stableVelocityOrientation;
  _TBBodyContactInfo contact[4];
  float stableVelocityTime;
  _TBBodyController* controller;
  _TBSimulationContact* groundContact;
  _TBBody* wheelChassisBody;
  float minVelocity;
  int maxMeshContactPoints;
  TBBodyDeleteCallback deleteCallback;
  _TBDeferredBody* deferred;
  unsigned int pushingGroups, cantPushGroups;
  _TBBodyWorldBuild worldBuild;
};

// --- Creation and deletion ---
/// The sizes of the parts of a single-block body (each rounded up to 16 bytes) and their total; 0 for a
/// type without a fixed primitive size (COMBINED, USER, SPHERELIST).
int bcBodyCalculateSizeNeeded(EBBodyType type, int* bodyBytes, int* collGeomBytes, int* primitiveBytes,
                              int* worldGeomBytes, int* collNodeBytes, int* actorDataBytes);
/// Allocates and lays out one block (body, geometry, primitive, world primitive, node, actor data);
/// returns its size, 0 (outputs NULL) when the type cannot be laid out so or the heap has no room.
int bcBodyGetSingleMallocArea(EBBodyType type, _TBBody** bodyPtr, _TBCollisionGeometry** collGeomPtr,
                              void** collDataPtr, int* collDataSize, int useActorData);
/// A body on the geometry with its origin at positionIn; NULL when the heap has no room (nothing kept).
_TBBody* bcBodyCreate(_TBBody* body, _TBCollisionGeometry* collisionGeometry, _TBRenderGeometry* renderGeometry,
                      const float* positionIn, const float* orientation, unsigned int flags, int material,
                      void* userContext);
void bcBodyDelete(_TBBody* body, int check);
void bBodyAddRenderGeometry(_TBBody* body, _TBRenderGeometry* renderGeometry);
void bBodyRemoveRenderGeometry(_TBBody* body, _TBRenderGeometry** geom);

// --- Place ---
void bcBodyGetPosition(const _TBBody* body, float* dest, EBBodyPositionRefType reference);
void bBodySetPosition(_TBBody* body, const float* pos, EBBodyPositionRefType reference, int setLast);
void bBodyChangedPosition(_TBBody* body, int setLast);
void bBodySetOrientation(_TBBody* body, const float* orientation, EBBodyPositionRefType reference);
/// As bBodySetOrientation, waking the body first.
void bcBodySetOrientation(_TBBody* body, const float* orientation, EBBodyPositionRefType reference);

// --- Flags and groups ---
void bcBodySetFlags(_TBBody* body, unsigned int flagMask, unsigned int newStates);
void bcBodySetMethodFlags(_TBBody* body, unsigned int flagMask, unsigned int newStates);
void bcBodySetPushingGroups(_TBBody* body, int groupMask, int groups, int cantPushMask, int cantPush);

// --- Sleep, move, stop ---
void bcBodyEnable(_TBBody* body, int force);
void bcBodyDisable(_TBBody* body, int leaveNextPtr, int noEnable, int force);
void bBodyMove(_TBBody* body);
void bBodyStop(_TBBody* body);

// --- Queries and links ---
/// The geometry; data gets the body-space primitive (BODY) or the world copy, type the geometry's type.
_TBCollisionGeometry* bcBodyGetCollisionGeometry(const _TBBody* body, void** data, EBBodyType* type,
                                                 EBBodySpaceRefType space);
void bBodySetSystem(_TBBody* body, _TBSimulationSystem* system);
/// Sets (or, without an instance, clears) the actor coupling. 0 when the actor data cannot be allocated.
int bcBodySetActorData(_TBBody* body, _TBActorInstance* actorInstance, unsigned int flags,
                       _TBActorNodeInstance* node1, _TBActorNodeInstance* node2);
/// 0 when the body has no actor data, else 1.
int bcBodySetActorFlags(_TBBody* body, unsigned int flagMask, unsigned int newStates);
void bBodyUpdateFromActorNodes(_TBBody* body, float timestep, int actorDrivenOnly);
void bBodyForceFromActorNodes(_TBBody* body, float timestep);
void bBodyUpdateActorNodes(_TBBody* body, float timestep);
void bcBodySetMass(_TBBody* body, float mass, int adjustMOI, int adjustJointForces);
void bcControllerAttach(_TBBodyController* controller, _TBBody* body, const float* position, const float* orientation);
void bcControllerDetach(_TBBodyController* controller);

// --- Geometry on a body ---
void bcBodyAdjustCentreOfMass(_TBBody* body, const float* offset, float mass, const TBMatrix moiIn, int adjustJoints,
                              EBBodySpaceRefType spaceRef);
void bcBodyOffsetCollision(_TBBody* body, const float* offset, int maintainCollisionPos, EBBodySpaceRefType spaceRef);
void bBodyScale(_TBBody* body, float scale);

// --- Dynamics ---
void bcBodySetMomentOfInertia(_TBBody* body, const TBMatrix momentOfInertia, EBBodySpaceRefType reference);
void bcBodyGetMomentOfInertia(const _TBBody* body, TBMatrix out, EBBodySpaceRefType reference);
void bBodyGetMomentOfInertiaInverse(const _TBBody* body, TBMatrix out, EBBodySpaceRefType reference);
void bBodyUpdateWorldSpaceMomentOfInertia(_TBBody* body);
void bcBodyScaleMomentOfInertia(_TBBody* body, const float* scale);
void bcBodySetVelocity(_TBBody* body, const float* velocity, EBBodySpaceRefType reference);
void bcBodyGetVelocity(const _TBBody* body, float* velocity, EBBodySpaceRefType reference);
void bcBodySetAngularVelocity(_TBBody* body, const float* angularVelocity, EBBodySpaceRefType reference);
void bcBodyGetAngularVelocity(const _TBBody* body, float* angularVelocity, EBBodySpaceRefType reference);
void bcBodyLerpToVelocity(_TBBody* body, const float* desiredVel, float fraction, int ignoreY);
void bBodyApplyImpulse(_TBBody* body, float impulse, const float* dir, const float* point);
void bBodyApplyDisplacement(_TBBody* body, float displacement, const float* dir, const float* point);
void bBodyApplyForce(_TBBody* body, float force, const float* dir, const float* r);
void bcBodyApplyForce(_TBBody* body, const float* force, const float* offset, int r, int g, int b, int a);
/// The torque of the force F at offset r (nothing for a sleeping or kinematic body).
void bBodyApplyTorque(_TBBody* body, const float* F, const float* r);
/// A body-space torque.
void bBodyApplyTorque(_TBBody* body, const float* torque);
void bBodyApplyWorldTorque(_TBBody* body, const float* torque);
void bBodyGetAccDueToForceAtOffset(const _TBBody* body, float* acc, const float* offset, const float* force);
float bBodyGetAccDueToForceAtOffset(const _TBBody* body, const float* offset, const float* force);
void bBodyGetTorqueToProduceRelativeAngAcc(const _TBBody* body1, const _TBBody* body2, float* torque,
                                           const float* relAngAcc);
void bBodyDefaultDragCoefficient(_TBSimulation* simulation, _TBBody* body, const float* velocity,
                                 const float* angularVelocity, float* dragC, float* angularDragC);

// --- World collision geometry ---
/// The world copy in data or a new heap block; NULL for types without one, or when the heap has no room.
_UBGeometryType bBodyCreateWorldCollisionGeometry(void* data, const _TBCollisionGeometry* collisionGeometry);
/// Copies the shape parameters that do not depend on the place. 0 when a mesh instance cannot be made.
int bBodyInitWorldCollisionGeometry(const _TBCollisionGeometry* collisionGeometry, _UBGeometryType worldGeometry);
void bBodySetWorldCollisionGeometry(_TBBody* body, const _TBCollisionGeometry* collisionGeometry,
                                    _UBGeometryType worldGeometry, const float* position, const float* orientation,
                                    const float* offset, const float* angle);
void bcBodySetWorldCollisionGeometry(_TBBody* body, const float* position, const float* orientation, int flags);
void bBodyDeleteWorldCollisionGeometry(const _TBCollisionGeometry* collisionGeometry, _UBGeometryType worldGeometry);
/// Attaches the geometry and sets up the node; 0 (the body left without geometry) when the world copy
/// cannot be allocated.
int bBodyAddCollisionGeometry(_TBBody* body, _TBCollisionGeometry* collisionGeometry, const float* position);
void bBodyRemoveCollisionGeometry(_TBBody* body, _TBCollisionGeometry** geom);
