// The halo: one camera-facing sprite at the node that fades with distance, can face a direction
// (brightest while its local z axis points at the camera), and changes between a main and a second
// colour over time (fade, flicker, pulse and the two wing-tip strobes). Halos do not draw one by one:
// every halo sprite of a frame goes into one locked stretch of the world's shared vertex buffer and is
// drawn in as few draws as the textures and blend modes allow, between the batch's start and end
// render callbacks, which the game's world mode registers at priority 80.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECHaloEffect;
class CFMode_World;
struct _TBTexture;

/// The blend mode set when a batch starts (EPSEALPHABLENDMODE_BLEND).
extern int HALO_EFFECT_BLEND_MODE;

class CFxHalo : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxHalo();
  ~CFxHalo() override {}
  /// Pass 0: the fade distances, priority 80, the transform's flags and the colour cycle's start.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  /// Starts the colour cycle again (the running stagger is not advanced).
  void Reset() override;
  /// Writes the halo's sprite into the open batch, flushing it first when the texture or blend changes.
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Locks the shared vertex buffer for the frame's halos.
  static void RenderCallback_StartBatch(CFMode_World* worldPtr, void* context);
  /// Draws the halos written since the start and closes the batch.
  static void RenderCallback_EndBatch(CFMode_World* worldPtr, void* context);

  float m_strength;
  float m_maxStrength;
  float m_fadePos;
  float m_fadeDir;
  float m_realInterval;
  float m_realFadeTime;
  int m_sinusoidal;
  float m_timer;
  TFColour m_mixedColour;
  float m_worldDirection[4];
  float m_fSqrFadeStart, m_fSqrFadeEnd;

  static _TBPrimVertex* s_verts;
  static _TBPrimVertex* s_currVert;
  static int s_vertsAvail;
  static _TBTexture* s_pxCurrTexture;
  static int s_eAlphaBlendMode;  // EPSEAlphaBlendMode
  static float s_fStaggerFraction;

 private:
  CECHaloEffect* Tuning() const;
  /// Steps 3 to 6 of the fix-up, shared with Reset: the fade direction, the timer's start (staggered)
  /// and the fade position it implies.
  void StartCycle(CECHaloEffect* t, bool atFixup);
  /// Makes the batch take this halo's texture and blend mode, flushing what it holds when they differ.
  static void UseTextureAndBlend(_TBTexture* texture, int blendMode);
};
