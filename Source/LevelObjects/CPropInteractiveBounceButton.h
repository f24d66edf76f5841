// The bounce button and the bounce peg: interactive objects the player presses with a butt bounce or a
// projectile. The bounce button toggles between a pressed and a released pose, runs its action lists
// once each change's animation has played, can switch a linked interactive object, is enabled and
// disabled by scripts, and may be limited to a number of presses after which it runs its final actions
// and stays pressed. The peg moves down a step per hit and runs its full-press actions at the last.
#pragma once
#include "CPropInteractiveObject.h"
#include "qexp_InteractiveBounceButton.h"
#include "qexp_InteractiveBouncePeg.h"

enum EInteractiveBounceButton_State {
  EINTERACTIVEBOUNCEBUTTON_STATE_ACTIVATING = 0,
  EINTERACTIVEBOUNCEBUTTON_STATE_DEACTIVATING = 1,
  EINTERACTIVEBOUNCEBUTTON_STATE_NOOF = 2,
};

enum EBounceButton_Anim {
  EBOUNCEBUTTON_ANIM_ACTIVATE = 0,
  EBOUNCEBUTTON_ANIM_DEACTIVATE = 1,
};

/// The bounce button's flags (the first the most significant bit).
union TBounceButtonFlags {
  unsigned int unAllFlags;
  struct {
    unsigned int : 23;
    unsigned int boUpdateFinalActivateActions : 1;
    unsigned int boUpdateDeactivateActions : 1;
    unsigned int boUpdateActivateActions : 1;
    unsigned int boUpdateActions : 1;
    unsigned int boButtonHit : 1;
    unsigned int boCanHitButton : 1;
    unsigned int boEnabled : 1;
    unsigned int boInitialiseButton : 1;
    unsigned int boResourcesLoaded : 1;  // 0x80000000
  };
};
static_assert(sizeof(TBounceButtonFlags) == 4, "a flag word is 32 bits");

class CPropInteractiveBounceButton : public CPropInteractiveObject {
 public:
  CPropInteractiveBounceButton();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override { CPropInteractiveObject::PreShutdown(i_nShutdownPass); }
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  int Load(_TBPackageIndex* pakIndex) override;
  void Unload() override;
  /// The base frame, then the initial enable state, the change in progress and the running lists.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record cut short or holding a state out of range.
  int UserFunction2(void* i_pParms) override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  /// Notes a projectile or butt-bounce hit while hits are accepted; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  int UpdateActivationChecks() override;
  void Activate(int boActive) override;
  void Reactivate() override;
  virtual void EnableButton(int i_boEnabled, int i_boForceChange, int i_boPerformDeactivationActions);

  void PlayAnimation(EBounceButton_Anim anim);
  void UpdateActions();
  void UpdateActivateActions();
  void UpdateDeactivateActions();
  void UpdateFinalActivateActions();

  CECInteractiveBounceButton* m_pxEntityInfo;
  EInteractiveBounceButton_State m_eButtonState;
  int m_nActivationCount;
  TBounceButtonFlags m_xBounceButtonFlags;

 private:
  CPropInteractiveObject* LinkedObject() const;
  int LimitReached() const;
  void StartActivateEffect();
};

class CPropInteractiveBouncePeg : public CPropInteractiveObject {
 public:
  CPropInteractiveBouncePeg();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The base frame, then the butt-bounce lock-out runs down.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;
  int UpdateActivationChecks() override;
  void Activate(int boActive) override;
  void Reactivate() override;

  int m_nCurrentNoOfHits;
  int m_nMaxNoOfHits;
  float m_fMoveDownRange;
  float m_fTimeTillNextBounceAllowed;
  TBVector m_vMovementEachHit;
  CFActionListEntry* m_pxPressActions;
  CFActionListEntry* m_pxFullPressActions;
  unsigned int m_anim_pressed;
  int m_boButtonHit;
};
