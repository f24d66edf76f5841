// The motion-controlled object: a door, gate, bridge, lift or wheel that an object mover drives. Its
// position, rotation and action animation each run between a start (0) and an end (1) by the signed
// speed the mover hands it every frame; position and rotation move by their lerp rates, and an
// interactive object moves through its body's velocity so that what stands on it is carried along. A
// looping sound follows the speed, and with lockAtEnd the object locks at its end for good and runs its
// completion actions.
#pragma once
#include "CPropGameObject.h"
#include "qexp_MotionControlledObject.h"

class CFSoundResource;

/// The object's control flags (boReverse the most significant bit); the word is saved whole.
union TMotionControlFlags {
  unsigned int unAllFlags;
  struct {
    unsigned int : 26;
    unsigned int boLocked : 1;
    unsigned int boActionAnimPlaying : 1;
    unsigned int boLerpAnimation : 1;
    unsigned int boLerpRotation : 1;
    unsigned int boLerpPosition : 1;
    unsigned int boReverse : 1;  // the most significant bit
  };
};
static_assert(sizeof(TMotionControlFlags) == 4, "a flag word is 32 bits");

/// The action animation's step per sixtieth, as a fraction of animationSpeed.
extern const float MOTION_CONTROLLED_ANIMATION_STEP;
/// The looping sound's volume target per unit of speed.
extern const float MOTION_CONTROLLED_VOLUME_PER_SPEED;

class CPropMotionControlledObject : public CPropGameObject {
 public:
  CPropMotionControlledObject();
  ~CPropMotionControlledObject() override;

  /// The prop's record; the collision groups then take the motion objects' own (pushed to the node).
  void ParseNode(CFMode_World* i_pxWorld) override;
  /// Pass 0: the entity class. Pass 1: the start (the node's place) and the end of the movement, the
  /// body's pushing group and the sound.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// Stops and drops a playing sound on every pass.
  void PreShutdown(int i_nShutdownPass) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  /// The game object's frame, the sound's volume, the movement, the completion actions.
  void Update() override;
  /// The body's velocity taken from the moving transform (zeroed first for a non-interactive object).
  void PostUpdate() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (logged) a record cut short; returns 0 either way.
  int UserFunction2(void* i_pParms) override;
  CFActorResource* CreateActorResource(unsigned int i_un32PackageCRC, char* i_szActorName) override;
  EPropBaseType GetType() override;
  int Load(_TBPackageIndex* pakIndex) override;

  /// Position, rotation and animation one frame on; the lock at the end.
  virtual void UpdateMovement();

  /// The speed for this frame (nothing while locked).
  void SetMovement(float i_fSpeedModifier);
  /// Whether the object rests at its start or its end (both while locked).
  int AtStart();
  int AtEnd();
  /// 0 when the animation is not named.
  int SetupDefaultAnimation();
  int SetupActionAnimation(float i_fAnimPosition);
  /// The completion list one frame on.
  void UpdateActions();

  /// The entity class's attribute block, or null without one.
  const _TFEMotionControlledObjectPSD* Settings() const {
    return m_pxEntityInfo ? &m_pxEntityInfo->motionControlledObjectPSD : nullptr;
  }

  TBVector m_vOrigionalPosition;
  TBVector m_vFinalPosition;
  TBQuaternion m_qOrigionalOrientation;
  TBQuaternion m_qFinalOrientation;
  CECMotionControlledObject* m_pxEntityInfo;
  float m_fSpeedModifier;
  float m_fOrigionalAnimFrame;
  float m_fPositionLerpValue;
  float m_fRotationLerpValue;
  float m_fAnimationLerpValue;
  float m_fVolumeLerp;
  int m_nTotalRotations;
  int m_nRotations;
  int m_nSoundCRC;
  int m_boUpdateActionList;
  CFSoundResource* m_pxOperateSound;
  TMotionControlFlags m_unControlFlags;

 private:
  void UpdatePosition(const _TFEMotionControlledObjectPSD& s);
  void UpdateRotation(const _TFEMotionControlledObjectPSD& s);
  void UpdateAnimation(const _TFEMotionControlledObjectPSD& s);
  /// The body (or, without one, the next transform) turned to m_qFinalOrientation, at rest.
  void PlaceOrientation();
  void StopOperateSound();
};
