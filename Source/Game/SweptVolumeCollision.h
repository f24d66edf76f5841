// The results of the game's world ray and volume queries: one record per hit, with the collision
// record, the query's shape and direction, and the game object, body, simulation and surface material
// hit; and the state of one query.
#pragma once
#include "bCollision/colPrims.h"

class CPropBase;
class CFWorldNodeSimulation;
class CFMode_World;
struct _TBBody;
struct _TBSimulation;

/// The query's shape: any of the collision primitives a query may use.
union USweptVolumeData {
  _TBCollisionPoint point;
  _TBCollisionLine line;
  _TBCollisionTriangle triangle;
  _TBCollisionPlane plane;
  _TBCollisionSphere sphere;
  _TBCollisionAABox aabox;
  _TBCollisionBox box;
  _TBCollisionAACylinder aacylinder;
  _TBCollisionCylinder cylinder;
  _TBCollisionAACone aacone;
  _TBCollisionCone cone;
  _TBCollisionAACapsule aacapsule;
  _TBCollisionCapsule capsule;
};

struct CSweptVolumeCollisioninfo {
  _TBCollision xCollisionInfo;
  USweptVolumeData xVolumeData;
  float vVolumeDirection[4];
  EBBodyType eVolumeType;
  CPropBase* pxSimObject;  ///< the game object owning the body, or null
  _TBBody* pxBody;
  CFWorldNodeSimulation* pxSimulation;  ///< the simulation node holding the body
  float fDistanceTillCollision;         ///< along the direction
  unsigned int un32Material;            ///< a mesh's face id, else the body's material
  int anPad[2];
};

struct CSweptVolumeCollisionContext {
  CSweptVolumeCollisioninfo* axInfo;
  CFMode_World* pxWorld;
  _TBBody* pxIgnoreBody;
  unsigned int un32MaxCollisions;
  unsigned int un32NoofCollisions;
  unsigned int un32ExcludeGroups;
  unsigned int un32ExcludeGroupMask;
  int boLandscapeMeshOnly;
};
