// The spline particle system (see the header).
#include "CFxSplineParticleSystem.h"

#include <math.h>

#include "Game/UtilSaveStream.h"
#include "Graphics.h"
#include "LevelObjects/CSplineBase.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_SplineParticleEffect.h"

// --- Tuning ---
static const float SPLINE_PARTICLE_DENSITY_LENGTH = 1000.0f;  // density counts spawn points per this length
// The bounds set in PostLoadFixup are a cube of half side r, and its corners lie r times this from
// the centre; r = 100 gives a bounding radius of about 173.2.
static const float SPLINE_PARTICLE_SQRT3 = 1.7320508f;

// Identity until the first system is constructed; the constructor then fills it in for everyone
// that shares it.
TBMatrix CFxSplineParticleSystem::ms_mOrient = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

namespace {

// A draw of 0 gives -1 and a draw of 32767 gives 1, so the result scales a symmetric offset.
float RandomSigned() { return (float)bmVanillaRand() * 2.0f / 32767.0f - 1.0f; }

}  // namespace

CFxSplineParticleSystem::CFxSplineParticleSystem()
    : TGameNode<CFWorldNodeParticleSystem>("CFxSplineParticleSystem", kGameFamilyEffect),
      m_pxSpline(nullptr),
      m_pxMe(this),
      m_fSpawnDist(0.0f),
      m_fSpawnInterval(0.0f),
      m_nNumIntervalsAlongSpline(0),
      m_boDecals(0) {
  // Each construction writes the same quarter turn into the shared matrix, so later ones change
  // nothing.
  bmVanillaMatXRotation(ms_mOrient, 1.5707964f);
}

CFxSplineParticleSystem::~CFxSplineParticleSystem() {}

// The node's own parameters win over its entity class. A block of another type fails the cast and
// falls through to the class, and the result may be null, which callers test.
const CECSplineParticleEffect* CFxSplineParticleSystem::SplineTuning() const {
  if (const CECSplineParticleEffect* p = dynamic_cast<const CECSplineParticleEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<const CECSplineParticleEffect*>(entityClass) : nullptr;
}

// Code that reads the spline's length or a point on it relies on this having returned true.
bool CFxSplineParticleSystem::HasPath() const { return m_pxSpline && m_pxSpline->length > 0.0f; }

void CFxSplineParticleSystem::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeParticleSystem::PostLoadFixup(world, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  const CECSplineParticleEffect* t = SplineTuning();
  if (!t) return;
  // A missing node and a node of another kind both end up null here, which HasPath then rejects.
  m_pxSpline = dynamic_cast<CSplineBase*>(t->spline.nodePtr);
  m_fSpawnDist = 0.0f;
  // Installed before the path is tested, because the callback also flattens the motion of decals
  // when there is no spline to follow.
  addParticleCallback = ParticleAddedCallbackStatic;
  addParticleCallbackContext = nullptr;
  if (!HasPath()) {
    // Without a path to follow the particles are born at the emitter, as a plain system's are.
    bkPrintf("CFxSplineParticleSystem: *** WARNING node 0x%08x: %s; particles are born at the emitter\n", crc,
             m_pxSpline ? "its spline has no length" : "its spline is not found");
    m_fSpawnInterval = 0.0f;
    m_nNumIntervalsAlongSpline = 0;
    return;
  }
  const float length = m_pxSpline->length;
  // With no density the particles share the spline evenly: 50 particles on a length of 2000 are
  // born 40 apart.
  if (t->particleDensity == 0.0f) {
    m_nNumIntervalsAlongSpline = noofParticles;
    m_fSpawnInterval = noofParticles > 0 ? length / (float)noofParticles : 0.0f;
  } else {
    m_fSpawnInterval = SPLINE_PARTICLE_DENSITY_LENGTH / t->particleDensity;
  }
  // A spacing that is not a positive finite length would never pass the spline's end.
  if (!(m_fSpawnInterval > 0.0f) || !isfinite(m_fSpawnInterval)) {
    // The negated comparison also brings a NaN here, along with zero, negative and infinite
    // spacings.
    bkPrintf("CFxSplineParticleSystem: *** WARNING node 0x%08x: a spawn spacing of %g is taken as the spline's length\n",
             crc, (double)m_fSpawnInterval);
    m_fSpawnInterval = length;
    // With a single interval the random pick is k = 0 each time.
    m_nNumIntervalsAlongSpline = 1;
  } else if (t->particleDensity != 0.0f) {
    // The extra one counts the point at distance 0. A density of 4 gives a spacing of 250, and a
    // length of 2000 then has 8 + 1 = 9 points, from 0 to 2000.
    m_nNumIntervalsAlongSpline = (int)(length / m_fSpawnInterval) + 1;
  }
  if (m_pxSpline->transform && nextTransform) {
    const _TFBoundingBox& b = m_pxSpline->bounds;
    const float c[3] = {(b.xMin + b.xMax) * 0.5f, (b.yMin + b.yMax) * 0.5f, (b.zMin + b.zMax) * 0.5f};
    // The spline's bounds are relative to its transform, so its position is added to bring the
    // centre into the world.
    for (int i = 0; i < 3; ++i) nextTransform->position[i] = c[i] + m_pxSpline->transform->position[i];
    nextTransform->flags.allFlags |= FTRANSFORMFLAG_DIRTYTRANSFORM;
    const float d[3] = {c[0] - b.xMin, c[1] - b.yMin, c[2] - b.zMin};
    // Half the box diagonal plus the radius the node had before, which leaves room for particles
    // born off the curve. Half sizes of 300, 0 and 400 with a radius of 50 give r = 550.
    const float r = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + boundingRadius;
    bounds.xMin = bounds.yMin = bounds.zMin = -r;
    bounds.xMax = bounds.yMax = bounds.zMax = r;
    boundingRadius = r * SPLINE_PARTICLE_SQRT3;
    Teleport();
  }
}

void CFxSplineParticleSystem::Update() { CFWorldNodeParticleSystem::Update(); }

// Writes one 32-bit word, which UserFunction2 reads back; the two must keep the same layout or the
// records that follow go out of step.
int CFxSplineParticleSystem::UserFunction1(void*) {
  if (g_ppSaveDataPos) UtilWriteUint32(g_ppSaveDataPos, nodeFlags.allFlags);
  return 0;
}

int CFxSplineParticleSystem::UserFunction2(void*) {
  if (!g_ppSaveDataPos) return 0;
  // The size asked for is that of the single word read below. Testing first leaves the node's
  // flags untouched when the record is short.
  if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
    bkPrintf("CFxSplineParticleSystem: *** WARNING node 0x%08x: its save record is cut short; not read\n", crc);
    return 0;
  }
  unsigned int flags = 0;
  UtilReadUint32(g_ppSaveDataPos, &flags);
  nodeFlags.allFlags = flags;
  return 0;
}

