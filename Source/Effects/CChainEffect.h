// A hanging chain, rope or flag: a string of points between the tether (a fixed node, or where the
// node was at load) and the node itself, which usually hangs on a moving object. The points fall,
// lose speed, are blown by the level's wind, rest on a ground height and are held at most one link
// apart by two constraint passes. A chain set to break flies apart when the node loses its parent;
// its pieces land one by one and the effect ends when the last has landed. Drawn in the midground
// pass as camera-facing link quads, one camera-facing ribbon (rope) or a strip hanging from an up
// vector (flag).
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECChainEffect;

struct CChainEffectPoint {
  float m_vPosition[4];
  float m_vVelocityPer60th[4];  // units per sixtieth of a second
  int m_boActive;               // still moves; cleared when a broken chain's point lands
};

class CChainEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  CChainEffect();
  ~CChainEffect() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Midground(TFRoomViewInfo* roomView) override;

  /// Moves io_vPos onto the sphere of i_fLength about i_vCentre when it lies outside (1), giving the
  /// move to o_vVel per sixtieth and a share of it to o_vVel2; 0 when it lies within.
  int ConstrainPoint(float* io_vPos, const float* i_vCentre, float i_fLength, float* o_vVel, float* o_vVel2,
                     float i_fVelTransmit);
  /// A broken chain's landing piece bursts its impact effect at once.
  void DoImpactEffect(const float* i_vPos);

  CChainEffectPoint* m_axPoints;  // point 0 next to the node, the last next to the tether
  int m_boImAtTheEndOfMyTether;
  int m_nEndOfTetherCount;
  CFWorldNode* m_pxTetherNode;
  float m_vTetherPos[4];
  float m_vVelocityPer60th[4];
  float m_fGroundHeight;
  int m_nNumPoints;
  float m_fMaxLinkLength;
  int m_boAttached;
  int m_boTransformPointActive;

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  const CECChainEffect* Tuning() const;
  bool Broken() const;
  int NumberOfLinks() const;
};
