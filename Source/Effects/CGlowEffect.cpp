// The glow (see the header).
#include "CGlowEffect.h"

#include <math.h>
#include <string.h>

#include "Game/CLoopArray.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_GlowEffect.h"

static const float TWO_PI = 6.28318531f;
// The span of on-screen size, above the tuning's minimum, over which the glow rises from nothing
// to full strength.
static const float GLOWEFFECT_FADE_SIZE_RANGE = 0.05f;

// The size holds only with 4-byte pointers because a disc carries a pointer to its colour.
static_assert(sizeof(void*) != 4 || sizeof(SNewGlowEffectDisc) == 24, "a disc is one 24-byte record");

TBRenderStateBlock CGlowEffect::ms_xRenderStateBlock;
unsigned int CGlowEffect::ms_xZeroAlphaColour = 0;

namespace {

float RandomAngle() { return TWO_PI * (float)bmVanillaRand() / 32767.0f; }

/// The square root estimated from the float's bits, refined by one Newton step.
float FastSqrt(float x) {
  if (x <= 0.0f) return 0.0f;
  unsigned int bits;
  memcpy(&bits, &x, 4);
  bits = ((bits - 0x3F800000u) >> 1) + 0x3F800000u;
  float g;
  memcpy(&g, &bits, 4);
  return (x / g + g) * 0.5f;
}

// Packs red into the top byte, then green and blue, with a fixed 127 at the bottom. Overbright
// doubles each channel up to 255: red 100, green 50 and blue 0 become 0xC864007F.
unsigned int ColourWord(const TFColour& c, bool overbright) {
  auto ch = [overbright](int v) -> unsigned int {
    v = overbright ? v * 2 : v;
    return (unsigned int)(v > 255 ? 255 : v);
  };
  return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | 127u;
}

// The low byte of the word is ignored; alpha comes separately, as it changes with each frame's
// strength, and is held to 0..255.
void SetColour(_TBPrimVertex& v, unsigned int word, int alpha) {
  v.rgba[0] = (unsigned char)(word >> 24);
  v.rgba[1] = (unsigned char)(word >> 16);
  v.rgba[2] = (unsigned char)(word >> 8);
  v.rgba[3] = (unsigned char)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

// Offset 0 is the youngest disc, and higher offsets go back in age.
SNewGlowEffectDisc* Disc(CLoopArray* ring, int youngestOffset) {
  return static_cast<SNewGlowEffectDisc*>(ring->GetYoungest(youngestOffset));
}

}  // namespace

// This is the state for the alpha pass, which comes first and doesn't blend. Render_Foreground
// changes frame writes, blending and the alpha test on top of it for the colour pass.
void CGlowEffect::InitRenderStateBlocks() {
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_FRAMEWRITE, 16, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHATEST, 1, 0);
}

// The constructor calls this, so every new glow writes the same shared values again.
void CGlowEffect::GlobalInit() {
  InitRenderStateBlocks();
  ms_xZeroAlphaColour = 0;
}

