// The laser: a straight textured ribbon from the node along its forward axis, m_fLength long, with a
// brighter core ribbon inside it, a turning emitter sprite at the source, a row of sprites sliding
// along the beam, a flat contact sprite at the far end and up to two impact effects (the node's first
// child, and the child its attachment info names, for the big impact) that follow the contact point
// and are switched on and off with the contact sprite. Width and brightness flicker every frame; the
// body's texture scrolls along the beam. It is never culled.
#pragma once
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECLazerEffect;
class CFWorldNodeRoom;

// --- Tuning ---
extern float LASER_EFFECT_V1;  // first texture row of the beam body
extern float LASER_EFFECT_V2;  // last texture row of the beam body
extern float LASER_EFFECT_BEAM_SPRITE_SCROLL_SPEED;          // beam-sprite cycles per second
extern float LASER_EFFECT_BEAM_SPRITE_ANGLE_OFFSET;          // radians of extra turn per beam sprite
extern float LASER_EFFECT_BEAM_SPRITE_SIZE_FREQUENCY_TIME;   // radians per second of the size pulse
extern float LASER_EFFECT_BEAM_SPRITE_SIZE_FREQUENCY_NUM;    // radians of pulse phase per sprite

class CFxLazer : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxLazer();
  ~CFxLazer() override {}
  /// Last pass: the tuned length and the impact effects (switched off, followed by the callback);
  /// pass 0: the foreground priority.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Scroll, turn and flicker, the impact effects following the contact sprite, then the effect's.
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum*, const TFRoomViewInfo*) override { return true; }

  /// Places the next transform at the source looking at the target; the length is their distance; with
  /// a room the node moves under it.
  void SetTarget(float* i_vSourcePos, float* i_vTargetPos, CFWorldNodeRoom* i_pRoom);
  /// The beam colour of the node's class (every laser sharing it); alpha stays.
  void SetColour(int i_nR, int i_nG, int i_nB);
  /// The core colour of the node's class, the same way.
  void SetCoreColour(int i_nR, int i_nG, int i_nB);
  void UseBigImpact(int i_boUse) { m_boUseBigImpact = i_boUse; }
  /// The laser's effect callback: when the laser finishes, its impact effects are switched off.
  static void EffectCallback(CFWorldNodeEffect* pEffect, void* pContext, EFEffectCallbackReason reason);

  CECLazerEffect* Tuning() const;
  /// The body's U repeat M along the beam for the length (0 when the half width or uMod is 0).
  float BodyRepeat() const;

  float m_fLength;
  float m_fMidPartU;
  float m_fEmitAngle;
  float m_fHalfWidth;
  int m_nLaserAlpha;
  int m_boDrawEmitSprite;
  int m_boDrawContactSprite;
  int m_boUseBigImpact;
  CFWorldNodeEffect* m_pxImpactEffect;
  CFWorldNodeEffect* m_pxBigImpactEffect;

 private:
  /// Switches an impact effect to follow the wanted state.
  static void Follow(CFWorldNodeEffect* i_pxEffect, int i_boWanted);
};
