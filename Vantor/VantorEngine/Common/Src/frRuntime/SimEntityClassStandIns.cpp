// STAND-INS of the simulated things' entity classes (see the header): defaults, records, copies.
#include "frRuntime/SimEntityClassStandIns.h"

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"

#define SIMCLASS_TAG "File", 0, 0x1001

namespace {

/// Copies the values of src (of class T) into dst, keeping dst's own class identity and count.
template <class T>
void CopyValues(T* dst, CFEntityClass* src) {
  const CFEntityClass keep = *dst;
  *dst = *static_cast<T*>(src);
  static_cast<CFEntityClass&>(*dst) = keep;
}

void Name(CFEntityClass* ec, const char* ident, int classId) {
  ec->classIdent = ident;
  ec->classCrc = bkStringLwrCRC(ident, 0);
  ec->classEnum = (short)classId;
  ec->classFlags.global = 1;
}

void ReadRef(CFWorldFileParser* p, TFSimNodeRef* ref) {
  ref->crc = p->fGetNextHex8(0);
  ref->node = nullptr;
}

void ReadVec3(CFWorldFileParser* p, float* v) {
  for (int i = 0; i < 3; ++i) v[i] = p->fGetNextFloat();
}

/// A box shape's sizes, base origin and base plane; a base plane out of range reads as XZ and makes
/// the record bad (1).
int ReadBoxShape(CFWorldFileParser* p, float* box, int& baseOrigin, int& basePlane) {
  ReadVec3(p, box);
  baseOrigin = p->fGetNextInt();
  basePlane = p->fGetNextInt();
  if (basePlane >= EPSEBASEPLANE_XZ && basePlane <= EPSEBASEPLANE_ZY) return 0;
  basePlane = EPSEBASEPLANE_XZ;
  return 1;
}

template <class T>
CFEntityClass* Make() {
  return new (SIMCLASS_TAG) T();
}

}  // namespace

void frAddSimEntityClassDescriptors() {
  frAddEntityClassDescriptor(FSIMCLASS_SIMITEM, "SimItem", Make<CECSimItem>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODY, "SimBody", Make<CECSimBody>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYBOX, "SimBodyBox", Make<CECSimBodyBox>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYSPHERE, "SimBodySphere", Make<CECSimBodySphere>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYCYLINDER, "SimBodyCylinder", Make<CECSimBodyCylinder>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYCAPSULE, "SimBodyCapsule", Make<CECSimBodyCapsule>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYCONE, "SimBodyCone", Make<CECSimBodyCone>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYPLANE, "SimBodyPlane", Make<CECSimBodyPlane>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYMESH, "SimBodyMesh", Make<CECSimBodyMesh>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMBODYANIMMESH, "SimBodyAnimMesh", Make<CECSimBodyAnimMesh>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEM, "SimSystem", Make<CECSimSystem>);
  frAddEntityClassDescriptor(FSIMCLASS_PLAYER1STPERSON, "DefaultVantorPlayer1stPerson",
                             Make<CECDefaultVantorPlayer1stPerson>);
  frAddEntityClassDescriptor(FSIMCLASS_PLAYER3RDPERSON, "DefaultVantorPlayer3rdPerson",
                             Make<CECDefaultVantorPlayer3rdPerson>);
  frAddEntityClassDescriptor(FSIMCLASS_ROLLERBALL, "FuseRollerBall", Make<CECFuseRollerBall>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMRAGDOLL, "SimSystemRagDoll", Make<CECSimSystemRagDoll>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCY, "SimSystemBuoyancy", Make<CECSimSystemBuoyancy>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCYPLANE, "SimSystemBuoyancyPlane",
                             Make<CECSimSystemBuoyancyPlane>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCYSPHERE, "SimSystemBuoyancySphere",
                             Make<CECSimSystemBuoyancySphere>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCYBOX, "SimSystemBuoyancyBox", Make<CECSimSystemBuoyancyBox>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCYCYLINDER, "SimSystemBuoyancyCylinder",
                             Make<CECSimSystemBuoyancyCylinder>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCYCAPSULE, "SimSystemBuoyancyCapsule",
                             Make<CECSimSystemBuoyancyCapsule>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCYCONE, "SimSystemBuoyancyCone",
                             Make<CECSimSystemBuoyancyCone>);
  frAddEntityClassDescriptor(FSIMCLASS_SIMSYSTEMBUOYANCYMESH, "SimSystemBuoyancyMesh",
                             Make<CECSimSystemBuoyancyMesh>);
}

