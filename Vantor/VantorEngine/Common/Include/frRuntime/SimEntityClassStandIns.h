// STAND-INS for the entity-class descriptors of simulated things, until the gameplay and presentation
// entity classes are generated: the sim-item, sim-body (with its shape classes), sim-system (with the
// rag doll and the buoyancy systems and their shapes), player and roller-ball classes, carrying the fields the simulation-object, joint and player nodes read. Parse
// reads the fields in declaration order (node references as name CRCs, bit fields as one hex word).
// Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"

class CFWorldNode;
class CFActionListEntry;

/// The class ids the stand-ins are registered under: the engine's own ids of these classes, below the
/// game's (52 to 377).
enum {
  FSIMCLASS_SIMITEM = 6,
  FSIMCLASS_SIMBODY = 5,
  FSIMCLASS_SIMBODYBOX = 4,
  FSIMCLASS_SIMBODYSPHERE = 32,
  FSIMCLASS_SIMBODYCYLINDER = 25,
  FSIMCLASS_SIMBODYCAPSULE = 40,
  FSIMCLASS_SIMBODYCONE = 28,
  FSIMCLASS_SIMBODYPLANE = 26,
  FSIMCLASS_SIMBODYMESH = 30,
  FSIMCLASS_SIMBODYANIMMESH = 29,
  FSIMCLASS_SIMSYSTEM = 16,
  FSIMCLASS_PLAYER1STPERSON = 49,
  FSIMCLASS_PLAYER3RDPERSON = 24,
  FSIMCLASS_ROLLERBALL = 39,
  FSIMCLASS_SIMSYSTEMRAGDOLL = 12,
  FSIMCLASS_SIMSYSTEMBUOYANCY = 19,
  FSIMCLASS_SIMSYSTEMBUOYANCYPLANE = 33,
  FSIMCLASS_SIMSYSTEMBUOYANCYSPHERE = 18,
  FSIMCLASS_SIMSYSTEMBUOYANCYBOX = 11,
  FSIMCLASS_SIMSYSTEMBUOYANCYCYLINDER = 17,
  FSIMCLASS_SIMSYSTEMBUOYANCYCAPSULE = 22,
  FSIMCLASS_SIMSYSTEMBUOYANCYCONE = 14,
  FSIMCLASS_SIMSYSTEMBUOYANCYMESH = 15,
};

/// Adds the stand-in classes to the descriptors the entity-class tables are built from.
void frAddSimEntityClassDescriptors();

/// A reference to a node by name: the CRC from the script, the node once resolved (0 until then).
struct TFSimNodeRef {
  unsigned int crc;
  CFWorldNode* node;
};

enum EPSEMaterialType { EPSEMATERIALTYPE_DEFAULT = 0 };

enum EPSEBodyCollisionMode {
  EPSEBODYCOLLISIONMODE_NORMAL = 0,
  EPSEBODYCOLLISIONMODE_NOSIMRESPONSE = 1,
  EPSEBODYCOLLISIONMODE_NORESPONSE = 2,
  EPSEBODYCOLLISIONMODE_NOCOLLISION = 3,
};

enum EPSEBodyRotationMode {
  EPSEBODYROTATIONMODE_NORMAL = 0,
  EPSEBODYROTATIONMODE_XAXIS = 1,
  EPSEBODYROTATIONMODE_YAXIS = 2,
  EPSEBODYROTATIONMODE_ZAXIS = 3,
};

/// The plane a shape's base lies in when its origin is at the base.
enum EPSEBasePlane {
  EPSEBASEPLANE_XZ = 0,
  EPSEBASEPLANE_XY = 1,
  EPSEBASEPLANE_ZY = 2,
};

/// Which of a system's two collision groups (the animation-driven and the physics-driven bodies) meets
/// the world outside the system.
enum EPSESystemBodyType {
  EPSESYSTEMBODYTYPE_ALL = 0,
  EPSESYSTEMBODYTYPE_ANIMDRIVEN = 1,
  EPSESYSTEMBODYTYPE_PHYSICSDRIVEN = 2,
  EPSESYSTEMBODYTYPE_NONE = 3,
};

