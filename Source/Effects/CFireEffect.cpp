// The fire (see the header).
#include "CFireEffect.h"

#include <math.h>
#include <string.h>

#include "Game/CLoopArray.h"
#include "Game/CNoiseGenerator.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_FireEffect.h"

// --- Tuning ---
static const float FIREEFFECT_SKYBOX_DISTANCE = 500.0f;
static const int FIREEFFECT_ALPHA_VARIATION = 15;
static const float FIREEFFECT_WIDTHNOISE_DENSITY = 4.0f;
static const float FIREEFFECT_WIDTHNOISE_DENSITY2 = 3.0f;
static const float FIREEFFECT_WIDTHNOISE_DISTANCE = 0.4f;
static const float FIREEFFECT_WIDTHNOISE_MAX_STAGGER_TIME = 3.0f;
static const float FIREEFFECT_SECTION_SPACING_VARIATION = 3.0f;
// Sections beyond those needed to span the flame's height. With 9 sections and 3 in reserve,
// heights and emission times are worked out from 6.
static const int FIREEFFECT_NUM_RESERVE_SECTIONS = 3;
static const float FIREEFFECT_MAX_EDGEYOFFSET = 0.08f;
static const float FIREEFFECT_GLOW_FADEOUT_MUL = 8.0f;
static const int FIREEFFECT_GLOW_R = 132;
static const int FIREEFFECT_GLOW_GB = 132;
static const float FIREEFFECT_Y_OFFSET = 0.35f;
static const float FIREEFFECT_THRESHOLDNOISE_DENSITY = 0.4f;
static const float FIREEFFECT_THRESHOLDNOISE_MAX_STAGGER_TIME = 4.0f;
static const float FIREEFFECT_SHIFT_TO_VP_DISTANCE = 0.7f;
// The two scroll numbers also set the wrap points: section V wraps at 4 and m_fVScroll at 5.
// Changing them must leave both wraps a whole number of texture repeats.
static const int FIREEFFECT_SCROLL_SPEED_NUMERATOR = 4;
static const int FIREEFFECT_SCROLL_SPEED_DENOMINATOR = 5;
static const float FIREEFFECT_STARTUP_DURATION = 1.0f;
static const float FIREEFFECT_SHUTDOWN_DURATION = 1.0f;
static const float FIREEFFECT_MIN_SIZE_ON_SCREEN = 0.03f;
static const float FIREEFFECT_MIN_SIZE_ON_SCREEN_GLOW = 0.06f;
// Width of the fade band above the smallest size: a fire is culled at 0.03 on screen and reaches
// full strength at 0.045, so it does not pop in.
static const float FIREEFFECT_FADE_SIZE_RANGE = 0.015f;
static const float FIREEFFECT_FADE_SIZE_RANGE_GLOW = 0.03f;

static const int FIREEFFECT_NUM_SECTIONS = 9;
static const unsigned int FIREEFFECT_POLL_MIDGROUND = FFLAGBIT(4);  // the renderMidground poll flag
// The highlight and glow layers scroll at this fraction of the sections' own V speed.
static const float FIREEFFECT_LAYER_SCROLL = 1.0f - (float)FIREEFFECT_SCROLL_SPEED_NUMERATOR / FIREEFFECT_SCROLL_SPEED_DENOMINATOR;

static_assert(sizeof(CFireEffect::TSection) == 60, "a section is one 60-byte record");

// Shared by all fires and filled in again by each constructor with the same values.
TBRenderStateBlock CFireEffect::ms_xInitialRenderStateBlock;
// Points at the step Update reads. It is normally the frame time, and Pose redirects it for the
// length of its loop.
float* CFireEffect::ms_fTimeStep = &CFSystem::deltaTSeconds;
int CFireEffect::ms_boPosing = 0;

