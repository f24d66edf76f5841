// The cloud particle effect (see the header).
#include "CCloudParticleEffect.h"

#include <string.h>

#include "Graphics.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/scalar.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_CloudParticleEffect.h"

// Expands to the argument list of the tagged operator new, hence the commas.
#define CLOUD_FLAGS_TAG "File", 0, 0x1001

// --- Tuning ---
static const unsigned int CLOUD_ALPHATEST = 5;  // greater than the reference
static const unsigned int CLOUD_ALPHATEST_GEQUAL = 4;
static const unsigned int CLOUD_ALPHATEST_ALWAYS = 7;
static const float fFognear = 0.0f;
static const float fFogfar = 1.0f;
static const unsigned int zAlphaThreshold = 125;
// Texture-coordinate units per unit of outlineThickness.
static const float CLOUD_OUTLINE_THICKNESS_SCALE = 0.03f;

TBRenderStateBlock CCloudParticleEffect::ms_xRenderStateBlock;
// One buffer shared by all clouds, so its contents hold for a single Render_Foreground call. Half
// of the room is for the sprites and half for the copies that DrawLoopyLines appends.
_TBPrimVertex CCloudParticleEffect::ms_axVerts[8 * CLOUD_MAX_SPRITES];

namespace {

/// The display's fog range and colour, kept over a pass that draws fully fogged in a flat colour.
struct KeptFog {
  float nearDist, farDist;
  GXColor colour;
  // Has to be constructed before the fog is changed. Nothing is put back on destruction, so
  // Restore must be called explicitly.
  KeptFog() : nearDist(bRenderState.fogNear), farDist(bRenderState.fogFar), colour(bRenderState.fogColor) {}
  void Restore() const {
    bdSetFogRange(nearDist, farDist);
    bdSetFogColour(colour.r, colour.g, colour.b);
  }
};

// Without a loaded texture the one bound before stays in use.
void BindIfLoaded(const TFAssetRef& ref) {
  if (_TBTexture* tex = fAssetTexture(ref)) bdSetTexture(0, tex);
}

}  // namespace

