// One menu of the front end: a group of menu bubbles standing on a ring in front of the camera. The
// ring turns the current bubble to the front; the menu opens (its bubbles rise into place), idles
// (reading the stick and the buttons), rotates, and closes (the chosen bubble bursts, the others float
// away). Menus form a tree through their parent menu; one is open at a time, the front end's current
// menu.
#pragma once
#include "qexp_GroupFrontEndMenu.h"
#include "Game/Util_CState.h"
#include "Game/Util_CStateSystem.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CFController;
class CGroupFrontEndMenu;
class CPropFrontEndMenuBubble;

/// The distance of the ring's centre from the camera.
extern const float FRONT_END_MENU_DISTANCE;

/// The base of the menu's states: the menu, taken from the state system's owner.
class CFrontEndMenuState : public Util_CState {
 public:
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  CGroupFrontEndMenu* m_pxMenu = nullptr;
};

class CFrontEndMenuStateOpening : public CFrontEndMenuState {
 public:
  void Update() override;
  void GainFocus() override;
  float m_fTimer = 0.0f;
  int m_boTriggeredHints = 0;
};

class CFrontEndMenuStateIdle : public CFrontEndMenuState {
 public:
  void Input() override;
};

class CFrontEndMenuStateRotating : public CFrontEndMenuState {
 public:
  void Update() override;
};

class CFrontEndMenuStateClosing : public CFrontEndMenuState {
 public:
  void GainFocus() override;
};

class CGroupFrontEndMenu : public CFWorldNodeGroup {
 public:
  struct CStates {
    CFrontEndMenuStateOpening xOpening;
    CFrontEndMenuStateIdle xIdle;
    CFrontEndMenuStateRotating xRotating;
    CFrontEndMenuStateClosing xClosing;
  };

  CGroupFrontEndMenu();
  ~CGroupFrontEndMenu() override;
  /// The group's fix-up; on the first pass the menu's set-up, on the last the opening of the recorded
  /// last menu (or, with none recorded, of a start-active menu).
  void PostLoadFixup(CFMode_World* world, int i_nFixupPass) override;
  void PreShutdown(int pass) override;
  /// The state's update, a pending change, then the ring's positions (the node's actions do not run).
  void Update() override;
  /// Each bubble's pre-render.
  void PreRender() override;
  /// The controller's input (only the idle state reacts).
  virtual void Input(int i_nDeviceStatus);

  /// Makes this menu the front end's current one and opens it (the story group first picks its
  /// default bubble from whether a saved game is resident).
  void OpenMenu();
  /// Closes the menu (towards its parent when going back) and fades its overlay set out.
  void CloseMenu(int i_boGoingBack);
  void RecalculateBubblePositions();
  void CalculatePreviousAndNextItems();
  void UpdateHintStrings(int i_boShouldShowSelect, int i_boShouldShowCancel, int i_boShouldShowRotate,
                         int i_boShouldShowPlay);
  /// After every level was unlocked: the bubbles appear again with their locks recomputed.
  void UpdateBubbleLockedStatus();
  void ScrollToTheRight();
  void SelectCurrentOption();
  void ScrollToTheLeft();
  void UpdateBubblesPositions();

  CFController* GetController() const { return m_pxController; }
  /// The bubble in item slot i (null past the items).
  CPropFrontEndMenuBubble* Bubble(int i) const;
  int NoofItems() const { return firstFreeItem; }
  /// The hint flags of this menu, as every caller of UpdateHintStrings passes them.
  void UpdateOwnHintStrings();

  CStates m_xStates;
  Util_CStateSystem m_xStateSystem;
  float m_fMenuYAngle = 0.0f;
  float m_fMenuYAngleInc = 0.0f;
  float m_fMenuXAngle = 0.0f;
  float m_fDesiredMenuYAngle = 0.0f;
  int m_nCurrentMenuOption = 0;
  int m_nPreviousMenuOption = 0, m_nNextMenuOption = 0;
  CFController* m_pxController = nullptr;
  CECGroupFrontEndMenu* m_pxEntityInfo = nullptr;
  float m_fSelectedScale = 1.2f, m_fUnSelectedScale = 1.0f, m_fPreviousItemScale = 1.1f, m_fNextItemScale = 1.1f;
  float m_vOffset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  int m_boGoingBack = 0;

 private:
  /// The items reduced to the bubble members, in order; a dropped member is logged.
  void KeepOnlyBubbles();
  /// The first-pass set-up shared with RecalculateBubblePositions.
  void SetupRing();
  /// Changes to the state at once.
  void GoToState(Util_CState* state);
};

/// 1 when the node is a locked bubble (entity class 75 or derived) that is locked now.
int FrontEndBubbleIsLocked(const CPropFrontEndMenuBubble* bubble);
