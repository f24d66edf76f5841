// The very advanced decal system: the advanced system's ground decals that live, grow, turn and fade,
// with generator points (the child nodes) that keep laying new decals, decals that come back where
// they died, and decals that stain the player's feet: standing on one leaves a trail of oil or water
// footprints. Spreading puddles and oil spills are made of it.
#pragma once
#include "CDecalSystemAdvanced.h"

class CECDecalSystemVeryAdvanced;

/// A child node that lays a decal each time its delay runs out.
struct CDecalSystemGenerator {
  CFWorldNode* m_pxNode;
  float m_fDelay;  // seconds to the next decal
};

class CDecalSystemVeryAdvanced : public CDecalSystemAdvanced {
 public:
  CDecalSystemVeryAdvanced();
  ~CDecalSystemVeryAdvanced() override;
  /// The advanced system's fix-up; on the last pass the longest life, and the children as decal spots
  /// (with restart) or generators.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Ages, grows, turns and fades the decals, runs the generators and stains the player's feet.
  void Update() override;
  /// The advanced system's add, moved by the random offset, with a random head start of life and the
  /// decal's own random size and turn factors; null when nothing was added.
  CAdvancedDecal* AddDecal(float const* i_vPos, float const* i_vNormal, int i_boFlip, int i_boHard, float i_fAngle,
                           int i_boReplaceOldest) override;
  /// The decal dies; with restart a fresh one takes its place at once.
  void SwitchOffDecal(CAdvancedDecal* i_pxDecal);

  float m_fLifetime60ths;
  int m_nNumGenerators;
  CDecalSystemGenerator* m_axGenerators;

 private:
  const CECDecalSystemVeryAdvanced* VeryAdvancedTuning() const;
  float GeneratorDelay(const CECDecalSystemVeryAdvanced* t) const;
  void AddDecalAtNode(CFWorldNode* node, int replaceOldest);
  void StainFeet(const CECDecalSystemVeryAdvanced* t);
};
