// The screen blur: an effect node that draws the frame captured by the wibble back over itself
// several times, each layer zoomed a little further (a radial zoom blur) or, in its offset form,
// shifted a few pixels up, down, left and right. A mask texture drawn first into the frame's alpha
// decides where the blur shows; the whole can turn, scale and centre on a screen position or on the
// node's world position projected to the screen. It fades in when switched on and out when switched
// off; script actions drive its alpha and scale.
#pragma once
#include "Game/CHomerLinear.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/screenTexture.h"
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECScreenBlurEffect;
class CSpeedBlurEffect;

class CScreenBlur : public TGameNode<CFWorldNodeEffect> {
 public:
  CScreenBlur();
  ~CScreenBlur() override;
  /// On the last pass: the priority, the homers, the layer grid, the vertex buffer and its layers.
  void PostLoadFixup(CFMode_World* world, int i_nPassNumber) override;
  void Update() override;
  /// Fades in over fadeOnTime (at once for 0).
  void Reset() override;
  /// Aims the alpha at the float given (0 for null); a non-zero aim switches the effect on. 1.
  int UserFunction4(void* i_pxParms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// Fills the layers' vertices.
  void InitVerts();
  /// The blend mode of the blurred layers: over a mask the blends take the inverse of the mask's alpha.
  static int LayerBlendMode(int alphaBlend, int masked);
  /// The node's tuning, or null for a node without it.
  CECScreenBlurEffect* Settings() const;

  float m_fAnimTimer;
  float m_fAngle;
  float m_fAngleSpeed;
  float* m_pvWorldSpaceCentre;
  float m_vScreenSpaceCentre[4];
  int m_boUseScreenSpaceCentre;
  CHomerLinear m_xScale;
  float m_fScalePower;
  CHomerLinear m_fAlphaT;
  _TBVertexBuffer* m_pxVertexBuffer;
  int m_nNumColumns, m_nNumRows;
  int m_nNumVertsPerLayer;
  int m_nNumLayers;  // the blurred layers drawn (4 in the offset form)
  CSpeedBlurEffect* m_pxDrovaneBlur;  // made on first use by the debug path; owned

  static TBRenderStateBlock ms_xRenderStateBlock;
  static _TBScreenAsTextureInfo* ms_pxScreenTextureInfo;
};

/// The least foreground priority of a screen blur: it draws over the scene.
extern const int SCREEN_BLUR_EFFECT_FOREGROUND_PRIORITY;