// --- Sim item ---------------------------------------------------------------------------------------

CECSimItem::CECSimItem() {
  Name(this, "SimItem", FSIMCLASS_SIMITEM);
  CECSimItem::InitEntityClass();
}
int CECSimItem::Parse(CFWorldFileParser* p) {
  excludeFromSimulation = p->fGetNextInt();
  collisionGroups = p->fGetNextInt();
  excludedCollisionGroups = p->fGetNextInt();
  return 0;
}
CFEntityClass* CECSimItem::ReplicateEntityClass() const { return new (SIMCLASS_TAG) CECSimItem(); }
void CECSimItem::InitEntityClass() {
  excludeFromSimulation = 0;
  collisionGroups = 0;
  excludedCollisionGroups = 0;
}
void CECSimItem::CopyEntityClass(CFEntityClass* src) { CopyValues(this, src); }
int CECSimItem::HasParentClass(EFEntityClassId id) const { return (int)id == FSIMCLASS_SIMITEM; }

// --- Sim body ---------------------------------------------------------------------------------------

CECSimBody::CECSimBody() {
  Name(this, "SimBody", FSIMCLASS_SIMBODY);
  CECSimBody::InitEntityClass();
}
int CECSimBody::Parse(CFWorldFileParser* p) {
  int bad = CECSimItem::Parse(p);
  material = p->fGetNextInt();
  mass = p->fGetNextFloat();
  moving = p->fGetNextInt();
  collisionFitMode = p->fGetNextInt();
  autoFitCollision = p->fGetNextInt();
  ReadVec3(p, offset);
  ReadVec3(p, angle);
  bodyFlags = p->fGetNextHex8(0);
  collisionMode = p->fGetNextInt();
  ReadRef(p, &collisionNode);
  rotationMode = p->fGetNextInt();
  moiMultiplier = p->fGetNextFloat();
  gravityMultiplier = p->fGetNextFloat();
  verticalNormalThreshold = p->fGetNextFloat();
  if (collisionMode < EPSEBODYCOLLISIONMODE_NORMAL || collisionMode > EPSEBODYCOLLISIONMODE_NOCOLLISION) {
    collisionMode = EPSEBODYCOLLISIONMODE_NORMAL;
    bad = 1;
  }
  if (rotationMode < EPSEBODYROTATIONMODE_NORMAL || rotationMode > EPSEBODYROTATIONMODE_ZAXIS) {
    rotationMode = EPSEBODYROTATIONMODE_NORMAL;
    bad = 1;
  }
  return bad;
}
CFEntityClass* CECSimBody::ReplicateEntityClass() const { return new (SIMCLASS_TAG) CECSimBody(); }
void CECSimBody::InitEntityClass() {
  CECSimItem::InitEntityClass();
  material = EPSEMATERIALTYPE_DEFAULT;
  mass = 1.0f;
  moving = 1;
  collisionFitMode = 0;
  autoFitCollision = 0;
  for (int i = 0; i < 3; ++i) offset[i] = angle[i] = 0.0f;
  bodyFlags = 0;
  collisionMode = EPSEBODYCOLLISIONMODE_NORMAL;
  collisionNode = {0, nullptr};
  rotationMode = EPSEBODYROTATIONMODE_NORMAL;
  moiMultiplier = 1.0f;
  gravityMultiplier = 1.0f;
  verticalNormalThreshold = 0.0f;
}
void CECSimBody::CopyEntityClass(CFEntityClass* src) { CopyValues(this, src); }
int CECSimBody::HasParentClass(EFEntityClassId id) const { return (int)id == FSIMCLASS_SIMBODY || CECSimItem::HasParentClass(id); }

