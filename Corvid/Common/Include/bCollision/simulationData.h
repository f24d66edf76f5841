// Simulation data ("SIMD" resources): the authored description of a multi-body system -- the collision
// geometry of its parts, its bodies, the joints between them and its vehicle controllers -- loaded whole
// into one block. The file is big-endian; loading checks every count, offset and reference against the
// file, swaps it to host order and turns its offsets into pointers in place.
#pragma once
#include "bCollision/colPrims.h"
#include "bKernel/bPtr32.h"
#include "bKernel/resource.h"

/// The kinds of body controller.
enum EBBodyControllerType {
  EBBODYCONTROLLER_NONE = -1,
  EBBODYCONTROLLER_WING = 0,
  EBBODYCONTROLLER_THRUST = 1,
  EBBODYCONTROLLER_WORLDSPACETHRUST = 2,
  EBBODYCONTROLLER_MOTOR = 3,
  EBBODYCONTROLLER_GEARBOX = 4,
  EBBODYCONTROLLER_STEERING = 5,
  EBBODYCONTROLLER_BRAKE = 6,
  EBBODYCONTROLLER_DOWNFORCE = 7,
  EBBODYCONTROLLER_MOVEMENT = 8,
  EBBODYCONTROLLER_USER = 9,
  EBBODYCONTROLLERS = 10,
};

/// System kinds of the data.
#define BSIMDATATYPE_PLAIN 0
#define BSIMDATATYPE_BIPED 1
#define BSIMDATATYPE_ROPE 2

/// Header flags.
#define BSIMDATAFLAG_BOUNDING 0x2  ///< the first body record is the system's bounding body

/// Geometry record flags.
#define BSIMGEOMFLAG_COMPOSITE 0x1
#define BSIMGEOMFLAG_SPHERELIST 0x2
#define BSIMGEOMFLAG_ABSOLUTEMASS 0x4

/// Body record flags.
#define BSIMBODYFLAG_IMMOVABLE 0x1
#define BSIMBODYFLAG_OWNANIMATION 0x2
#define BSIMBODYFLAG_PHYSICS 0x4

/// Joint record flags.
#define BSIMJOINTFLAG_WORLD 0x1
#define BSIMJOINTFLAG_SOFT 0x2

/// The geometry of one part (208 bytes).
struct _TBCollisionGeometryData {
  int type;           ///< EBBodyType of the primitive
  float mass;         ///< times the system mass unless BSIMGEOMFLAG_ABSOLUTEMASS
  int flags;          ///< BSIMGEOMFLAG_
  int nextComposite;  ///< the next record of a composite chain, -1 at its end
  float offset[4];    ///< the part's position within the composite
  /// The primitive in the layout of its kind. For a bounded plane or triangle list the list word (at
  /// byte 36 here) is an offset from the start of this record in the file, a pointer once loaded.
  union {
    unsigned int words[44];
    _TBCollisionTriangleList triList;
  } data;
};
static_assert(sizeof(_TBCollisionGeometryData) == 208, "a geometry record is 208 bytes");

/// One body record (96 bytes).
struct _TBBodyData {
  float position[4];
  float orientation[4];
  int geometry;  ///< index of its geometry record (the head of the chain of a composite)
  unsigned int childCrc;
  unsigned int parentCrc;
  int material;  ///< -1 for the default
  unsigned int crc;
  int flags;  ///< BSIMBODYFLAG_
  unsigned char noStaticColl, onlyStaticColl, noMeshColl, onlyMeshColl, noDisbledColl, noCameraColl;
  unsigned short pad;
  float cogOffset[4];    ///< (0, 0, 0, 1) for none
  int wheelChassisBody;  ///< -1 for none
  int pad2[3];
};
static_assert(sizeof(_TBBodyData) == 96, "a body record is 96 bytes");

/// One joint record (160 bytes).
struct _TBJointData {
  int type;  ///< EBJointType
  int body1, body2;
  int jointDepth;
  float offset1[4], offset2[4];
  float majorAxis[4];
  unsigned int crc;
  int flags;  ///< BSIMJOINTFLAG_
  float maxForce;
  int pad;
  float parms[20];  ///< the kind's parameter block
};
static_assert(sizeof(_TBJointData) == 160, "a joint record is 160 bytes");

struct _TBBodySteeringControlData {
  float steeringWheelPos;
  int noofJoints;
  int flags;
  float middleSteerAngle, steerAngleRange, steerAngle, targetSteerAngle, steerSpeed;
  int joint[4];
  int noofBodies;
  float steeringLimitLowSpeed, steeringLimitHighSpeed, highSpeedAngleRange;
  int body[4];
};
struct _TBBodyGearBoxControlData {
  float axis[4][4];
  float acceleratorPos;
  int noofGears, gear, flags;
  float differentialRatio, maxEngineSpeed, minEngineSpeed, engineSpeed;
  int body[4];
  float torqueGraph;
  float balanceFactor;
  int noofBodies;
  float maxContactSlipVel;
  float gearRatio[7];
  int pad2;
};
struct _TBBodyBrakeControlData {
  float axis[4][4];
  int body[4];
  int referenceBody;
  float brakePos;
  int flags, noofBodies, brakeModel, pad;
  float modelParms[2];
};
static_assert(sizeof(_TBBodyGearBoxControlData) == 160, "the gearbox block fills the union");

/// One controller record (176 bytes).
struct _TBControllerData {
  int type;  ///< EBBodyControllerType
  int body;
  unsigned int crc;
  int pad;
  union {
    unsigned int words[40];
    _TBBodySteeringControlData steering;
    _TBBodyGearBoxControlData gearbox;
    _TBBodyBrakeControlData brake;
  } parms;
};
static_assert(sizeof(_TBControllerData) == 176, "a controller record is 176 bytes");

/// The header (80 bytes) and, once loaded, the whole block.
struct _TBSimulationData {
  _TBResourceInfo resInfo;
  int type;   ///< BSIMDATATYPE_
  int flags;  ///< BSIMDATAFLAG_
  int pad[2];
  int noofGeoms, noofBodies, noofJoints, noofControllers;
  TBPtr32<_TBCollisionGeometryData> geom;
  TBPtr32<_TBBodyData> body;
  TBPtr32<_TBJointData> joint;
  TBPtr32<_TBControllerData> controller;
};
static_assert(sizeof(_TBSimulationData) == 80, "the header is 80 bytes");

/// Checks, swaps and fixes up a "SIMD" image of size bytes in place; NULL (logged) when it is refused.
/// An image this run fixed up already is returned as it is.
_TBSimulationData* bFixupSimulationData(unsigned char* image, int size);
/// The data of the given name CRC from the package (the loader of its resource type); NULL when it is
/// missing or refused.
_TBSimulationData* bLoadSimulationDataByCRC(_TBPackageIndex* pakIndex, unsigned int crc);
/// Frees the data unless it lives in a loaded package.
void bDeleteSimulationData(_TBSimulationData* data);
