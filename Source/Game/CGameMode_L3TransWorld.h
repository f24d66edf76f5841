// The narrated transition world with two tracks (a red and a yellow one) drawn through an alpha
// threshold that steps down while the narration plays, wiping the tracks away over trackSpeed
// seconds.
#pragma once
#include "FrontEnd/CTextureOverlayAlphaThreshold.h"
#include "CGameMode_NarratedTransWorld.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "frRuntime/fAttributeTypes.h"

class CGameMode_L3TransWorld : public CGameMode_NarratedTransWorld {
 public:
  CGameMode_L3TransWorld(const char* world, const char* nextWorld, EPSETransitionType type, int fromFrontEnd)
      : CGameMode_NarratedTransWorld(world, nextWorld, type, fromFrontEnd) {}

  /// In the first pass: the settings, the nodes, and both tracks set to their full segment count.
  void PostLoadFixup(int passNumber, int sectorNum) override;
  unsigned int NarrationCRC() const override { return m_pxEntityInfo ? m_pxEntityInfo->audioId.attributeCRC : 0; }

  CECL3TransitionSector* m_pxEntityInfo = nullptr;
  CTextureOverlayAlphaThreshold* m_pxRedTracks = nullptr;
  CTextureOverlayAlphaThreshold* m_pxYellowTracks = nullptr;
  int m_boStartTracks = 0;
  float m_fTrackTimer = 0.0f;

 protected:
  void StartAnimation() override { m_boStartTracks = 1; }
  void UpdateAnimation() override;
  int AnimationHoldsPrompt() const override { return m_boStartTracks && m_pxRedTracks && m_pxYellowTracks; }
};