// --- The shapes -------------------------------------------------------------------------------------

// The shape classes are named by a macro parameter; the helper gets a name of its own for them.
namespace {
void NameClass(CFEntityClass* ec, const char* ident, int classId) { Name(ec, ident, classId); }
}  // namespace
#define FSIM_SHAPE_COMMON(Class, Ident, Id)                                                           \
  Class::Class() {                                                                                    \
    NameClass(this, Ident, Id);                                                                       \
    Class::InitEntityClass();                                                                         \
  }                                                                                                   \
  CFEntityClass* Class::ReplicateEntityClass() const { return new (SIMCLASS_TAG) Class(); }           \
  void Class::CopyEntityClass(CFEntityClass* src) { CopyValues(this, src); }                          \
  int Class::HasParentClass(EFEntityClassId id) const { return (int)id == Id || CECSimBody::HasParentClass(id); }

FSIM_SHAPE_COMMON(CECSimBodyBox, "SimBodyBox", FSIMCLASS_SIMBODYBOX)
int CECSimBodyBox::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBody::Parse(p);
  return ReadBoxShape(p, box, boxBaseOrigin, boxBasePlane) | bad;
}
void CECSimBodyBox::InitEntityClass() {
  CECSimBody::InitEntityClass();
  box[0] = box[1] = box[2] = 1.0f;
  boxBaseOrigin = 0;
  boxBasePlane = EPSEBASEPLANE_XZ;
}

FSIM_SHAPE_COMMON(CECSimBodySphere, "SimBodySphere", FSIMCLASS_SIMBODYSPHERE)
int CECSimBodySphere::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBody::Parse(p);
  radius = p->fGetNextFloat();
  return bad;
}
void CECSimBodySphere::InitEntityClass() {
  CECSimBody::InitEntityClass();
  radius = 0.5f;
}

/// The four values of a round shape, after its base class's: radius, height, base origin, base plane
/// (defaults r0, h0, o0 and XZ).
#define FSIM_ROUND_VALUES(Class, Base, r, h, o, pl, r0, h0, o0) \
  int Class::Parse(CFWorldFileParser* p) {                       \
    const int bad = Base::Parse(p);                              \
    r = p->fGetNextFloat();                                      \
    h = p->fGetNextFloat();                                      \
    o = p->fGetNextInt();                                        \
    pl = p->fGetNextInt();                                       \
    return bad;                                                  \
  }                                                              \
  void Class::InitEntityClass() {                                \
    Base::InitEntityClass();                                     \
    r = r0;                                                      \
    h = h0;                                                      \
    o = o0;                                                      \
    pl = EPSEBASEPLANE_XZ;                                       \
  }

/// The round body shapes.
#define FSIM_ROUND_SHAPE(Class, Ident, Id, r, h, o, pl) \
  FSIM_SHAPE_COMMON(Class, Ident, Id)                   \
  FSIM_ROUND_VALUES(Class, CECSimBody, r, h, o, pl, 0.5f, 1.0f, 0)

FSIM_ROUND_SHAPE(CECSimBodyCylinder, "SimBodyCylinder", FSIMCLASS_SIMBODYCYLINDER, cylinderRadius, cylinderHeight,
                 cylinderBaseOrigin, cylinderBasePlane)
FSIM_ROUND_SHAPE(CECSimBodyCapsule, "SimBodyCapsule", FSIMCLASS_SIMBODYCAPSULE, capsuleRadius, capsuleHeight,
                 capsuleBaseOrigin, capsuleBasePlane)
FSIM_ROUND_SHAPE(CECSimBodyCone, "SimBodyCone", FSIMCLASS_SIMBODYCONE, coneRadius, coneHeight, coneBaseOrigin,
                 coneBasePlane)

