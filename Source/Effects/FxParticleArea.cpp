// The particle area (see the header).
#include "FxParticleArea.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "CameraArea.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Graphics.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_ParticleAreaEffect.h"

// Shared by all particle areas, so anything that differs between them, such as the blend mode, has
// to be set again before each draw.
TBRenderStateBlock CFxParticleArea::ms_xRenderStateBlock_ParticleArea;

namespace {

constexpr float kTwoPi = 6.2831855f;
/// The live count's speed when the fade time is 0: every particle switches within one frame.
constexpr float kInstantCountSpeed = 10000.0f;

float RandUnit() { return bmVanillaRandf(); }
float RandSigned() { return bmVanillaRandfSigned(); }

}  // namespace

CFxParticleArea::CFxParticleArea()
    : TGameNode<CFWorldNodeEffect>("CFxParticleArea", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_axParticles(nullptr),
      m_pxEntityClass(nullptr),
      m_pxVertexBuffer(nullptr),
      m_vPrevPos{0.0f, 0.0f, 0.0f, -1.0f},
      m_eParticleUpdateState(EPARTICLEUPDATESTATE_NULL),
      m_nMaxNumParticles(0),
      m_xColour{127, 127, 127, 127},
      m_fRadius(0.0f),
      m_fSquareRadius(0.0f),
      m_xNumberEnabled(),
      m_vGravity{0.0f, 0.0f, 0.0f, 0.0f} {
  // The second argument names the flags being changed, so TESTVISIBILITY is cleared here;
  // PostLoadFixup sets it again for areas that stay in place.
  const unsigned int polled = FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME;
  SetPollingFlags(polled, polled | FWORLDPOLLFLAG_TESTVISIBILITY);
  // Update uses the shutdown phase to bring the live count down to 0 before the effect reports
  // that it has finished.
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  m_xNumberEnabled.Init(0.0f, 0.0f, 0.0f);
}

CFxParticleArea::~CFxParticleArea() {
  delete[] m_axParticles;
  bdVertexBufferDestroy(m_pxVertexBuffer);
}

// The node's own parameters win over its class. The result can be null, and callers such as
// NewLifetime rely on that having been ruled out earlier.
const CECParticleAreaEffect* CFxParticleArea::Tuning() const {
  return dynamic_cast<const CECParticleAreaEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

// Both counts are used as divisors, in the random choice of a frame and in the texture
// coordinates, so this must run before the particles are set up. The mended value is written into
// the tuning object itself.
void CFxParticleArea::CheckTuning() {
  CECParticleAreaEffect* t = const_cast<CECParticleAreaEffect*>(Tuning());
  for (unsigned char* count : {&t->numberOfRows, &t->numberOfFramesPerRow})
    if (*count == 0) {
      bkPrintf("CFxParticleArea: *** WARNING %s 0 raised to 1\n",
               count == &t->numberOfRows ? "numberOfRows" : "numberOfFramesPerRow");
      *count = 1;
    }
}

void CFxParticleArea::NewLifetime(CFxParticleAreaParticle& p) const {
  const CECParticleAreaEffect* t = Tuning();
  // A lifetime of 5 with a variation of 2 gives 3 to 7 seconds. A tuned lifetime of 0 means
  // endless: the particle gets 1, which Update then does not count down, and UpdateParticle needs
  // it to be other than 0.
  p.m_fLifetime = t->lifetime != 0.0f ? t->lifetime + RandSigned() * t->lifetimeVariation : 1.0f;
}

void CFxParticleArea::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  // The particles and the vertex buffer are created in this one pass; the destructor releases
  // both.
  if (passNumber != fFirstFixupPassNumber) return;
  const CECParticleAreaEffect* t = Tuning();
  if (!t) return;
  CheckTuning();
  m_pxEntityClass = const_cast<CECParticleAreaEffect*>(t);
  // An area fixed in the world can leave the view, so it gets bounds of its radius and a
  // visibility test. One that follows the camera goes untested.
  if (!t->positionAtCamera) {
    SetPollingFlags(FWORLDPOLLFLAG_TESTVISIBILITY, FWORLDPOLLFLAG_TESTVISIBILITY);
    bounds.xMin = bounds.yMin = bounds.zMin = -t->radius;
    bounds.xMax = bounds.yMax = bounds.zMax = t->radius;
    boundingRadius = t->radius;
  }
  memcpy(m_vGravity, t->gravity, sizeof m_vGravity);
  m_xColour = t->colour;
  m_nMaxNumParticles = t->numberOfParticles;
  m_fRadius = t->radius;
  m_fSquareRadius = t->radius * t->radius;
  const float n = (float)m_nMaxNumParticles;
  // A fade time of 0 (or, mended, less) switches the whole count at once.
  if (t->fadeTime < 0.0f) bkPrintf("CFxParticleArea: *** WARNING fadeTime %g taken as 0\n", (double)t->fadeTime);
  // The count starts full and already at its aim. 200 particles with a fade time of 4 change at 50
  // a second.
  m_xNumberEnabled.Init(n, n, t->fadeTime > 0.0f ? n / t->fadeTime : n * kInstantCountSpeed);

  if (m_nMaxNumParticles > 0) {
    m_axParticles = new ("File", 0, 0x1001) CFxParticleAreaParticle[m_nMaxNumParticles];
    if (!m_axParticles) {
      bkPrintf("CFxParticleArea: *** ERROR no room for %d particles: none are drawn\n", m_nMaxNumParticles);
      // A count of 0 keeps the later loops away from the null array.
      m_nMaxNumParticles = 0;
    }
  }
  for (int i = 0; i < m_nMaxNumParticles; ++i) {
    CFxParticleAreaParticle& p = m_axParticles[i];
    memset((void*)&p, 0, sizeof p);
    p.m_vPosition[3] = 1.0f;
    for (int c = 0; c < 3; ++c) p.m_vDir[c] = RandSigned() * t->randomDriftSpeed;
    p.m_vDir[3] = 1.0f;
    p.m_fSize = t->size + RandSigned() * t->sizeVariation;
    p.m_fRotation = t->randomInitialRotation ? RandUnit() * kTwoPi : 0.0f;
    // Tuned in degrees per second and kept in radians: 90 becomes about 1.57.
    p.m_fRotationSpeed = (t->rotationSpeed + RandSigned() * t->rotationSpeedVariation) * (kTwoPi / 360.0f);
    p.m_fAlpha = 0.0f;
    p.m_fTargetAlpha = 1.0f;
    p.m_nAnimRow = bmVanillaRand() % t->numberOfRows;
    p.m_nAnimFrame = bmVanillaRand() % t->numberOfFramesPerRow;
    p.m_nChangedUV = 2;
    p.m_nEnabled = 1;
    if (t->animSpeed != 0.0f) {
      const float rate = t->animSpeed + RandSigned() * t->animSpeedVariation;
      // The variation can bring the rate to exactly 0, which must not be divided by. A rate of 10
      // gives a delay of 0.1 seconds, and the random first delay keeps particles from changing
      // frame in step.
      if (rate != 0.0f) {
        p.m_fAnimDelayReset = 1.0f / rate;
        p.m_fAnimDelay = RandUnit() * p.m_fAnimDelayReset;
      }
    }
    // A particle that starts inside the sphere is not reborn before it first fades: it needs a life.
    NewLifetime(p);
  }
  // Makes the first Update place the particles around the centre before any of them are moved.
  m_eParticleUpdateState = EPARTICLEUPDATESTATE_INITPOSITIONS;
  // Without a buffer InitVerts and Render_Foreground return early, while Update still runs and can
  // finish the effect.
  if (!bdVertexBufferCreate(&m_pxVertexBuffer, 4 * m_nMaxNumParticles, BVERTTYPE_SINGLE, 0, 1)) m_pxVertexBuffer = nullptr;
  InitVerts();
  bdInitRenderStateBlock(&ms_xRenderStateBlock_ParticleArea);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_ParticleArea, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_ParticleArea, BDRENDERSTATE_ZWRITE, 0, 0);
}

