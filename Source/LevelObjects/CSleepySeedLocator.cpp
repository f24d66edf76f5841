// The seed locator (see the header).
#include "CSleepySeedLocator.h"

#include "CPropSleepySeed.h"
#include "Cameras/CCutsceneManager.h"
#include "qexp_VariableTextureOverlay.h"
#include "FrontEnd/COverlayVariableTexture.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "Game/LevelManagers.h"
#include "Player/CPropMainCharacter.h"
#include "bDisplay/display.h"
#include "bMaths/vector.h"
#include "frRuntime/CFWorldSector.h"

namespace {
// Keeps a list of the level's sleepy seeds, without owning them, and points the inherited tracker
// at the nearest one. Seeds join through AddSleepySeed and Init applies the saved switch. From
// then on Update picks a target at intervals, works out the temperature and sets the indicator's
// fade speed from it. m_bTracking gates all of this, and NextTargetSeed clears it when no seed is
// left to find.
const float kSeedHotRange = 100.0f;
const unsigned kRetargetFrames = 16;
const int kMaxProgressSeeds = 27;

/// The seed's bit in the current level's record is set: not collected there.
bool InLevelRecord(const CPropSleepySeed* seed) {
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  // The type and index come from the seed and select the record's entry, so both are checked
  // first. Without progress data no seed qualifies, and the search finds no target.
  if (!progress || seed->m_nIndex < 0 || seed->m_eType < 0 || seed->m_eType >= GAME_NOOF_PICKUP_TYPES) return false;
  return progress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[seed->m_eType].IsBitSet((unsigned)seed->m_nIndex);
}
}  // namespace

CSleepySeedLocator::CSleepySeedLocator()
    : m_nCurrentNumSeeds(0), m_pxDisplayTexture(nullptr), m_boCurrentlyVisible(0), m_boTargetVisible(0),
      m_pxCurrentNode(nullptr), m_nNumTobbleSeeds(0), m_nNumNimbrelSeeds(0), m_nNumTobbleSeedsCollected(0),
      m_nNumNimbrelSeedsCollected(0) {
  // Passing 0 also hides the indicator, so the HUD starts without it.
  ActivateTracker(0);
  ClearList();
}

CSleepySeedLocator::~CSleepySeedLocator() {}

void CSleepySeedLocator::ShowIndicator(int i_boShow) {
  // This flag is static, so it is shared by all locators.
  m_boVisible = i_boShow ? 1 : 0;
  if (i_boShow)
    g_globalData.ShowHUD(EPSEGAME_VARIABLE_SLEEPY_SEED_FLASH);
  else
    g_globalData.HideHUD(EPSEGAME_VARIABLE_SLEEPY_SEED_FLASH, 0);
}

void CSleepySeedLocator::ActivateTracker(int i_bTrack) {
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  // The condition covers the whole request: without progress data or the unlockable, asking for
  // tracking still gives 0 and hides the indicator.
  m_bTracking = progress && progress->IsUnlocked(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR) ? i_bTrack : 0;
  if (!m_bTracking) ShowIndicator(0);
}

void CSleepySeedLocator::AddSleepySeed(CPropSleepySeed* i_pxSeed) {
  // A seed turned away here is left out of the per-kind counts as well.
  if (!i_pxSeed || m_nCurrentNumSeeds >= SLEEPY_SEED_MAX_SEEDS) return;
  m_apxSeeds[m_nCurrentNumSeeds++] = i_pxSeed;
  if (i_pxSeed->m_eType == EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE) ++m_nNumTobbleSeeds;
  if (i_pxSeed->m_eType == EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL) ++m_nNumNimbrelSeeds;
}

void CSleepySeedLocator::ClearList() {
  for (CPropSleepySeed*& seed : m_apxSeeds) seed = nullptr;
  m_nCurrentNumSeeds = 0;
}

void CSleepySeedLocator::Init() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFWorldSector* sector = level ? level->worldSector : nullptr;
  // This can stay null when the level has no such overlay; Update then leaves the fade speed
  // alone.
  m_pxDisplayTexture =
      sector ? dynamic_cast<COverlayVariableTexture*>(sector->FindNode("SleepySeed Overlay Set")) : nullptr;
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  ActivateTracker(progress ? progress->m_boSleepySeedLocator : 0);
}

void CSleepySeedLocator::SetActive(int i_boActive) {
  if (!i_boActive)
    ActivateTracker(0);
  else
    NextTargetSeed();
}

