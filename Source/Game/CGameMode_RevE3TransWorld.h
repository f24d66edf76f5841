// The show-floor transition world: a plain transition whose strap message ("Continue") appears once
// the next level is ready and which hands over only while the controller's first two buttons are
// both held.
#pragma once
#include "CGameMode_TransitionWorld.h"
#include "EntityClasses/SectorEntityClasses.h"

class CFWorldNodeController;

class CGameMode_RevE3TransWorld : public CGameMode_TransitionWorld {
 public:
  CGameMode_RevE3TransWorld(const char* world, const char* nextWorld, EPSETransitionType type, int fromFrontEnd)
      : CGameMode_TransitionWorld(world, nextWorld, type, fromFrontEnd),
        m_boContinuePressed(0),
        m_pxEntityInfo(nullptr),
        m_pxController(nullptr),
        m_pxStrapString(nullptr) {}

  /// On every pass: the sector's settings, its controller node and the world's "Continue" node, hidden.
  void PostLoadFixup(int passNumber, int sectorNum) override;
  /// On gaining render visibility before input is polled: the controller is debounced and input
  /// polling switched on.
  void GainedVisibility(TFModeStackFocusFlags flags) override;
  void Input(int deviceStatus) override;
  void Update() override;
  int TransitionFinished() override { return m_uFlags.boCanUnload && m_boContinuePressed; }

  int m_boContinuePressed;
  CECRevE3TransitionSector* m_pxEntityInfo;
  CFWorldNodeController* m_pxController;
  CFWorldNode* m_pxStrapString;
};
