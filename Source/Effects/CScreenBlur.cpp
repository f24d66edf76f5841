// The screen blur (see the header).
#include "CScreenBlur.h"

#include <math.h>
#include <string.h>

#include "CSpeedBlurEffect.h"
#include "CWibbleEffect.h"
#include "qexp_ScreenBlurEffect.h"
#include "bActor/actorInstance.h"
#include "bDisplay/display.h"
#include "bDisplay/texture.h"
#include "bKernel/heap.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/fAttributeTypes.h"

// --- Tuning ---
const int SCREEN_BLUR_EFFECT_FOREGROUND_PRIORITY = 100;
// One column and one row of the layer grid for every 640 pixels of the view, at least one.
static const float SCREEN_BLUR_GRID_PIXELS = 640.0f;
// The offset form's layers: the mask and four shifted copies.
static const int SCREEN_BLUR_OFFSET_LAYERS = 4;
static const unsigned int SCREEN_BLUR_VERTEX_BUFFER_FLAGS = 16;
static const int SCREEN_BLUR_CAPTURE_BIND_FLAGS = 7;
// The frame-write masks: alpha only for the mask, colour only for the blurred layers.
static const unsigned int SCREEN_BLUR_MASK_FRAMEWRITE = 16, SCREEN_BLUR_LAYER_FRAMEWRITE = 14;
static const float SCREEN_BLUR_TWO_PI = 6.2831853f;
#define SCREEN_BLUR_TAG "File", 0, 0x1001

TBRenderStateBlock CScreenBlur::ms_xRenderStateBlock;
_TBScreenAsTextureInfo* CScreenBlur::ms_pxScreenTextureInfo = nullptr;

