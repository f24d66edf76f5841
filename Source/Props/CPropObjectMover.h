// The object mover: a winch, pulley, pull tab or blown-at object that the player operates, driving up to
// three motion-controlled objects of its class and every motion-controlled member of a named group. The
// player's Operate state feeds it speed; the mover turns its own animation by that speed, counts whole
// turns with a sound each, hands its speed to every controlled object each frame, rewinds them when let
// go, locks once they all reach their end (with lockAtEnd), and then starts its activated effect and runs
// its activated actions. The hit charger, windmill and power generator derive from it.
#pragma once
#include "CPropCharacterAnimSystem.h"
#include "CPropGameObject.h"
#include "qexp_ObjectMover.h"

class CPropMotionControlledObject;

/// The movable-object slots of the mover's class.
#define OBJECT_MOVER_SLOTS 3
/// The let-go modifier when the class gives none.
extern const float OBJECT_MOVER_DEFAULT_LET_GO_MODIFIER;
/// The part of operationSpeed by which the mover's own animation advances per unit of speed and sixtieth.
extern const float OBJECT_MOVER_ANIMATION_STEP;

// The operating overlays of the player (the animation ids of the character animation system).

class CPropObjectMover : public CPropGameObject {
 public:
  CPropObjectMover();
  ~CPropObjectMover() override;

  /// Every pass: the entity class. Pass 1: the count of slots naming a node, the sounds and their ranges.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  /// The game object's frame, the effects, the activated actions, then the movement unless locked.
  void Update() override;
  /// Disabling switches the usable indicator off; both activation lists are re-armed.
  void EnableNode(int i_boEnabled) override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (logged) a record cut short or whose object count is beyond the slots; returns 0 either way.
  int UserFunction2(void* i_pParms) override;
  CFActorResource* CreateActorResource(unsigned int i_un32PackageCRC, char* i_szActorName) override;
  /// A puff at a blown-at mover operates it by the force's size; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;
  /// Loads, then freezes the mover's animation at its start for the mover to position it by hand.
  int Load(_TBPackageIndex* pakIndex) override;

  // --- Own virtual operations, in slot order ---
  virtual void UpdateMovement();
  /// objectType, or EPSEOBJECT_TYPE_NOOF_ENTRIES without entity information.
  virtual EPSEObjectType GetObjectType();
  virtual void Operate(float i_fAcceleration, float i_fMaxSpeed);
  virtual void OperateEx(float i_fSpeed);
  /// m_boAtStart and m_boAtEnd from the control objects.
  virtual void CheckObjectsStatus();

  /// Whether the mover's job is done: every control object locked, or at its end without hasRewind.
  int AreAllControlObjectsLocked();
  /// The camera switch and the activate (1) or deactivate (0) list, run through at once.
  void PerformActivationActions(int i_boActivate);
  void ApplyLetGoModifier();
  /// The player's overlay for this mover's type, or -1.
  int GetOperationCharacterAnim();
  void PlaySoundFromExternalSource();
  void PlayCompletedSoundFromExternalSource();
  /// Hands the speed to the control objects; a moving trigger box follows the mover.
  void MoveObjects();

  /// The entity class's attribute block, or null without one.
  const _TFEObjectMoverPSD* Settings() const { return m_pxEntityInfo ? &m_pxEntityInfo->objectMoverPSD : nullptr; }

  CECObjectMover* m_pxEntityInfo;
  float m_fSpeed;
  float m_fRewindDelay;
  float m_fOperationSpeed;
  float m_fLetGoModifier;
  int m_nRotations;
  int m_nSoundCRC;
  int m_nCompletedSoundCRC;
  float m_fSoundMaxRange;
  float m_fSoundMinRange;
  unsigned int m_unActiveObjects;
  int m_boActiveOperation;
  int m_boAtStart;
  int m_boAtEnd;
  int m_boLock;
  int m_boActivateEffectPlayed;
  int m_boUnLockUpdate;
  int m_boActivatedActionsComplete;
  // The running indicator effect; the effect clears it through its back-pointer when it ends.
  CFWorldNode* m_pxUsableIndicatorEffect;

 private:
  /// Calls visit for every movable object of the slots and every motion-controlled member of the group,
  /// in that order, until it returns true; whether one did.
  template <class TVisit>
  bool AnyControlObject(TVisit visit);
  void PlayMoverSound(unsigned int soundCRC);
  void SwitchOffUsableIndicator();
  void UpdateEffects();
};
