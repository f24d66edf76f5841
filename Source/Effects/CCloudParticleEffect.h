// The cloud particle effect: a dangerous particle system drawn as outlined cartoon puffs. Every living
// particle is a camera-facing square drawn twice: fully fogged in the flat outline colour with the
// outline texture, then with the inner texture shrunk inside the same square, so a rim of outline
// colour shows round each puff. Every n-th puff by index carries a third layer of interior lines in the
// outline colour. Each particle slot may be mirrored in U and V, drawn once at load.
#pragma once
#include "CFxDangerousParticle.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"

class CECCloudParticleEffect;

/// The most puffs one cloud draws in a frame.
#define CLOUD_MAX_SPRITES 250

/// One particle slot's mirroring.
struct CCloudParticleEffectFlags {
  unsigned int m_boUFlip : 1;
  unsigned int m_boVFlip : 1;
};

class CCloudParticleEffect : public CFxDangerousParticle {
 public:
  CCloudParticleEffect();
  ~CCloudParticleEffect() override;
  /// The dangerous system's fix-up; on the first pass the outline colour and the mirror flags.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  /// Outline, inner and interior-line passes of the living puffs.
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// Copies the quads of the puffs that carry interior lines after last and draws them.
  void DrawLoopyLines(_TBPrimVertex* first, _TBPrimVertex* last);

  unsigned char m_xOutlineFinalColour[3];
  CCloudParticleEffectFlags* m_axFlags;

  static TBRenderStateBlock ms_xRenderStateBlock;
  /// The sprite quads (the first half at most) and the interior-line copies, shared by every cloud.
  static _TBPrimVertex ms_axVerts[8 * CLOUD_MAX_SPRITES];

 private:
  const CECCloudParticleEffect* CloudTuning() const;
  /// Writes the living puffs' squares from the last index down; the vertices written.
  int WriteSprites(const CECCloudParticleEffect* t);
  /// The inner pass's texture coordinates, widened by the outline thickness.
  void WidenInnerUVs(const CECCloudParticleEffect* t);
  int UFlip(int i) const { return m_axFlags ? (int)m_axFlags[i].m_boUFlip : 0; }
  int VFlip(int i) const { return m_axFlags ? (int)m_axFlags[i].m_boVFlip : 0; }
};
