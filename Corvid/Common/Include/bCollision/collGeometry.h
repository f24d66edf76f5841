// Collision geometry: what a body is made of. One primitive in body space (or a composite of several
// geometries) with the mass properties the simulation reads: mass, volume, bounding radius, the three
// centres and the inertia tensor with its inverse. Creation moves the primitive so that its centre of
// mass is its own origin and keeps where that point was in `centreOfMass`.
#pragma once
#include "bCollision/collMesh.h"

struct _TBCollisionGeometry;
struct _TBBody;
union _UBGeometryType;

/// Where a child of a composite sits: its centre of mass relative to the composite's, and its turn.
struct _TBAttachedGeometry {
  TBVector offset;
  TBQuaternion angle;
};

/// A pointer to a primitive of the geometry's type (world copies of composites: an array of these).
union _UBGeometryType {
  void* geometry;
  _TBCollisionPoint* point;
  _TBCollisionLine* line;
  _TBCollisionTriangle* triangle;
  _TBCollisionPlane* plane;
  _TBCollisionSphere* sphere;
  _TBCollisionSphereList* sphereList;
  _TBCollisionAABox* aabox;
  _TBCollisionBox* box;
  _TBCollisionAACylinder* aacylinder;
  _TBCollisionCylinder* cylinder;
  _TBCollisionAACone* aacone;
  _TBCollisionCone* cone;
  _TBCollisionAACapsule* aacapsule;
  _TBCollisionCapsule* capsule;
  _TBCollisionMesh* mesh;
  _TBCollisionMeshInstance* meshInstance;
  _TBCollisionTriangleList* triangleList;
  _TBCollisionBoundedPlane* boundedPlane;
  _TBCollisionUser* user;
  _UBGeometryType* subGeometry;
  _TBAttachedGeometry* attachment;
};

// Geometry flags.
#define BGEOMFLAG_OWNSDATA 0x1
#define BGEOMFLAG_OWNSCHILDREN 0x2
#define BGEOMFLAG_COPYDATA 0x4
#define BGEOMFLAG_ISOTROPIC 0x8
#define BGEOMFLAG_NOACTORDRIVE 0x20
#define BGEOMFLAG_SEPARATEWORLD 0x20000000u
#define BGEOMFLAG_DELETED 0x40000000u
#define BGEOMFLAG_CALLERSTORAGE 0x80000000u

struct _TBCollisionGeometry {
  EBBodyType type;
  _UBGeometryType data;  ///< the primitive; for COMBINED the attachment records
  void* context;
  float boundingRadius;  ///< about the centre of mass
  TBVector centreOfGeometry, centreOfMass, centreOfRotation;  ///< offsets from the body's origin
  TBMatrix momentOfInertia, momentOfInertiaInverse;           ///< about the centre of mass, body space
  float mass, massInverse;
  _TBCollisionGeometry* prev;  ///< a child's links in its composite's ring
  _TBCollisionGeometry* next;
  /// A composite's ring head. Kept apart from `next` so that a composite can itself be a child.
  _TBCollisionGeometry* head;
  float volume;
  unsigned int flags;
  int refCount;
  float approxMOI;
  int maxGeometries;  ///< a composite's attachment records
};

/// The functions a USER primitive supplies (stored untyped in _TBCollisionUser).
typedef void (*TBUserSetMOIFunc)(void* context, float mass, TBMatrix moi);
/// Fills the centre of mass, the centre of geometry and the radius; non-zero when the radius it gives
/// already holds the shape about the centre of mass.
typedef int (*TBUserCentreOfMassFunc)(void* context, float* centreOfMass, float* centreOfGeometry,
                                      float* boundingRadius);
typedef void (*TBUserStaticBoundsFunc)(_TBBody* body, _TBCollisionAABox* worldBoundingBox);

