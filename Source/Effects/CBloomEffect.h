// The bloom requests: a small stack of wishes for the display's bloom, each with an envelope (attack,
// sustain and decay seconds) and a full set of bloom parameters. Once a frame the stack blends its
// live requests, bottom first, into the display's block bEffectBloom, so that blooms of different
// sources (the level, script actions, the front end) cross-fade without knowing of each other.
#pragma once
#include "Game/Util_CDebugObject.h"
#include "bDisplay/displayEffect.h"

/// One request: its clock, its envelope and the parameters it blends towards.
class CBloomEffectController {
 public:
  CBloomEffectController() { Init(); }
  /// The default envelope (1 s each) and parameters; the clock back to 0. The request's enabled,
  /// showBuf, filter and renderCallback are left as they are: the blend never reads them.
  void Init();
  /// The envelope's weight at the request's time: rising over the attack, 1 through the sustain,
  /// falling over the decay (an attack of 0 is at full weight at once).
  float Weight() const;

  float m_fTimeRunningSeconds;
  float m_fAttackSeconds;
  float m_fSustainSeconds;
  float m_fDecaySeconds;
  _TBEffectBloom m_xBloomData;  // diffRGB holds the thresholds
};

#define BLOOM_MAX_CONTROLLERS 5

class CBloomEffect : public Util_CDebugObject {
 public:
  CBloomEffect();
  /// The top request itself (to be re-initialised by the caller) with replaceCurrent and a live
  /// stack; otherwise a new top slot, not initialised, or null when all five are live.
  CBloomEffectController* GetNewBloom(int i_boReplaceCurrent);
  /// Puts the top request into its decay over the time at once, whatever phase it was in; the
  /// level's own bloom (request 0 of a level that has one) stays when asked.
  void RemoveCurrentBloom(float i_fDecaySeconds, int i_boDontRemoveDefault);
  /// Empties the stack at once, with no fade.
  void RemoveAllBlooms();
  /// Cuts the stack down to the level's own bloom, or empties it in a level without one; nothing
  /// without a current level or with an empty stack.
  void RevertToLevelBloom();
  /// Ages the requests, drops the ones run out and blends the rest into bEffectBloom.
  void Update();
  /// One blend step at weight t (the output may be the start block); enabled, showBuf, filter and
  /// renderCallback of the output are not written.
  static void Interpolate(_TBEffectBloom* o_pxFinalData, const _TBEffectBloom* i_pxStartData,
                          const _TBEffectBloom* i_pxEndData, float i_fT);

  CBloomEffectController m_axControllers[BLOOM_MAX_CONTROLLERS];
  int m_nCurrentControllerIndex;  // -1: empty
  _TBEffectBloom m_xNoBloomData;  // what the bottom request fades in from
  int m_boActive;

 private:
  void RemoveController(int index);
};

/// Whether the current level's global sector has a default bloom (a bloom multiplier above 0).
int BloomLevelHasDefault();
