// The narrated transition world with the two tracks (see the header).
#include "CGameMode_L3TransWorld.h"

#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldSector.h"

namespace {
/// The render mode that draws only where the texture's alpha passes the threshold.
const unsigned int kAlphaThresholdRenderMode = 4;
}  // namespace

void CGameMode_L3TransWorld::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_NarratedTransWorld::PostLoadFixup(passNumber, sectorNum);
  if (passNumber != fFirstFixupPassNumber) return;
  m_pxEntityInfo = worldSector ? dynamic_cast<CECL3TransitionSector*>(worldSector->entityClass) : nullptr;
  const CECL3TransitionSector* info = m_pxEntityInfo;
  TakeCommonNodes(m_pxEntityInfo, info ? SectorNode(info->controller) : nullptr,
                  info ? SectorNode(info->continueString) : nullptr);
  if (!info) return;
  m_pxRedTracks = SectorNode<CTextureOverlayAlphaThreshold>(info->redTrack);
  m_pxYellowTracks = SectorNode<CTextureOverlayAlphaThreshold>(info->yellowTrack);
  if (m_pxRedTracks) {
    m_pxRedTracks->m_un32RenderMode = kAlphaThresholdRenderMode;
    m_pxRedTracks->m_un32AlphaThreshold = (unsigned int)info->redSegments;
  }
  if (m_pxYellowTracks) {
    m_pxYellowTracks->m_un32RenderMode = kAlphaThresholdRenderMode;
    m_pxYellowTracks->m_un32AlphaThreshold = (unsigned int)info->yellowSegments;
  }
  m_fTrackTimer = info->trackSpeed;
}

void CGameMode_L3TransWorld::UpdateAnimation() {
  if (!m_boStartTracks || !m_pxRedTracks || !m_pxYellowTracks || !m_pxEntityInfo) return;
  const CECL3TransitionSector* info = m_pxEntityInfo;
  m_fTrackTimer -= CFSystem::deltaTSeconds;
  if (m_fTrackTimer <= 0.0f) {
    m_fTrackTimer = 0.0f;
    m_boStartTracks = 0;
  }
  // The share of the wipe still to go; a track without a length is wiped at once.
  const float left = info->trackSpeed > 0.0f ? m_fTrackTimer / info->trackSpeed : 0.0f;
  // Written only while the truncated count is not 0, so the threshold steps down to 1.
  const float red = (float)info->redSegments * left, yellow = (float)info->yellowSegments * left;
  if (red >= 1.0f) m_pxRedTracks->m_un32AlphaThreshold = (unsigned int)red;
  if (yellow >= 1.0f) m_pxYellowTracks->m_un32AlphaThreshold = (unsigned int)yellow;
}