// Needs no context, since the system passed in is the object itself; a system of another type is
// ignored.
void CFxSplineParticleSystem::ParticleAddedCallbackStatic(CFWorldNodeParticleSystem* system, _TFParticle* particle, void*) {
  if (CFxSplineParticleSystem* s = dynamic_cast<CFxSplineParticleSystem*>(system)) s->ParticleAddedCallback(particle);
}

// Uses the distance chosen by the previous call and then picks the next one, so the first particle
// after loading is born at distance 0.
void CFxSplineParticleSystem::ParticleAddedCallback(_TFParticle* particle) {
  const CECSplineParticleEffect* t = SplineTuning();
  if (!t) return;
  // Decals lie flat, so their vertical speed is dropped and they stay at the height they were born
  // at.
  if (t->drawAsDecals) particle->velocityPerSecond[1] = 0.0f;
  particle->flags &= (unsigned char)~FPARTICLEFLAG_NEWPARTICLE;
  if (!HasPath() || !transform) return;
  float P[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  m_pxSpline->GetPointOnCurveFromDistance(m_fSpawnDist, P, 1, 0);
  // Swaps the emitter's position for the spline point but keeps the particle's own offset: born at
  // 103 with the emitter at 100, it moves to 503 for a point at 500.
  for (int i = 0; i < 3; ++i) particle->position[i] += P[i] - transform->position[i];
  for (int i = 0; i < 3; ++i) particle->position[i] += RandomSigned() * t->randomOffset[i];
  if (!t->randomPoint) {
    m_fSpawnDist += m_fSpawnInterval;
  } else {
    // The test for zero guards the modulo, as a system with no particles and no density has no
    // intervals.
    const int k = m_nNumIntervalsAlongSpline ? bmVanillaRand() % m_nNumIntervalsAlongSpline : 0;
    // Exact spacing jumps to one of the interval points, otherwise the distance moves on by one or
    // more intervals. With a spacing of 250 and k = 3, the first gives 750 and the second goes
    // from 500 to 1500.
    if (t->exactSpacing)
      m_fSpawnDist = m_fSpawnInterval * (float)k;
    else
      m_fSpawnDist += m_fSpawnInterval * (float)(k + 1);
  }
  // HasPath has ensured a length above zero, without which the subtracting loop below would not
  // end.
  const float length = m_pxSpline->length;
  // Exact spacing restarts at 0 so that every lap uses the same points; otherwise the overshoot
  // carries over. At 1200 on a length of 1000 the next distance is 0 or 200.
  if (m_fSpawnDist > length && t->exactSpacing) {
    m_fSpawnDist = 0.0f;
  } else {
    while (m_fSpawnDist > length) m_fSpawnDist -= length;
  }
}

void CFxSplineParticleSystem::Render_Foreground(TFRoomViewInfo* roomView) {
  const CECSplineParticleEffect* t = SplineTuning();
  if (!t || !t->drawAsDecals) {
    CFWorldNodeParticleSystem::Render_Foreground(roomView);
    return;
  }
  if (particles) DrawDecals(t);
}

// Fills the world's shared vertex buffer with one quad per living particle. Once the lock
// succeeds, each way out must unlock it, even with nothing to draw.
void CFxSplineParticleSystem::DrawDecals(const CECSplineParticleEffect* t) {
  _TBTexture* texture = fAssetTexture(t->texture);
  if (texture) {
    int frames = 0;
    bdGetTextureInfo(texture, nullptr, nullptr, nullptr, &frames, nullptr);
    if (frames > 1) bdSetTextureFrameByTime(texture, (int)(timeRunningSeconds * 1000.0f));
  }
  bdSetTexture(0, texture);
  bdSetIdentityObjectMatrix();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world) return;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  const bool single = (particleFlags & FPARTICLESYSTEMFLAG_SINGLECOLOUR) != 0;
  const int frames = t->textureFrames > 0 && t->textureFrames <= 16 ? t->textureFrames : 1;
  // With one frame there is no table, and the quads keep the texture coordinates they were plotted
  // with.
  const TFParticleUV* table = frames > 1 ? particleUVs[frames] : nullptr;
  const TFColour& s = t->startColour;
  const TFColour& e = t->endColour;
  int written = 0;
  // A quad is written whole or not at all: room for 10 vertices draws two particles and drops the
  // rest.
  for (int i = 0; i < noofParticles && available - written >= 4; ++i) {
    _TFParticle* p = &particles[i];
    if (!(p->life > 0.0f)) continue;
    // Life counts down from startLife. Fading out takes precedence when a short life makes both
    // fades overlap, and since life is above zero here, fadingOut also implies a non-zero divisor.
    const bool fadingOut = p->life < t->particleFadeOut, fadingIn = !fadingOut && p->life + t->particleFadeIn > p->startLife;
    int r, g, b, a;
    if (!single) {
      // Runs from 1 at birth to 0 at death, blending the start colour into the end colour.
      const float f = p->startLife > 0.0f ? p->life / p->startLife : 0.0f;
      float alpha = (float)s.a * f + (float)e.a * (1.0f - f);
      if (fadingOut) alpha *= p->life / t->particleFadeOut;
      if (fadingIn) alpha *= (p->startLife - p->life) / t->particleFadeIn;
      r = (int)((float)s.r * f + (float)e.r * (1.0f - f));
      g = (int)((float)s.g * f + (float)e.g * (1.0f - f));
      b = (int)((float)s.b * f + (float)e.b * (1.0f - f));
      a = (int)alpha;
    } else {
      // The fade as a fraction of 256: half way through, k is 128, and a start alpha of 100
      // becomes 50. The end colour plays no part in this branch.
      const int k = fadingOut ? (int)(p->life * 256.0f / t->particleFadeOut)
                    : fadingIn ? (int)((p->startLife - p->life) * 256.0f / t->particleFadeIn)
                               : 256;
      r = s.r, g = s.g, b = s.b, a = (s.a * k) >> 8;
    }
    _TBPrimVertex* v = verts + written;
    UtilPlotRotatedQuad3D(p->position, ms_mOrient, p->size, p->angle, 0, 0, r, g, b, a, v);
    if (table) {
      // The frame follows age: with 4 frames and a quarter of the life left, 0.75 * 4 selects
      // frame 3.
      if (!t->randomFirstFrame && p->startLife > 0.0f) p->texFrame = (signed char)((1.0f - p->life / p->startLife) * (float)frames);
      int f = p->texFrame;
      if (f < 0) f = 0;
      if (f >= frames) f = frames - 1;
      const TFParticleUV& uv = table[f];
      v[0].u = uv.uMax, v[0].v = uv.vMax;
      v[1].u = uv.uMax, v[1].v = uv.vMin;
      v[2].u = uv.uMin, v[2].v = uv.vMax;
      v[3].u = uv.uMin, v[3].v = uv.vMin;
    }
    written += 4;
  }
  static char label[] = "ParticleDecal";
  if (!written) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_QUADLIST, label);
    return;
  }
  // The node's own state block replaces the defaults below, and a node flagged to leave render
  // states alone gets neither.
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, 0, 0);
    // Without depth writes, overlapping decals blend instead of hiding one another.
    bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, t->alphaBlendMode == EPSEALPHABLENDMODE_NONE ? 0 : 1, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  }
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, label);
}
