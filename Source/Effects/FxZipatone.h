// The halftone: a full-screen quad of a tiled dot texture, blended through the frame buffer's alpha
// channel so that only what was drawn between its level's two render callbacks receives dots. The dots
// fade while the camera moves or turns and come back when it rests. One instance is registered per
// level (two levels); the node itself draws only through the callbacks.
#pragma once
#include "Game/CHomerLinear.h"
#include "Game/GameNode.h"
#include "Game/Util_CDebugObject.h"
#include "bDisplay/primitive.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECZipatoneEffect;
class CFMode_World;

extern const int ZIPATONE_EFFECT_RGB;
extern const int ZIPATONE_EFFECT_RGB_UNFADED;
extern const float ZIPATONE_EFFECT_SPEED_FAC;
extern const float ZIPATONE_EFFECT_SPIN_FAC;
extern const float ZIPATONE_EFFECT_FADE_ON_SPEED;
extern const float ZIPATONE_EFFECT_FADE_OFF_SPEED;
extern const float ZIPATONE_EFFECT_MIN_ALPHA;
extern const int ZIPATONE_EFFECT_STYLE_EFFECTS;
extern const float ZIPATONE_EFFECT_UV_UNFADED;

/// The number of levels with an instance of their own.
#define ZIPATONE_EFFECT_NOOF_LEVELS 2

class CFxZipatone : public TGameNode<CFWorldNodeRefPoint>, public Util_CDebugObject {
 public:
  CFxZipatone();
  /// Clears its level's registration when it holds this node.
  ~CFxZipatone() override;
  /// First pass: registers the node under its class's level (0 or 1; -1 registers nothing, any other
  /// level is refused with a warning).
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Follows the camera: moving or turning fades the dots towards the minimum, resting brings them back.
  void Update() override;

  /// Before the nodes of the callback's priority: clears the frame buffer's alpha; for a numbered level
  /// also sets and locks the states that make those nodes write their alpha.
  static void RenderCallback_StartBatch(CFMode_World* worldPtr, void* context);
  /// After them: unlocks what the start locked and draws the level's quad where alpha was written.
  static void RenderCallback_EndBatch(CFMode_World* worldPtr, void* context);
  /// Draws the registered instance's quad (the unfaded one when unfaded is non-zero).
  void Render(int unfaded);
  /// The faded quad's texture coordinates: scale dots across, square on the screen.
  void SetUVs(float scale);

  CHomerLinear m_xAlpha;
  float m_vPrevCamDir[4];
  float m_vPrevCamPos[4];
  float m_fPrevAlpha;
  _TBPrimVertex m_xVerts[4];
  _TBPrimVertex m_xVertsUnfaded[4];

  static CFxZipatone* s_pxFxZipatoneInstance[ZIPATONE_EFFECT_NOOF_LEVELS];

 private:
  CECZipatoneEffect* Tuning() const;
  int m_nRegisteredLevel;  // the level this node is registered under, or -1
};
