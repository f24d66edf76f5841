// The level's registry of the things an electric arc can jump to: conductor reference points placed
// in the world and electric effects that conduct. An arc asks it each frame for the nearest one within
// its reach; a random pass-over of candidates makes arcs flicker between neighbouring conductors.
#pragma once
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CFTransform;
class CFxElectric;

/// A conductor reference point: its weight divides its distance in the search (a heavier conductor
/// draws arcs from further away).
class CRefPointElectricConductor : public CFWorldNodeRefPoint, public Util_CListEntry {
 public:
  CRefPointElectricConductor();
  /// Leaves the manager's list.
  ~CRefPointElectricConductor() override;
  /// The reference point's fix-up; on the first pass the conductor joins the level's manager.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The weight of the node's class (0.5 without one).
  float Weight() const;
};

class CElectricConductorManager {
 public:
  /// The lists are emptied without touching their entries, which stay the world's nodes.
  ~CElectricConductorManager();
  /// Appends the effect to the electric-effect list (a null pointer appends nothing).
  void AddElectricEffect(CFxElectric* i_pxEffect);
  /// Appends the reference point to the conductor list (a null pointer appends nothing).
  void AddElectricConductor(CRefPointElectricConductor* i_pxConductor);
  /// The transform of the enabled conductor, or enabled electric effect other than the one at `from`,
  /// of the smallest weighted distance strictly below the sphere of influence; each candidate takes a
  /// draw of the shared generator (0..1) and is passed over when it falls below s_fRandomThreshold.
  /// Ties keep the first found. Null when none is in reach.
  CFTransform* GetNearestElectricConductor(CFTransform* i_pxTransPos, float i_fRadius);

  static const float s_fRandomThreshold;

  Util_CList m_xElectricConductors;
  Util_CList m_xElectricEffects;
};
