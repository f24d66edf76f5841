// STAND-INS until the level's electric conductor manager and its conductor reference points land: the
// per-level registry of the things an electric arc can jump to (conductor reference points and other
// arcs), searched by distance, and a conductor node that puts itself into it at fix-up. Replaced by
// the level's own manager and CRefPointElectricConductor.
// Also, until the spline particle effect lands: its class-wide orientation matrix, which the game's
// standard particle systems share for their flat ("decal") quads; replaced by that effect's own class.
#pragma once
#include "bMaths/mathsTypes.h"
#include "Game/GameNodeStandIns.h"
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFTransform;
class CFxElectric;

/// A conductor reference point: its weight divides its distance in the search (a heavier conductor
/// draws arcs from further away).
class CRefPointElectricConductor : public TGameNodeStandIn<CFWorldNodeAdvanced>, public Util_CListEntry {
 public:
  CRefPointElectricConductor();
  ~CRefPointElectricConductor() override {}
  /// On the first pass the conductor joins the level's conductor manager.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The weight of the node's class (0.5 without one).
  float Weight() const;
};

class CElectricConductorManager {
 public:
  /// The lists are emptied without touching their entries, which stay the world's nodes.
  ~CElectricConductorManager();
  /// Appends the effect to the electric-effect list.
  void AddElectricEffect(CFxElectric* i_pxEffect);
  /// Appends the reference point to the conductor list.
  void AddElectricConductor(CRefPointElectricConductor* i_pxConductor);
  /// The transform of the enabled conductor, or enabled electric effect other than the one at `from`,
  /// of the smallest weighted distance below the sphere of influence; a candidate is passed over when a
  /// draw of the shared generator (0..1) falls below 0.25. Null when none is in reach.
  CFTransform* GetNearestElectricConductor(CFTransform* i_pxFrom, float i_fSphereOfInfluence);

  Util_CList m_xElectricConductors;
  Util_CList m_xElectricEffects;
};

class CFxSplineParticleSystem {
 public:
  /// The rotation of pi/2 about X: rows 0 and 1 span the horizontal X-Z plane. Every standard particle
  /// system's constructor sets it.
  static TBMatrix ms_mOrient;
};