namespace {

float Random01() { return (float)bmVanillaRand() / 32767.0f; }
float RandomSigned() { return (float)bmVanillaRand() * (2.0f / 32767.0f) - 1.0f; }
float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

/// s scaled down by how far size lies into the fade band above its smallest value.
int FadeBySize(int s, float size, float smallest, float range) {
  // Works in 16.16 fixed point. With s = 256, size 0.0375, smallest 0.03 and range 0.015, f is
  // about 32768 and the result about 128; below smallest, f is negative and the result is 0.
  if (size >= smallest + range) return s;
  const int f = (int)((size - smallest) / range * 65536.0f);
  return (s * (f < 0 ? 0 : f)) >> 16;
}

/// v scaled to length len in the xz plane; zero when v has no length there.
void ScaleXZ(float* out, float x, float z, float len) {
  const float l = sqrtf(x * x + z * z);
  const float k = l > 0.0f ? len / l : 0.0f;
  out[0] = x * k, out[1] = 0.0f, out[2] = z * k;
}

unsigned char Byte(int v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

CFireEffect::CFireEffect()
    : TGameNode<CFWorldNodeEffect>("CFireEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fSizeOnScreen(0.0f),
      m_boFirstUpdate(0),
      m_boDoPose(0),
      m_pxEmberEmitter(nullptr),
      m_pxSections(nullptr),
      m_fHeight(0.0f),
      m_fHalfWidth(0.0f),
      m_fWidthNoiseOffset(0.0f),
      m_fThresholdNoiseOffset(0.0f),
      m_fEmissionTimer(0.0f),
      m_fVScroll(0.0f),
      m_fVOffset(0.0f),
      m_fSectionV(0.0f),
      m_fSectionVStep(0.0f),
      m_fSpeed(0.0f),
      m_fAlphaThreshold(0.0f),
      m_fAverageSectionHeight(0.0f),
      m_fFlameHeight(0.0f),
      m_fStrength(0.0f),
      m_nStrength256(0) {
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  memcpy(m_vCentre, origin, sizeof origin);
  bmVanillaMatScale(m_mObjMat, 1.0f, 1.0f, 1.0f);
  bmVanillaMatScale(m_mInvObjMat, 1.0f, 1.0f, 1.0f);
  // The default is the foreground pass; PostLoadFixup swaps it for the midground pass when the
  // fire is drawn as a skybox.
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
  // Asks for a shutdown phase, during which Update fades the strength and then raises the finished
  // flag itself.
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  bdInitRenderStateBlock(&ms_xInitialRenderStateBlock);
  // The layers are blended, so they are depth-tested but write no depth.
  bdSetRenderStateBlockState(&ms_xInitialRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderStateBlockState(&ms_xInitialRenderStateBlock, BDRENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
  bdSetRenderStateBlockState(&ms_xInitialRenderStateBlock, BDRENDERSTATE_LIGHTING, 0, 0);
  // V runs well past 1 along the strip, so the texture has to repeat.
  bdSetRenderStateBlockState(&ms_xInitialRenderStateBlock, BDRENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
  bdSetRenderStateBlockState(&ms_xInitialRenderStateBlock, BDRENDERSTATE_FRAMEWRITE, 14, 0);
}

CFireEffect::~CFireEffect() { delete m_pxSections; }

// The node's own parameter block wins over its class. The result is null when the chosen one is
// not a fire's, so callers test it or use defaults.
const CECFireEffect* CFireEffect::Tuning() const {
  return dynamic_cast<const CECFireEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

float CFireEffect::ScaleY() const { return transform ? transform->scale[1] : 1.0f; }

// The first pass does the whole set-up; each later pass only looks for the ember emitter, until
// one is found.
void CFireEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) {
    if (!m_pxEmberEmitter) m_pxEmberEmitter = FindEmberEmitter();
    return;
  }
  const CECFireEffect* t = Tuning();
  if (t && t->drawAsSkybox) {
    // A skybox fire follows the camera, so it also gives up its static flag: TestVisibility
    // rebuilds the matrix only for nodes that are not static.
    SetPollingFlags(FIREEFFECT_POLL_MIDGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND | FIREEFFECT_POLL_MIDGROUND);
    nodeFlags.isStatic = 0;
  }
  const float sx = transform ? transform->scale[0] : 1.0f, sy = ScaleY(), sz = transform ? transform->scale[2] : 1.0f;
  // Scale is folded into the height and half-width here, which is why the object matrix is later
  // taken without scale.
  m_fHeight = CECFireEffect::guideCylinderHeight * 1.25f * sy;
  m_fHalfWidth = CECFireEffect::guideCylinderRadius * (sx + sz) * 0.5f;
  // Frees the array of an earlier set-up, if there was one, before making the new one.
  delete m_pxSections;
  m_pxSections = new ("File", 0, 0x1001) CLoopArray(sizeof(TSection), FIREEFFECT_NUM_SECTIONS, "fire sections");
  // Random timer, scroll and noise offsets keep neighbouring fires from flickering in step.
  m_fEmissionTimer = Random01() * 0.2f;
  m_fVScroll = RandomSigned();
  m_fVOffset = RandomSigned();
  m_fWidthNoiseOffset = Random01() * FIREEFFECT_WIDTHNOISE_MAX_STAGGER_TIME;
  m_fThresholdNoiseOffset = Random01() * FIREEFFECT_THRESHOLDNOISE_MAX_STAGGER_TIME;
  m_fSectionV = RandomSigned();
  const float speed = t ? t->speed : 5.0f, var = t ? t->initialSpeedVar : 0.2f;
  // Speed is in half-widths per second, so a bigger fire rises faster in proportion. With speed 5,
  // variation 0.2 and a half-width of 2, it lies between 8 and 12 units a second.
  m_fSpeed = speed * (1.0f + RandomSigned() * var) * m_fHalfWidth;
  // A fire scaled to no width has no sections to give texture steps to (and emits none).
  m_fSectionVStep = m_fHalfWidth != 0.0f ? m_fHeight / (2.0f * m_fHalfWidth) / (float)FIREEFFECT_NUM_SECTIONS : 0.0f;
  m_fAverageSectionHeight = m_fHeight / (float)(FIREEFFECT_NUM_SECTIONS - FIREEFFECT_NUM_RESERVE_SECTIONS);
  // Must follow the average section height, which sets how far the matrix is lowered.
  UpdateObjectMatrix();
  callback = EffectCallback;
  callbackContext = nullptr;
  nodeFlags.pauseWhenNotVisible = 1;
  const bool on = nodeFlags.enabled;
  // A fire enabled from the start is at full strength and gets posed; a disabled one starts at
  // zero and grows once it is switched on.
  m_fStrength = on ? 1.0f : 0.0f;
  m_nStrength256 = on ? 256 : 0;
  m_boDoPose = on;
  ms_fTimeStep = &CFSystem::deltaTSeconds;
  // Posing waits for the first Update, after this set-up is complete.
  m_boFirstUpdate = 1;
}

// Returns the first particle system of the default class among the attached nodes, or null. The
// child list is circular, so the walk ends on returning to its head.
CFWorldNodeParticleSystem* CFireEffect::FindEmberEmitter() {
  auto emitter = [](CFWorldNode* node) -> CFWorldNodeParticleSystem* {
    if (!node || node->type != EFWORLDNODETYPE_EFFECT ||
        !node->IsNodeOfEntityClass((EFEntityClassId)EFENTITYCLASSID_DEFAULTPARTICLESYSTEM, false))
      return nullptr;
    return dynamic_cast<CFWorldNodeParticleSystem*>(node);
  };
  // The nodes attached to the fire first, then the node it is attached to.
  if (TFAttachmentInfo* head = childAttachmentInfo) {
    TFAttachmentInfo* entry = head;
    do {
      if (CFWorldNodeParticleSystem* p = emitter(entry->attachChild)) return p;
      entry = entry->next;
    } while (entry && entry != head);
  }
  return attachmentInfo ? emitter(attachmentInfo->attachParent) : nullptr;
}

// Keeps the embers in step with the fire: they start with it and are switched off as soon as
// shutdown begins, while the flame is still fading.
void CFireEffect::EffectCallback(CFWorldNodeEffect* effect, void*, EFEffectCallbackReason reason) {
  CFireEffect* fire = dynamic_cast<CFireEffect*>(effect);
  if (!fire || !fire->m_pxEmberEmitter) return;
  if (reason == EFEFFECTCALLBACKREASON_START)
    fire->m_pxEmberEmitter->SwitchOn();
  else if (reason == EFEFFECTCALLBACKREASON_SHUTDOWN)
    fire->m_pxEmberEmitter->SwitchOff();
}

void CFireEffect::SwitchEmbersOn() {
  if (m_pxEmberEmitter) m_pxEmberEmitter->SwitchOn();
}

// Puts the centre one bounding radius above the node along the node's own up axis, so
// boundingRadius must be set first. Without a transform the node counts as being at the origin.
void CFireEffect::UpdateCentrePosition() {
  float offset[4] = {0.0f, boundingRadius, 0.0f, 1.0f};
  // A bitwise test that merely saves the rotation for unturned nodes.
  if (transform && memcmp(transform->orientation, bIdentityQuaternion, sizeof(TBQuaternion)) != 0)
    bmVanillaQuatRotateVector(transform->orientation, offset);
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* p = transform ? transform->position : origin;
  for (int k = 0; k < 3; ++k) m_vCentre[k] = p[k] + offset[k];
  m_vCentre[3] = 1.0f;
}

void CFireEffect::UpdateObjectMatrix() {
  if (!transform) return;
  const CECFireEffect* t = Tuning();
  if (t && t->drawAsSkybox) {
    // The angle is a compass bearing round the camera: 0 degrees puts the fire 500 units along +z
    // and 90 degrees along +x.
    const float a = t->skyboxAngle * (3.14159265f / 180.0f);
    transform->position[0] = bViewInfo.position[0] + sinf(a) * FIREEFFECT_SKYBOX_DISTANCE;
    transform->position[1] = bViewInfo.position[1] + t->skyboxYOffset;
    transform->position[2] = bViewInfo.position[2] + cosf(a) * FIREEFFECT_SKYBOX_DISTANCE;
    // The position was written directly, so the transform is marked dirty before its matrix is
    // read.
    transform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
    transform->GetMatrixNoScale(m_mObjMat);
  } else {
    transform->GetMatrixNoScale(m_mObjMat);
    // Lowered along its own up axis, so the fading foot sits at the node.
    const float drop = -2.0f * m_fAverageSectionHeight * FIREEFFECT_Y_OFFSET;
    // Row 1 is the up axis and row 3 the position. The drop is 0.7 of an average section height:
    // for a height of 12, sections average 2 and the drop is 1.4.
    for (int k = 0; k < 3; ++k) m_mObjMat[3][k] += m_mObjMat[1][k] * drop;
  }
  // UpdateSections and Render_Foreground use the inverse to turn world directions into the fire's
  // space, so it must be renewed with the matrix.
  bmVanillaMatInverse(m_mInvObjMat, m_mObjMat);
}

int CFireEffect::CalculateBounds() {
  const float h = CECFireEffect::guideCylinderHeight * 0.6f * ScaleY();
  bounds.xMin = bounds.yMin = bounds.zMin = -h;
  bounds.xMax = bounds.yMax = bounds.zMax = h;
  bounds.pad1 = bounds.pad2 = 1.0f;
  // Set before UpdateCentrePosition, which offsets the centre by this radius.
  boundingRadius = h;
  UpdateCentrePosition();
  return 1;
}

bool CFireEffect::TestVisibility(const CFFrustum*, const TFRoomViewInfo*) {
  // Moving fires refresh their matrix and centre here, before both are used for the tests and the
  // draw.
  if (!nodeFlags.isStatic) {
    UpdateObjectMatrix();
    UpdateCentrePosition();
  }
  float d = 0.0f;
  // Sums the centre's distance from the camera along the view axis.
  for (int k = 0; k < 3; ++k) d += (m_vCentre[k] - bViewInfo.position[k]) * bViewInfo.invRotMatrix[2][k];
  const float q = bViewInfo.xFovSin * d;
  // The clamp avoids dividing by zero. A centre level with or behind the camera gives a huge size,
  // so it passes the size test and the sphere test decides.
  m_fSizeOnScreen = boundingRadius / (q > 1e-8f ? q : 1e-8f);
  if (m_fSizeOnScreen < FIREEFFECT_MIN_SIZE_ON_SCREEN) return false;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  // The centre is already in world space, so no object matrix may be applied.
  bdSetIdentityObjectMatrix();
  return bdTestSphereVisibility(m_vCentre, boundingRadius) != 0;
}

// Fills the flame at once instead of letting it grow. The step is the emission timer itself, so
// each Update runs the timer to exactly zero and emits one section, which sets the timer for the
// next pass: nine passes, nine sections.
void CFireEffect::Pose() {
  ms_fTimeStep = &m_fEmissionTimer;
  // Makes Update skip the base class's update, which should not run nine times in one frame.
  ms_boPosing = 1;
  for (int i = 0; i < FIREEFFECT_NUM_SECTIONS; ++i) Update();
  // Both statics are shared by all fires, so they must be put back before another one updates.
  ms_fTimeStep = &CFSystem::deltaTSeconds;
  ms_boPosing = 0;
}

void CFireEffect::Update() {
  if (m_boFirstUpdate) {
    // Cleared before Pose, which calls Update again and would otherwise recurse without end.
    m_boFirstUpdate = 0;
    if (m_boDoPose) {
      Pose();
      SwitchEmbersOn();
      return;
    }
  }
  // Copied by value, because during posing the pointer leads to m_fEmissionTimer, which is changed
  // below.
  const float step = *ms_fTimeStep;
  if (!ms_boPosing) CFWorldNodeEffect::Update();
  const CECFireEffect* t = Tuning();
  const float sy = ScaleY();
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
    // Dividing by the vertical scale makes tall fires fade more slowly: at scale 2 the one-second
    // shutdown takes two seconds. The start-up below does the same.
    m_fStrength -= step / FIREEFFECT_SHUTDOWN_DURATION / sy;
    if (m_fStrength < 0.0f) {
      m_fStrength = 0.0f;
      SetFlag(FEFFECTFLAG_FINISHED, 1);
    }
  } else {
    // Switches the embers back on if they are found disabled while the fire burns.
    if (m_pxEmberEmitter && !m_pxEmberEmitter->nodeFlags.enabled) SwitchEmbersOn();
    m_fStrength += step / FIREEFFECT_STARTUP_DURATION / sy;
    if (m_fStrength > 1.0f) m_fStrength = 1.0f;
  }
  m_nStrength256 = (int)(m_fStrength * 256.0f);
  // One texture repeat per full flame width risen, the same ratio as in m_fSectionVStep.
  if (m_fHalfWidth > 0.0f) m_fVScroll += step * m_fSpeed / (2.0f * m_fHalfWidth);
  // The layers use a fifth of this value, so dropping 5 moves them by exactly one repeat and no
  // jump shows.
  if (m_fVScroll > (float)FIREEFFECT_SCROLL_SPEED_DENOMINATOR) m_fVScroll -= (float)FIREEFFECT_SCROLL_SPEED_DENOMINATOR;
  m_fEmissionTimer -= step;
  if (m_fEmissionTimer <= 0.0f && m_pxSections && m_fHalfWidth != 0.0f) EmitSection();
  const float tMin = t ? t->alphaThresholdMin : 95.0f, tMax = t ? t->alphaThresholdMax : 125.0f;
  const float T = timeRunningSeconds;
  m_fAlphaThreshold =
      (CNoiseGenerator::Noise(FIREEFFECT_THRESHOLDNOISE_DENSITY * (T + m_fThresholdNoiseOffset)) + 0.5f) * (tMax - tMin) + tMin;
  // A higher threshold eats away more of the flame, so the flame counts as shorter. At full
  // strength, height 10 and threshold 102 give 10 * 0.6 * 2.1 = 12.6. UpdateSections needs this
  // value for the current frame.
  m_fFlameHeight = m_fHeight * (1.0f - m_fAlphaThreshold / 255.0f) * m_fStrength * 2.1f;
  UpdateSections(step);
}

void CFireEffect::EmitSection() {
  const CECFireEffect* t = Tuning();
  TSection* s = static_cast<TSection*>(m_pxSections->GetNew(1));
  if (!s) return;
  const float T = timeRunningSeconds, hw = m_fHalfWidth;
  // Starts one average section height below the origin, where sections have zero alpha, so a new
  // one is not seen to appear.
  const float p[4] = {0.0f, -m_fAverageSectionHeight, 0.0f, 1.0f}, v[4] = {0.0f, m_fSpeed, 0.0f, 1.0f};
  memcpy(s->position, p, sizeof p);
  memcpy(s->velocity, v, sizeof v);
  // Noise of plus or minus 0.5 gives 0.8 to 1.2 half-widths.
  const float w = CNoiseGenerator::Noise(FIREEFFECT_WIDTHNOISE_DENSITY * (T + m_fWidthNoiseOffset)) * FIREEFFECT_WIDTHNOISE_DISTANCE * hw + hw;
  s->width = w;
  s->widthRatio =
      (CNoiseGenerator::Noise(FIREEFFECT_WIDTHNOISE_DENSITY2 * (T + m_fWidthNoiseOffset)) * FIREEFFECT_WIDTHNOISE_DISTANCE * hw + hw) / w;
  // The two edges get separate alphas, from 112 to 142, which makes the outline uneven.
  s->alphaVariationA = (unsigned char)(127 + (int)(RandomSigned() * FIREEFFECT_ALPHA_VARIATION));
  s->alphaVariationB = (unsigned char)(127 + (int)(RandomSigned() * FIREEFFECT_ALPHA_VARIATION));
  s->alpha = 0;
  s->glow[0] = s->glow[1] = s->glow[2] = 0;
  s->v = m_fSectionV;
  m_fSectionV += m_fSectionVStep;
  const float wrap = (float)FIREEFFECT_SCROLL_SPEED_NUMERATOR;
  if (m_fSectionV > wrap) {
    m_fSectionV -= wrap;
    // Shifts the whole array by the same 4 repeats: the picture stays the same and V stays
    // continuous between neighbours, while the numbers remain small.
    for (int i = 0; i < m_pxSections->GetSize(); ++i) static_cast<TSection*>(m_pxSections->GetYoungest(i))->v -= wrap;
  }
  // Rendering lowers one edge by this amount and raises the other, so the section is slightly
  // tilted.
  s->edgeOffset = RandomSigned() * FIREEFFECT_MAX_EDGEYOFFSET * hw;
  // On average six sections per rise time; a wide section delays the next.
  m_fEmissionTimer = (1.0f + FIREEFFECT_SECTION_SPACING_VARIATION * (w - hw) / w) * (m_fHeight / m_fSpeed) /
                     (float)(FIREEFFECT_NUM_SECTIONS - FIREEFFECT_NUM_RESERVE_SECTIONS);
  (void)t;
}

void CFireEffect::UpdateSections(float step) {
  if (!m_pxSections) return;
  const CECFireEffect* t = Tuning();
  // The velocity gained in this step, pointing up in the world; 75 is the default acceleration.
  float a[4] = {0.0f, step * (t ? t->yAcceleration : 75.0f), 0.0f, 1.0f}, local[4];
  // Flames rise straight up in the world however the node is turned.
  bmVanillaMatMultiply33Vector2(local, m_mInvObjMat, a);
  // Two average section heights form the foot of the flame, over which sections fade in.
  const float H2 = 2.0f * m_fAverageSectionHeight, FH = m_fFlameHeight;
  // The lowest threshold as a fraction, used below as the floor for alpha.
  const float m = (t ? t->alphaThresholdMin : 95) / 255.0f;
  const int n = m_pxSections->GetSize();
  for (int i = 0; i < n; ++i) {
    TSection& s = *static_cast<TSection*>(m_pxSections->GetYoungest(i));
    for (int k = 0; k < 3; ++k) {
      s.velocity[k] += local[k];
      s.position[k] += s.velocity[k] * step;
    }
    const float y = s.position[1];
    // The last section in youngest-first order is hidden along with those outside the flame, so
    // the strip's end fades out instead of being cut off.
    if (i == n - 1 || y < 0.0f || y > FH) {
      s.alpha = 0;
      s.glow[0] = s.glow[1] = s.glow[2] = 0;
    } else if (y < H2) {
      const float f = y / H2;
      const int g = (int)(f * FIREEFFECT_GLOW_GB), r = (int)(f * FIREEFFECT_GLOW_R);
      // Both factors grow with height, so the glow rises with the square of f: 137 at the top of
      // the foot, about a quarter of that halfway up.
      s.glow[0] = Byte(r * g / 127);
      s.glow[1] = s.glow[2] = Byte(g * g / 127);
      s.alpha = (int)(f * 256.0f);
    } else {
      int R = FIREEFFECT_GLOW_R;
      const float band = FIREEFFECT_GLOW_FADEOUT_MUL * m_fAverageSectionHeight;
      // Fades the glow linearly to zero over the last eight average section heights below the
      // flame's top.
      if (FH - y < band) R = (int)((FH - y) / band * FIREEFFECT_GLOW_R);
      const float t1 = FH > H2 ? Clamp01((y - H2) / (FH - H2)) : 1.0f;
      const int G = (int)((1.0f - t1) * FIREEFFECT_GLOW_GB);
      s.glow[0] = s.glow[1] = s.glow[2] = Byte(R * G / 127);
      const float t2 = m_fHeight > 0.0f ? Clamp01((y - H2) / m_fHeight) : 1.0f;
      // Falls as a square from 256 to the floor m, meeting the foot's ramp at 256. With a minimum
      // threshold of 95, halfway up (t2 = 0.5) gives 135 and t2 = 1 gives 95.
      s.alpha = (int)(((1.0f - t2) * (1.0f - t2) * (1.0f - m) + m) * 256.0f);
    }
  }
}

void CFireEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECFireEffect* t = Tuning();
  // A strip needs at least two sections, and the layers below read the tuning without further
  // tests.
  if (!t || !m_pxSections || m_pxSections->GetSize() < 2 || !transform) return;
  float d[4], world[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) world[k] = transform->position[k] - bViewInfo.position[k];
  bmVanillaMatMultiply33Vector2(d, m_mInvObjMat, world);
  float L[3];
  // A shift towards the camera in the fire's xz plane, 0.7 half-widths long.
  ScaleXZ(L, -d[0], -d[2], FIREEFFECT_SHIFT_TO_VP_DISTANCE * m_fHalfWidth);
  const int s = FadeBySize(m_nStrength256, m_fSizeOnScreen, FIREEFFECT_MIN_SIZE_ON_SCREEN, FIREEFFECT_FADE_SIZE_RANGE);

  _TBPrimVertex verts[FIREEFFECT_NUM_SECTIONS * 2];
  memset(verts, 0, sizeof verts);
  const int n = m_pxSections->GetSize();
  for (int i = 0; i < n; ++i) {
    const TSection& x = *static_cast<const TSection*>(m_pxSections->GetYoungest(i));
    const float y = x.position[1];
    const float h = m_fHeight > 0.0f ? (y > 0.0f ? y : 0.0f) / m_fHeight : 0.0f;
    // Blends from the section's own width at the base to the tuned multiple of it at full height.
    const float W = x.width * (1.0f - h) + x.width * t->widthMultiplierAtTop * h;
    float S[3];
    // This vector is at right angles to the view direction in the xz plane, so the strip turns
    // about its up axis to face the camera.
    ScaleXZ(S, -d[2], d[0], W);
    // Runs from 1 at the base through 0 at half the flame height to -1 at the top, so the foot
    // leans towards the camera and the tip away from it.
    const float lean = m_fFlameHeight != 0.0f ? 1.0f - 2.0f * y / m_fFlameHeight : -1.0f;
    _TBPrimVertex& a = verts[2 * i];
    _TBPrimVertex& b = verts[2 * i + 1];
    a.x = x.position[0] + S[0] + L[0] * lean;
    a.y = y - x.edgeOffset;
    a.z = x.position[2] + S[2] + L[2] * lean;
    // Times widthRatio, the width becomes the second noise value, so the two edges waver
    // independently.
    b.x = x.position[0] - S[0] * x.widthRatio + L[0] * lean;
    b.y = y + x.edgeOffset;
    b.z = x.position[2] - S[2] * x.widthRatio + L[2] * lean;
    a.u = 0.0f, b.u = 1.0f;
    a.v = b.v = x.v;
    // Brightness follows the square of alpha: alpha 256 gives 127 and alpha 128 gives 31.
    const unsigned char grey = Byte((((x.alpha * x.alpha) >> 8) * 127) >> 8);
    a.rgba[0] = a.rgba[1] = a.rgba[2] = grey;
    // Three factors are multiplied and shifted back by 16 bits: 127 with both others at 256 stays
    // 127.
    a.rgba[3] = Byte((x.alphaVariationA * x.alpha * s) >> 16);
    b.rgba[0] = b.rgba[1] = b.rgba[2] = 127;
    b.rgba[3] = Byte((x.alphaVariationB * x.alpha * s) >> 16);
  }
  const int count = 2 * n;

  // The flame: alpha-tested against the flickering threshold.
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetTexture(0, fAssetTexture(t->mainTexture));
  bdSetRenderStateBlock(&ms_xInitialRenderStateBlock);
  // Must come after the state block, which sets the less-than depth test.
  if (t->drawAsSkybox) bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_ALWAYS, 0);
  bdSetObjectMatrix(m_mObjMat);
  // The threshold is on a 0 to 255 scale while vertex alpha centres on 127 at full strength, hence
  // the half.
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_GREATER, (unsigned int)(int)(m_fAlphaThreshold * 0.5f));
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, (unsigned int)(t->backLayerAlpha != 0), 0);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, count);

  const float layerScroll = m_fVScroll * FIREEFFECT_LAYER_SCROLL;
  if (t->highlightTexture.resourceCrc) {
    for (int i = 0; i < count; ++i) verts[i].v -= layerScroll;
    bdSetTexture(0, fAssetTexture(t->highlightTexture));
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
    // The highlight is added over the flame with the flame's alpha test still in force.
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, count);
  }
  // The glow is not cut by the flickering threshold; this test drops just the pixels with zero
  // alpha.
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);

  if (t->glowTexture.resourceCrc && m_fSizeOnScreen > FIREEFFECT_MIN_SIZE_ON_SCREEN_GLOW) {
    int g = FadeBySize(s, m_fSizeOnScreen, FIREEFFECT_MIN_SIZE_ON_SCREEN_GLOW, FIREEFFECT_FADE_SIZE_RANGE_GLOW);
    // Squaring makes the glow fade faster than the flame: 256 becomes 65536, which the shift by 16
    // below turns back into full brightness, while 128 leaves a quarter.
    g *= g;
    for (int i = 0; i < n; ++i) {
      const TSection& x = *static_cast<const TSection*>(m_pxSections->GetYoungest(i));
      for (_TBPrimVertex* v : {&verts[2 * i], &verts[2 * i + 1]}) {
        v->v += layerScroll;
        for (int k = 0; k < 3; ++k) v->rgba[k] = Byte((int)(((long long)x.glow[k] * g) >> 16));
        // Alpha is constant here, as the fade is already in the colours.
        v->rgba[3] = 127;
      }
    }
    // Fog is turned off for the glow alone; the pop below restores the earlier setting.
    bdPushRenderState(EPSERENDERSTATE_DISTANCEFOG, 0, 0);
    bdSetTexture(0, fAssetTexture(t->glowTexture));
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, count);
    bdPopRenderState(EPSERENDERSTATE_DISTANCEFOG);
  }
  bdSetRenderState(EPSERENDERSTATE_FRAMEWRITE, 1, 0);
}
