// The hazard: a prop that hurts one target character when the two touch. It plays a reaction
// animation on the target, may hold the target still for its length, takes health off the target or
// hits it, then resets itself or switches itself off. It may ride back and forth along a spline, be
// made harmless and harmful by script, and be destroyed by hits of chosen types, with a sound, effects
// and a replacement mesh. Everything it does each frame runs through a small state machine whose steps
// are virtual, so that each kind of hazard changes only the steps it needs.
#pragma once
#include "Props/CPropGameObject.h"
#include "qexp_Hazard.h"

class CFSplineTransform;
class CFWorldNodeSpline;
class CPropCharacterAnimSystem;
class CPropMainCharacter;

enum EHazardState {
  EHAZARDSTATE_IDLE = 0,            // harmless
  EHAZARDSTATE_HAZARDOUS_IDLE = 1,  // harmful, waiting for contact
  EHAZARDSTATE_INCONTACT = 2,
  EHAZARDSTATE_DESTROY = 3,
  EHAZARDSTATE_NOOF = 4,
};

enum EHazardMoveState {
  EHAZARDMOVESTATE_PAUSED = 0,
  EHAZARDMOVESTATE_OUT = 1,  // from the start towards the end
  EHAZARDMOVESTATE_IN = 2,   // the second half of a cycle
  EHAZARDMOVESTATE_NOOF = 3,
};

/// The hazard's flags (the first the most significant bit).
union THazardFlags {
  unsigned int m_unAllFlags;
  struct {
    unsigned int : 29;
    unsigned int boDisableSpline : 1;
    unsigned int boDestroyed : 1;
    unsigned int boInContact : 1;  // 0x80000000
  };
};
static_assert(sizeof(THazardFlags) == 4, "a flag word is 32 bits");

/// The highest overlay animation a hazard may play on its target (EPSEOVERLAY_ANIM_ID_IDLE3).
#define HAZARD_LAST_TARGET_CONTACT_ANIM 103

class CPropHazard : public CPropGameObject {
 public:
  CPropHazard();
  ~CPropHazard() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  /// The simulation object's load, then the destroyed or the initial mesh put back.
  int Load(_TBPackageIndex* pakIndex) override;
  /// The game object's frame, then (while active) the state machine and the ride along the spline.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record cut short or holding a state out of range.
  int UserFunction2(void* i_pParms) override;
  /// An active spline hazard's body moves at the transform velocity, so that what it pushes sees it.
  void PostUpdate() override;
  /// 0 while inactive or harmless; 1 when the hit starts a contact or destroys the hazard.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;

  // --- The hazard's steps, in slot order ---
  /// Harmful or harmless; a change resets the hazard.
  virtual void MakeHazardous(int i_boHazardous, int i_boFollowSpline);
  virtual void Activate(int i_boEnable, int i_boDestroyed);
  virtual void ResetHazard(int i_boFollowSpline, int i_boResetSpline);
  virtual void ObjectVisibility(int boVisible, int boRemoveCollision);
  virtual void EnableHazard(int i_boEnable);
  virtual int IsHazardInContact();
  virtual void HazardContactInit();
  virtual void HazardDestroyInit();
  /// Non-zero when the contact is over.
  virtual int UpdateContact();
  /// Non-zero when the destruction is over (at once in the base).
  virtual int UpdateDestroy();
  virtual void UpdateDamage();
  virtual void CompleteContact();
  virtual void CompleteDestroy();
  virtual void FinaliseDestroy();
  virtual int IsHazardDestroyed();

  /// Starts or stops the loop sound (nothing without a level's sound manager).
  void PlaySFX(int i_boPlay);

  /// The target as the main character, or null.
  CPropMainCharacter* TargetCharacter() const;
  /// The target's animation system, or null.
  CPropCharacterAnimSystem* TargetAnimSystem() const;
  /// The contact animation of the class when it is one a character has (0..103); -1 otherwise.
  int TargetContactAnim() const;
  /// Whether the target's contact overlay plays (0 without an animation, a target or its system).
  int TargetContactAnimActive() const;

  _TBActorNodeInstance* m_pxHazardNode;
  CECHazard* m_pxEntityClass;
  CPropBase* m_pxTarget;
  EHazardState m_eHazardState;
  EHazardMoveState m_eHazardMoveState;
  CFSplineTransform* m_pxSourceSplineTrans;
  CFWorldNodeSpline* m_pxSpline;
  float m_fDistance;
  float m_fPauseFor;
  int m_eSplineMode;  // EPSEEvalSplineLoopMode; 3 until fix-up
  TBVector m_vHazardImpactPoint;
  unsigned int m_unInitialMeshCRC;
  int m_boActive;
  int m_boPlaySFX;
  int m_boSoundPlaying;
  int m_boHazardous;
  int m_boIgnoreTargetAnimCheck;
  int m_boInitialCollisionState;
  THazardFlags m_xFlags;

 protected:
  /// Refuses the rest of a record that is cut short: 0 and a logged line naming the reader.
  int RecordFits(int n, const char* reader) const;

 private:
  void UpdateSplineMotion();
  void PlaceOnSpline();
  /// The destroyed mesh when destroyed and set, else the initial mesh when known; only with the
  /// actor in memory.
  void ApplyMesh();
  int SphereContact();
};