// The next colour points into the object itself, as the discs' colours do later, so a glow must
// not be copied or moved bytewise. The radii stay at -1 until ReceiveFusewireUpdate works them
// out.
CGlowEffect::CGlowEffect()
    : TGameNode<CFWorldNodeEffect>("CGlowEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_pxAlphaDiscs(nullptr),
      m_pxRGBDiscs(nullptr),
      m_xColour1(127),
      m_xColour2(127),
      m_pxNextColour(&m_xColour1),
      m_fSizeOnScreen(0.0f),
      m_unStrengthLsh16(0),
      m_fNextAlphaRotationSpeed(0.0f),
      m_fNextRGBRotationSpeed(0.0f),
      m_nAlphaAlphaThresholdToUse(0),
      m_fAlphaOrbitRadians(0.0f),
      m_fScaledRadius(-1.0f),
      m_fFinalRadius(-1.0f),
      m_fIntensity(1.0f),
      m_fStartupTimer(0.0f),
      m_boStartingUp(0),
      m_vDrawPos{0.0f, 0.0f, 0.0f, 1.0f},
      m_boDoFade(1),
      m_nNumAlphaDiscs(0),
      m_nNumRGBDiscs(1) {
  pollFlags.renderForeground = 1;
  GlobalInit();
}

CGlowEffect::~CGlowEffect() {
  delete m_pxAlphaDiscs;
  delete m_pxRGBDiscs;
}

// Parameters on the node hide the entity class completely: if they are of another type the result
// is null, with no second try. The methods that use the tuning rely on null meaning that there is
// nothing to do.
const CECGlowEffect* CGlowEffect::Tuning() const {
  return dynamic_cast<const CECGlowEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

void CGlowEffect::EffectCallback(CFWorldNodeEffect* effect, void*, EFEffectCallbackReason reason) {
  CGlowEffect* glow = dynamic_cast<CGlowEffect*>(effect);
  const CECGlowEffect* t = glow ? glow->Tuning() : nullptr;
  // A null here covers both an effect that isn't a glow and a glow without tuning.
  if (!t) return;
  if (reason == EFEFFECTCALLBACKREASON_START) {
    // The drawn position starts on the node, otherwise a loosely attached glow would drift in from
    // wherever it was last drawn.
    if (glow->transform) memcpy(glow->m_vDrawPos, glow->transform->position, sizeof glow->m_vDrawPos);
    if (glow->m_boDoFade && t->fadeInTime != 0.0f) {
      glow->m_fStartupTimer = 0.0f;
      glow->m_boStartingUp = 1;
    } else {
      glow->m_boStartingUp = 0;
    }
  } else if (reason == EFEFFECTCALLBACKREASON_SHUTDOWN) {
    // With no fade the time left is zero, and Update finishes the effect at its next step, as soon
    // as the time falls below zero.
    glow->m_fShutdownTimeRemaining = glow->m_boDoFade ? t->fadeOutTime : 0.0f;
  }
}

void CGlowEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  const CECGlowEffect* t = Tuning();
  if (!t) return;
  // A random start keeps several glows with the same tuning from circling in step.
  m_fAlphaOrbitRadians = RandomAngle();
  // The discs of a layer are drawn from one 16-vertex array: four of them (five of three vertices
  // with the top half only), and the colour layer always has room for the disc emitted into it.
  const int most = t->topHalfOnly ? GLOWEFFECT_MAX_DISCS_TOP_HALF : GLOWEFFECT_MAX_DISCS;
  // The alpha layer may be absent, but the colour layer needs at least one disc, hence the
  // different lower limits.
  m_nNumAlphaDiscs = t->numAlphaDiscs < 0 ? 0 : t->numAlphaDiscs > most ? most : t->numAlphaDiscs;
  m_nNumRGBDiscs = t->numRGBDiscs < 1 ? 1 : t->numRGBDiscs > most ? most : t->numRGBDiscs;
  if (m_nNumAlphaDiscs != t->numAlphaDiscs)
    bkPrintf("CGlowEffect: numAlphaDiscs %d is out of 0..%d, %d used\n", t->numAlphaDiscs, most, m_nNumAlphaDiscs);
  if (m_nNumRGBDiscs != t->numRGBDiscs)
    bkPrintf("CGlowEffect: numRGBDiscs %d is out of 1..%d, %d used\n", t->numRGBDiscs, most, m_nNumRGBDiscs);
  // The first pass may come again, so rings from an earlier one are freed before new ones are
  // made.
  delete m_pxAlphaDiscs;
  delete m_pxRGBDiscs;
  // A null alpha ring is more than an empty one: PlotDiscs and Render_Foreground take it as the
  // sign that the colour discs must carry the strength themselves and blend additively.
  m_pxAlphaDiscs = m_nNumAlphaDiscs > 0
                       ? new ("File", 0, 0x1001) CLoopArray(sizeof(SNewGlowEffectDisc), m_nNumAlphaDiscs, "alpha discs")
                       : nullptr;
  m_pxRGBDiscs = new ("File", 0, 0x1001) CLoopArray(sizeof(SNewGlowEffectDisc), m_nNumRGBDiscs, "rgb discs");
  if (m_pxAlphaDiscs) InitDiscs(m_pxAlphaDiscs, m_fAlphaOrbitRadians, 0);
  // The colour discs trail the alpha discs by a fixed angle, or each slot gets its own random one.
  if (m_pxRGBDiscs) InitDiscs(m_pxRGBDiscs, m_fAlphaOrbitRadians - t->orbitOffset, t->randomOrbitOffsets);
  callback = EffectCallback;
  callbackContext = nullptr;
  if (transform) memcpy(m_vDrawPos, transform->position, sizeof m_vDrawPos);
  // This must come last, as it empties both rings and emits the first disc into each, so the rings
  // and their orbit angles have to exist.
  ReceiveFusewireUpdate();
}

// Works out again all that depends on the tuning or on the node's scale, then restarts the discs
// so that none goes on with old speeds.
void CGlowEffect::ReceiveFusewireUpdate() {
  const CECGlowEffect* t = Tuning();
  if (!t) return;
  m_fNextAlphaRotationSpeed = t->alphaRotationSpeed;
  m_fNextRGBRotationSpeed = t->rgbRotationSpeed;
  m_nAlphaAlphaThresholdToUse = 2 * t->alphaAlphaThreshold;
  // A radiating alpha layer needs a threshold above zero, because that is also what makes
  // Render_Foreground wipe the quad's alpha before the discs are drawn.
  if (t->alphaRadiationSpeed != 0.0f && m_nAlphaAlphaThresholdToUse < 2) m_nAlphaAlphaThresholdToUse = 2;
  // The glow is a flat quad with a single radius, so the largest of the three scales counts: (1,
  // 3, 2) gives 3.
  float scale = 1.0f;
  if (transform) {
    scale = transform->scale[0];
    if (transform->scale[1] > scale) scale = transform->scale[1];
    if (transform->scale[2] > scale) scale = transform->scale[2];
  }
  m_fScaledRadius = m_fFinalRadius = t->radius * scale;
  m_xColour1 = ColourWord(t->colour1, t->overbright != 0);
  m_xColour2 = ColourWord(t->colour2, t->overbright != 0);
  if (t->useColour2) {
    // The call is made only to step the generator; one bit of its state then decides which colour
    // comes first.
    bmVanillaRand();
    m_pxNextColour = (bHoldRand & 0x10000u) ? &m_xColour1 : &m_xColour2;
  } else {
    m_pxNextColour = &m_xColour1;
  }
  // A single burst has no shutdown phase, since UpdateDiscs ends it when a disc has run its
  // course.
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, !t->singleBurst);
  // The bounds use m_fScaledRadius, so they must come after it is set above.
  CalculateBounds();
  RestartDiscs();
  // Only a glow that never ends may pause out of sight. The others need Update to reach their end.
  if (!t->singleBurst && Flag(FEFFECTFLAG_NEVERENDING)) nodeFlags.pauseWhenNotVisible = 1;
}