/// TFBodyFlagsBitfield: the bits of `bodyFlags` (and of a system's `systemBodyFlags`).
#define FSIMBODYFLAG_NODISABLE 0x1u
#define FSIMBODYFLAG_ONLYVERTICALDISABLE 0x2u
#define FSIMBODYFLAG_NOGRAVITY 0x4u
#define FSIMBODYFLAG_NOINTEGRATE 0x8u
#define FSIMBODYFLAG_NOROTATION 0x10u
#define FSIMBODYFLAG_MOVINGCOLLISIONS 0x20u
#define FSIMBODYFLAG_NOCSCONTACTS 0x40u
#define FSIMBODYFLAG_DYNAMICCREATION 0x80u
#define FSIMBODYFLAG_ACTORDATA 0x100u
#define FSIMBODYFLAG_DISABLED 0x200u
#define FSIMBODYFLAG_SPHERICALMOI 0x400u
#define FSIMBODYFLAG_LOCKED 0x800u
#define FSIMBODYFLAG_MOVING 0x1000u  // systems only: the bodies may move

/// The bits of a system's `systemFlags`.
#define FSIMSYSTEMFLAG_STRETCHACTOR 0x1u
#define FSIMSYSTEMFLAG_ADDSKELETON 0x2u
#define FSIMSYSTEMFLAG_ADDBOUNDS 0x4u
#define FSIMSYSTEMFLAG_APPLYINITIALSCALE 0x8u
#define FSIMSYSTEMFLAG_FASTCONSTRAINT 0x10u
#define FSIMSYSTEMFLAG_DISABLED 0x20u

class CECSimItem : public CFEntityClass {
 public:
  CECSimItem();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  int excludeFromSimulation;
  int collisionGroups;
  int excludedCollisionGroups;
};

class CECSimBody : public CECSimItem {
 public:
  CECSimBody();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  int material;
  float mass;
  int moving;
  int collisionFitMode;
  int autoFitCollision;
  float offset[3];
  float angle[3];  // degrees
  unsigned int bodyFlags;
  int collisionMode;  // EPSEBodyCollisionMode
  TFSimNodeRef collisionNode;
  int rotationMode;  // EPSEBodyRotationMode
  float moiMultiplier;
  float gravityMultiplier;
  float verticalNormalThreshold;
};

/// One shape class over the body class: its own values follow the body's in the record.
#define FSIM_SHAPE_CLASS(Name)                                           \
  class Name : public CECSimBody {                                       \
   public:                                                               \
    Name();                                                              \
    int Parse(CFWorldFileParser* parser) override;                       \
    CFEntityClass* ReplicateEntityClass() const override;                \
    void InitEntityClass() override;                                     \
    void CopyEntityClass(CFEntityClass* src) override;                   \
    int HasParentClass(EFEntityClassId classId) const override;

FSIM_SHAPE_CLASS(CECSimBodyBox)
  float box[3];
  int boxBaseOrigin;
  int boxBasePlane;
};
FSIM_SHAPE_CLASS(CECSimBodySphere)
  float radius;
};
FSIM_SHAPE_CLASS(CECSimBodyCylinder)
  float cylinderRadius, cylinderHeight;
  int cylinderBaseOrigin, cylinderBasePlane;
};
FSIM_SHAPE_CLASS(CECSimBodyCapsule)
  float capsuleRadius, capsuleHeight;
  int capsuleBaseOrigin, capsuleBasePlane;
};
FSIM_SHAPE_CLASS(CECSimBodyCone)
  float coneRadius, coneHeight;
  int coneBaseOrigin, coneBasePlane;
};
FSIM_SHAPE_CLASS(CECSimBodyPlane)
  float x, y, z;
  int bounded;
  float width, length;
};
FSIM_SHAPE_CLASS(CECSimBodyMesh)
};
FSIM_SHAPE_CLASS(CECSimBodyAnimMesh)
};
#undef FSIM_SHAPE_CLASS