void CSleepySeedLocator::CollectedSeed(EPSEPickupType i_ePickupType, int i_boModifyTotals) {
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  int* level = nullptr;
  int* total = nullptr;
  if (i_ePickupType == EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE) {
    level = &m_nNumTobbleSeedsCollected;
    total = progress ? &progress->m_nNumTobbleSleepySeedsCollected : nullptr;
  } else if (i_ePickupType == EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL) {
    level = &m_nNumNimbrelSeedsCollected;
    total = progress ? &progress->m_nNumNimbrelSleepySeedsCollected : nullptr;
  } else {
    return;
  }
  ++*level;
  // The level count goes up regardless, while the saved total needs the caller's consent and stops
  // at 27. RefreshSleepySeeds passes 0, so recounting does not add the same seeds to the total
  // again.
  if (i_boModifyTotals && total && *total < kMaxProgressSeeds) ++*total;
}

void CSleepySeedLocator::RefreshSleepySeeds() {
  // Zeroed first because the loop below counts from scratch through CollectedSeed.
  m_nNumTobbleSeedsCollected = m_nNumNimbrelSeedsCollected = 0;
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !level->GetWorldSectorSettings()) return;
  for (int i = 0; i < m_nCurrentNumSeeds; ++i)
    if (m_apxSeeds[i]->IsCollected()) CollectedSeed((EPSEPickupType)m_apxSeeds[i]->m_eType, 0);
}

void CSleepySeedLocator::RefreshPlayerPosition() { SetInitialRanges(); }

CPropSleepySeed* CSleepySeedLocator::FindNextClosestSeed() const {
  const CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform) return nullptr;
  CPropSleepySeed* best = nullptr;
  float bestDistance = 0.0f;
  for (int i = 0; i < m_nCurrentNumSeeds; ++i) {
    CPropSleepySeed* seed = m_apxSeeds[i];
    if (!InLevelRecord(seed) || !seed->transform) continue;
    const float* a = seed->transform->position;
    const float* b = player->transform->position;
    // Squared distances are enough to rank the seeds and need no root.
    const float d = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    if (!best || d < bestDistance) best = seed, bestDistance = d;
  }
  return best;
}

void CSleepySeedLocator::NextTargetSeed() {
  CPropSleepySeed* seed = FindNextClosestSeed();
  // Read before the early return, since the same target can be shown or hidden between two checks.
  m_boTargetVisible = seed ? seed->nodeFlags.visible : 0;
  if (seed && seed == m_pxCurrentNode) return;
  m_pxCurrentNode = seed;
  if (!seed) {
    ShowIndicator(0);
    // Tracking stays off after this: Update returns early until ActivateTracker turns it on again.
    ActivateTracker(0);
    return;
  }
  SetNodeToTrack(seed, kSeedHotRange, 1, seed->m_fDetectDistance);
}

void CSleepySeedLocator::Update() {
  g_levelServiceTrace.Add("SleepySeedLocator");
  if (!m_bTracking) return;
  // The search over all seeds runs on every 16th frame only, so a nearer seed can take up to 16
  // frames to become the target.
  if (bFlipCount % kRetargetFrames == 0) NextTargetSeed();
  // Tested again because NextTargetSeed may just have switched tracking off.
  if (!m_bTracking) return;
  // Done before the visibility test, so the temperature stays current while a cutscene or a hidden
  // target suppresses the indicator.
  CalculateTemperature();
  const CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  const CCutsceneManager* cutscenes = resident ? resident->m_pxCutsceneManager : nullptr;
  if (!m_boTargetVisible || (cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE)) {
    ShowIndicator(0);
    return;
  }
  ShowIndicator(1);
  m_boCurrentlyVisible = 1;
  CECVariableTextureOverlay* info =
      m_pxDisplayTexture ? dynamic_cast<CECVariableTextureOverlay*>(m_pxDisplayTexture->m_pxEntityInfo) : nullptr;
  // No temperature means nothing to signal, so the indicator just shown is hidden again.
  if (m_fTemperature <= 0.0f) {
    ShowIndicator(0);
    if (info) info->fadeSpeed = 0.0f;
  } else if (info) {
    // A temperature of 1 gives 1 / 4 = 0.25 and one of 0.1 gives about 1.18; the added 0.5 keeps
    // the result below 2 however small the temperature.
    info->fadeSpeed = 1.0f / (3.5f * m_fTemperature + 0.5f);
  }
}
