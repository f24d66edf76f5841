// The seed locator: the level's hot-or-cold tracker steered to the nearest uncollected sleepy seed
// (re-chosen every 16 frames), driving a flashing HUD indicator whose flash speeds up as the player
// gets nearer. It works only with the seed-detector unlockable and the progress's locator switch on.
// It also counts the level's collected seeds per character, and the game progress's totals.
#pragma once
#include "CHotOrColdManager.h"
#include "Game/CGameProgress.h"

class CPropSleepySeed;
class COverlayVariableTexture;

#define SLEEPY_SEED_MAX_SEEDS 30

class CSleepySeedLocator : public CHotOrColdManager {
 public:
  CSleepySeedLocator();
  ~CSleepySeedLocator() override;

  void Update() override;
  /// Tracking only with the detector unlockable; off hides the indicator.
  void ActivateTracker(int i_bTrack) override;

  /// Registers the seed (a 31st is ignored) and counts it under its kind.
  void AddSleepySeed(CPropSleepySeed* i_pxSeed);
  void ClearList();
  /// Finds the indicator and switches tracking as the progress's locator switch says.
  void Init();
  /// 0 switches tracking off; otherwise the nearest seed is chosen.
  void SetActive(int i_boActive);
  /// Counts a collected seed of the kind; with i_boModifyTotals the progress's total too (at most 27).
  void CollectedSeed(EPSEPickupType i_ePickupType, int i_boModifyTotals);
  /// Recounts the level's collected seeds from their bits.
  void RefreshSleepySeeds();
  /// The ranges again from the player's current distance.
  void RefreshPlayerPosition();
  /// The uncollected seed nearest to the first main character (the first of equals), or null.
  CPropSleepySeed* FindNextClosestSeed() const;
  void NextTargetSeed();

  /// The indicator's state as its HUD variable reads it.
  static inline int m_boVisible = 0;

  CPropSleepySeed* m_apxSeeds[SLEEPY_SEED_MAX_SEEDS];
  unsigned char m_nCurrentNumSeeds;
  COverlayVariableTexture* m_pxDisplayTexture;
  int m_boCurrentlyVisible;
  int m_boTargetVisible;
  CPropSleepySeed* m_pxCurrentNode;
  int m_nNumTobbleSeeds, m_nNumNimbrelSeeds;
  int m_nNumTobbleSeedsCollected, m_nNumNimbrelSeedsCollected;

 private:
  void ShowIndicator(int i_boShow);
};
