// The prop pickup: an animated 3D prop that spins (a fuel can also bobs), fades in with distance from
// the camera, flies to the player when collected and plays its collected sound. Its snapshot record
// is its node flags and its regeneration countdown.
#pragma once
#include "CPickup.h"
#include "Props/CPropBase.h"
#include "qexp_PropPickup.h"

class CPropPickup : public CPickup, public CPropBase {
 public:
  CPropPickup();
  ~CPropPickup() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void ShowNode(int show) override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  EPropBaseType GetType() override { return EPROPBASE_PICKUP; }

  Util_CListEntry* UpdatePickup() override;
  void CollectPickup() override;

  /// The pickup settings of the node's class, or null.
  const _TFEPickupPSD* PickupInfo() const override;
};
