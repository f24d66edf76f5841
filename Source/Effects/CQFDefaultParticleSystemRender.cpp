// The standard sprite particle effect's foreground pass (see CQFDefaultParticleSystem.h): the alpha
// threshold, direction-of-travel alignment, and its two own drawing paths beside the engine's quads.
#include <math.h>
#include <string.h>

#include "CQFDefaultParticleSystem.h"
#include "CFxSplineParticleSystem.h"
#include "Graphics.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/timer.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_QFDefaultParticleSystem.h"

// --- Tuning ---
static const float QF_TWO_PI = 6.2831855f;
/// Vertices staged in the locked cache before each copy to the vertex buffer.
static const int QF_STAGE_BLOCK = 256;

namespace {

void ScaleTo(float* v, float len) {
  const float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float k = l > 0.0f ? len / l : 0.0f;
  v[0] *= k, v[1] *= k, v[2] *= k;
}

/// Vertices assembled in the locked cache and copied to the vertex buffer in blocks (straight into
/// the buffer when there is no locked cache).
class StagedVerts {
 public:
  explicit StagedVerts(_TBPrimVertex* dest) : m_dest(dest) {
    // The cache is used only if it exists and a full block fits in 16 KB, which allows up to 64
    // bytes a vertex. Otherwise m_stage stays null and Next4 hands out places in the buffer
    // itself.
    m_stage = (bLockedCache && QF_STAGE_BLOCK * (int)sizeof(_TBPrimVertex) <= 16 * 1024) ? (_TBPrimVertex*)bLockedCache : nullptr;
  }
  // The four vertices must be filled before the next call, since a flush there reuses the staging
  // memory. Room in the destination is not checked here; both drawing loops compare Count with the
  // locked size first.
  _TBPrimVertex* Next4() {
    if (!m_stage) {
      _TBPrimVertex* v = &m_dest[m_written];
      m_written += 4;
      return v;
    }
    if (m_staged + 4 > QF_STAGE_BLOCK) Flush();
    _TBPrimVertex* v = &m_stage[m_staged];
    m_staged += 4;
    return v;
  }
  // Has to run after the last quad, or a part-filled block never reaches the vertex buffer. The
  // wait comes before m_staged goes back to 0, so that no new quad is written over vertices still
  // being copied.
  void Flush() {
    if (!m_stage || !m_staged) return;
    bkSRAMReadToMemory(m_dest + m_written, m_stage, (unsigned int)(m_staged * sizeof(_TBPrimVertex)));
    bkSRAMWait();
    m_written += m_staged;
    m_staged = 0;
  }
  int Count() const { return m_written + m_staged; }

 private:
  _TBPrimVertex* m_dest;
  _TBPrimVertex* m_stage;
  int m_written = 0;
  int m_staged = 0;
};

}  // namespace

// --- Drawing ----------------------------------------------------------------------------------------

int CQFDefaultParticleSystem::Fade256(const CECQFDefaultParticleSystem* t, const _TFParticle* p, int base) {
  // life runs down from startLife to 0. With base 256 and particleFadeOut 2, a life of 0.5 gives
  // 64. The fade-out is tested first, so it wins where the two fades overlap. A fade time of 0 is
  // never divided by while life lies between 0 and startLife.
  if (p->life < t->particleFadeOut) return (int)((float)base * p->life / t->particleFadeOut);
  if (p->life + t->particleFadeIn > p->startLife) return (int)((float)base * (p->startLife - p->life) / t->particleFadeIn);
  return base;
}

int CQFDefaultParticleSystem::FrameUV(const CECQFDefaultParticleSystem* t, _TFParticle* p, TFParticleUV* uv) {
  const int frames = t->textureFrames;
  if (frames <= 1 || frames > 16 || !particleUVs[frames]) return 0;
  float q = -1.0f;
  // q counts whole passes through the frames: age times textureFPS at a fixed rate, or else the
  // share of life used up. With textureFPS at 0 it stays negative and the particle keeps the frame
  // it has.
  if (t->fixedFrameRate) {
    if (t->textureFPS > 0.0f) q = (p->startLife - p->life) * t->textureFPS;
  } else {
    q = 1.0f - p->life / p->startLife;
  }
  // The remainder wraps past the last frame: with 4 frames, q 0.75 and firstTexFrame 2, 3 + 2 = 5
  // gives frame 1.
  if (q >= 0.0f) p->texFrame = (signed char)(((int)(q * (float)frames) + p->firstTexFrame) % frames);
  const int f = p->texFrame >= 0 && p->texFrame < frames ? p->texFrame : 0;
  *uv = particleUVs[frames][f];
  return 1;
}

void CQFDefaultParticleSystem::SetUpOwnDraw(const CECQFDefaultParticleSystem* t) {
  _TBTexture* texture = fAssetTexture(t->texture);
  if (texture) {
    int frames = 0;
    bdGetTextureInfo(texture, nullptr, nullptr, nullptr, &frames, nullptr);
    if (frames > 1) bdSetTextureFrameByTime(texture, (int)(timeRunningSeconds * 1000.0f));
  }
  bdSetTexture(0, texture);
  bdSetIdentityObjectMatrix();
}

