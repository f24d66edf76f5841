// The narrated transition world with three pictures, each with its subtitle, that pop up at their
// times (seconds from the start of the narration).
#pragma once
#include "CGameMode_NarratedTransWorld.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_L7TRANSITION_IMAGES 3

class CFWorldNodeOverlay;

struct CImageData {
  CFWorldNodeOverlay* pxImage;
  CFWorldNode* pxSubtitle;
  float fShowTime;
};

class CGameMode_L7TransWorld : public CGameMode_NarratedTransWorld {
 public:
  CGameMode_L7TransWorld(const char* world, const char* nextWorld, EPSETransitionType type, int fromFrontEnd)
      : CGameMode_NarratedTransWorld(world, nextWorld, type, fromFrontEnd) {}

  /// In the first pass: the settings, the nodes, the pictures hidden at no size and the subtitles
  /// hidden.
  void PostLoadFixup(int passNumber, int sectorNum) override;
  unsigned int NarrationCRC() const override { return m_pxEntityInfo ? m_pxEntityInfo->audioID.attributeCRC : 0; }

  CECL7TransitionSector* m_pxEntityInfo = nullptr;
  CImageData m_axImageData[GAME_L7TRANSITION_IMAGES] = {};
  unsigned int m_unImageStage = 0;
  float m_fOnscreenTimerSeconds = 0.0f;
  int m_boStartAnimation = 0;

 protected:
  void StartAnimation() override { m_boStartAnimation = 1; }
  void UpdateAnimation() override;
};
