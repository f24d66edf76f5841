// The save point prop.
#include "CPropInteractiveSavePoint.h"

#include "CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "feCore/CFSystem.h"

namespace {
// Turns a melee hit by the first main character in story mode into one in-game save, then ignores
// hits, first through m_boSaving until the manager reports unloaded and then through m_boTiming
// while m_fTimer runs down.
const float kQuietSeconds = 1.5f;
}  // namespace

CPropInteractiveSavePoint::CPropInteractiveSavePoint()
    : m_fTimer(0.0f),
      m_boTiming(0),
      m_boSaving(0) {}

int CPropInteractiveSavePoint::Hit(EPSEHitType type, CPropBase* hitter, float*, float*, float) {
  CGlobalData& g = g_globalData;
  CPropMainCharacter* player = g.m_axMainCharacters[0];
  // The pointers are cast to a common base so that they can be compared for identity.
  if (!g.m_uFlags.boStoryMode || type != EPSEHIT_TYPE_PLAYER_MELEE || !player ||
      static_cast<CFWorldNode*>(hitter) != static_cast<CFWorldNode*>(player) || m_boSaving || m_boTiming || !player->m_xStates.xAttack.IsActive() ||
      !g.m_pxLoadSaveManager)
    return 0;
  g.m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_INGAME);
  m_boSaving = 1;
  return 1;
}

void CPropInteractiveSavePoint::Update() {
  CPropInteractiveButton::Update();
  // Runs before the manager check, so the frame that starts the quiet time takes nothing off it.
  if (m_boTiming) {
    m_fTimer -= CFSystem::deltaTSeconds;
    if (m_fTimer <= 0.0f) m_boTiming = m_boSaving = 0;
  }
  const CLoadSaveManager* manager = g_globalData.m_pxLoadSaveManager;
  if (m_boSaving && !m_boTiming && manager && manager->m_eCurrentStatus == ELOADSAVEDATASTATUS_UNLOADED) {
    m_boSaving = 0;
    m_boTiming = 1;
    m_fTimer = kQuietSeconds;
  }
}
