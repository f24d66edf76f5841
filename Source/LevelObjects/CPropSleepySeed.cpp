// The sleepy seed (see the header).
#include "CPropSleepySeed.h"

#include "CSleepySeedLocator.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "qexp_WorldSector.h"

// Keeps a seed that has already been collected out of play. Every request to show or enable the
// node first asks the progress data, and a collected seed turns it into hide or disable. On the
// last fixup pass the seed registers with the level's locator, and it reports there again when
// picked up.
CPropSleepySeed::CPropSleepySeed() : m_fDetectDistance(10.0f) {}

CPropSleepySeed::~CPropSleepySeed() {}

int CPropSleepySeed::IsCollected() const {
  const CGlobalData& g = g_globalData;
  const CGameMode_World* level = g.m_pxCurrentLevel;
  const CGameProgress* progress = g.m_pxGameProgress;
  const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
  // An index or type out of range counts as not collected, so such a seed can still be shown.
  if (!settings || !progress || m_nIndex < 0 || m_eType < 0 || m_eType >= GAME_NOOF_PICKUP_TYPES) return 0;
  const FP_CBitBlock* bits;
  if (g.m_uFlags.boStoryMode) {
    bits = &progress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[m_eType];
  } else {
    const int reference = settings->levelReferenceName;
    if (reference < 0 || reference >= GAME_NOOF_LEVEL_REFERENCES) return 0;
    bits = &progress->m_axSavedPickupsCollected[m_eType][reference];
  }
  // The stored sense is inverted: a set bit means the seed is still there, a clear bit means it
  // has been collected.
  return !bits->IsBitSet((unsigned int)m_nIndex);
}

void CPropSleepySeed::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPickup::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // With another kind of entity class the constructor's distance of 10 stays.
  if (const CECPropSleepySeed* info = dynamic_cast<const CECPropSleepySeed*>(entityClass))
    m_fDetectDistance = info->detectableDistance;
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel)
    if (level->m_pxSleepySeedLocator) level->m_pxSleepySeedLocator->AddSleepySeed(this);
}

void CPropSleepySeed::ShowNode(int show) {
  CPropPickup::ShowNode(IsCollected() ? 0 : show);
}

void CPropSleepySeed::EnableNode(int enable) {
  CPropPickup::EnableNode(IsCollected() ? 0 : enable);
}

void CPropSleepySeed::CollectPickup() {
  CPropPickup::CollectPickup();
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel)
    if (level->m_pxSleepySeedLocator) level->m_pxSleepySeedLocator->CollectedSeed((EPSEPickupType)m_eType, 1);
}