// Leaves exactly one fresh disc in each ring. A ring that doesn't radiate keeps that single disc,
// because UpdateDiscs emits more only while radiating.
void CGlowEffect::RestartDiscs() {
  const CECGlowEffect* t = Tuning();
  if (!t) return;
  if (m_pxAlphaDiscs) {
    m_pxAlphaDiscs->DiscardOldest(m_pxAlphaDiscs->GetSize());
    EmitDisc(m_pxAlphaDiscs, t->alphaRadiationSpeed > 0.0f, t->alphaRadiationMinRadius);
  }
  if (m_pxRGBDiscs) {
    m_pxRGBDiscs->DiscardOldest(m_pxRGBDiscs->GetSize());
    EmitDisc(m_pxRGBDiscs, t->rgbRadiationSpeed > 0.0f, t->rgbRadiationMinRadius);
  }
}

// Goes through the raw storage rather than the ring's accessors because the ring holds no discs
// yet. EmitDisc sets the other fields but doesn't write the orbit angle itself, so that has to be
// set here.
void CGlowEffect::InitDiscs(CLoopArray* ring, float orbitRadians, int randomOrbits) {
  for (int i = 0; i < ring->m_totalArraySize; ++i) {
    SNewGlowEffectDisc* d = reinterpret_cast<SNewGlowEffectDisc*>(static_cast<unsigned char*>(ring->m_items) + i * ring->m_itemSize);
    d->m_fRadians = RandomAngle();
    d->m_fOrbitRadians = randomOrbits ? RandomAngle() : orbitRadians;
    d->m_pxColour = nullptr;
  }
}