// Gives each particle its varied colour once, the same on all four corners. Render_Foreground
// later changes only the alpha, which starts at 0 to match the particles' own.
void CFxParticleArea::InitVerts() {
  const CECParticleAreaEffect* t = Tuning();
  if (!m_pxVertexBuffer || !t) return;
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  if (!verts) return;
  _TFEColourVariationPSD variation = {};
  variation.baseColour = m_xColour;
  variation.hSVVariation = t->hSVColourVariation;
  variation.colourVariation = t->colourVariation;
  variation.hVariation = t->hVariation, variation.sVariation = t->sVariation, variation.vVariation = t->vVariation;
  for (int i = 0; i < m_nMaxNumParticles; ++i) {
    TFColour c = m_xColour;
    UtilColourVariation(&variation, &c);
    for (int k = 0; k < 4; ++k) {
      _TBPrimVertex& v = verts[4 * i + k];
      v.rgba[0] = c.r, v.rgba[1] = c.g, v.rgba[2] = c.b, v.rgba[3] = 0;
    }
  }
  bdVertexBufferUnlock(m_pxVertexBuffer);
  // Has to follow the unlock, as it copies what was just written.
  UtilDuplicateVertexBuffer(m_pxVertexBuffer, 4 * m_nMaxNumParticles, 0);
}