CScreenBlur::CScreenBlur()
    : TGameNode<CFWorldNodeEffect>("CScreenBlur", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fAnimTimer(0.0f),
      m_fAngle(0.0f),
      m_fAngleSpeed(0.0f),
      m_pvWorldSpaceCentre(nullptr),
      m_boUseScreenSpaceCentre(0),
      m_fScalePower(1.0f),
      m_pxVertexBuffer(nullptr),
      m_nNumColumns(0),
      m_nNumRows(0),
      m_nNumVertsPerLayer(0),
      m_nNumLayers(0),
      m_pxDrovaneBlur(nullptr) {
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  memset(m_vScreenSpaceCentre, 0, sizeof m_vScreenSpaceCentre);
  // Both start at 0, and Render_Foreground draws no masked blur while either is 0, so
  // PostLoadFixup has to set the scale first.
  m_xScale.Init(0.0f, 0.0f, 0.0f);
  m_fAlphaT.Init(0.0f, 0.0f, 0.0f);
  ms_pxScreenTextureInfo = WibbleResidentScreenCapture();
  if (ms_pxScreenTextureInfo) {
    ms_pxScreenTextureInfo->width = ms_pxScreenTextureInfo->texWidth;
    ms_pxScreenTextureInfo->height = ms_pxScreenTextureInfo->texHeight;
  }
  TBRenderStateBlock& b = ms_xRenderStateBlock;
  bdInitRenderStateBlock(&b);
  bdSetRenderStateBlockState(&b, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&b, BDRENDERSTATE_ZWRITE, 0, 0);
  // The shared block starts each draw with alpha-only writing for the mask. Render_Foreground
  // switches to colour for the layers, and setting the block again at the next draw brings this
  // back.
  bdSetRenderStateBlockState(&b, BDRENDERSTATE_FRAMEWRITE, SCREEN_BLUR_MASK_FRAMEWRITE, 0);
  bdSetRenderStateBlockState(&b, BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderStateBlockState(&b, BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND, 0);
  bdSetRenderStateBlockState(&b, BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  bdSetRenderStateBlockState(&b, BDRENDERSTATE_ALPHATEST, 1, 0);
}

// m_pvWorldSpaceCentre only points into the transform and the capture is shared, so neither is
// released here.
CScreenBlur::~CScreenBlur() {
  delete m_pxDrovaneBlur;
  m_pxDrovaneBlur = nullptr;
  if (m_pxVertexBuffer) bdVertexBufferDestroy(m_pxVertexBuffer);
  m_pxVertexBuffer = nullptr;
}

CECScreenBlurEffect* CScreenBlur::Settings() const {
  return entityClass ? dynamic_cast<CECScreenBlurEffect*>(entityClass) : nullptr;
}

void CScreenBlur::PostLoadFixup(CFMode_World* world, int i_nPassNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, i_nPassNumber);
  if (i_nPassNumber != fLastFixupPassNumber) return;
  const CECScreenBlurEffect* s = Settings();
  if (!s) return;
  if (foregroundPriority < SCREEN_BLUR_EFFECT_FOREGROUND_PRIORITY)
    foregroundPriority = (signed char)SCREEN_BLUR_EFFECT_FOREGROUND_PRIORITY;
  m_fAlphaT.Init(1.0f, 1.0f, 1.0f);
  m_xScale.Init(s->textureScale, s->textureScale, 1.0f);
  m_fAngleSpeed = s->rotationSpeed * SCREEN_BLUR_TWO_PI;
  const float width = bViewInfo.width > 0.0f ? bViewInfo.width : (float)bDisplayInfo.xRes;
  const float height = bViewInfo.height > 0.0f ? bViewInfo.height : (float)bDisplayInfo.yRes;
  // A 1280 by 720 view gives 2 columns and, as 720 / 640 is cut to 1, one row. The tests below
  // lift a 0 from a smaller view to 1.
  m_nNumColumns = (int)(width / SCREEN_BLUR_GRID_PIXELS);
  m_nNumRows = (int)(height / SCREEN_BLUR_GRID_PIXELS);
  if (m_nNumColumns < 1) m_nNumColumns = 1;
  if (m_nNumRows < 1) m_nNumRows = 1;
  m_nNumLayers = s->usePositionOffset ? SCREEN_BLUR_OFFSET_LAYERS : s->numLayers;
  // This is a pointer into the transform, not a copy, so the centre follows the node.
  m_pvWorldSpaceCentre = s->useWorldSpacePosition && transform ? transform->position : nullptr;
  // A column takes 2 strip vertices for each of its rows + 1 edges and 2 repeated ones at its
  // ends, hence 2 * rows + 4. With 2 columns and 1 row a layer has 12, and 4 layers plus the mask
  // need 60. InitVerts fills exactly this many, so the two must change together.
  m_nNumVertsPerLayer = m_nNumColumns * (2 * m_nNumRows + 4);
  if (m_pxVertexBuffer) bdVertexBufferDestroy(m_pxVertexBuffer);
  m_pxVertexBuffer = nullptr;
  if (!bdVertexBufferCreate(&m_pxVertexBuffer, (m_nNumLayers + 1) * m_nNumVertsPerLayer, BVERTTYPE_SINGLE,
                            SCREEN_BLUR_VERTEX_BUFFER_FLAGS, 1))
    m_pxVertexBuffer = nullptr;
  InitVerts();
  nodeFlags.effectPoolSavedMember = 1;
}

void CScreenBlur::Reset() {
  CFWorldNodeEffect::Reset();
  const CECScreenBlurEffect* s = Settings();
  // A fade-on time of 0 skips the fade and keeps the division away from zero; 2 seconds gives a
  // speed of 0.5 per second.
  if (!s || s->fadeOnTime == 0.0f)
    m_fAlphaT.Init(1.0f, 1.0f, 1.0f);
  else
    m_fAlphaT.Init(0.0f, 1.0f, 1.0f / s->fadeOnTime);
}

// Sets only the target, so the alpha moves there at its current speed; NULL counts as 0. A target
// of 0 ends the effect, since Update marks it finished once the value gets there.
int CScreenBlur::UserFunction4(void* i_pxParms) {
  const float aim = i_pxParms ? *(const float*)i_pxParms : 0.0f;
  m_fAlphaT.m_valueAim = aim;
  if (aim != 0.0f) SwitchOn();
  return 1;
}

void CScreenBlur::Update() {
  const CECScreenBlurEffect* s = Settings();
  const float dt = CFSystem::deltaTSeconds;
  if (s) {
    // Repeated at each update of the shutdown, so a target set through UserFunction4 meanwhile is
    // overridden. A fadeOffTime of 0.5 gives a speed of 2, and 0 drops the alpha at once.
    if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
      m_fAlphaT.m_valueAim = 0.0f;
      if (s->fadeOffTime == 0.0f)
        m_fAlphaT.m_value = 0.0f;
      else
        m_fAlphaT.m_speed = 1.0f / s->fadeOffTime;
    }
    m_fAnimTimer += dt * s->animationSpeed;
    m_fAlphaT.Update(dt);
    m_xScale.Update(dt);
    m_fAngle += m_fAngleSpeed * dt;
    // Tested after the alpha has stepped, because a fade-on begins at exactly 0.
    if (m_fAlphaT.m_value <= 0.0f) SetFlag(FEFFECTFLAG_FINISHED, 1);
  }
  CFWorldNodeEffect::Update();
}

void CScreenBlur::InitVerts() {
  const CECScreenBlurEffect* s = Settings();
  if (!s || !m_pxVertexBuffer) return;
  _TBPrimVertex* out = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  if (!out) return;
  const float width = bViewInfo.width > 0.0f ? bViewInfo.width : (float)bDisplayInfo.xRes;
  const float height = bViewInfo.height > 0.0f ? bViewInfo.height : (float)bDisplayInfo.yRes;
  const float dx = width / (float)m_nNumColumns, dy = -height / (float)m_nNumRows;
  const float offsets[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  float zoom = 1.0f, opacity = 1.0f;
  int n = 0;
  // Layer 0 is drawn as the mask, so the loop includes m_nNumLayers. Without position offsets,
  // zoom and opacity build up from layer to layer: scale 1.1 and alpha 0.5 with multipliers 1.1
  // and 0.5 give layer 2 a zoom of 1.21 and an opacity of 0.25.
  for (int layer = 0; layer <= m_nNumLayers; ++layer) {
    float ox = 0.0f, oy = 0.0f, u0 = 0.0f, v0 = 0.0f, du = 1.0f / (float)m_nNumColumns, dv = 1.0f / (float)m_nNumRows;
    if (s->usePositionOffset) {
      opacity = s->alpha;
      ox = offsets[layer % 5][0] * s->positionOffset;
      oy = offsets[layer % 5][1] * s->positionOffset;
    } else {
      if (layer == 1) {
        zoom = s->scale;
        opacity = s->alpha;
      } else if (layer > 1) {
        zoom *= s->scaleMultiplier;
        opacity *= s->alphaMultiplier;
      }
      // Zooms about the middle of the texture: at zoom 2 the coordinates run from 0.25 to 0.75, so
      // the layer shows the central half at twice the size.
      u0 = v0 = 0.5f - 0.5f / zoom;
      du /= zoom;
      dv /= zoom;
    }
    // Opacity 0.5 becomes 63, with 127 as full. When alphaBlend is nonzero the colour is scaled
    // down by the opacity as well.
    const int a = (int)(opacity * 127.0f);
    const unsigned char grey = (unsigned char)(s->alphaBlend ? a : 127);
    for (int c = 0; c < m_nNumColumns; ++c) {
      const int first = n;
      ++n;  // the copy of the column's first vertex, written below
      for (int r = 0; r <= m_nNumRows; ++r)
        for (int side = 0; side < 2; ++side) {
          _TBPrimVertex& v = out[n++];
          v.x = -width * 0.5f + (float)(c + side) * dx + ox;
          v.y = height * 0.5f + (float)r * dy + oy;
          v.z = 0.0f;
          v.xn = v.yn = 0.0f;
          v.zn = 1.0f;
          v.rgba[0] = v.rgba[1] = v.rgba[2] = grey;
          v.rgba[3] = (unsigned char)a;
          v.u = u0 + (float)(c + side) * du;
          v.v = v0 + (float)r * dv;
        }
      // The repeated first and last vertices make triangles of no area, which lets all columns and
      // layers run as one strip without visible joins. With one row a column fills slots 0 to 5: 0
      // copies 1, and 5 copies 4. The even count keeps the winding the same in each column.
      out[first] = out[first + 1];
      out[n] = out[n - 1];
      ++n;
    }
  }
  bdVertexBufferUnlock(m_pxVertexBuffer);
}

// A mask turns the three listed modes into their inverse forms; other values pass through
// unchanged, as does any value without a mask.
int CScreenBlur::LayerBlendMode(int alphaBlend, int masked) {
  if (!masked) return alphaBlend;
  switch (alphaBlend) {
    case BDBLENDMODE_BLEND: return BDBLENDMODE_INVERSEBLEND;
    case BDBLENDMODE_SUBTRACTIVE: return BDBLENDMODE_INVERSESUBTRACTIVE;
    case BDBLENDMODE_ADDITIVE: return BDBLENDMODE_INVERSEADDITIVE;
    default: return alphaBlend;
  }
}

void CScreenBlur::Render_Foreground(TFRoomViewInfo*) {
  if (!ms_pxScreenTextureInfo) ms_pxScreenTextureInfo = WibbleResidentScreenCapture();
  // This path takes the place of the whole masked blur below. The CSpeedBlurEffect is made at
  // first use and kept until the destructor.
  if (g_boDrovaneBlur) {
    if (!m_pxDrovaneBlur) m_pxDrovaneBlur = new (SCREEN_BLUR_TAG) CSpeedBlurEffect();
    if (!m_pxDrovaneBlur || !ms_pxScreenTextureInfo) return;
    ms_pxScreenTextureInfo->flags = SCREEN_BLUR_CAPTURE_BIND_FLAGS;
    if (bdSetScreenAsTexture(0, ms_pxScreenTextureInfo)) m_pxDrovaneBlur->Draw();
    return;
  }
  const CECScreenBlurEffect* s = Settings();
  if (!s || !m_pxVertexBuffer || m_fAlphaT.m_value <= 0.0f || m_xScale.m_value <= 0.0f) return;
  if (g_boScreenBlurInitVertsEveryFrame) InitVerts();

  // The centre, projected while the view's own projection is current.
  float centre[2] = {0.0f, 0.0f};
  bool useCentre = false;
  if (m_pvWorldSpaceCentre) {
    float world[4] = {m_pvWorldSpaceCentre[0], m_pvWorldSpaceCentre[1], m_pvWorldSpaceCentre[2], 1.0f}, screen[4];
    bdProjectVertices(screen, world, 1);
    if (screen[3] < 0.0f) return;  // behind the viewer
    centre[0] = screen[0], centre[1] = screen[1];
    useCentre = true;
  } else if (m_boUseScreenSpaceCentre) {
    centre[0] = m_vScreenSpaceCentre[0], centre[1] = m_vScreenSpaceCentre[1];
    useCentre = true;
  }

  // Clears only the alpha, so the picture's colours stay and the mask builds on zero.
  bdClear(0, 0, 0, 0, 0.0f, 0, BDCLEARFLAG_ALPHA);
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  const bool transformed = m_fAngle != 0.0f || m_xScale.m_value != 1.0f || useCentre;
  if (transformed) {
    TBMatrix m;
    bmVanillaMatZRotation(m, m_fAngle);
    // Only the upper 3 by 3 is scaled, so the centre in row 3 stays where it was projected. Scale
    // 2 with power 2 enlarges the mask four times.
    const float k = powf(m_xScale.m_value, m_fScalePower);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) m[row][col] *= k;
    m[3][0] = centre[0], m[3][1] = centre[1], m[3][2] = 0.0f;
    bdSetObjectMatrix(m);
    bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
  } else {
    bdSetIdentityObjectMatrix();
  }
  // An alpha of 0.5 gives 63. Both globals go back to 127 at the end, or later drawing would be
  // faded too.
  const int globalAlpha = (int)(m_fAlphaT.m_value * 127.0f);
  bSetGlobalAlpha(globalAlpha);
  bGlobalActorAlphaScale = globalAlpha;

  // The mask into the frame's alpha.
  _TBTexture* mask = fAssetTexture(s->texture);
  if (mask) bdSetTextureFrameByTime(mask, (int)(m_fAnimTimer * 1000.0f));
  bdSetTexture(0, mask);
  bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, m_pxVertexBuffer, 0, m_nNumVertsPerLayer);
  // The rotation, scale and centre apply to the mask alone; the layers are drawn untransformed.
  bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 0, 0);
  if (transformed) bdSetIdentityObjectMatrix();

  // The blurred copies of the captured frame, where the mask let them through.
  if (ms_pxScreenTextureInfo) {
    ms_pxScreenTextureInfo->flags = SCREEN_BLUR_CAPTURE_BIND_FLAGS;
    if (bdSetScreenAsTexture(0, ms_pxScreenTextureInfo)) {
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)LayerBlendMode(s->alphaBlend, mask != nullptr), 0);
      bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, SCREEN_BLUR_LAYER_FRAMEWRITE, 0);
      bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, m_pxVertexBuffer, m_nNumVertsPerLayer,
                        m_nNumLayers * m_nNumVertsPerLayer);
    }
  }
  // The global alpha goes back whether or not the capture could be bound.
  bSetGlobalAlpha(127);
  bGlobalActorAlphaScale = 127;
  // Pairs with the push above; a return added between them would leave the projection
  // orthographic.
  bdPopProjectionMode();
}
