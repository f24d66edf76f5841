// The simulation object: a prop driven by the rigid-body simulation, through one body built from a
// sim-body entity class or a multi-body system built from simulation data. It is also a resource
// client, so that it can build its physics when its package data arrive. Each frame its PostUpdate
// pushes moves made to the node into the simulation, and after the step PostSimulation pulls the
// body's or system's pose back into the node's next transform. A character controller (input, base
// and extra velocities, ground tracking) can be switched on for player and character objects.
#pragma once
#include "bCollision/simulation.h"
#include "feCore/CFResource.h"
#include "frRuntime/CFWorldNodeProp.h"

class CFWorldNodeSimulation;
class CECSimBody;
class CECSimSystem;
class CECSimSystemBuoyancy;
struct _TBSimulationData;
struct _TBPackageIndex;

enum EFSimObjectType {
  EFSIMOBJECT_NONE = -1,
  EFSIMOBJECT_BODY = 0,
  EFSIMOBJECT_SYSTEM = 1,
  EFSIMOBJECT_NOOF = 2,
};

enum EFSimObjectPauseType {
  EFSIMOBJECTPAUSE_NONE = 0,
  EFSIMOBJECTPAUSE_TEMPDISABLE = 1,
  EFSIMOBJECTPAUSE_PERMDISABLE = 2,
  EFSIMOBJECTPAUSE_NOCOLLISION = 3,
  EFSIMOBJECTPAUSE_REMOVEFROMSIM = 4,
};

/// Flag n at 0x80000000 >> n, `paused` first.
union TFSimObjectFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 21;
    unsigned int collisionRefPoint : 1;  // the next position push uses the centre of rotation
    unsigned int character : 1;
    unsigned int dynamicAllocation : 1;  // the body is built when the sector or package loads
    unsigned int smoothSimPosition : 1;
    unsigned int compositeGeomChild : 1;
    unsigned int compositeGeomParent : 1;
    unsigned int inSimBeforePause : 1;
    unsigned int disabledBeforePause : 1;
    unsigned int bodyStartsDisabled : 1;
    unsigned int excludeFromSimulation : 1;
    unsigned int paused : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFSimObjectFlags) == 4, "a flag word is 32 bits");

/// Flag n at 0x80000000 >> n, `applyingInput` first.
union TFCharacterFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 23;
    unsigned int inputParallelToGround : 1;
    unsigned int dontLockToGround : 1;
    unsigned int lockedToGround : 1;
    unsigned int jumping : 1;
    unsigned int adjustForMovingPlatforms : 1;
    unsigned int preventBouncing : 1;
    unsigned int groundIsMovingPlatform : 1;
    unsigned int ignoreVerticalInput : 1;
    unsigned int applyingInput : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFCharacterFlags) == 4, "a flag word is 32 bits");

/// The character controller's state, one block owned by the object.
struct TFCharacterProperties {
  TBVector inputVelocity;
  TBVector originalInputVelocity;
  TBVector groundVelocity;
  TBVector baseVelocity;
  TBVector extraVelocity;
  TBVector offsetFromGround;
  TBQuaternion orientationFromGround;
  TBVector groundContactNormal;
  TBVector groundContactPosition;
  TFCharacterFlags characterFlags;
  _TBBody* groundContactBody;
  _TBBody* lastGroundContactBody;
  unsigned int groundContactMaterial;
  unsigned char groundContactDelay;        // frames
  unsigned char currentGroundContactLife;  // frames
  float velocityLerpFactor60th;
  float baseVelocityFadePer60th;
  float extraVelocityFadePer60th;
  TBBodyContactCallback contactCallback;  // the body's previous contact callback, chained
  _TBBodyRemovalCallbackInfo bodyRemovalCallback;
};

class CFWorldNodeSimulationObject : public CFWorldNodeProp, public CFResourceClient {
 public:
  CFWorldNodeSimulationObject();
  ~CFWorldNodeSimulationObject() override;

  // --- World-node operations ---
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void SectorLoaded() override;
  void SectorUnloaded() override;
  /// Pushes a move made to the node into the simulation, then the character's pre-step.
  void PostUpdate() override;

  // --- Resource-client operations ---
  int Load(_TBPackageIndex* pakIndex) override;
  void Unload() override;