FSIM_SHAPE_COMMON(CECSimBodyPlane, "SimBodyPlane", FSIMCLASS_SIMBODYPLANE)
int CECSimBodyPlane::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBody::Parse(p);
  x = p->fGetNextFloat();
  y = p->fGetNextFloat();
  z = p->fGetNextFloat();
  bounded = p->fGetNextInt();
  width = p->fGetNextFloat();
  length = p->fGetNextFloat();
  return bad;
}
void CECSimBodyPlane::InitEntityClass() {
  CECSimBody::InitEntityClass();
  x = 0.0f, y = 1.0f, z = 0.0f;
  bounded = 0;
  width = length = 0.0f;
}

FSIM_SHAPE_COMMON(CECSimBodyMesh, "SimBodyMesh", FSIMCLASS_SIMBODYMESH)
int CECSimBodyMesh::Parse(CFWorldFileParser* p) { return CECSimBody::Parse(p); }
void CECSimBodyMesh::InitEntityClass() { CECSimBody::InitEntityClass(); }

FSIM_SHAPE_COMMON(CECSimBodyAnimMesh, "SimBodyAnimMesh", FSIMCLASS_SIMBODYANIMMESH)
int CECSimBodyAnimMesh::Parse(CFWorldFileParser* p) { return CECSimBody::Parse(p); }
void CECSimBodyAnimMesh::InitEntityClass() { CECSimBody::InitEntityClass(); }

// --- Sim system -------------------------------------------------------------------------------------

CECSimSystem::CECSimSystem() {
  Name(this, "SimSystem", FSIMCLASS_SIMSYSTEM);
  CECSimSystem::InitEntityClass();
}
int CECSimSystem::Parse(CFWorldFileParser* p) {
  int bad = CECSimItem::Parse(p);
  material = p->fGetNextInt();
  mass = p->fGetNextFloat();
  ReadVec3(p, offset);
  ReadVec3(p, angle);
  systemFlags = p->fGetNextHex8(0);
  animType = p->fGetNextInt();
  ReadRef(p, &collisionNode);
  ReadRef(p, &attachedBody);
  collisionMode = p->fGetNextInt();
  externalCollision = p->fGetNextInt();
  systemBodyFlags = p->fGetNextHex8(0);
  float* values[] = {&moiMultiplier, &gravityMultiplier, &animMassMultiplier, &jointFriction,
                     &jointSize,     &jointDamping,      &jointSpring,        &rotJointSpring};
  for (float* v : values) *v = p->fGetNextFloat();
  if (externalCollision < EPSESYSTEMBODYTYPE_ALL || externalCollision > EPSESYSTEMBODYTYPE_NONE) {
    bkPrintf("CECSimSystem::Parse: *** WARNING externalCollision %d is none of the four; the physics-driven "
             "bodies meet the world\n", externalCollision);
    externalCollision = EPSESYSTEMBODYTYPE_PHYSICSDRIVEN;
    bad = 1;
  }
  return bad;
}
CFEntityClass* CECSimSystem::ReplicateEntityClass() const { return new (SIMCLASS_TAG) CECSimSystem(); }
void CECSimSystem::InitEntityClass() {
  CECSimItem::InitEntityClass();
  material = 0;
  mass = 1.0f;
  for (int i = 0; i < 3; ++i) offset[i] = angle[i] = 0.0f;
  systemFlags = 0;
  animType = 0;
  collisionNode = attachedBody = {0, nullptr};
  collisionMode = 0;
  externalCollision = EPSESYSTEMBODYTYPE_PHYSICSDRIVEN;
  systemBodyFlags = FSIMBODYFLAG_MOVING;
  moiMultiplier = gravityMultiplier = animMassMultiplier = 1.0f;
  jointFriction = jointSize = jointDamping = 0.0f;
  jointSpring = rotJointSpring = 1.0f;
}
void CECSimSystem::CopyEntityClass(CFEntityClass* src) { CopyValues(this, src); }
int CECSimSystem::HasParentClass(EFEntityClassId id) const {
  return (int)id == FSIMCLASS_SIMSYSTEM || CECSimItem::HasParentClass(id);
}

