// The narrated transition world with the dotted track (see the header).
#include "CGameMode_L4TransWorld.h"

#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"

namespace {
const float kImageGrowSeconds = 0.6f;
}  // namespace

void CGameMode_L4TransWorld::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_NarratedTransWorld::PostLoadFixup(passNumber, sectorNum);
  // Only the first pass goes on from here. Running the setup again in a later pass would hide and
  // shrink nodes that the animation may already have shown.
  if (passNumber != fFirstFixupPassNumber) return;
  m_pxEntityInfo = worldSector ? dynamic_cast<CECL4TransitionSector*>(worldSector->entityClass) : nullptr;
  const CECL4TransitionSector* info = m_pxEntityInfo;
  TakeCommonNodes(m_pxEntityInfo, info ? SectorNode(info->controller) : nullptr,
                  info ? SectorNode(info->continueString) : nullptr);
  if (!info) return;
  for (int i = 0; i < GAME_L4TRANSITION_IMAGES; ++i) {
    CL4Trans_ImageData& stage = m_axImageData[i];
    stage.pxImage = SectorNode<CFWorldNodeOverlay>(info->images[i]);
    // A share of the dot track's growth in percent, compared with p * 100 in UpdateAnimation.
    stage.fShowPercent = info->image_time[i];
    if (!stage.pxImage) continue;
    stage.pxImage->ShowNode(0);
    stage.pxImage->AlterToScale(0.0f, 0.0f, 0.0f, 0, 0);
  }
  m_pxDotTrack = SectorNode<CFWorldNodeTextureOverlay>(info->dots);
  if (m_pxDotTrack) {
    m_pxDotTrack->ShowNode(0);
    m_pxDotTrack->AlterToScale(1.0f, 0.0f, 0.0f, 0, 0);
    // The texture's V range starts empty, to match the track's height of 0.
    m_pxDotTrack->SetUVs(0.0f, 0.0f, 1.0f, 0.0f);
  }
}

void CGameMode_L4TransWorld::StartAnimation() {
  m_boRunDots = 1;
  m_fDotTimer = 0.0f;
  if (m_pxDotTrack) m_pxDotTrack->ShowNode(1);
}

void CGameMode_L4TransWorld::UpdateAnimation() {
  if (!m_boRunDots || !m_pxEntityInfo) return;
  const CECL4TransitionSector* info = m_pxEntityInfo;
  m_fDotTimer += CFSystem::deltaTSeconds;
  // Clamping lets this last step still run with p at exactly 1; clearing m_boRunDots then ends the
  // updates and the hold on the prompt.
  if (m_fDotTimer >= info->dotSpeed) {
    m_fDotTimer = info->dotSpeed;
    m_boRunDots = 0;
  }
  // With dotSpeed 4 and the timer at 1, p is 0.25. A dotSpeed of 0 gives 1, the full track in one
  // step.
  const float p = info->dotSpeed != 0.0f ? m_fDotTimer / info->dotSpeed : 1.0f;
  if (m_pxDotTrack) {
    m_pxDotTrack->AlterToScale(1.0f, p, 0.0f, 0, 0);
    // Both branches show a V span of p, so the dots are uncovered rather than stretched as the
    // track grows. At p = 0.25 the span is 0.75 to 1 when flipped, otherwise 0 to 0.25.
    if (info->dotFlipUvs)
      m_pxDotTrack->SetUVs(0.0f, 1.0f - p, 1.0f, 1.0f);
    else
      m_pxDotTrack->SetUVs(0.0f, 0.0f, 1.0f, p);
  }
  // A stage without a picture is passed over; at most one picture pops up a frame.
  while (m_unImageStages < GAME_L4TRANSITION_IMAGES) {
    CL4Trans_ImageData& stage = m_axImageData[m_unImageStages];
    if (!stage.pxImage) {
      ++m_unImageStages;
      continue;
    }
    // Stages go strictly in array order: one with a smaller share still waits for those before it.
    // A share of 50 with dotSpeed 4 is reached after 2 seconds.
    if (p * 100.0f >= stage.fShowPercent) {
      stage.pxImage->ShowNode(1);
      stage.pxImage->AlterToScale(1.0f, 1.0f, kImageGrowSeconds, 0, 0);
      ++m_unImageStages;
    }
    break;
  }
}

// Each call takes one frame's time off the wait, so the wait runs only while the caller keeps
// asking. The call that uses up the rest returns 1, and so do later ones.
int CGameMode_L4TransWorld::ContinueWithoutPrompt() {
  if (m_fWaitTimer > 0.0f) m_fWaitTimer -= CFSystem::deltaTSeconds;
  if (m_fWaitTimer > 0.0f) return 0;
  m_fWaitTimer = 0.0f;
  return 1;
}