  // --- Own operations ---
  virtual void ParseBody(CFMode_World* world);
  /// Merges children into a composite parent, joins a simulation, disables a body that starts so and
  /// places its collision node in the collision tree.
  virtual void FixupBody();
  virtual void UpdatePositionInSimulation(int position, int orientation, float distanceMovedSquared);
  /// Takes the pose from the simulation into the next transform, once per display frame.
  virtual void PostSimulation();
  virtual void Stop();
  virtual void SetCollisionCallback(TBBodyCollisionCallback callback);
  virtual void SetContactCallback(TBBodyContactCallback callback);
  /// Switches the character controller on (a new property block) or off (the block freed once the
  /// body's callbacks no longer refer to it).
  virtual void SetCharacter(int isCharacter, int preventBouncing, int adjustForMovingPlatforms, int ignoreVerticalInput);
  virtual void Character_LerpToTargetVelocity(int instant);
  virtual void Character_SetInputVelocity(const float* newInputVelocity, int instantBoost);
  virtual void Character_SetBaseVelocity(const float* newBaseVelocity, int instantBoost, float fadePer60th);
  virtual void Character_SetExtraVelocity(const float* newExtraVelocity, int instantBoost, float fadePer60th);
  virtual void Character_SetVelocity(const float* velocityIn, int relativeToBaseVelocity, int setAsNewBaseVelocity);
  virtual void Character_CalculateInputVelocity();
  virtual void Pause(int pause, EFSimObjectPauseType pauseTypeIn);
  virtual void UpdateJointNodes(int justLoaded);
  /// Builds the body from the sim-body entity class; nothing without a transform or for a class
  /// outside the shape table.
  virtual void CreateBody();
  virtual void DeleteBody();
  virtual int LoadBody(_TBPackageIndex* pakIndex);
  virtual int LoadSystem(_TBPackageIndex* pakIndex);
  virtual void ExcludeFromSimulation(int exclude);
  /// Joins the right simulation node; 1 when in one.
  virtual int fSwitchSimulation(CFWorldNode* newParent, CFWorldSector* newSectorIn);

  /// 0 unless in a simulation; else whether the body (or a body of the system) touches testBody.
  int IsInContactWithBody(_TBBody* testBody);
  int IsInContactWithSystem(_TBSimulationSystem* testSystem);
  /// Puts the object's collision node into the ray tests' excluded group 0x8000 (1) or back (0).
  void SetRayTestExclusion(int exclude);
  /// Registers the character's body-removal callback with the world (leaving the one it was in).
  void fCharacterRegisterRemoval(_TBSimulation* sim);
  /// The removal callback has left sim: it is no longer registered anywhere.
  void fCharacterUnregisteredBy(_TBSimulation* sim);

  EFSimObjectType simObjectType;
  int bodyEntityClassEnum;
  TFSimObjectFlags simObjectFlags;
  EFSimObjectPauseType pauseType;
  EFDeployLocation simDeployLocation;
  CFResource* simulationDataResource;
  CFEntityClass* simObjectEntityClass;
  _TBCollisionGeometry* collisionGeometry;
  union {
    _TBSimulationObject* object;
    _TBBody* body;
    _TBSimulationSystem* system;
  };
  _TBBody** mainBodyPtr;
  _TBJoint* lockingJoint;
  CFWorldNodeSimulation* simulationNode;
  int collisionGroups, excludedCollisionGroups;
  unsigned int lastPostSimulationFrame;
  _TBCollisionNode* parentCollisionNode;
  TFCharacterProperties* character;
  /// The world the character's removal callback is registered with, or null.
  _TBSimulation* removalCallbackSimulation = nullptr;

 private:
  /// The object's simulation world, or null.
  _TBSimulation* fSimulation() const;
  /// The character's pre-step and post-step around the simulation step.
  void fCharacterPreStep();
  void fCharacterPostStep();
  /// Clears the ground state (both ground bodies, the life and the lock).
  void fCharacterDropGround();
  /// The body's contact callback back to the chained one and the removal callback unregistered.
  void fCharacterDetach();
  /// Sets the node's poll flag and tells its sector and world that node polls changed.
  void fAddPollFlag(unsigned int flag);
  /// Sets or clears the noVelocity flag of the transform and the next transform.
  void fSetNoVelocity(int on);
  /// Takes the system out of its world and deletes it; the main body is the body field again.
  void fDeleteSystem();
  /// After the step: the node follows the actor (or origin) of a system that is not animation-driven.
  void fPullSystemPose();
  /// Builds the system of a plain or rag-doll class from the data; 0 (logged) when it cannot be built.
  int fBuildJointedSystem(CECSimSystem* ec, _TBSimulationData* data);
  /// Builds the fluid of a buoyancy class at the node: 1 built, 0 nothing to build yet (no shape, or a
  /// mesh not loaded), -1 refused (logged).
  int fBuildFluid(CECSimSystemBuoyancy* ec);
  /// Hangs the collision nodes and systems inside this object under the system's collision node, and
  /// that node under its own place in the collision tree.
  void fPlaceSystemCollision();
  /// Moves a collision node under place unless place lies inside it (logged).
  void fHangUnder(_TBCollisionNode* node, _TBCollisionNode* place);
  int fOwnClientRegistered = 0;
};

/// The body's contact callback while it is a character: chained callbacks first, then the end of a jump
/// on the first contact from below.
int Character_ContactCallback(_TBSimulation* simulation, _TBBody* body, _TBBody* body2, _TBSimulationContact* contact,
                              int contacts);
/// Clears a character's ground state when its ground body leaves the simulation, and unregisters
/// itself when the character's own body does.
void Character_BodyRemovalCallback(_TBSimulation* simulation, _TBBody* body, _TBBodyRemovalCallbackInfo* info);
/// Appends up to max - count merged children found under the sibling ring of childList to out; the
/// new count.
int FindChildrenToMerge(CFWorldNode* childList, CFWorldNodeSimulationObject** out, int count, int max);
