// The goo surface: the top of a pool of thick liquid laid over a trigger box, a textured grid whose
// every point wobbles on its own in height, sideways and in texture coordinates, brighter at the
// crests, while the whole texture scrolls slowly. Opaque lit geometry in the node's own space, drawn
// in the midground pass through the world's shared vertex buffer as one triangle strip.
#pragma once
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECGooSurfaceEffect;

/// The three phases of one grid point (radians) and their speeds (radians per second).
struct CGooVertex {
  float fUVModulation, fUVModSpeed;
  float fYModulation, fYModSpeed;
  float fXZModulation, fXZModSpeed;
};

class CFxGooSurface : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxGooSurface();
  /// Deletes the grid.
  ~CFxGooSurface() override;
  /// Last pass: the grid over the trigger box, its phases and the scroll; the bounds from the box.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Midground(TFRoomViewInfo* roomView) override;

  const CECGooSurfaceEffect* Tuning() const;
  /// The goo could not be set up (no trigger box, no tile size, no room): it neither moves nor draws.
  int IsInert() const { return m_axGooVertices == nullptr; }
  /// The brightness of a point at height phase a: from 255 - 2 maxColMod in the troughs to 255.
  static int Brightness(float a, int maxColMod);

  CGooVertex* m_axGooVertices;
  int m_nUElements;
  int m_nVElements;
  float m_fUOffset;
  float m_fVOffset;
};
