// The shockwave: a flat ring of textured layers that grows from nothing to its final radius over its
// lifetime, fading out over the last share of it (by global alpha, or dissolving through the alpha
// test). The player starts it where it lands hard or stamps.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECShockwaveEffect;

class CFxShockwave : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxShockwave();
  ~CFxShockwave() override;
  /// The first pass: the scale takes part, the layers' quads, hidden and disabled, never ending.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Grows the ring; while shutting down fades it, finishing at alpha 0; then the effect's update.
  void Update() override;
  /// The effect's reset, then the ring back to its start.
  void Reset() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Starts the ring at the position lying across the up vector, growing to the radius over the
  /// lifetime (both written into the node's class).
  void Start(const float* i_vPos, const float* i_vUp, float i_fLifetime, float i_fFinalRadius);
  static void EffectCallback(CFWorldNodeEffect* i_pxEffect, void* i_pxContext, EFEffectCallbackReason i_eReason);
  /// One square per layer across the up vector, each larger and fainter by the class's factors; the
  /// bounds hold the largest at full size.
  void InitVerts(const float* i_vUp);

  _TBVertexBuffer* m_pxVertexBuffer;
  float m_fScale;
  float m_fScaleDelta;  // per second
  float m_fAlpha;       // 0..127
  float m_fAlphaDelta;  // per second

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  CECShockwaveEffect* Tuning() const;
  void StartCallback();
};