SNewGlowEffectDisc* CGlowEffect::EmitDisc(CLoopArray* ring, int radiate, float minRadius) {
  const CECGlowEffect* t = Tuning();
  SNewGlowEffectDisc* d = static_cast<SNewGlowEffectDisc*>(ring->GetNew(1));
  if (!d || !t) return d;
  d->m_fRadiationProgress = 0.0f;
  // The multiplier scales the texture coordinates, so a larger one makes a smaller image: a
  // minimum radius of 0.25 gives 4, and the disc starts at a quarter of its size. The zero test
  // avoids the division.
  d->m_fUVMultiplier = radiate && minRadius != 0.0f ? 1.0f / minRadius : 1.0f;
  d->m_fRadians = RandomAngle();
  float* next;
  if (ring == m_pxRGBDiscs) {
    // The disc keeps a pointer and not a copy, so a change to the glow's colour shows at once on
    // the discs already out.
    d->m_pxColour = m_pxNextColour;
    if (t->useColour2) m_pxNextColour = m_pxNextColour == &m_xColour1 ? &m_xColour2 : &m_xColour1;
    next = &m_fNextRGBRotationSpeed;
  } else {
    d->m_pxColour = nullptr;
    next = &m_fNextAlphaRotationSpeed;
  }
  d->m_fRotationSpeed = *next;
  // The sign is flipped for the next disc, not this one, so neighbouring discs turn in opposite
  // directions. Each ring has its own next speed and the two don't disturb each other.
  if (t->alternateRotations) *next = -*next;
  return d;
}

void CGlowEffect::Reset() {
  CFWorldNodeEffect::Reset();
  RestartDiscs();
  m_boStartingUp = 0;
  // A size of zero gives zero strength, so nothing shows until TestVisibility has measured the
  // glow again.
  m_fSizeOnScreen = 0.0f;
}

// A scaled radius of 100 gives a box of 70 to each side of the node and a sphere of 70.
int CGlowEffect::CalculateBounds() {
  const float r = m_fScaledRadius * 0.7f;
  bounds.min[0] = bounds.min[1] = bounds.min[2] = -r;
  bounds.max[0] = bounds.max[1] = bounds.max[2] = r;
  boundingRadius = r;
  return 1;
}

// Besides answering, this stores the on-screen size from which Render_Foreground takes the
// strength, so it must run before the glow is drawn.
bool CGlowEffect::TestVisibility(const CFFrustum*, const TFRoomViewInfo*) {
  const CECGlowEffect* t = Tuning();
  if (!t || !transform) return false;
  float d = 0.0f;
  for (int k = 0; k < 3; ++k) d += (transform->position[k] - bViewInfo.position[k]) * bViewInfo.invRotMatrix[2][k];
  const float q = bViewInfo.xFovSin * d;
  // The floor guards against dividing by zero. It also gives a glow at or behind the camera a huge
  // size, so such a glow passes the size test and is left to the sphere test.
  m_fSizeOnScreen = m_fScaledRadius / (q > 1e-8f ? q : 1e-8f);
  if (m_fSizeOnScreen < t->minSizeOnScreen) return false;
  return bdTestSphereVisibility(transform->position, boundingRadius) != 0;
}

// The argument is a pointer to a float that scales the alpha in PlotDiscs; null sets it to zero,
// which makes the discs fully transparent.
int CGlowEffect::UserFunction4(void* params) {
  m_fIntensity = params ? *static_cast<float*>(params) : 0.0f;
  return 1;
}

void CGlowEffect::Update() {
  const CECGlowEffect* t = Tuning();
  if (Flag(FEFFECTFLAG_FINISHED) || !t) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float dt = CFSystem::deltaTSeconds;
  // Both are needed: without a radius the angle has no effect, and without a speed it doesn't
  // change.
  const bool orbits = t->orbitSpeed != 0.0f && t->orbitRadius != 0.0f;
  float step = 0.0f;
  if (orbits) {
    step = dt * t->orbitSpeed;
    // The alpha discs can go either way, but UpdateDiscs always subtracts the step for the colour
    // discs, so a contrary orbit makes the two layers circle against each other.
    m_fAlphaOrbitRadians += t->contraryOrbit ? step : -step;
  }
  if (m_pxAlphaDiscs && (t->alphaRotationSpeed != 0.0f || t->alphaRadiationSpeed != 0.0f || orbits))
    UpdateDiscs(m_pxAlphaDiscs, t->alphaRotationSpeed, t->alphaRadiationSpeed, t->alphaRadiationMinRadius, m_fAlphaOrbitRadians,
                m_nNumAlphaDiscs);
  if (m_pxRGBDiscs && (t->rgbRotationSpeed != 0.0f || t->rgbRadiationSpeed != 0.0f || orbits))
    UpdateDiscs(m_pxRGBDiscs, t->rgbRotationSpeed, t->rgbRadiationSpeed, t->rgbRadiationMinRadius, step, m_nNumRGBDiscs);
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
    m_fShutdownTimeRemaining -= dt;
    // The flag goes up only below zero, so a fade that lands exactly on zero lasts one more
    // update.
    if (m_fShutdownTimeRemaining < 0.0f) SetFlag(FEFFECTFLAG_FINISHED, 1);
  } else if (m_boStartingUp) {
    m_fStartupTimer += dt;
    if (m_fStartupTimer > t->fadeInTime) m_boStartingUp = 0;
  }
  CFWorldNodeEffect::Update();
}

