// The narrated transition world seen through a camera of its own, with no picture animation.
#pragma once
#include "CGameMode_NarratedTransWorld.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "frRuntime/fAttributeTypes.h"

class CGameMode_L8TransWorld : public CGameMode_NarratedTransWorld {
 public:
  CGameMode_L8TransWorld(const char* world, const char* nextWorld, EPSETransitionType type, int fromFrontEnd)
      : CGameMode_NarratedTransWorld(world, nextWorld, type, fromFrontEnd) {}

  /// In the first pass: the settings and the nodes, the camera node among them.
  void PostLoadFixup(int passNumber, int sectorNum) override;
  /// Also makes the world's camera the mode's active camera.
  void SetupTransition() override;
  unsigned int NarrationCRC() const override { return m_pxEntityInfo ? m_pxEntityInfo->audioID.attributeCRC : 0; }

  CECL8TransitionSector* m_pxEntityInfo = nullptr;
  CFWorldNode* m_pxCamera = nullptr;
};