// --- The player and roller-ball classes ---------------------------------------------------------------

CECDefaultVantorPlayer1stPerson::CECDefaultVantorPlayer1stPerson() {
  jumpActions = landActions = nullptr;
  Name(this, "DefaultVantorPlayer1stPerson", FSIMCLASS_PLAYER1STPERSON);
  CECDefaultVantorPlayer1stPerson::InitEntityClass();
}
int CECDefaultVantorPlayer1stPerson::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBodyCapsule::Parse(p);
  turnSpeed = p->fGetNextFloat();
  runSpeed = p->fGetNextFloat();
  jumpHeight = p->fGetNextFloat();
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
  const int jumps = p->fGetNextInt();
  if (jumps > 0) jumpActions = p->fParseActionList(jumps);
  const int lands = p->fGetNextInt();
  if (lands > 0) landActions = p->fParseActionList(lands);
  ReadRef(p, &controller);
  jumpChannel = p->fGetNextInt();
  return bad;
}
CFEntityClass* CECDefaultVantorPlayer1stPerson::ReplicateEntityClass() const {
  return new (SIMCLASS_TAG) CECDefaultVantorPlayer1stPerson();
}
void CECDefaultVantorPlayer1stPerson::InitEntityClass() {
  CECSimBodyCapsule::InitEntityClass();
  turnSpeed = 90.0f;
  runSpeed = 1.0f;
  jumpHeight = 1.0f;
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
  controller = {0, nullptr};
  jumpChannel = 0;
}
void CECDefaultVantorPlayer1stPerson::CopyEntityClass(CFEntityClass* src) {
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
  CopyValues(this, src);
  // The lists are owned: each copy has its own.
  jumpActions = frReplicateActionList(jumpActions);
  landActions = frReplicateActionList(landActions);
}
void CECDefaultVantorPlayer1stPerson::FreeData() {
  frFreeActionList(&jumpActions);
  frFreeActionList(&landActions);
}
int CECDefaultVantorPlayer1stPerson::HasParentClass(EFEntityClassId id) const {
  return (int)id == FSIMCLASS_PLAYER1STPERSON || CECSimBodyCapsule::HasParentClass(id);
}

CECDefaultVantorPlayer3rdPerson::CECDefaultVantorPlayer3rdPerson() {
  Name(this, "DefaultVantorPlayer3rdPerson", FSIMCLASS_PLAYER3RDPERSON);
  CECDefaultVantorPlayer3rdPerson::InitEntityClass();
}
int CECDefaultVantorPlayer3rdPerson::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBodyCapsule::Parse(p);
  breatheAnim = p->fGetNextHex8(0);
  creepAnim = p->fGetNextHex8(0);
  walkAnim = p->fGetNextHex8(0);
  runAnim = p->fGetNextHex8(0);
  angleLerp = p->fGetNextFloat();
  runSpeed = p->fGetNextFloat();
  cameraRelative = p->fGetNextInt();
  ReadRef(p, &controller);
  return bad;
}
CFEntityClass* CECDefaultVantorPlayer3rdPerson::ReplicateEntityClass() const {
  return new (SIMCLASS_TAG) CECDefaultVantorPlayer3rdPerson();
}
void CECDefaultVantorPlayer3rdPerson::InitEntityClass() {
  CECSimBodyCapsule::InitEntityClass();
  breatheAnim = creepAnim = walkAnim = runAnim = 0;
  angleLerp = 0.2f;
  runSpeed = 1.0f;
  cameraRelative = 0;
  controller = {0, nullptr};
}
void CECDefaultVantorPlayer3rdPerson::CopyEntityClass(CFEntityClass* src) { CopyValues(this, src); }
int CECDefaultVantorPlayer3rdPerson::HasParentClass(EFEntityClassId id) const {
  return (int)id == FSIMCLASS_PLAYER3RDPERSON || CECSimBodyCapsule::HasParentClass(id);
}