// Places the particle anywhere in the cube around the area and not just in the sphere. With radius
// 10, an offset of 9 on each axis gives a squared distance of 243 against 100, so UpdateParticle
// will treat that particle as having left.
void CFxParticleArea::InitParticle(CFxParticleAreaParticle* i_pxParticle) {
  CFxParticleAreaParticle& p = *i_pxParticle;
  const CFTransform* at = nextTransform ? nextTransform : transform;
  const float R = m_fRadius;
  for (int c = 0; c < 3; ++c) p.m_vPosition[c] = (at ? at->position[c] : 0.0f) + 2.0f * R * RandUnit() - R;
  p.m_vPosition[3] = 1.0f;
  // Render_Foreground counts this down, so the new alpha is written in the next two draws.
  p.m_nChangedAlpha = 2;
  p.m_fAlpha = 0.0f;
  p.m_fTargetAlpha = 1.0f;
  NewLifetime(p);
}

// Called when a particle has faded out completely. An enabled one is reborn; a disabled one stays
// dark. Particle 0 is the last to be disabled, so its end stands for the end of the effect.
void CFxParticleArea::Expired(int index) {
  CFxParticleAreaParticle& p = m_axParticles[index];
  if (p.m_nEnabled)
    InitParticle(&p);
  else if (index == 0)
    SetFlag(FEFFECTFLAG_FINISHED, 1);
}

// Particles with an index below the whole part of the count are enabled. If it falls from 100 to
// 97.5 in a step, 97, 98 and 99 are switched off and begin to fade.
void CFxParticleArea::UpdateLiveCount() {
  const int k0 = std::clamp((int)floorf(m_xNumberEnabled.m_value), 0, m_nMaxNumParticles);
  m_xNumberEnabled.Update(CFSystem::deltaTSeconds);
  const int k1 = std::clamp((int)floorf(m_xNumberEnabled.m_value), 0, m_nMaxNumParticles);
  for (int i = k1; i < k0; ++i) {
    CFxParticleAreaParticle& p = m_axParticles[i];
    p.m_nEnabled = 0;
    p.m_fTargetAlpha = 0.0f;
    // With its alpha already 0, particle 0 has no fade left to run, so the finish is reported
    // here.
    if (i == 0 && p.m_fAlpha == 0.0f) SetFlag(FEFFECTFLAG_FINISHED, 1);
  }
  for (int i = k0; i < k1; ++i) {
    CFxParticleAreaParticle& p = m_axParticles[i];
    p.m_nEnabled = 1;
    p.m_fTargetAlpha = 1.0f;
    // The old lifetime may have run out while the particle was off, and would otherwise make it
    // fade again at once.
    NewLifetime(p);
  }
}

