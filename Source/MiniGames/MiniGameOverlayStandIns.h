// STAND-IN until the mini-game overlays land: the overlay set of a mini-game world, which shows the
// instructions or the results screen and says when the player may leave it. The stand-in records
// what it is asked in g_scriptCallLog and lets the player leave at once unless told otherwise.
// Replaced by the overlay set's own class file.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CMiniGameOverlaySet : public TGameNodeStandIn<CFWorldNodeRefPoint> {
 public:
  CMiniGameOverlaySet() : TGameNodeStandIn<CFWorldNodeRefPoint>("CMiniGameOverlaySet", kGameFamilyOverlaySet) {}
  /// 0: the instructions screen, 1: the results screen.
  void ShowItemsForScreen(int screen) { g_scriptCallLog.Add("CMiniGameOverlaySet::ShowItemsForScreen(%d)", screen); }
  int CanExit() { return m_boCanExit; }
  void SetInstructions(unsigned int key) { g_scriptCallLog.Add("CMiniGameOverlaySet::SetInstructions(%08X)", key); }
  void SetResultsTitle(unsigned int key) { g_scriptCallLog.Add("CMiniGameOverlaySet::SetResultsTitle(%08X)", key); }
  void AddResultsItem(unsigned int key, float value, int asPercent) {
    g_scriptCallLog.Add("CMiniGameOverlaySet::AddResultsItem(%08X, %g, %d)", key, value, asPercent);
  }
  void SetZPoints(int points) { g_scriptCallLog.Add("CMiniGameOverlaySet::SetZPoints(%d)", points); }
  void SetCarryOnText(unsigned int key) { g_scriptCallLog.Add("CMiniGameOverlaySet::SetCarryOnText(%08X)", key); }
  int m_boCanExit = 1;
};