CECFuseRollerBall::CECFuseRollerBall() {
  Name(this, "FuseRollerBall", FSIMCLASS_ROLLERBALL);
  CECFuseRollerBall::InitEntityClass();
}
int CECFuseRollerBall::Parse(CFWorldFileParser* p) {
  const int bad = CECSimBodySphere::Parse(p);
  thrust = p->fGetNextFloat();
  ReadRef(p, &controller);
  return bad;
}
CFEntityClass* CECFuseRollerBall::ReplicateEntityClass() const { return new (SIMCLASS_TAG) CECFuseRollerBall(); }
void CECFuseRollerBall::InitEntityClass() {
  CECSimBodySphere::InitEntityClass();
  thrust = 1.0f;
  controller = {0, nullptr};
}
void CECFuseRollerBall::CopyEntityClass(CFEntityClass* src) { CopyValues(this, src); }
int CECFuseRollerBall::HasParentClass(EFEntityClassId id) const {
  return (int)id == FSIMCLASS_ROLLERBALL || CECSimBodySphere::HasParentClass(id);
}

// --- The rag doll and the buoyancy systems ------------------------------------------------------------

#define FSIM_DERIVED_COMMON(Class, Parent, Ident, Id)                                                 \
  Class::Class() {                                                                                    \
    NameClass(this, Ident, Id);                                                                       \
    Class::InitEntityClass();                                                                         \
  }                                                                                                   \
  CFEntityClass* Class::ReplicateEntityClass() const { return new (SIMCLASS_TAG) Class(); }           \
  void Class::CopyEntityClass(CFEntityClass* src) { CopyValues(this, src); }                          \
  int Class::HasParentClass(EFEntityClassId id) const { return (int)id == Id || Parent::HasParentClass(id); }

FSIM_DERIVED_COMMON(CECSimSystemRagDoll, CECSimSystem, "SimSystemRagDoll", FSIMCLASS_SIMSYSTEMRAGDOLL)
int CECSimSystemRagDoll::Parse(CFWorldFileParser* p) {
  const int bad = CECSimSystem::Parse(p);
  torsoRadius = p->fGetNextFloat();
  torsoHeight = p->fGetNextFloat();
  torsoOffsetX = p->fGetNextFloat();
  torsoOffsetY = p->fGetNextFloat();
  torsoOffsetZ = p->fGetNextFloat();
  return bad;
}
void CECSimSystemRagDoll::InitEntityClass() {
  CECSimSystem::InitEntityClass();
  torsoRadius = 10.0f;
  torsoHeight = 15.0f;
  torsoOffsetX = torsoOffsetY = torsoOffsetZ = 0.0f;
}

FSIM_DERIVED_COMMON(CECSimSystemBuoyancy, CECSimSystem, "SimSystemBuoyancy", FSIMCLASS_SIMSYSTEMBUOYANCY)
int CECSimSystemBuoyancy::Parse(CFWorldFileParser* p) {
  const int bad = CECSimSystem::Parse(p);
  fluidLevel = p->fGetNextFloat();
  fluidCrossSection = p->fGetNextFloat();
  fluidDensity = p->fGetNextFloat();
  fluidViscosity = p->fGetNextFloat();
  fluidDragCoefficient = p->fGetNextFloat();
  return bad;
}
void CECSimSystemBuoyancy::InitEntityClass() {
  CECSimSystem::InitEntityClass();
  fluidLevel = 0.0f;
  fluidCrossSection = 1.0f;
  fluidDensity = 997.0f;
  fluidViscosity = 1.0f;
  fluidDragCoefficient = 1.0f;
}

FSIM_DERIVED_COMMON(CECSimSystemBuoyancyPlane, CECSimSystemBuoyancy, "SimSystemBuoyancyPlane",
                    FSIMCLASS_SIMSYSTEMBUOYANCYPLANE)
