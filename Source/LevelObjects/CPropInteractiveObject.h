// The interactive object: a prop that becomes live under a trigger condition, is activated by what
// happens to it while live, runs its actions and effect when it changes state, can reset itself after
// a period, and can be switched by other interactive objects and by scripts. The button activates on a
// hit of chosen types and can switch a linked interactive object; the spawn button brings a hidden node
// into play on its press.
#pragma once
#include "Props/CPropGameObject.h"
#include "qexp_InteractiveButton.h"
#include "qexp_InteractiveObject.h"
#include "qexp_InteractiveSpawnButton.h"

class CFWorldNodeEffect;

/// The interactive object's flags (the first the most significant bit).
union TInteractiveObjectFlags {
  unsigned int m_unAllFlags;
  struct {
    unsigned int : 28;
    unsigned int boReset : 1;
    unsigned int boActive : 1;
    unsigned int boCanActivateObject : 1;
    unsigned int boObjectIsLive : 1;  // 0x80000000: the trigger condition held this frame
  };
};
static_assert(sizeof(TInteractiveObjectFlags) == 4, "a flag word is 32 bits");

class CPropInteractiveObject : public CPropGameObject {
 public:
  CPropInteractiveObject();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override { CPropGameObject::PreShutdown(i_nShutdownPass); }
  /// The game object's frame, then the trigger test while inactive or the reset timer while active.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record cut short.
  int UserFunction2(void* i_pParms) override;
  EPropBaseType GetType() override;

  // --- Own virtual operations, in slot order ---
  /// Whether the live object is activated this frame; never in the base.
  virtual int UpdateActivationChecks();
  virtual void Activate(int boActive);
  /// The reset actions, then back to inactive.
  virtual void Reactivate();

  /// The trigger test of one frame.
  int CheckActivation(EPSEInteractiveTriggerTypes i_eType);
  CECInteractiveObject* InteractiveInfo() const;
  /// The interactive-object record, refused (0, logged) unless it and the given bytes after it fit.
  int ReadInteractiveRecord(int i_nMoreBytes);
  /// The interactive-object words of a record, read and not yet applied.
  struct TInteractiveRecord {
    unsigned int flags;
    float resetTimer;
    int bodyFlags;
    unsigned int mesh;
  };
  /// The graphic status, then the interactive-object words read into o_pRecord and left unapplied, so
  /// that a record whose later parts are refused changes none of them; 0 (logged) when cut short.
  int ReadInteractiveFields(int i_nMoreBytes, TInteractiveRecord* o_pRecord);
  void ApplyInteractiveRecord(const TInteractiveRecord& i_xRecord);

  CFWorldNode* m_pxTriggerObject;
  float m_fRadius;
  float m_fRadiusSquared;
  float m_fResetPeriod;
  float m_fResetTimer;
  EPSEInteractiveTriggerTypes m_eTriggerType;
  TInteractiveObjectFlags m_xFlags;
};

class CPropInteractiveButton : public CPropInteractiveObject {
 public:
  CPropInteractiveButton();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override { CPropInteractiveObject::PreShutdown(i_nShutdownPass); }
  /// The base frame, then the running action lists and the pressed animations.
  void Update() override;
  void EnableNode(int i_nEnabled) override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// Notes a hit of its types while enabled; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;
  int UpdateActivationChecks() override;
  void Activate(int boActive) override;
  void Reactivate() override;

  void UpdateAnimations();
  void UpdateActivateActions();
  void UpdateDeactivateActions();
  void ResetButton();

  CECInteractiveButton* m_pxEntityInfo;
  int m_boButtonHit;
  int m_boActiveButtonHit;
  int m_boUpdateActivateActions;
  int m_boUpdateDeactivateActions;
  CFWorldNodeEffect* m_pxPermanentActivationEffect;

 private:
  /// The effect states of the pressed (1) or released (0) button; instant for the permanent copy.
  void ApplyEffectStates(int boActive);
  void PlayOnce(unsigned int animCRC);
  CPropInteractiveObject* LinkedObject() const;
};

class CPropInteractiveSpawnButton : public CPropInteractiveButton {
 public:
  CPropInteractiveSpawnButton();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Activate(int boActive) override;

  CPropBase* m_pxSpawnNode;
  int m_boTeleport;
};

/// The flag of a hit type in a hit-type mask (the first type the most significant bit); 0 for a type
/// outside the mask.
inline unsigned int InteractiveHitFlag(EPSEHitType hitType) {
  return (int)hitType >= 0 && (int)hitType < 32 ? 1u << (31 - (int)hitType) : 0u;
}