// The orbit argument differs by ring: for the alpha discs it is the angle itself, shared by all,
// and for the colour discs it is the step to subtract, since each may have its own angle.
void CGlowEffect::UpdateDiscs(CLoopArray* ring, float rotationSpeed, float radiationSpeed, float minRadius, float orbit, int ringSize) {
  const CECGlowEffect* t = Tuning();
  const float dt = CFSystem::deltaTSeconds;
  const int n = ring->GetSize();
  for (int i = 0; i < n; ++i) {
    SNewGlowEffectDisc* d = Disc(ring, i);
    if (rotationSpeed != 0.0f) d->m_fRadians += d->m_fRotationSpeed * dt;
    if (ring == m_pxAlphaDiscs)
      d->m_fOrbitRadians = orbit;
    else
      d->m_fOrbitRadians -= orbit;
    if (radiationSpeed == 0.0f) continue;
    // Progress runs from 0 to 1, so a disc lasts 1 / radiationSpeed seconds: two seconds at 0.5.
    d->m_fRadiationProgress += dt * radiationSpeed;
    if (d->m_fRadiationProgress >= 1.0f) {
      // In a single burst the first disc to run its course ends the whole effect, and nothing is
      // emitted in its place.
      if (t->singleBurst) {
        SetFlag(FEFFECTFLAG_FINISHED, 1);
        return;
      }
      // The discs behind this one are older and go with it: with four discs and i at 2, two are
      // dropped. The loop must stop here because the ring has changed under it.
      ring->DiscardOldest(n - i);
      // A ring is refilled as soon as it runs empty, so a radiating glow doesn't go out between
      // discs.
      if (ring->GetSize() == 0) EmitDisc(ring, 1, minRadius);
      return;
    }
    // The growth is fast at first and slows down: at half the time e is already 0.75. With a
    // minimum radius of 0.25 the multiplier falls from 4 to 1.1875 by then, and ends at 0.25.
    const float p = 1.0f - d->m_fRadiationProgress, e = 1.0f - p * p;
    const float inv = minRadius != 0.0f ? 1.0f / minRadius : 1.0f;
    d->m_fUVMultiplier = inv * (1.0f - e) + minRadius * e;
    // The youngest disc decides when the next one follows: in a ring of four, once its multiplier
    // is below 3. With one disc the limit is zero, and the next comes only when the ring has
    // emptied.
    if (i == 0 && d->m_fUVMultiplier < (float)(ringSize - 1)) EmitDisc(ring, 1, minRadius);
  }
}