/// A multi-body system's class.
class CECSimSystem : public CECSimItem {
 public:
  CECSimSystem();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  int material;
  float mass;
  float offset[3];
  float angle[3];
  unsigned int systemFlags;
  int animType;
  TFSimNodeRef collisionNode;
  TFSimNodeRef attachedBody;
  int collisionMode;
  int externalCollision;  // EPSESystemBodyType
  unsigned int systemBodyFlags;
  float moiMultiplier, gravityMultiplier, animMassMultiplier;
  float jointFriction, jointSize, jointDamping, jointSpring, rotJointSpring;
};

/// One class over another: its own values follow the parent's in the record.
#define FSIM_DERIVED_CLASS(Name, Parent)                                 \
  class Name : public Parent {                                           \
   public:                                                               \
    Name();                                                              \
    int Parse(CFWorldFileParser* parser) override;                       \
    CFEntityClass* ReplicateEntityClass() const override;                \
    void InitEntityClass() override;                                     \
    void CopyEntityClass(CFEntityClass* src) override;                   \
    int HasParentClass(EFEntityClassId classId) const override;

/// A rag doll: its torso becomes one capsule of this size, offset from the torso body.
FSIM_DERIVED_CLASS(CECSimSystemRagDoll, CECSimSystem)
  float torsoRadius, torsoHeight;
  float torsoOffsetX, torsoOffsetY, torsoOffsetZ;
};

/// A body of fluid; the plain class has no shape and builds nothing, each shape class below fills its
/// shape with the fluid.
FSIM_DERIVED_CLASS(CECSimSystemBuoyancy, CECSimSystem)
  float fluidLevel;
  float fluidCrossSection;
  float fluidDensity;    // per cubic metre
  float fluidViscosity;  // relative to water's
  float fluidDragCoefficient;
};
FSIM_DERIVED_CLASS(CECSimSystemBuoyancyPlane, CECSimSystemBuoyancy)
  float x, y, z;
  int bounded;
  float width, length;
};
FSIM_DERIVED_CLASS(CECSimSystemBuoyancySphere, CECSimSystemBuoyancy)
  float radius;
};
FSIM_DERIVED_CLASS(CECSimSystemBuoyancyBox, CECSimSystemBuoyancy)
  float box[3];
  int boxBaseOrigin;
  int boxBasePlane;
};
FSIM_DERIVED_CLASS(CECSimSystemBuoyancyCylinder, CECSimSystemBuoyancy)
  float cylinderRadius, cylinderHeight;
  int cylinderBaseOrigin, cylinderBasePlane;
};
FSIM_DERIVED_CLASS(CECSimSystemBuoyancyCapsule, CECSimSystemBuoyancy)
  float capsuleRadius, capsuleHeight;
  int capsuleBaseOrigin, capsuleBasePlane;
};
FSIM_DERIVED_CLASS(CECSimSystemBuoyancyCone, CECSimSystemBuoyancy)
  float coneRadius, coneHeight;
  int coneBaseOrigin, coneBasePlane;
};
/// The fluid fills the object's collision mesh.
FSIM_DERIVED_CLASS(CECSimSystemBuoyancyMesh, CECSimSystemBuoyancy)
};
#undef FSIM_DERIVED_CLASS

class CECDefaultVantorPlayer1stPerson : public CECSimBodyCapsule {
 public:
  CECDefaultVantorPlayer1stPerson();
  void FreeData() override;
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  float turnSpeed;  // degrees per second
  float runSpeed;
  float jumpHeight;
  CFActionListEntry* jumpActions;  // owned (each a count, then the entries)
  CFActionListEntry* landActions;
  TFSimNodeRef controller;
  int jumpChannel;
};

class CECDefaultVantorPlayer3rdPerson : public CECSimBodyCapsule {
 public:
  CECDefaultVantorPlayer3rdPerson();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  unsigned int breatheAnim, creepAnim, walkAnim, runAnim;  // attribute CRCs
  float angleLerp;
  float runSpeed;
  int cameraRelative;
  TFSimNodeRef controller;
};

class CECFuseRollerBall : public CECSimBodySphere {
 public:
  CECFuseRollerBall();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override;
  float thrust;
  TFSimNodeRef controller;
};