int CECSimSystemBuoyancyPlane::Parse(CFWorldFileParser* p) {
  const int bad = CECSimSystemBuoyancy::Parse(p);
  x = p->fGetNextFloat();
  y = p->fGetNextFloat();
  z = p->fGetNextFloat();
  bounded = p->fGetNextInt();
  width = p->fGetNextFloat();
  length = p->fGetNextFloat();
  return bad;
}
void CECSimSystemBuoyancyPlane::InitEntityClass() {
  CECSimSystemBuoyancy::InitEntityClass();
  x = 0.0f, y = 1.0f, z = 0.0f;
  bounded = 0;
  width = length = 500.0f;
}

FSIM_DERIVED_COMMON(CECSimSystemBuoyancySphere, CECSimSystemBuoyancy, "SimSystemBuoyancySphere",
                    FSIMCLASS_SIMSYSTEMBUOYANCYSPHERE)
int CECSimSystemBuoyancySphere::Parse(CFWorldFileParser* p) {
  const int bad = CECSimSystemBuoyancy::Parse(p);
  radius = p->fGetNextFloat();
  return bad;
}
void CECSimSystemBuoyancySphere::InitEntityClass() {
  CECSimSystemBuoyancy::InitEntityClass();
  radius = 50.0f;
}

FSIM_DERIVED_COMMON(CECSimSystemBuoyancyBox, CECSimSystemBuoyancy, "SimSystemBuoyancyBox",
                    FSIMCLASS_SIMSYSTEMBUOYANCYBOX)
int CECSimSystemBuoyancyBox::Parse(CFWorldFileParser* p) {
  const int bad = CECSimSystemBuoyancy::Parse(p);
  return ReadBoxShape(p, box, boxBaseOrigin, boxBasePlane) | bad;
}
void CECSimSystemBuoyancyBox::InitEntityClass() {
  CECSimSystemBuoyancy::InitEntityClass();
  box[0] = box[1] = box[2] = 100.0f;
  boxBaseOrigin = 0;
  boxBasePlane = EPSEBASEPLANE_XZ;
}

/// The round fluid shapes.
#define FSIM_ROUND_FLUID(Class, Ident, Id, r, h, o, pl)       \
  FSIM_DERIVED_COMMON(Class, CECSimSystemBuoyancy, Ident, Id) \
  FSIM_ROUND_VALUES(Class, CECSimSystemBuoyancy, r, h, o, pl, 50.0f, 100.0f, 1)

FSIM_ROUND_FLUID(CECSimSystemBuoyancyCylinder, "SimSystemBuoyancyCylinder", FSIMCLASS_SIMSYSTEMBUOYANCYCYLINDER,
                 cylinderRadius, cylinderHeight, cylinderBaseOrigin, cylinderBasePlane)
FSIM_ROUND_FLUID(CECSimSystemBuoyancyCapsule, "SimSystemBuoyancyCapsule", FSIMCLASS_SIMSYSTEMBUOYANCYCAPSULE,
                 capsuleRadius, capsuleHeight, capsuleBaseOrigin, capsuleBasePlane)
FSIM_ROUND_FLUID(CECSimSystemBuoyancyCone, "SimSystemBuoyancyCone", FSIMCLASS_SIMSYSTEMBUOYANCYCONE, coneRadius,
                 coneHeight, coneBaseOrigin, coneBasePlane)

FSIM_DERIVED_COMMON(CECSimSystemBuoyancyMesh, CECSimSystemBuoyancy, "SimSystemBuoyancyMesh",
                    FSIMCLASS_SIMSYSTEMBUOYANCYMESH)
int CECSimSystemBuoyancyMesh::Parse(CFWorldFileParser* p) { return CECSimSystemBuoyancy::Parse(p); }
void CECSimSystemBuoyancyMesh::InitEntityClass() { CECSimSystemBuoyancy::InitEntityClass(); }
