// The pylon: an electric hazard with up to two arcs. It is in contact while the end of one of its live
// arcs sits on one of the main character's conductor nodes (the player carries the current); contact
// sends the player an electricity hit. Destroying the pylon switches its arcs off.
#pragma once
#include "CPropEffectHazard.h"
#include "qexp_PylonHazard.h"

class CFxElectric;

#define PYLON_MAX_ARCS 2
#define PYLON_MAX_CONNECTIONS 4

class CPropPylonEffectHazard : public CPropEffectHazard {
 public:
  CPropPylonEffectHazard();
  /// The effect hazard's, then the arcs and the connected pylons.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The hazard's reset with every arc switched on.
  void ResetHazard(int i_boFollowSpline, int i_boResetSpline) override;
  /// The first live arc whose end the target carries as a conductor; hits never make contact.
  int IsHazardInContact() override;
  /// The base's reaction, then the electricity hit.
  void HazardContactInit() override;
  void HazardDestroyInit() override;
  /// Nothing: a pylon's only damage is its hit, once per contact.
  void UpdateDamage() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record that counts more arcs than the pylon has.
  int UserFunction2(void* i_pParms) override;

  TBVector m_vSourceNodePosition;
  TBVector m_vImpactNodePosition;
  CECPylonHazard* m_pxEntityClass;
  CFxElectric* m_apxElectricEffect[PYLON_MAX_ARCS];
  CPropPylonEffectHazard* m_apxHazardConnections[PYLON_MAX_CONNECTIONS];
  unsigned int m_unNumOfConnections;

 private:
  void ResetPositions();
};