void CQFDefaultParticleSystem::FinishOwnDraw(const CECQFDefaultParticleSystem* t, CFMode_World* world, int count,
                                             int primType) {
  // The buffer is already locked here, so it is unlocked even when no particle was drawn.
  if (!count) {
    world->UnlockAndDraw3DVertexBuffer(0, 0, (char*)"3D Verts");
    return;
  }
  // A render state block replaces the defaults below entirely; with no block and
  // dontSetRenderStates set, the draw uses whatever states are current.
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, t->alphaBlendMode == EPSEALPHABLENDMODE_NONE ? 0 : 1, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  }
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  world->UnlockAndDraw3DVertexBuffer(count, primType, (char*)"Particles");
}

void CQFDefaultParticleSystem::DrawCameraFacing(const CECQFDefaultParticleSystem* t) {
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world) return;
  SetUpOwnDraw(t);
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  CFTransform* view = fCurrentCamera->GetViewTransform();
  static const float kIdentityQuat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* q = view ? view->orientation : kIdentityQuat;
  float U[4], R[4];
  bmVanillaQuatToUpVector(U, q);
  bmVanillaQuatToRightVector(R, q);
  StagedVerts out(verts);
  // Dead particles keep their slots, so i runs over all of them and also picks the colour from
  // m_axColours. The loop ends once fewer than four vertices are free, and the remaining particles
  // are not drawn.
  for (int i = 0; i < noofParticles && available - out.Count() > 3; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    // Taking off an eighth of a turn lines the quad's sides up with the camera's right and up at
    // angle 0. size is the distance from centre to corner: at size 1 the corners then lie about
    // 0.707 along each axis.
    const float a = p->angle * QF_TWO_PI - 0.7853982f;
    const float ca = bmVanillaCosApprox(a), sa = bmVanillaSinApprox(a);
    const float c = ca * p->size, s = sa * p->size;
    const float cn = ca * 0.5f, sn = sa * 0.5f;
    // Each normal is half the corner's direction plus half the direction of travel, so its length
    // is at most about 1. A particle at rest adds nothing and keeps half-length normals.
    float D[3] = {p->velocityPerSecond[0], p->velocityPerSecond[1], p->velocityPerSecond[2]};
    ScaleTo(D, 0.5f);
    const float cu[4] = {s, c, -s, -c}, cr[4] = {c, -s, -c, s};
    const float nu[4] = {sn, cn, -sn, -cn}, nr[4] = {cn, -sn, -cn, sn};
    TFParticleUV uv = {0.0f, 0.0f, 1.0f, 1.0f};
    FrameUV(t, p, &uv);
    const float us[4] = {uv.uMax, uv.uMax, uv.uMin, uv.uMin}, vs[4] = {uv.vMax, uv.vMin, uv.vMin, uv.vMax};
    const int F = Fade256(t, p, 256);
    const TFColour col = m_axColours ? m_axColours[i] : t->startColour;
    // Alpha comes from startColour even when m_axColours supplies the other channels: 200 with a
    // fade of 128 gives 100.
    const int alpha = (t->startColour.a * F) >> 8;
    _TBPrimVertex* v = out.Next4();
    for (int k = 0; k < 4; ++k) {
      v[k].x = p->position[0] + U[0] * cu[k] + R[0] * cr[k];
      v[k].y = p->position[1] + U[1] * cu[k] + R[1] * cr[k];
      v[k].z = p->position[2] + U[2] * cu[k] + R[2] * cr[k];
      v[k].xn = U[0] * nu[k] + R[0] * nr[k] + D[0];
      v[k].yn = U[1] * nu[k] + R[1] * nr[k] + D[1];
      v[k].zn = U[2] * nu[k] + R[2] * nr[k] + D[2];
      v[k].rgba[0] = col.r, v[k].rgba[1] = col.g, v[k].rgba[2] = col.b, v[k].rgba[3] = (unsigned char)alpha;
      v[k].u = us[k], v[k].v = vs[k];
    }
  }
  out.Flush();
  // The corners go round the quad's edge here, while DrawFlat's run in a zigzag, so the two
  // primitive types cannot be swapped.
  FinishOwnDraw(t, world, out.Count(), BDPRIMTYPE_QUADLIST_RING);
}