// Fills the array from the oldest disc to the youngest and returns the number of vertices written.
// All discs share the same corner points; spin, size and orbit exist only in their texture
// coordinates. m_unStrengthLsh16 must have been set for this frame.
int CGlowEffect::PlotDiscs(_TBPrimVertex* verts, CLoopArray* ring, float range, const float points[4][3]) {
  const CECGlowEffect* t = Tuning();
  const unsigned int strength = m_unStrengthLsh16;
  int a;
  if (!m_pxAlphaDiscs) {
    // Strength is in 1/65536ths. Full strength gives 127, half gives (32768 >> 9) - 1 = 63, and
    // the lowest values would give -1 and are raised to 0.
    a = strength == 65536u ? 127 : (int)(strength >> 9) - 1;
    if (a < 0) a = 0;
  } else if (ring == m_pxAlphaDiscs) {
    a = (int)((t->colour1.a * strength) >> 16);
  } else {
    // With an alpha layer the strength has already gone into the alpha discs, so the colour discs
    // don't apply it a second time.
    a = 127;
  }
  a = (int)((float)a * m_fIntensity);
  const bool ownAlpha = ring == m_pxAlphaDiscs && t->alphaRadiationSpeed > 0.0f && t->rgbRadiationSpeed > 0.0f;
  const bool top = t->topHalfOnly != 0;
  const int perDisc = top ? 3 : 4;
  int written = 0;
  const int n = ring->GetSize();
  for (int i = 0; i < n && written + perDisc <= GLOWEFFECT_NUM_VERTS; ++i) {
    const SNewGlowEffectDisc* disc = static_cast<const SNewGlowEffectDisc*>(ring->GetOldest(i));
    const float d = range * disc->m_fUVMultiplier;
    const float th = disc->m_fRadians;
    const float s = th == 0.0f ? 0.0f : bmVanillaSinApprox(th) * d;
    const float c = th == 0.0f ? -d : -bmVanillaCosApprox(th) * d;
    float cu = 0.5f, cv = 0.5f;
    if (t->orbitRadius != 0.0f) {
      // The centre of the lookup circles the middle of the texture: an orbit radius of 0.1 keeps
      // both coordinates between 0.4 and 0.6.
      const float phi = disc->m_fOrbitRadians - th;
      cu = bmVanillaCosApprox(phi) * t->orbitRadius + 0.5f;
      cv = bmVanillaSinApprox(phi) * t->orbitRadius + 0.5f;
    }
    unsigned int word = 0x7F7F7F7Fu;
    int alpha = a;
    if (disc->m_pxColour) {
      word = *disc->m_pxColour;
    } else if (ownAlpha) {
      const float m = disc->m_fUVMultiplier;
      if (m >= 1.0f) {
        // A disc has its full alpha when emitted and none once its multiplier is down to 1. With a
        // minimum radius of 0.25 the span is 3, so at 2.5 f is 0.5 and three quarters are left. A
        // minimum of 1 has no span and would divide by zero.
        const float span = 1.0f / t->alphaRadiationMinRadius - 1.0f;
        const float f = span != 0.0f ? 1.0f - (m - 1.0f) / span : 0.0f;
        alpha = (int)(m_fIntensity * (float)(((unsigned int)((1.0f - f * f) * t->colour1.a) * strength) >> 16));
      } else {
        alpha = 0;
      }
    }
    // The order must match the corners built in Render_Foreground: left, top, bottom, right.
    const float uv[4][2] = {{cu - s, cv - c}, {cu - c, cv + s}, {cu + c, cv - s}, {cu + s, cv + c}};
    for (int p = 0; p < 4; ++p) {
      if (top && p == 2) continue;  // the bottom point
      _TBPrimVertex& v = verts[written++];
      memset(&v, 0, sizeof v);
      v.x = points[p][0], v.y = points[p][1], v.z = points[p][2];
      v.u = uv[p][0], v.v = uv[p][1];
      // With the top half only, the left and right points are transparent, so the glow fades to
      // nothing along the line where it is cut.
      SetColour(v, word, top && (p == 0 || p == 3) ? 0 : alpha);
    }
  }
  return written;
}

void CGlowEffect::DrawPass(_TBPrimVertex* verts, int count) {
  const CECGlowEffect* t = Tuning();
  if (count > 0) bdDrawPrimitive(t->topHalfOnly ? BDPRIMTYPE_TRIANGLESTRIP : BDPRIMTYPE_QUADLIST, verts, count);
}

void CGlowEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECGlowEffect* t = Tuning();
  if (!t || !transform || !m_pxRGBDiscs) return;
  const float* node = transform->position;
  // Below 1 the glow trails its node, closing that share of the gap each time it is drawn.
  if (t->attachmentTightness == 1.0f) {
    memcpy(m_vDrawPos, node, 3 * sizeof(float));
  } else {
    float to[4] = {node[0], node[1], node[2], 1.0f};
    bmVanillaVectorLerp(m_vDrawPos, m_vDrawPos, to, t->attachmentTightness);
    float v[3] = {m_vDrawPos[0] - node[0], m_vDrawPos[1] - node[1], m_vDrawPos[2] - node[2]};
    const float L = FastSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), most = t->radius * 0.5f;
    // The lag is capped at half the tuning's radius: with a radius of 100, a glow 80 behind is
    // pulled in to about 50.
    if (L > most && L > 0.0f)
      for (int k = 0; k < 3; ++k) m_vDrawPos[k] = node[k] + v[k] * most / L;
  }
  m_vDrawPos[3] = 1.0f;

  const float m = m_fSizeOnScreen - t->minSizeOnScreen;
  // The strength grows with the size beyond the minimum: 0.025 above it gives half, 32768. As
  // TestVisibility drops the glow below that minimum, it has faded out by then and doesn't pop.
  unsigned int strength = m > GLOWEFFECT_FADE_SIZE_RANGE ? 65536u : (unsigned int)(int)(m / GLOWEFFECT_FADE_SIZE_RANGE * 65536.0f);
  if (m < 0.0f) strength = 0;
  if (!t->singleBurst) {
    if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
      // Without a fade-out the glow disappears at once, which also keeps the division below from
      // being by zero.
      if (t->fadeOutTime == 0.0f) return;
      const float f = m_fShutdownTimeRemaining / t->fadeOutTime;
      // The time left can already be below zero after the last update, so the share is held at
      // zero before it is turned into an unsigned value.
      strength = (unsigned int)(int)((float)strength * (f < 0.0f ? 0.0f : f));
    } else if (m_boStartingUp && t->fadeInTime != 0.0f) {
      strength = (unsigned int)(int)((float)strength * (m_fStartupTimer / t->fadeInTime));
    }
  }
  m_unStrengthLsh16 = strength;

  float o[3] = {0.0f, 0.0f, 0.0f};
  m_fFinalRadius = m_fScaledRadius;
  // The quad is shifted along the line from the camera and resized to look the same size: at a
  // distance of 200, an offset of -20 brings it nearer and shrinks it to 0.9.
  if (t->depthOffset != 0.0f) {
    const float v[3] = {m_vDrawPos[0] - bViewInfo.position[0], m_vDrawPos[1] - bViewInfo.position[1], m_vDrawPos[2] - bViewInfo.position[2]};
    const float L = FastSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (L > 0.0f) {
      for (int k = 0; k < 3; ++k) o[k] = v[k] * t->depthOffset / L;
      m_fFinalRadius = m_fScaledRadius * (1.0f + t->depthOffset / L);
    }
  }
  // An orbiting image needs room, so a radius of 0.1 enlarges the quad 1.2 times. The same factor
  // goes into range below, which keeps the image itself at its size.
  const float h = m_fFinalRadius * (2.0f * t->orbitRadius + 1.0f);
  const float* right = bViewInfo.invRotMatrix[0];
  const float* up = bViewInfo.invRotMatrix[1];
  float points[4][3];
  // The corners lie on the camera's own right and up axes, so the glow always faces the viewer.
  for (int k = 0; k < 3; ++k) {
    const float P = m_vDrawPos[k] + o[k];
    points[0][k] = P - h * right[k];
    points[1][k] = P + h * up[k];
    points[2][k] = P - h * up[k];
    points[3][k] = P + h * right[k];
  }
  const float range = (2.0f * t->orbitRadius + 1.0f) * 0.70710677f;

  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  bdSetTexture(0, fAssetTexture(t->texture));
  _TBPrimVertex verts[GLOWEFFECT_NUM_VERTS];
  if (m_pxAlphaDiscs) {
    // With a threshold set, pixels that fail the test keep the alpha they had. The quad is
    // therefore first covered with alpha 0, so that only the discs' own alpha is left in it.
    if (m_nAlphaAlphaThresholdToUse != 0) {
      _TBPrimVertex clear[4];
      const int order[4] = {0, 1, 2, 3};
      for (int i = 0; i < 4; ++i) {
        memset(&clear[i], 0, sizeof clear[i]);
        clear[i].x = points[order[i]][0], clear[i].y = points[order[i]][1], clear[i].z = points[order[i]][2];
        SetColour(clear[i], ms_xZeroAlphaColour, 0);
      }
      bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, clear, 4);
    }
    if (m_pxAlphaDiscs->GetSize() > 0) {
      bdSetRenderState(BDRENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_GREATEREQUAL, (unsigned int)m_nAlphaAlphaThresholdToUse);
      DrawPass(verts, PlotDiscs(verts, m_pxAlphaDiscs, range, points));
    }
  }
  // The colour pass must follow the alpha pass, because with an alpha layer its blending builds on
  // what that pass has written. The choice of blend mode goes with the choice of alpha in
  // PlotDiscs.
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 14, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, m_pxAlphaDiscs ? EPSEALPHABLENDMODE_INVERSEADDITIVE : EPSEALPHABLENDMODE_ADDITIVE, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_GREATEREQUAL, (unsigned int)(2 * t->rgbAlphaThreshold));
  DrawPass(verts, PlotDiscs(verts, m_pxRGBDiscs, range, points));
  // These states were changed after the block was set, so they are set again here and don't carry
  // over into whatever is drawn next.
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 7, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
}
