// The narrated transition world with three timed pictures (see the header).
#include "CGameMode_L7TransWorld.h"

#include <float.h>

#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldSector.h"

namespace {
const float kImageGrowSeconds = 0.4f;
}  // namespace

void CGameMode_L7TransWorld::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_NarratedTransWorld::PostLoadFixup(passNumber, sectorNum);
  if (passNumber != fFirstFixupPassNumber) return;
  m_pxEntityInfo = worldSector ? dynamic_cast<CECL7TransitionSector*>(worldSector->entityClass) : nullptr;
  const CECL7TransitionSector* info = m_pxEntityInfo;
  TakeCommonNodes(m_pxEntityInfo, info ? SectorNode(info->controller) : nullptr,
                  info ? SectorNode(info->continueString) : nullptr);
  // Reset before the test for the settings, so the sequence starts at its first stage even when
  // the sector has none.
  m_unImageStage = 0;
  m_fOnscreenTimerSeconds = 0.0f;
  if (!info) return;
  for (int i = 0; i < GAME_L7TRANSITION_IMAGES; ++i) {
    CImageData& stage = m_axImageData[i];
    stage.pxImage = SectorNode<CFWorldNodeOverlay>(info->images[i]);
    stage.pxSubtitle = SectorNode(info->subtitlestring[i]);
    // A stage without a picture gets a time that is not reached in practice; UpdateAnimation
    // passes over such a stage before it looks at the time.
    stage.fShowTime = stage.pxImage ? info->imageOnScreenTime[i] : FLT_MAX;
    if (stage.pxImage) {
      stage.pxImage->ShowNode(0);
      stage.pxImage->AlterToScale(0.0f, 0.0f, 0.0f, 0, 0);
    }
    if (stage.pxSubtitle) stage.pxSubtitle->ShowNode(0);
  }
}

void CGameMode_L7TransWorld::UpdateAnimation() {
  if (!m_boStartAnimation || m_unImageStage >= GAME_L7TRANSITION_IMAGES) return;
  m_fOnscreenTimerSeconds += CFSystem::deltaTSeconds;
  // Stages are taken in array order, and several can come due in one frame. With times 1, 1 and 3,
  // a timer of 1.02 shows the first two and stops at the third. A later stage with an earlier time
  // waits for those before it.
  while (m_unImageStage < GAME_L7TRANSITION_IMAGES) {
    CImageData& stage = m_axImageData[m_unImageStage];
    if (stage.pxImage) {
      if (m_fOnscreenTimerSeconds < stage.fShowTime) break;
      stage.pxImage->ShowNode(1);
      // The subtitle depends on its picture: in a stage without one it stays hidden.
      if (stage.pxSubtitle) stage.pxSubtitle->ShowNode(1);
      stage.pxImage->AlterToScale(1.0f, 1.0f, kImageGrowSeconds, 0, 0);
    }
    ++m_unImageStage;
  }
}
