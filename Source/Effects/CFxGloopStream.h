// The goo stream: a thick jet poured from the node, drawn as a camera-facing textured ribbon along a
// falling parabola whose reach pulses with a pressure cycle, whose width wobbles and whose texture
// flows along it. Where the jet meets the floor it keeps its splash and smoke effects at the impact
// point and lays decals there; it can set the animation speed of the prop it hangs from, and knocks
// the player back while he stands inside the jet's box.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECGloopStreamEffect;

class CFxGloopStream : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxGloopStream();
  ~CFxGloopStream() override;
  /// On the first pass the sections, the scale flag, the draw order after the decal system and the
  /// jet's first shape. A jet of no sections is logged and draws nothing.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// The jet's points in the node's space at the current level of detail, and where it crosses the
  /// floor.
  void CalcPositions();

  float m_fXZSpeed;
  int m_nNumSectionsApprox;
  int m_nNumSections;
  int m_nMaxNumSections;
  float m_fV;
  TBVector* m_avPositions;
  float m_fDecalDelay;
  TBVector m_vEndPos;
  int m_boEndPosValid;

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  const CECGloopStreamEffect* Tuning() const;
  int SectionsForDistance(float d) const;
  void DriveParent(const CECGloopStreamEffect* t);
  void UpdateBounds(const CECGloopStreamEffect* t);
  void DriveImpact(const CECGloopStreamEffect* t);
  void KnockBack();
};
