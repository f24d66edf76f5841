// STAND-INS until the front end's bubble menus and bubbles land: the open menu, which receives the
// front end's input and pre-render and whose controller the idle timer watches, and the locked
// bubble, whose lock the front end sets for the mini-game, continue and game-status bubbles. No
// world script makes either yet, so a front end finds no bubble and opens no menu. Replaced by the
// menu's and the bubbles' own files.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFController;

/// The channels of a front-end menu's controller.
enum EPSEFrontEndControllerActions {
  EPSEFRONTENDCONTROLLERACTIONS_MOVE_X_AXIS = 0,
  EPSEFRONTENDCONTROLLERACTIONS_MOVE_Y_AXIS = 1,
  EPSEFRONTENDCONTROLLERACTIONS_SELECT = 2,
  EPSEFRONTENDCONTROLLERACTIONS_BACK = 3,
  EPSEFRONTENDCONTROLLERACTIONS_START = 4,
  EPSEFRONTENDCONTROLLERACTIONS_NOOF = 5,
};

class CGroupFrontEndMenu {
 public:
  virtual ~CGroupFrontEndMenu() {}
  virtual void Input(int) { ++m_nInputs; }
  virtual void PreRender() { ++m_nPreRenders; }
  CFController* GetController() const { return m_pxController; }

  CFController* m_pxController = nullptr;
  int m_nInputs = 0, m_nPreRenders = 0;
};

class CPropLockedFrontEndMenuBubble : public CFWorldNode {
 public:
  CPropLockedFrontEndMenuBubble() : CFWorldNode(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST) {}
  void SetLocked(int locked) { m_boLocked = locked ? 1 : 0; }
  int m_boLocked = 0;
};