CCloudParticleEffect::CCloudParticleEffect() : m_axFlags(nullptr) {
  m_className = "CCloudParticleEffect";
  memset(m_xOutlineFinalColour, 0, sizeof m_xOutlineFinalColour);
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_DISTANCEFOG, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

CCloudParticleEffect::~CCloudParticleEffect() {
  delete[] m_axFlags;
  m_axFlags = nullptr;
}

const CECCloudParticleEffect* CCloudParticleEffect::CloudTuning() const {
  // Parameters of another type are passed over here and the entity class is tried next.
  if (const CECCloudParticleEffect* p = dynamic_cast<const CECCloudParticleEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<const CECCloudParticleEffect*>(entityClass) : nullptr;
}

void CCloudParticleEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFxDangerousParticle::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  if (CECCloudParticleEffect* own = entityClass ? dynamic_cast<CECCloudParticleEffect*>(entityClass) : nullptr)
    own->outlineColour.a = 127;
  const CECCloudParticleEffect* t = CloudTuning();
  if (!t) return;
  m_xOutlineFinalColour[0] = t->outlineColour.r;
  m_xOutlineFinalColour[1] = t->outlineColour.g;
  m_xOutlineFinalColour[2] = t->outlineColour.b;
  // Frees the flags of an earlier first pass, and leaves the pointer null for the early returns
  // below.
  delete[] m_axFlags;
  m_axFlags = nullptr;
  const int n = t->noofParticles;
  if (n <= 0) return;
  m_axFlags = new (CLOUD_FLAGS_TAG) CCloudParticleEffectFlags[n];
  if (!m_axFlags) return;
  for (int i = 0; i < n; ++i) {
    // The remainder runs from 0 to 99, so 50 of the 100 values flip. The choice is made once per
    // particle slot and stays the same from frame to frame.
    m_axFlags[i].m_boUFlip = t->allowUFlip && bmVanillaRand() % 100 <= 49;
    m_axFlags[i].m_boVFlip = t->allowVFlip && bmVanillaRand() % 100 <= 49;
  }
}

void CCloudParticleEffect::Update() { CFxDangerousParticle::Update(); }

int CCloudParticleEffect::WriteSprites(const CECCloudParticleEffect* t) {
  // Halving brings a colour of 255 to 127, the same full value that alpha uses below.
  const int r = t->startColour.r / 2, g = t->startColour.g / 2, b = t->startColour.b / 2;
  const int flagged = m_axFlags ? t->noofParticles : 0;
  int written = 0;
  // WidenInnerUVs and DrawLoopyLines walk the particles in this same order with the same life
  // test. They match quads to particles by position alone, so a change here must be made in all
  // three.
  for (int i = noofParticles - 1; i >= 0 && written < 4 * CLOUD_MAX_SPRITES; --i) {
    const _TFParticle& p = particles[i];
    if (!(p.life > 0.0f)) continue;
    float alpha = 127.0f, s = p.size, f = 1.0f;
    bool fade = false;
    // Fading out takes precedence over fading in. With a fade-out of 2, a remaining life of 0.5
    // gives a factor of 0.25.
    if (p.life < t->particleFadeOut) {
      f = p.life / t->particleFadeOut, fade = true;
    } else if (p.life + t->particleFadeIn > p.startLife) {
      f = (p.startLife - p.life) / t->particleFadeIn, fade = true;
    }
    if (fade) {
      // With the alpha threshold on, a fading sprite loses alpha (0.25 gives 31), and the alpha
      // test then cuts it away. Otherwise it keeps its alpha and shrinks.
      if (t->alphaThresholdOnOff)
        alpha = f * 127.0f;
      else
        s = p.size * f;
    }
    const int uFlip = i < flagged ? UFlip(i) : 0, vFlip = i < flagged ? VFlip(i) : 0;
    UtilPlotFlatSprite3D(p.position, s, p.angle, uFlip, vFlip, r, g, b, (int)alpha, &ms_axVerts[written]);
    written += 4;
  }
  return written;
}

void CCloudParticleEffect::WidenInnerUVs(const CECCloudParticleEffect* t) {
  // Coordinates beyond 0 to 1 make the picture smaller on an unchanged square, as the texture is
  // clamped. A thickness of 2 gives -0.06 to 1.06, so the picture fills 1 / 1.12, about 89
  // percent, of the side.
  const float k = t->outlineThickness * CLOUD_OUTLINE_THICKNESS_SCALE;
  const float hi = 1.0f + k, lo = -k;
  const int flagged = m_axFlags ? t->noofParticles : 0;
  _TBPrimVertex* v = ms_axVerts;
  int quads = 0;
  for (int i = noofParticles - 1; i >= 0 && quads < CLOUD_MAX_SPRITES; --i) {
    if (!(particles[i].life > 0.0f)) continue;
    const int uFlip = i < flagged ? UFlip(i) : 0, vFlip = i < flagged ? VFlip(i) : 0;
    const float us[4] = {hi, lo, hi, lo}, vs[4] = {hi, hi, lo, lo};
    for (int c = 0; c < 4; ++c) {
      // Corners are numbered with bit 0 for the side and bit 1 for the row, so flipping that bit
      // takes the coordinate of the opposite corner.
      v[c].u = uFlip ? us[c ^ 1] : us[c];
      v[c].v = vFlip ? vs[c ^ 2] : vs[c];
    }
    v += 4, ++quads;
  }
}

void CCloudParticleEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECCloudParticleEffect* t = CloudTuning();
  if (!t || !particles || noofParticles <= 0) return;
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  const int count = WriteSprites(t);
  if (!count) return;

  // The outline: every sprite fully fogged in the outline colour.
  BindIfLoaded(t->outlineTexture);
  // Taken before the range and colour are overwritten below.
  const KeptFog kept;
  bdSetFogRange(fFognear, fFogfar);
  bdSetFogColour(m_xOutlineFinalColour[0], m_xOutlineFinalColour[1], m_xOutlineFinalColour[2]);
  // The block is applied first, since the single states that follow adjust it for the threshold
  // mode.
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  if (t->alphaThresholdOnOff) {
    bdSetRenderState(BDRENDERSTATE_ALPHATEST, CLOUD_ALPHATEST, t->alphaThresholdBase);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  }
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, ms_axVerts, count);
  kept.Restore();

  // The inner picture, shrunk inside the square.
  BindIfLoaded(t->innerTexture);
  bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 0, 0);
  // Must come after the outline is drawn, because both passes use the same vertices.
  if (t->outlineThickness != 0.0f) WidenInnerUVs(t);
  // The outline is drawn without writing depth; the inner picture does write it.
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  if (t->alphaThresholdOnOff) {
    bdSetRenderState(BDRENDERSTATE_ALPHATEST, CLOUD_ALPHATEST, t->alphaThresholdBase + t->alphaThresholdStep);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  } else {
    bdSetRenderState(BDRENDERSTATE_ALPHATEST, CLOUD_ALPHATEST_GEQUAL, zAlphaThreshold);
  }
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, ms_axVerts, count);
  // Ends the alpha test so that neither the interior lines nor later drawing inherits it.
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, CLOUD_ALPHATEST_ALWAYS, 0);

  if (t->interiorDetail && fAssetTexture(t->interiorLineTexture)) DrawLoopyLines(ms_axVerts, &ms_axVerts[count - 1]);
}

void CCloudParticleEffect::DrawLoopyLines(_TBPrimVertex* first, _TBPrimVertex* last) {
  const CECCloudParticleEffect* t = CloudTuning();
  if (!t) return;
  _TBPrimVertex* quad = first;
  // Copies go directly behind the sprites in the shared buffer. There are at most as many as
  // sprites, which its second half can hold.
  _TBPrimVertex* out = last + 1;
  int quads = 0;
  for (int i = noofParticles - 1; i >= 0 && quads < CLOUD_MAX_SPRITES; --i) {
    if (!(particles[i].life > 0.0f)) continue;
    // A step of 0 selects the particle of index 0 alone.
    const bool lines = t->interiorDetailStep ? i % t->interiorDetailStep == 0 : i == 0;
    if (lines) {
      // The copy keeps the position, colour and flips of the sprite, and the widened coordinates
      // if there is an outline. With a step of 3 the particles 0, 3, 6 and so on are copied.
      memcpy(out, quad, 4 * sizeof(_TBPrimVertex));
      out += 4;
    }
    quad += 4, ++quads;
  }
  // Counts vertices, not quads, as the draw call expects.
  const int copies = (int)(out - (last + 1));
  if (!copies) return;
  const KeptFog kept;
  bdSetFogRange(fFognear, fFogfar);
  bdSetFogColour(m_xOutlineFinalColour[0], m_xOutlineFinalColour[1], m_xOutlineFinalColour[2]);
  // Pushed rather than set, so the values of the inner pass return after the lines are drawn.
  bdPushRenderState(BDRENDERSTATE_DISTANCEFOG, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  BindIfLoaded(t->interiorLineTexture);
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, last + 1, copies);
  kept.Restore();
  bdPopRenderState(BDRENDERSTATE_DISTANCEFOG);
  bdPopRenderState(BDRENDERSTATE_ZWRITE);
}
