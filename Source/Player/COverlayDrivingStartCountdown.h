// The start of a driving race: "three, two, one, go" on a string overlay with the announcer's voice as
// the drive state's start countdown falls, and the red and green start lights.
#pragma once
#include "frRuntime/CFWorldNodeOverlaySet.h"

class CFWorldNodeStringOverlay;

/// The string overlay of the count, found by name in the level's world sector.
#define DRIVING_COUNTDOWN_TARGET "Go String Overlay"
/// No stage shown yet.
#define DRIVING_COUNTDOWN_NO_STAGE 5

class COverlayDrivingStartCountdown : public CFWorldNodeOverlaySet {
 public:
  /// The base's; on the last pass the count's overlay found and the green light off.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  /// The four texts of the level's string table; the three shown on the target.
  void FixupStrings();

  CFWorldNodeStringOverlay* m_pxTarget = nullptr;
  unsigned short* m_nDrivingCountdownStrings[4] = {};  // go, one, two, three
  unsigned int m_unDrivingCountdownStringsIds[4] = {};
  int m_eStage = DRIVING_COUNTDOWN_NO_STAGE;
  int m_eLastStage = DRIVING_COUNTDOWN_NO_STAGE;
  int m_boFixedUpStrings = 0;
};

CFWorldNode* NodeFactory_COverlayDrivingStartCountdown();
