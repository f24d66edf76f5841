// The flash effect: up to four camera-facing sprites ("particles") centred on the node, each with a
// start delay, a start size, up to three timed behaviours that grow or shrink it, a fade in and out,
// an animated texture frame and an optional restart: muzzle flashes, sparkles and glints with a
// designed size curve.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

struct _TFEFlashEffectParticlePSD;

/// One sprite of a flash.
struct CFlashEffectParticle {
  /// Starts the particle: its size, its delay, its first frame (a random one when the record's frame
  /// is negative) and its first behaviour of a positive duration.
  void Init(int i_nFrames);
  /// One frame of the particle's clock, frame and size.
  void Update(int i_nFrames, int i_boShuttingDown);

  float m_fSize = 0.0f;
  float m_fTimeRunningSeconds = 0.0f;       // within the current behaviour; negative while delayed
  float m_fTotalTimeRunningSeconds = 0.0f;  // since the start; negative while delayed
  int m_nBehaviourIndex = 3;                // 0..2; 3: ended
  float m_fStartSize = 0.0f;
  int m_nFrame = 0;
  int m_nStartFrame = 0;
  _TFEFlashEffectParticlePSD* m_pECData = nullptr;  // null: the particle is not used
  float m_fDuration = 0.0f;                         // the three behaviours' durations; 0: never shown

 private:
  void SkipEmptyBehaviours();
};

class CFlashEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  CFlashEffect();
  ~CFlashEffect() override;
  /// On the first pass each used particle takes its block and the sum of its durations.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Reset() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  CFlashEffectParticle m_axParticles[4];

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  /// A particle that is used and can show.
  bool Live(const CFlashEffectParticle& p) const { return p.m_pECData && p.m_fDuration != 0.0f; }
  int Frames() const;
};
