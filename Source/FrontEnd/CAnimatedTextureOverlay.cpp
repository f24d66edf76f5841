// The animated picture (see the header).
#include "CAnimatedTextureOverlay.h"

#include "FrontEnd/CGameMode_PauseMenu.h"
#include "Game/CGlobalData.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"

// Draws the picture on each call, but moves its animation time on by the frame time only while
// PauseMenuShowsPage is false, so a paused picture keeps its last frame.
bool PauseMenuShowsPage() {
  const CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  return pause && pause->m_boActive && pause->m_eCurrentPage != EPAUSEMENUPAGE_321GO;
}

void CAnimatedTextureOverlay::Render() {
  if (!PauseMenuShowsPage()) {
    m_fRunningTime += CFSystem::deltaTSeconds;
    AlterToTime(m_fRunningTime, 0.0f, EFCHANGETYPE_NONE, 0);
  }
  CFWorldNodeTextureOverlay::Render();
}