void CFxParticleArea::Update() {
  const CECParticleAreaEffect* t = Tuning();
  CFTransform* camera = fCurrentCamera ? fCurrentCamera->transform : nullptr;
  if (m_eParticleUpdateState == EPARTICLEUPDATESTATE_NULL || !t || !g_globalData.m_pxCurrentLevel || !camera) return;
  const float dt = CFSystem::deltaTSeconds;
  m_xNumberEnabled.m_valueAim = Flag(FEFFECTFLAG_SHUTTINGDOWN) ? 0.0f : (float)m_nMaxNumParticles;

  CFTransform* at = nextTransform ? nextTransform : transform;
  float centre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float pull[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  UtilPlaceCameraArea(camera, t->positionAtCamera, m_fRadius * PARTICLE_AREA_EFFECT_CAM_OFFSET_FAC + t->offsetDistance,
                      at, transform, pull);
  // Read after UtilPlaceCameraArea, so that a move made to the transform there is the one the
  // particles see.
  if (at) memcpy(centre, at->position, sizeof centre);
  centre[3] = 1.0f;

  // The fourth component is -1 until one update has run, so there is no jump to measure the first
  // time. With a restart distance of 50, a move of 60 (3600 against 2500) restarts the positions.
  if (m_vPrevPos[3] > -1.0f &&
      bmVanillaVectorSquaredDistance(centre, m_vPrevPos) > t->restartDistance * t->restartDistance)
    m_eParticleUpdateState = EPARTICLEUPDATESTATE_INITPOSITIONS;
  // Copies three components only, leaving the marker in the fourth alone until the end of the
  // update.
  memcpy(m_vPrevPos, centre, 3 * sizeof(float));

  const int moving = t->randomDriftSpeed != 0.0f || t->towardsCameraSpeed != 0.0f || m_vGravity[0] != 0.0f ||
                     m_vGravity[1] != 0.0f || m_vGravity[2] != 0.0f;
  UpdateLiveCount();

  if (m_eParticleUpdateState == EPARTICLEUPDATESTATE_INITPOSITIONS) {
    for (int i = 0; i < m_nMaxNumParticles; ++i) {
      CFxParticleAreaParticle& p = m_axParticles[i];
      if (!p.m_nEnabled || bmVanillaVectorSquaredDistance(p.m_vPosition, centre) <= m_fSquareRadius) continue;
      InitParticle(&p);
      // After a jump the particles appear at full strength instead of fading in, so the area is
      // filled at once. The change count set by InitParticle carries this alpha to the vertices.
      p.m_fAlpha = 1.0f;
    }
  } else {
    // Must come before UpdateParticle, which puts the aim of a particle inside the sphere back to
    // 1; setting it to 0 here first lets an expired one go on fading.
    if (t->lifetime != 0.0f)
      for (int i = 0; i < m_nMaxNumParticles; ++i) {
        CFxParticleAreaParticle& p = m_axParticles[i];
        p.m_fLifetime -= dt;
        if (p.m_fLifetime > 0.0f) continue;
        p.m_fTargetAlpha = 0.0f;
        if (p.m_fAlpha == 0.0f) Expired(i);
      }
    for (int i = 0; i < m_nMaxNumParticles; ++i) UpdateParticle(i, centre, pull, moving);
  }
  m_eParticleUpdateState = EPARTICLEUPDATESTATE_NORMALUPDATE;
  m_vPrevPos[3] = 1.0f;
  CFWorldNodeEffect::Update();
}

void CFxParticleArea::UpdateParticle(int index, const float* centre, const float* pull, int moving) {
  const CECParticleAreaEffect* t = Tuning();
  const float dt = CFSystem::deltaTSeconds;
  CFxParticleAreaParticle& p = m_axParticles[index];
  if (moving) {
    float v[3];
    // Gravity acts as a constant velocity and is not accumulated, so particles keep a steady
    // speed.
    for (int c = 0; c < 3; ++c) v[c] = p.m_vDir[c] + m_vGravity[c] - pull[c] * t->towardsCameraSpeed;
    for (int c = 0; c < 3; ++c) p.m_vPosition[c] += v[c] * dt;
  }
  if (t->animSpeed != 0.0f) {
    p.m_fAnimDelay -= dt;
    if (p.m_fAnimDelay <= 0.0f) {
      p.m_fAnimDelay = p.m_fAnimDelayReset;
      p.m_nChangedUV = 2;
      if (++p.m_nAnimFrame >= t->numberOfFramesPerRow) {
        p.m_nAnimFrame = 0;
        // With 4 frames and 2 rows, frame 3 of row 0 is followed by frame 0 of row 1. With
        // animationPerRow the particle repeats its own row.
        if (!t->animationPerRow) p.m_nAnimRow = (p.m_nAnimRow + 1) % t->numberOfRows;
      }
    }
  }
  if (p.m_fRotationSpeed != 0.0f) p.m_fRotation = fmodf(p.m_fRotation + p.m_fRotationSpeed * dt, kTwoPi);
  if (p.m_fAlpha != p.m_fTargetAlpha) {
    p.m_nChangedAlpha = 2;
    if (p.m_fAlpha < p.m_fTargetAlpha) {
      p.m_fAlpha = std::min(p.m_fTargetAlpha, p.m_fAlpha + t->particleFadeSpeed * dt);
    } else {
      // A particle whose life has run out fades at the tuned speed; one that left the sphere or
      // was switched off uses the fixed fade-off speed.
      const float speed = p.m_fLifetime <= 0.0f ? t->particleFadeSpeed : PARTICLE_AREA_EFFECT_FADE_OFF_SPEED;
      p.m_fAlpha -= speed * dt;
      if (p.m_fAlpha <= p.m_fTargetAlpha) {
        p.m_fAlpha = p.m_fTargetAlpha;
        if (p.m_fTargetAlpha == 0.0f) Expired(index);
      }
    }
  }
  // Particles that drift out, or are left behind as the centre moves, fade and are then reborn
  // around the new centre. This is how a limited number keeps filling a moving area.
  if (bmVanillaVectorSquaredDistance(p.m_vPosition, centre) > m_fSquareRadius) {
    p.m_fTargetAlpha = 0.0f;
    if (p.m_fAlpha == 0.0f) Expired(index);
  } else if (p.m_nEnabled && p.m_fLifetime != 0.0f) {
    p.m_fTargetAlpha = 1.0f;
  }
}

void CFxParticleArea::Render_Foreground(TFRoomViewInfo*) {
  const CECParticleAreaEffect* t = Tuning();
  if (!t || !m_pxVertexBuffer || m_eParticleUpdateState == EPARTICLEUPDATESTATE_NULL) return;
  bdPushProjectionMode(BDPROJECTION_PERSPECTIVE);
  bdSetIdentityObjectMatrix();
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_ParticleArea, BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->blendMode,
                             0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock_ParticleArea);
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  if (!verts) {
    // The projection was pushed above, so this early way out has to pop it as well.
    bdPopProjectionMode();
    return;
  }
  const float F = (float)t->numberOfFramesPerRow, R = (float)t->numberOfRows;
  for (int i = 0; i < m_nMaxNumParticles; ++i) {
    CFxParticleAreaParticle& p = m_axParticles[i];
    _TBPrimVertex* q = verts + 4 * i;
    UtilPlotFlatSprite3D_Reduced(p.m_vPosition, p.m_fSize, p.m_fRotation, q);
    if (p.m_nChangedAlpha) {
      --p.m_nChangedAlpha;
      const unsigned char a = (unsigned char)(int)(p.m_fAlpha * (float)m_xColour.a);
      // Colours and texture coordinates stay in the buffer between draws, so they are rewritten
      // only while a change is pending.
      for (int k = 0; k < 4; ++k) q[k].rgba[3] = a;
    }
    if (p.m_nChangedUV) {
      --p.m_nChangedUV;
      const float f = (float)p.m_nAnimFrame, w = (float)p.m_nAnimRow;
      // Picks one cell of the sheet: with 4 frames and 2 rows, frame 1 of row 0 covers U 0.25 to
      // 0.5 and V 0 to 0.5.
      const float uv[4][2] = {{(f + 1) / F, (w + 1) / R}, {f / F, (w + 1) / R}, {(f + 1) / F, w / R}, {f / F, w / R}};
      for (int k = 0; k < 4; ++k) q[k].u = uv[k][0], q[k].v = uv[k][1];
    }
  }
  bdVertexBufferUnlock(m_pxVertexBuffer);
  bdSetTexture(0, fAssetTexture(t->texture));
  // Disabled particles are drawn too, but their alpha of 0 after the fade hides them under alpha
  // blending.
  bdDrawPrimitiveVB(BDPRIMTYPE_QUADLIST, m_pxVertexBuffer, 0, 4 * m_nMaxNumParticles);
  bdPopProjectionMode();
}