void CQFDefaultParticleSystem::DrawFlat(const CECQFDefaultParticleSystem* t) {
  if (t->useMaterials) {
    fRenderNormalMapped(nullptr);
    return;
  }
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world) return;
  SetUpOwnDraw(t);
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  const bool single = (particleFlags & FPARTICLESYSTEMFLAG_SINGLECOLOUR) != 0;
  float start[4] = {0, 0, 0, 0}, end[4] = {0, 0, 0, 0};
  if (!single) {
    const TFColour& s = t->startColour;
    const TFColour& e = t->endColour;
    start[0] = s.r, start[1] = s.g, start[2] = s.b, start[3] = s.a;
    end[0] = e.r, end[1] = e.g, end[2] = e.b, end[3] = e.a;
  }
  const float intensity = m_xIntensity.m_value;
  StagedVerts out(verts);
  for (int i = 0; i < noofParticles && available - out.Count() > 3; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    int r, g, b, a;
    if (!single) {
      // k runs from 1 at birth to 0 at death, so the colour moves from startColour to endColour:
      // an alpha going from 200 to 0 stands at 100 halfway, before any fade.
      const float k = p->life / p->startLife;
      float c[4];
      bmVanillaVectorCombine4(c, start, k, end, 1.0f - k);
      float fade = 1.0f;
      if (p->life < t->particleFadeOut)
        fade = p->life / t->particleFadeOut;
      else if (p->life + t->particleFadeIn > p->startLife)
        fade = (p->startLife - p->life) / t->particleFadeIn;
      c[3] *= fade;
      if (t->intensityFlags.bAlpha) c[3] *= intensity;
      r = (int)c[0], g = (int)c[1], b = (int)c[2], a = (int)c[3];
    } else {
      // Intensity goes into the fade's base: 0.5 makes 128, a half fade brings it to 64, and a
      // startColour alpha of 200 ends at 50.
      const int base = t->intensityFlags.bAlpha ? (int)(intensity * 256.0f) : 256;
      r = t->startColour.r, g = t->startColour.g, b = t->startColour.b;
      a = (t->startColour.a * Fade256(t, p, base)) >> 8;
    }
    _TBPrimVertex* v = out.Next4();
    UtilPlotRotatedQuad3D(p->position, CFxSplineParticleSystem::ms_mOrient, p->size, p->angle, 0, 0, r, g, b, a, v);
    TFParticleUV uv;
    if (FrameUV(t, p, &uv)) {
      v[0].u = uv.uMin, v[0].v = uv.vMin;
      v[1].u = uv.uMin, v[1].v = uv.vMax;
      v[2].u = uv.uMax, v[2].v = uv.vMin;
      v[3].u = uv.uMax, v[3].v = uv.vMax;
    }
  }
  out.Flush();
  FinishOwnDraw(t, world, out.Count(), BDPRIMTYPE_QUADLIST);
}

void CQFDefaultParticleSystem::Render_Foreground(TFRoomViewInfo* roomView) {
  const CECQFDefaultParticleSystem* t = Params();
  if (!fCurrentCamera || !particles || !t) return;
  if (t->useAlphaThreshold) {
    bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_GREATER, t->alphaThreshold);
    bdLockRenderState(EPSERENDERSTATE_ALPHATEST);
    if (t->disableTranslucency) {
      bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 0, 0);
      // The lock matters because FinishOwnDraw sets this same state from alphaBlendMode and would
      // turn blending back on.
      bdLockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
    }
  }
  if (t->faceDirectionOfTravel) {
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
    bdSetIdentityObjectMatrix();
    for (int i = 0; i < noofParticles; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life <= 0.0f) continue;
      // The position now and the position after one second of travel are both projected, and the
      // direction between them on screen, in turns, replaces p->angle. A step along positive x
      // gives 0 - 0.25 = -0.25, and one along positive y gives 0.25 - 0.25 = 0.
      const float a[4] = {p->position[0], p->position[1], p->position[2], 1.0f};
      const float b[4] = {a[0] + p->velocityPerSecond[0], a[1] + p->velocityPerSecond[1], a[2] + p->velocityPerSecond[2], 1.0f};
      float sa[4], sb[4];
      bdProjectVertices(sa, a, 1);
      bdProjectVertices(sb, b, 1);
      p->angle = atan2f(sb[1] - sa[1], sb[0] - sa[0]) * 0.15915494f + QF_PARTICLE_ANGLE_OFFSET;
    }
  }
  float emitter[3] = {0.0f, 0.0f, 0.0f};
  if (transform) memcpy(emitter, transform->position, sizeof emitter);
  // These stored positions are relative to the emitter and are moved to world space just for the
  // drawing.
  if (m_boLocalPositions)
    for (int i = 0; i < noofParticles; ++i)
      if (particles[i].life > 0.0f)
        for (int c = 0; c < 3; ++c) particles[i].position[c] += emitter[c];
  if (t->useColourVariation)
    DrawCameraFacing(t);
  else if (t->drawAsDecals)
    DrawFlat(t);
  else
    CFWorldNodeParticleSystem::Render_Foreground(roomView);
  if (t->useAlphaThreshold) {
    bdUnlockRenderState(EPSERENDERSTATE_ALPHATEST);
    bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
    if (t->disableTranslucency) bdUnlockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
  }
  // Undoes the shift with the same emitter and the same life test. A return added between the two
  // loops would leave the particles displaced by the emitter's position, and further at each draw.
  if (m_boLocalPositions)
    for (int i = 0; i < noofParticles; ++i)
      if (particles[i].life > 0.0f)
        for (int c = 0; c < 3; ++c) particles[i].position[c] -= emitter[c];
}