// --- Creation and deletion ---
/// A geometry of that type on the primitive (in caller storage or a new heap block), its mass
/// properties computed. NULL when COPYDATA is asked for a type that cannot be copied (COMBINED, USER,
/// SPHERELIST) or when the heap has no room (nothing is kept then).
_TBCollisionGeometry* bcCollisionGeometryCreate(_TBCollisionGeometry* collisionGeometry, EBBodyType type,
                                                void* sourceData, float mass, void* userContext, unsigned int flags);
/// Deletes the geometry; does nothing while it is still referenced.
void bcCollisionGeometryDelete(_TBCollisionGeometry* collisionGeometry, int check);
/// Attaches child to the composite (a non-composite is wrapped in a new composite first; NULL makes a new
/// composite). Returns the composite; NULL, with everything unchanged, when the composite already holds
/// maxGeometries children or the heap has no room.
_TBCollisionGeometry* bcCollisionGeometryAttach(_TBCollisionGeometry* collisionGeometry,
                                                _TBCollisionGeometry* childGeometry, const float* offset,
                                                const float* orientation, int maxGeometries);
/// Binds a mesh geometry's hierarchy to the actor instance and updates radius and volume.
void bcCollisionGeometrySetControllingActorInstance(_TBCollisionGeometry* collisionGeometry,
                                                    _TBActorInstance* actorInstance);
void bCollisionGeometryUpdateRadius(_TBCollisionGeometry* collisionGeometry);
void bCollisionGeometryUpdateVolume(_TBCollisionGeometry* collisionGeometry);
/// The children of a composite, in list order (stops at max); the count.
int bCollisionGeometryChildren(const _TBCollisionGeometry* composite, _TBCollisionGeometry** out, int max);

// --- Inertia ---
/// Stores the tensor, its inverse and approxMOI, and sets or clears BGEOMFLAG_ISOTROPIC.
void bcCollisionGeometrySetMomentOfInertia(_TBCollisionGeometry* coll, const TBMatrix momentOfInertia);
void bcCollisionGeometryGetMomentOfInertia(const _TBCollisionGeometry* coll, TBMatrix momentOfInertia);
void bCollisionGeometryGetMomentOfInertiaInverse(const _TBCollisionGeometry* coll, TBMatrix momentOfInertiaInv);

// --- Scaling ---
/// Multiplies the primitive's coordinates and sizes by scale in place (not for PLANE, BOUNDEDPLANE,
/// MESH, COMBINED, TRIANGLELIST, USER, NONE, ALWAYS).
void bCollisionDataScale(_UBGeometryType data, EBBodyType type, float scale);

// --- Sphere-list approximations ---
/// A cone (CONE or AACONE) as a chain of shrinking spheres up its axis (spheresIn 0 or less: as many as
/// fit, at most 16); NULL when it is too flat for its first sphere or the heap has no room.
_TBCollisionSphereList* bSetupSphereListFromCone(const _TBCollisionGeometry* geom, int spheresIn);
/// A cylinder (CYLINDER or AACYLINDER) as a row of spheres of its radius (spheres 0: automatic); NULL
/// when it is no longer than its diameter.
_TBCollisionSphereList* bSetupSphereListFromCylinder(const _TBCollisionGeometry* geom, int spheres);
/// A capsule (CAPSULE or AACAPSULE) as a row of spheres of its radius along its core (spheres 0: automatic).
_TBCollisionSphereList* bSetupSphereListFromCapsule(const _TBCollisionGeometry* geom, int spheres);
/// A box (BOX or AABOX) as eight corner spheres and a slab of spheres across its thinnest axis (spheresIn
/// 0: 20 wanted, the slab limited by the box's proportions).
_TBCollisionSphereList* bSetupSphereListFromBox(const _TBCollisionGeometry* geom, int spheresIn);
/// The geometry replaced by a SPHERELIST geometry over its shape's list: in its own record with deleteOld
/// (the old primitive released when the geometry owned it), else in a new heap block. The geometry
/// unchanged when its shape gives no list; NULL for a type without a sphere builder.
_TBCollisionGeometry* bCollisionGeometryReplaceWithSphereList(_TBCollisionGeometry* geom, int spheres, int deleteOld);
