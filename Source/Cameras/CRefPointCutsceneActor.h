// A cutscene actor: a reference point under a cutscene camera node naming a prop that takes part in
// the cutscene. When the cutscene starts playing the actor takes the prop over (remembering everything
// it changes, hiding it or playing the cutscene's animation on it, moving it to the cutscene's origin
// and room, out of the simulation and free of its attachment); when the cutscene ends it gives the prop
// back as it was, optionally at a new place.
#pragma once
#include "qexp_RefPointCutsceneActor.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CPropBase;
class CFAnimationResource;
class CFTransform;
class CFWorldNodeRoom;

/// The actor's flags, the first the most significant bit.
union CCutsceneActorFlags {
  unsigned int m_allFlags;
  struct {
    unsigned int : 29;
    unsigned int m_animated : 1;
    unsigned int m_lookAtOverride : 1;
    unsigned int m_isCharacter : 1;  // 0x80000000
  };
};

class CRefPointCutsceneActor : public CFWorldNodeRefPoint {
 public:
  CRefPointCutsceneActor();
  ~CRefPointCutsceneActor() override;
  /// The node's own, then the entity class's animation data.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  /// The actor cut, then the node's own update.
  void Update() override;
  /// Takes the prop over for the cutscene playing animCRC from the origin in the room.
  void SetupActor(CPropBase* i_propOverriding, unsigned int i_animCRC, CFTransform* i_origin,
                  CFWorldNodeRoom* i_pxRoom);
  /// Gives the prop back.
  void ResetActor();
  /// 1 without a prop, without an animation started, or once it has stopped.
  int HasAnimFinished();
  void ActorCut(float i_fTime) { m_actorCutting60ths = i_fTime; }
  const CECRefPointCutsceneActor* Settings() const;

  CPropBase* m_propOverriding;
  CCutsceneActorFlags m_flags;
  float m_actorCutting60ths;
  CFAnimationResource* m_animResource;
  float m_preservedPosition[4];
  float m_preservedOrientation[4];
  float m_preservedScale[4];
  CFAnimationResource* m_preservedAnimResource;
  unsigned int m_preservedNodeFlags;
  unsigned int m_preservedPollFlags;
  unsigned int m_preservedActorFlags;
  unsigned int m_preservedMotionFlags;
  unsigned int m_preservedCollisionStatusEnabled;
  unsigned int m_preservedTransformFlags;
  unsigned int m_preservedDefaultAnimCRC;
  CFWorldNodeRoom* m_pxPreservedRoom;
  CFTransform* m_pxPreservedAttachTransform;

 private:
  void SetOwnUpdate(int on);
  /// Places the prop at the origin's position and orientation (the world origin without one).
  void PlaceProp(const float* position, const float* orientation);
};

CFWorldNode* NodeFactory_CRefPointCutsceneActor();
