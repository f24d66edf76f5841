// The narrated transition world with a dotted track that grows over dotSpeed seconds while the
// narration plays, and two pictures that pop up when the track has reached their share.
#pragma once
#include "CGameMode_NarratedTransWorld.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_L4TRANSITION_IMAGES 2

class CFWorldNodeOverlay;
class CFWorldNodeTextureOverlay;

struct CL4Trans_ImageData {
  CFWorldNodeOverlay* pxImage;
  float fShowPercent;
};

class CGameMode_L4TransWorld : public CGameMode_NarratedTransWorld {
 public:
  CGameMode_L4TransWorld(const char* world, const char* nextWorld, EPSETransitionType type, int fromFrontEnd)
      : CGameMode_NarratedTransWorld(world, nextWorld, type, fromFrontEnd) {}

  /// In the first pass: the settings, the nodes, the pictures hidden at no size and the dot track
  /// hidden at no height.
  void PostLoadFixup(int passNumber, int sectorNum) override;
  unsigned int NarrationCRC() const override { return m_pxEntityInfo ? m_pxEntityInfo->audioId.attributeCRC : 0; }

  CL4Trans_ImageData m_axImageData[GAME_L4TRANSITION_IMAGES] = {};
  CECL4TransitionSector* m_pxEntityInfo = nullptr;
  CFWorldNodeTextureOverlay* m_pxDotTrack = nullptr;
  unsigned int m_unImageStages = 0;
  float m_fDotTimer = 0.0f;
  float m_fWaitTimer = 2.0f;  // without a prompt, the seconds before the transition goes on by itself
  int m_boRunDots = 0;

 protected:
  void StartAnimation() override;
  void UpdateAnimation() override;
  int AnimationHoldsPrompt() const override { return m_boRunDots; }
  int ContinueWithoutPrompt() override;
};
