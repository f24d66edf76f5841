// Cloth, rope and soft body: simulation systems made of many small point bodies joined by joints or
// springs. Each sub-step keeps a cloth's or soft body's collision triangles in step with its points,
// estimates the cloth's normals and adds air resistance, wind pressure and a soft body's springs.
#pragma once
#include "bCollision/simulationSystem.h"
#include "bCollision/simulationContact.h"

struct _TBPrimVertex;
struct _TBTexture;

// Cloth flags.
#define BCLOTHFLAG_AIRMODEL 0x18      ///< the air model bits: 0 drag across, 0x10 drag and pressure, 0x18 pressure
#define BCLOTHFLAG_AIROFF 0x8         ///< the air model bits equal to this: no air and no normals
#define BCLOTHFLAG_AIRLATERAL 0x10
#define BCLOTHFLAG_LASTNOTPOINT 0x40  ///< the system's last body is not a cloth point

struct _TBCloth {
  _TBSimulationSystem system;  ///< the point bodies
  _TBCollisionSphere* sphere;
  _TBCollisionGeometry* collision;
  _TBCollisionTriangleList triList;
  _TBCollisionGeometry* triCollision;
  _TBBody* triListBody;  ///< owns the surface triangles
  int xSegments, ySegments;  ///< (x + 1) x (y + 1) points; index = row * (ySegments + 1) + column
  _TBPrimVertex* verts;
  _TBPrimVertex* verts2;
  _TBTexture* texture;
  _TBTexture* texture2;
  int patchTesselation;
  void* patch;
  void* patchVerts;
  int noofVerts;
  int* bodyIndices;  ///< the points in drawing order, as triangle strips
  TBVector* normals;  ///< one per point
  void* context;
  int flags;  ///< BCLOTHFLAG_
  float dragCoefficient, lateralDragCoefficient, airPressureMultiplier;
};

// Rope flags.
#define BROPEFLAG_NOAIR 0x1

struct _TBRope {
  _TBSimulationSystem system;
  _TBCollisionSphere* sphere;
  _TBCollisionGeometry* collision;
  TBVector worldOffset;
  _TBBody* userStartBody;
  _TBBody* userEndBody;
  int flags;  ///< BROPEFLAG_
  int noofVerts, segments;
  _TBPrimVertex* verts;
  float dragCoefficient;
};

enum EBSoftBodyType {
  EBSOFTBODY_CUBE = 0,
  EBSOFTBODY_GEOSPHERE = 1,
  EBSOFTBODY_CUBOID = 2,
  EBSOFTBODY_USER = 3,
};

// Soft-body flags.
#define BSOFTBODYFLAG_OWNSPRINGS 0x80  ///< the soft body applies its own spring forces

struct _TBSoftBody {
  _TBSimulationSystem system;  ///< its joints are fast springs
  _TBCollisionSphere* sphere;
  _TBCollisionGeometry* collision;
  _TBCollisionTriangleList triList;
  _TBCollisionGeometry* triCollision;
  _TBBody* triListBody;
  _TBPrimVertex* verts;
  int noofVerts;
  _TBTexture* texture;
  int* triListIndices;  ///< three point indices per triangle
  TBVector* normals;
  _TBSimulation* simulation;
  void* context;
  int flags;  ///< BSOFTBODYFLAG_
  float dragCoefficient, lateralDragCoefficient;
  int type;  ///< EBSoftBodyType
};

/// The record sizes of the rope kind (its header and its own block).
extern const int bRopeSystemSize, bRopeExtraSize;

/// Wakes and stops the body of a triangle list, puts it on the list's centre and refreshes its contacts
/// and its geometry's radius.
void bSystemPlaceTriangleListBody(_TBBody* body, _TBCollisionTriangleList* triList, _TBCollisionGeometry* geometry);
void bClothUpdateTriList(_TBCloth* cloth);
void bClothUpdate(_TBCloth* cloth);
void bClothApplyAirResistance(_TBCloth* cloth);
void bRopeSetupFromSystem(_TBSimulationSystem* system);
void bRopeApplyAirResistance(_TBRope* rope);
void bSoftBodyUpdateTriList(_TBSoftBody* softBody);
void bSoftBodyUpdate(_TBSoftBody* softBody, float timestep);
