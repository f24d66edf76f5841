// The sleepy seed: a hidden collectable pickup whose collected state is the only one kept across
// visits of a level. A seed collected once never shows again; the level's seed locator tracks the
// nearest uncollected one.
#pragma once
#include "CPropPickup.h"
#include "qexp_PropSleepySeed.h"

class CPropSleepySeed : public CPropPickup {
 public:
  CPropSleepySeed();
  ~CPropSleepySeed() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// A collected seed stays hidden and disabled whatever it is asked.
  void ShowNode(int show) override;
  void EnableNode(int enable) override;
  void CollectPickup() override;

  /// The seed's bit says collected: the level's record in story mode, else the stored bits of the
  /// level's reference. 0 without a level or a world entity class.
  int IsCollected() const;

  float m_fDetectDistance;
};
