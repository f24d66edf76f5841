// The explosion (see the header).
#include "FxExplosion.h"

#include <math.h>
#include <string.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/colPrims.h"
#include "bCollision/simulationQuery.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bKernel/debug.h"
#include "bMaths/geom.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_ExplosionEffect.h"

// --- Tuning ---
float EXPLOSIONEFFECT_STREAKER_V_TRAIL_LEADING_EDGE = 0.1875f;
float EXPLOSIONEFFECT_STREAKER_U_PARTICLE = 0.375f;
float EXPLOSIONEFFECT_STREAKER_V_PARTICLE = 0.0859375f;
float EXPLOSIONEFFECT_STREAKER_UHALFRANGE_PARTICLE = 0.40625f;
// Centre and half range give the simple head's fixed rectangle in the streaker texture: U runs
// 0.78125 - 0.15625 = 0.625 to 0.9375, V runs 0 to 0.078125. Changing a centre without its half
// range moves the rectangle onto other parts of the image.
float EXPLOSIONEFFECT_STREAKER_U_SIMPLE_PARTICLE = 0.78125f;
float EXPLOSIONEFFECT_STREAKER_V_SIMPLE_PARTICLE = 0.0390625f;
float EXPLOSIONEFFECT_STREAKER_UHALFRANGE_SIMPLE_PARTICLE = 0.15625f;
float EXPLOSIONEFFECT_STREAKER_VHALFRANGE_SIMPLE_PARTICLE = 0.0390625f;
float EXPLOSIONEFFECT_STREAKER_TAIL_LIFESPAN = 1.0f;
float EXPLOSIONEFFECT_STREAKER_TAIL_LIFESPAN_VARIATION = 0.4f;
float EXPLOSIONEFFECT_STREAKER_INITIAL_V = 0.4f;
float EXPLOSIONEFFECT_STREAKER_TAIL_RISE_SPEED_FACTOR = 0.3f;
float EXPLOSIONEFFECT_STREAKER_HEAD_DIVE_SPEED_FACTOR = 0.18f;
float EXPLOSIONEFFECT_TAIL_V_SPEED = 1.3f;
float EXPLOSIONEFFECT_TAIL_V_SPEED_VARIATION = 1.0f;
float EXPLOSIONEFFECT_STREAKER_HEAD_SPEED_FACTOR = 0.02f;

static const float EXPLOSION_TWO_PI = 6.2831855f;
static const float EXPLOSION_AUTHORED_RADIUS = 500.0f;  // the radius the timings are authored for
static const float EXPLOSION_LENGTH = 2.5f;             // scaled seconds
// Equals the longest start delay (0.18) plus EXPLOSION_GROW_TIME (0.2), so the last particle
// finishes growing just as Update stops checking delays. Raise this with either of them, or late
// particles jump to full size.
static const float EXPLOSION_EARLY_TIME = 0.38f;        // the particles grow in before this
static const float EXPLOSION_GROW_TIME = 0.2f;          // each particle's growth
static const float EXPLOSION_FLASH_TIME = 0.15f;
static const float EXPLOSION_FIRE_TIME = 2.0f;
static const float EXPLOSION_WHITE_TIME = 0.4f;
static const float EXPLOSION_GROUND_GLOW_TIME = 1.3f;
// The particles lie on a torus about the vertical axis: this is the distance of the tube's centre
// from the axis, and the next value is the tube's own radius before Update widens it. Both are in
// local units, which m_mObjectMatrix scales for drawing.
static const float EXPLOSION_RING_RADIUS = 200.0f;
static const float EXPLOSION_TUBE_RADIUS = 150.0f;
static const float EXPLOSION_ROOT_HALF = 0.70710677f;
static const float EXPLOSION_GROUND_RAY = -9999.0f;
static const unsigned int EXPLOSION_GROUND_RAY_FLAGS = 0x107;
static const int EXPLOSION_GROUND_RAY_RECORDS = 4;
static const unsigned int EXPLOSION_GROUND_EXCLUDE_GROUPS = 0xC0000;

// One block shared by all explosions, filled by GlobalInit and applied at the start of each
// Render_Foreground, so the draw methods need only change the states that differ from it.
TBRenderStateBlock CFxExplosion::ms_xInitialRenderStateBlock;

namespace {

/// The ease-out 1 - (1 - x)^2.
float Ease(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The three results are worked out before any is stored, so out may be the same array as a or b.
void Cross(float* out, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

/// v scaled to the length through the one-step square root; a zero vector stays zero.
void ScaleTo(float* v, float length) {
  const float sq = Dot(v, v);
  const float k = sq > 0.0f ? length / bmApproxSqrt(sq) : 0.0f;
  for (int i = 0; i < 3; ++i) v[i] *= k;
}

// The colours are cut to a byte without clamping, so callers must pass 0..255. The vertices have
// no normal.
void Put(_TBPrimVertex& v, const float* p, float u, float vv, int r, int g, int b, int a) {
  v.x = p[0], v.y = p[1], v.z = p[2];
  v.xn = v.yn = v.zn = 0.0f;
  v.rgba[0] = (unsigned char)r, v.rgba[1] = (unsigned char)g, v.rgba[2] = (unsigned char)b, v.rgba[3] = (unsigned char)a;
  v.u = u, v.v = vv;
}

/// A camera-facing square in strip order: centre + up, + right, - right, - up.
void Square(float corners[4][3], const float* centre, float size) {
  // size is the distance from the centre to each corner, not half a side: the shape stands on its
  // tip, and a size of 10 gives sides of about 14.1. Callers that want an upright image have to
  // turn their texture coordinates by 45 degrees.
  const float* R0 = bViewInfo.invRotMatrix[0];
  const float* R1 = bViewInfo.invRotMatrix[1];
  for (int i = 0; i < 3; ++i) {
    corners[0][i] = centre[i] + R1[i] * size;
    corners[1][i] = centre[i] + R0[i] * size;
    corners[2][i] = centre[i] - R0[i] * size;
    corners[3][i] = centre[i] - R1[i] * size;
  }
}

void BindTexture(const TFAssetRef& ref) { bdSetTexture(0, fAssetTexture(ref)); }

char* DrawName(const char* name) { return const_cast<char*>(name); }

}  // namespace

// The scale starts at 1 and the counts at 0, so the loops over particles and streakers do nothing
// until PostLoadFixup has made the arrays.
CFxExplosion::CFxExplosion()
    : TGameNode<CFWorldNodeEffect>("CFxExplosion", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_axParticles(nullptr),
      m_boParticlesInitialised(1),
      m_boUpdating(0),
      m_fRiseSpeed(0.0f),
      m_axStreakers(nullptr),
      m_boFirstFrame(0),
      m_fPrevMinDistAlongLOS(0.0f),
      m_fPrevMaxDistAlongLOS(0.0f),
      m_fScale(1.0f),
      m_fParticlePositionRadius_localScale(0.0f),
      m_fRawRadius(0.0f),
      m_boStreakersAlive(0),
      m_fSizeOnScreen(0.0f),
      m_fTimeRunning_scaled(0.0f),
      m_fTimeStep_scaled(0.0f),
      m_boDrawGroundGlow(0),
      m_nNumParticles(0),
      m_nNumStreakers(0),
      m_boInert(0) {
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (float* v : {m_vSmoothCentrePos, m_vSmoothCentrePos_worldSpace, m_vGroundPos, m_vGroundNormal, m_vLocalViewPoint})
    memcpy(v, origin, sizeof origin);
  bmVanillaMatScale(m_mObjectMatrix, 1.0f, 1.0f, 1.0f);
  memset(m_axGroundGlowVerts, 0, sizeof m_axGroundGlowVerts);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
}

// The arrays go at the first shutdown pass; a node that never got there still lets them go here.
CFxExplosion::~CFxExplosion() {
  // PreShutdown sets both pointers to null after freeing, so a second delete here does nothing.
  delete[] m_axParticles;
  delete[] m_axStreakers;
}

// The node's own parameter block goes before the entity class. The result is null when the chosen
// one is not an explosion tuning; Update and Render_Foreground check this before they call the
// helpers that use the tuning unchecked.
const CECExplosionEffect* CFxExplosion::Tuning() const {
  return dynamic_cast<const CECExplosionEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

void CFxExplosion::GlobalInit() { InitRenderStateBlock(); }
void CFxExplosion::GlobalInitAtLevelStart() {}
void CFxExplosion::GlobalShutdown() {}

void CFxExplosion::InitRenderStateBlock() {
  bdInitRenderStateBlock(&ms_xInitialRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xInitialRenderStateBlock, BDRENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  // The particles are drawn in array order, not sorted by depth. If they wrote depth, a near quad
  // drawn first would cut holes in the translucent ones behind it.
  bdSetRenderStateBlockState(&ms_xInitialRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

void CFxExplosion::EffectCallback(CFWorldNodeEffect* effect, void*, EFEffectCallbackReason reason) {
  if (reason != EFEFFECTCALLBACKREASON_START) return;
  if (CFxExplosion* explosion = dynamic_cast<CFxExplosion*>(effect)) explosion->Explode();
}

// The work is done on the first pass alone. The order matters: the counts are stored once both
// arrays exist, the arrays are cleared, and ProcessProperties comes last because it fills the
// particles through those counts.
void CFxExplosion::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  callback = EffectCallback;
  callbackContext = nullptr;
  const CECExplosionEffect* t = Tuning();
  if (!t) return;
  // The counts come from the script: below 0 they are 0, and the arrays keep the counts they were made
  // for (a blend of the tuning may change the fields later).
  const int particles = t->numParticles > 0 ? t->numParticles : 0;
  const int streakers = t->enableStreakers && t->numStreakers > 0 ? t->numStreakers : 0;
  if (t->numParticles < 0 || (t->enableStreakers && t->numStreakers < 0))
    bkPrintf("CFxExplosion: *** WARNING negative particle (%d) or streaker (%d) count read as 0\n", t->numParticles,
             t->numStreakers);
  m_axParticles = particles ? new ("File", 0, 0x1001) SExplosionParticle[particles] : nullptr;
  m_axStreakers = t->enableStreakers && streakers ? new ("File", 0, 0x1001) SExplosionStreaker[streakers] : nullptr;
  // If either array is missing both are dropped, so the explosion is never half built.
  if ((particles && !m_axParticles) || (streakers && !m_axStreakers)) {
    bkPrintf("CFxExplosion: *** ERROR no room for %d particles and %d streakers: the explosion stays inert\n",
             particles, streakers);
    delete[] m_axParticles;
    delete[] m_axStreakers;
    m_axParticles = nullptr, m_axStreakers = nullptr;
    // Both steps are needed: clearing the callback stops starts that come through it, while
    // m_boInert stops the direct call to Explode from Reset and makes Update and Render_Foreground
    // skip the explosion.
    callback = nullptr;
    m_boInert = 1;
    return;
  }
  m_nNumParticles = particles;
  m_nNumStreakers = m_axStreakers ? streakers : 0;
  if (m_axParticles) memset((void*)m_axParticles, 0, sizeof(SExplosionParticle) * (size_t)particles);
  // A cleared streaker has strength 0, which UpdateStreakers and DrawStreakers read as burnt out,
  // so none shows before Explode launches it.
  if (m_axStreakers) memset((void*)m_axStreakers, 0, sizeof(SExplosionStreaker) * (size_t)streakers);
  ProcessProperties();
}

void CFxExplosion::PreShutdown(int passNumber) {
  if (passNumber == fFirstShutdownPassNumber) {
    delete[] m_axParticles;
    delete[] m_axStreakers;
    m_axParticles = nullptr, m_axStreakers = nullptr;
    // The counts go with the arrays: the loops trust the counts alone and do not test the
    // pointers.
    m_nNumParticles = m_nNumStreakers = 0;
  }
  CFWorldNode::PreShutdown(passNumber);
}

// Works out the size from the tuning's radius and the node's largest scale axis. A radius of 500
// on a node scaled (1, 2, 1) gives a raw radius of 1000 and m_fScale 2. Particles and streakers
// are simulated as if the radius were 500 and enlarged by the object matrix; its translation is
// written later, by Explode and Update.
void CFxExplosion::ProcessProperties() {
  const CECExplosionEffect* t = Tuning();
  InitialiseParticles();
  float largest = 1.0f;
  if (transform) {
    largest = transform->scale[0];
    if (transform->scale[1] > largest) largest = transform->scale[1];
    if (transform->scale[2] > largest) largest = transform->scale[2];
  }
  m_fRawRadius = (t ? t->radius : EXPLOSION_AUTHORED_RADIUS) * largest;
  m_fScale = m_fRawRadius / EXPLOSION_AUTHORED_RADIUS;
  bmVanillaMatScale(m_mObjectMatrix, m_fScale, m_fScale, m_fScale);
  m_boStreakersAlive = 0;
}

// Sets what stays with a particle for a whole explosion: texture angle, place round the tube, size
// and delay. A signed random of 0.5 gives a radius of 1.15 * 450 = 517.5. The heading about the
// vertical axis is left to Explode.
void CFxExplosion::InitialiseParticles() {
  for (int i = m_nNumParticles - 1; i >= 0; --i) {
    SExplosionParticle& p = m_axParticles[i];
    p.fTextureAngle = bmVanillaRandf() * EXPLOSION_TWO_PI;
    p.fAngleRoundTorus = bmVanillaRandf() * EXPLOSION_TWO_PI;
    p.fRadius = p.fBasicRadius = (bmVanillaRandfSigned() * 0.3f + 1.0f) * 450.0f;
    p.fStartDelay = bmVanillaRandf() * 0.18f;
    p.fTorusTubeRadius = EXPLOSION_TUBE_RADIUS;
    p.vPosition[0] = p.vPosition[1] = p.vPosition[2] = 0.0f, p.vPosition[3] = 1.0f;
    p.fDistAlongLOS = 0.0f;
  }
  m_boParticlesInitialised = 1;
}

// The base reset runs first, so that Explode starts from the state it leaves. A disabled node is
// reset without exploding.
void CFxExplosion::Reset() {
  CFWorldNodeEffect::Reset();
  if (nodeFlags.enabled) Explode();
}

// Restarts the explosion on the existing arrays: particles, streakers, ground, rumble and camera
// shake, then the flags that the next Update and drawing rely on. It can run many times in a
// node's life.
void CFxExplosion::Explode() {
  const CECExplosionEffect* t = Tuning();
  if (!t || m_boInert) return;
  // The first explosion uses the values drawn by ProcessProperties. The flag is cleared at the end
  // of this method, so each later explosion gets a new set.
  if (!m_boParticlesInitialised) InitialiseParticles();
  for (int i = m_nNumParticles - 1; i >= 0; --i) {
    SExplosionParticle& p = m_axParticles[i];
    // With the ring offset at zero, the first Update places the particles round the centre; they
    // move out to the ring from the second Update on.
    p.vTorusPosition[0] = p.vTorusPosition[1] = p.vTorusPosition[2] = 0.0f, p.vTorusPosition[3] = 1.0f;
    p.fTorusYAngle = bmVanillaRandf() * EXPLOSION_TWO_PI;
  }
  for (int i = m_nNumStreakers - 1; i >= 0; --i) {
    SExplosionStreaker& s = m_axStreakers[i];
    // A direction within 96 degrees of straight up, at a random heading.
    const float a = bmVanillaRandf() * 1.6755161f;
    float dir[4] = {0.0f, bmVanillaCosApprox(a), bmVanillaSinApprox(a), 1.0f};
    bmVanillaVectorRotateY(dir, bmVanillaRandf() * EXPLOSION_TWO_PI);
    dir[3] = 1.0f;
    for (int k = 0; k < 3; ++k) {
      // All four points start together, 75 units out along the direction, so the trail begins with
      // no length and grows as the head moves away from the start.
      const float start = dir[k] * 75.0f;
      s.vParticlePosition[k] = s.vStartPosition[k] = s.vTailPosition[k] = s.vHeadPosition[k] = start;
      s.vInitialDirVec_unit[k] = s.vStreakDirVec_unit[k] = dir[k];
      s.vVelocity[k] = dir[k] * t->streakerSpeed;
    }
    s.vParticlePosition[3] = s.vStartPosition[3] = s.vTailPosition[3] = s.vHeadPosition[3] = 1.0f;
    s.vInitialDirVec_unit[3] = s.vStreakDirVec_unit[3] = s.vVelocity[3] = 1.0f;
    // One random number drives all these values, so they go together. At r = 1 a streaker is large
    // (51.2), lives 1.4 scaled seconds and leaves at once; at r = 0 it has size 32, lives 1.0,
    // waits 0.15 and its tail texture scrolls twice as fast (2.6 against 1.3).
    const float r = bmVanillaRandf();
    s.fParticleSize = (r * 0.6f + 1.0f) * 32.0f;
    s.fLifespan = EXPLOSIONEFFECT_STREAKER_TAIL_LIFESPAN * (1.0f + r * EXPLOSIONEFFECT_STREAKER_TAIL_LIFESPAN_VARIATION);
    s.fMaxTrailLength = t->streakerTailLength * (1.0f + r * t->streakerTailLengthVariation);
    s.fTimeTillLaunch = (1.0f - r) * 0.15f;
    s.fTailVSpeed = EXPLOSIONEFFECT_TAIL_V_SPEED * (1.0f + (1.0f - r) * EXPLOSIONEFFECT_TAIL_V_SPEED_VARIATION);
    s.fWidth = s.fParticleSize * 0.35f;
    s.fHeadV = s.fTailV = EXPLOSIONEFFECT_STREAKER_INITIAL_V;
    s.fTrailLength = 0.0f;
    s.fStrength = 1.0f;
    s.boUFlip = bmVanillaRand() & 1;
  }

  // The ground below, for the ground glow (the ground fire only asks for the ray).
  m_boDrawGroundGlow = 0;
  // The ray runs if either ground option is on, and needs the sector to search and the transform
  // to start from. Without them the glow stays off.
  if ((t->enableGroundFire || t->enableGroundGlow) && sector && transform) {
    _TBCollision hits[EXPLOSION_GROUND_RAY_RECORDS];
    memset((void*)hits, 0, sizeof hits);
    TBSimRayTestParams params = {};
    params.flags = EXPLOSION_GROUND_RAY_FLAGS;
    params.maxCollisionsPerBody = EXPLOSION_GROUND_RAY_RECORDS;
    params.collisionGroups = 0;
    params.excludeGroups = EXPLOSION_GROUND_EXCLUDE_GROUPS;
    params.collisionInfo = hits;
    params.excludeMaterialFlags = 0;
    float start[4] = {transform->position[0], transform->position[1], transform->position[2], 1.0f};
    float down[4] = {0.0f, EXPLOSION_GROUND_RAY, 0.0f, 1.0f};
    const int hit = sector->CheckRayCollisions(start, down, &params, nullptr, nullptr, this);
    // On a miss the position and normal keep their old values. That does no harm, because the glow
    // flag set below needs a hit and PlotGroundGlow is called only with the flag set.
    if (hit) {
      for (int k = 0; k < 3; ++k) m_vGroundPos[k] = hits[0].impact[k], m_vGroundNormal[k] = hits[0].normal[k];
      m_vGroundPos[3] = m_vGroundNormal[3] = 1.0f;
    }
    m_boDrawGroundGlow = t->enableGroundGlow && hit;
    if (m_boDrawGroundGlow) PlotGroundGlow();
  }

  if (t->padRumble)
    for (CPropMainCharacter* character : g_globalData.m_axMainCharacters)
      if (character)
        character->AddRumble(t->padRumblePower, t->padRumbleDurationSeconds, 0.0f, 0.0f, 0.0f, EBRUMBLESTYLE_SMOOTH);

  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (t->cameraShake && level && level->cameraContext) {
    float amplitude = t->cameraShakeViolence;
    const CFCamera* camera = level->cameraContext->activeCamera;
    // The shake weakens in a straight line with the camera's distance: violence 10 with a range of
    // 1000 gives 7.5 at distance 250, and nothing at 1000 or beyond. A range of 0 or less means
    // full strength everywhere, as does a missing camera or transform, which leaves d at 0.
    if (t->cameraShakeMaxRange > 0.0f) {
      float d = 0.0f;
      if (camera && camera->transform && transform) {
        float v[3];
        for (int k = 0; k < 3; ++k) v[k] = transform->position[k] - camera->transform->position[k];
        d = sqrtf(Dot(v, v));
      }
      amplitude = d >= t->cameraShakeMaxRange ? 0.0f : amplitude * (1.0f - d / t->cameraShakeMaxRange);
    }
    if (amplitude > 0.0f) level->cameraContext->Wobble(amplitude, t->cameraShakeDuration60ths / 60.0f, 3, 2.0f);
  }

  m_vSmoothCentrePos[0] = m_vSmoothCentrePos[1] = m_vSmoothCentrePos[2] = 0.0f, m_vSmoothCentrePos[3] = 1.0f;
  // Row 3 of the matrix is the translation. It is set here too, so that a drawing that comes
  // before the next Update is already at the node's position.
  if (transform)
    for (int k = 0; k < 4; ++k) m_mObjectMatrix[3][k] = transform->position[k];
  // Tells DrawSmoke to ignore the stored depth range, which still belongs to the explosion before
  // this one.
  m_boFirstFrame = 1;
  m_boParticlesInitialised = 0;
  // An Update has already run this frame: run it again, so that this frame draws the new explosion.
  if (m_boUpdating) Update();
}

// Builds the glow's four corners on the ground once per explosion, in world space, so the glow
// stays put if the node moves. Only positions and texture coordinates are written; DrawGroundGlow
// sets the colours each time it draws.
void CFxExplosion::PlotGroundGlow() {
  // Lifted by one unit, so that the quad does not flicker against the ground it lies on.
  float c[3] = {m_vGroundPos[0], m_vGroundPos[1] + 1.0f, m_vGroundPos[2]};
  const float s = 1.8f * m_fRawRadius;
  float a[3], b[3];
  // Two cross products give two directions in the ground plane at right angles. For flat ground,
  // normal (0, 1, 0), a points along X and b along Z. Each is scaled to 1.8 radii, so a raw radius
  // of 500 gives a quad 1800 units across.
  Cross(a, m_vGroundNormal, bZAxisVector);
  ScaleTo(a, s);
  Cross(b, a, m_vGroundNormal);
  ScaleTo(b, s);
  const float sign[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
  // The glow texture holds four images, one in each quarter. This is the last quarter; DrawGlow
  // uses the other three.
  const float uv[4][2] = {{1.0f, 0.5f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.5f, 1.0f}};
  for (int k = 0; k < 4; ++k) {
    float p[3];
    for (int i = 0; i < 3; ++i) p[i] = c[i] + sign[k][0] * b[i] + sign[k][1] * a[i];
    _TBPrimVertex& v = m_axGroundGlowVerts[k];
    v.x = p[0], v.y = p[1], v.z = p[2];
    v.u = uv[k][0], v.v = uv[k][1];
  }
}

// Moves the simulation one step and leaves positions, bounds, centre and rise speed for the
// drawing. A finished explosion returns at once unless it waits to restart; then the base update
// runs first, and the step goes on only if that cleared FINISHED and did not delete the node.
void CFxExplosion::Update() {
  if (Flag(FEFFECTFLAG_FINISHED)) {
    if (!Flag(FEFFECTFLAG_WAITINGTORESTART)) return;
    CFWorldNodeEffect::Update();
    if (CFWorldNodeEffect::deleted || Flag(FEFFECTFLAG_FINISHED)) return;
  }
  const CECExplosionEffect* t = Tuning();
  if (!t || m_boInert) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float scaleX = transform ? transform->scale[0] : 1.0f;
  // Larger explosions run slower: with a tuning radius of 1000 on an unscaled node m_fScale is 2,
  // so the 2.5 scaled seconds last 5 real ones. The node's own X scale is multiplied back in, so
  // doubling the node evenly leaves the timing unchanged.
  const float T = timeRunningSeconds / m_fScale * scaleX * t->speedMultiplier;
  const float dt = CFSystem::deltaTSeconds / m_fScale * scaleX * t->speedMultiplier;
  m_fTimeRunning_scaled = T, m_fTimeStep_scaled = dt;
  const bool early = T < EXPLOSION_EARLY_TIME;

  // The box starts inside out, so the first particle sets both ends. It takes in the particles'
  // centres, not their radii, and is in local units.
  for (int k = 0; k < 3; ++k) bounds.min[k] = 999999.0f, bounds.max[k] = -999999.0f;
  bounds.min[3] = bounds.max[3] = 1.0f;

  // life runs from 0 to 1 over the explosion. The tube widens by half, and the rise slows from 700
  // to 150: at life 0.5 the ease gives 0.75, so the speed is 175 + 112.5 = 287.5. The speed is
  // kept in a member because the streakers and the smoke's rolling use it too.
  const float life = T / EXPLOSION_LENGTH;
  const float g = 1.0f + 0.5f * life;
  const float u = Ease(life);
  m_fRiseSpeed = (1.0f - u) * 700.0f + u * 150.0f;
  const float spin = dt * ((1.0f - u) * 4.5f + u);
  const float R2y = bViewInfo.invRotMatrix[2][1];
  const float left = 1.0f - life;
  // The turn about the vertical axis dies away with the fourth power of the time left, so at half
  // life it is down to a sixteenth. It also drops to zero as the view turns to straight up or
  // down.
  const float swirl = (1.0f - fabsf(R2y)) * dt * left * left * left * left * 5.0f;

  for (int i = m_nNumParticles - 1; i >= 0; --i) {
    SExplosionParticle& p = m_axParticles[i];
    const float r = p.fTorusTubeRadius * g;
    const float sy = bmVanillaSinApprox(p.fTorusYAngle), cy = bmVanillaCosApprox(p.fTorusYAngle);
    const float st = bmVanillaSinApprox(p.fAngleRoundTorus), ct = bmVanillaCosApprox(p.fAngleRoundTorus);
    // A point on the tube relative to the tube's centre: the cosine gives the height, and the sine
    // the distance outwards along the particle's heading. Angle 0 is the top of the tube.
    p.vPosition[0] = sy * r * st, p.vPosition[1] = r * ct, p.vPosition[2] = cy * r * st, p.vPosition[3] = 1.0f;
    if (early) {
      const float d = T - p.fStartDelay;
      // The particle stays hidden until its delay is over, then eases in. With a delay of 0.1 at T
      // = 0.2 it is halfway, Ease gives 0.75, and a basic radius of 450 shows as 337.5.
      if (d < 0.0f) {
        p.fRadius = 0.0f;
      } else if (d < EXPLOSION_GROW_TIME) {
        const float k = Ease(d / EXPLOSION_GROW_TIME);
        // This must come before the ring offset is added below: only the distance from the tube's
        // centre is shrunk, not the place on the ring.
        for (int c = 0; c < 3; ++c) p.vPosition[c] *= k;
        p.fRadius = p.fBasicRadius * k;
      } else {
        p.fRadius = p.fBasicRadius;
      }
    } else {
      p.fRadius = p.fBasicRadius;
    }
    for (int c = 0; c < 3; ++c) {
      p.vPosition[c] += p.vTorusPosition[c];
      if (p.vPosition[c] < bounds.min[c]) bounds.min[c] = p.vPosition[c];
      if (p.vPosition[c] > bounds.max[c]) bounds.max[c] = p.vPosition[c];
    }
    // The ring offset is stored for the next Update, after this one has used the old value. As the
    // angle round the tube grows, the top moves outwards and the outside moves down, so the cloud
    // rolls up through its middle while it rises.
    p.vTorusPosition[0] = sy * EXPLOSION_RING_RADIUS;
    p.vTorusPosition[2] = cy * EXPLOSION_RING_RADIUS;
    p.vTorusPosition[1] += m_fRiseSpeed * dt;
    p.fAngleRoundTorus += spin;
    p.fTorusYAngle += swirl;
  }

  // The middle of the box is the centre for the glow and, once through the matrix, for the
  // visibility test. The matrix must therefore get the node's current position before the
  // multiplication.
  for (int c = 0; c < 3; ++c) m_vSmoothCentrePos[c] = (bounds.min[c] + bounds.max[c]) * 0.5f;
  m_vSmoothCentrePos[3] = 1.0f;
  if (transform)
    for (int k = 0; k < 4; ++k) m_mObjectMatrix[3][k] = transform->position[k];
  bmGCMatMultiplyVector2(m_vSmoothCentrePos_worldSpace, m_mObjectMatrix, m_vSmoothCentrePos);
  // The largest half extent of the box, from which DrawGlow sizes the main glow.
  float largest = bounds.max[0] - m_vSmoothCentrePos[0];
  for (int c = 1; c < 3; ++c)
    if (bounds.max[c] - m_vSmoothCentrePos[c] > largest) largest = bounds.max[c] - m_vSmoothCentrePos[c];
  m_fParticlePositionRadius_localScale = largest;

  if (t->enableStreakers) UpdateStreakers();
  if (m_boDrawGroundGlow && T > EXPLOSION_GROUND_GLOW_TIME) m_boDrawGroundGlow = 0;
  // Set before the base update, so that an Explode reached from inside it sees that this frame's
  // step has been made. Render_Foreground clears it.
  m_boUpdating = 1;
  // Looks one step ahead, so the explosion ends before the fades reach their zero point.
  // Render_Foreground draws nothing while the flag is set.
  if (T + dt > EXPLOSION_LENGTH) SetFlag(FEFFECTFLAG_FINISHED, 1);
  CFWorldNodeEffect::Update();
}

// Each streaker goes through three stages: waiting for its launch, growing its trail to full
// length, then fading until its strength is gone. It runs after Update has set the scaled step and
// the rise speed.
void CFxExplosion::UpdateStreakers() {
  const CECExplosionEffect* t = Tuning();
  m_boStreakersAlive = 0;
  const float dt = m_fTimeStep_scaled;
  for (int i = m_nNumStreakers - 1; i >= 0; --i) {
    SExplosionStreaker& s = m_axStreakers[i];
    float step = dt;
    if (s.fStrength <= 0.0f) continue;
    if (s.fTimeTillLaunch > 0.0f) {
      if (s.fTimeTillLaunch > step) {
        s.fTimeTillLaunch -= step;
        continue;
      }
      // The launch can fall inside a step, and only the rest of the step moves the streaker: with
      // 0.01 left to wait and a step of 0.03, it travels for 0.02.
      step -= s.fTimeTillLaunch;
      s.fTimeTillLaunch = 0.0f;
    }
    // Waiting and burnt-out streakers do not count. TestVisibility uses the flag to widen the
    // bounding sphere.
    m_boStreakersAlive = 1;
    for (int k = 0; k < 3; ++k) s.vParticlePosition[k] += s.vVelocity[k] * step;
    if (s.fTrailLength < s.fMaxTrailLength) {
      s.fTrailLength += step * t->streakerSpeed;
      if (s.fTrailLength > s.fMaxTrailLength) s.fTrailLength = s.fMaxTrailLength;
      // While the trail grows its tail stays at the start point, and the head follows from the
      // length, so the head stops exactly at the maximum. The head's V falls from 0.4 to 0.1875
      // alongside; at half length it is 0.29375.
      for (int k = 0; k < 3; ++k) s.vHeadPosition[k] = s.vStartPosition[k] + s.vInitialDirVec_unit[k] * s.fTrailLength;
      s.fHeadV = EXPLOSIONEFFECT_STREAKER_INITIAL_V - (s.fTrailLength / s.fMaxTrailLength) *
                                                          (EXPLOSIONEFFECT_STREAKER_INITIAL_V -
                                                           EXPLOSIONEFFECT_STREAKER_V_TRAIL_LEADING_EDGE);
    } else {
      // The fade gets the part of the lifespan that growing did not use. With a lifespan of 1, a
      // trail of 300 and a speed of 600, growing takes 0.5 and the fade the other 0.5.
      s.fStrength -= step / (s.fLifespan - s.fMaxTrailLength / t->streakerSpeed);
      for (int k = 0; k < 3; ++k) s.vHeadPosition[k] += s.vVelocity[k] * step * EXPLOSIONEFFECT_STREAKER_HEAD_SPEED_FACTOR;
      // The head sinks while the tail rises, both in proportion to the cloud's rise speed: at 500
      // the head drops 90 units per scaled second and the tail climbs 150. The burning particle
      // itself keeps flying at its full velocity.
      s.vHeadPosition[1] -= step * m_fRiseSpeed * EXPLOSIONEFFECT_STREAKER_HEAD_DIVE_SPEED_FACTOR;
      s.vTailPosition[1] += step * m_fRiseSpeed * EXPLOSIONEFFECT_STREAKER_TAIL_RISE_SPEED_FACTOR;
    }
    s.fTailV += step * s.fTailVSpeed * s.fTrailLength / s.fMaxTrailLength;
    s.fWidth += step * 50.0f;
    // The two ends drift apart from the launch line, so the true direction is taken again from
    // them. At lower quality the trail's width stays square to the launch direction.
    if (t->streakerTrailQuality > 1) {
      float d[4] = {s.vHeadPosition[0] - s.vTailPosition[0], s.vHeadPosition[1] - s.vTailPosition[1],
                    s.vHeadPosition[2] - s.vTailPosition[2], 1.0f};
      bmVanillaVectorNorm(s.vStreakDirVec_unit, d);
    }
  }
}

// Works from the global view, not the arguments, so bViewInfo must already hold the view being
// tested. The sphere has 1.35 radii, or 1.9 while streakers fly beyond the cloud.
bool CFxExplosion::TestVisibility(const CFFrustum*, const TFRoomViewInfo*) {
  const CECExplosionEffect* t = Tuning();
  boundingRadius = m_fRawRadius * (m_boStreakersAlive ? 1.9f : 1.35f);
  float v[3];
  for (int k = 0; k < 3; ++k) v[k] = m_vSmoothCentrePos_worldSpace[k] - bViewInfo.position[k];
  const float depth = Dot(v, bViewInfo.invRotMatrix[2]);
  const float q = bViewInfo.xFovSin * depth;
  // The size is the radius over the view's width at that depth: 500 over 0.5 * 2000 gives 0.5. The
  // lower limit on q makes the size huge when the centre is beside or behind the camera, so such
  // an explosion is left to the sphere test.
  m_fSizeOnScreen = m_fRawRadius / (q < 1e-8f ? 1e-8f : q);
  if (t && m_fSizeOnScreen < t->minSizeOnScreen) return false;
  return bdTestSphereVisibility(m_vSmoothCentrePos_worldSpace, boundingRadius) != 0;
}

void CFxExplosion::DrawGroundGlow() {
  const CECExplosionEffect* t = Tuning();
  // Fades in a straight line from 127 to 0 over 1.3 scaled seconds; at 0.65 it is 63.
  const int a = (int)((1.0f - m_fTimeRunning_scaled / EXPLOSION_GROUND_GLOW_TIME) * 127.0f);
  for (_TBPrimVertex& v : m_axGroundGlowVerts)
    v.rgba[0] = v.rgba[1] = v.rgba[2] = 127, v.rgba[3] = (unsigned char)(a < 0 ? 0 : a);
  // The corners are already in world space. Render_Foreground sets the explosion's own matrix
  // after this call, for everything drawn later.
  bdSetIdentityObjectMatrix();
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  BindTexture(t->glowTexture);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_axGroundGlowVerts, 4);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
}

// Draws from back to front by layer: ground glow, streakers, smoke, fire, then the glow over all.
// It may run for more than one view in a frame, and the flags cleared at its end keep the
// once-a-frame work to the first.
void CFxExplosion::Render_Foreground(TFRoomViewInfo*) {
  const CECExplosionEffect* t = Tuning();
  if (!t || m_boInert || Flag(FEFFECTFLAG_FINISHED)) return;
  for (int k = 0; k < 3; ++k) m_vLocalViewPoint[k] = bViewInfo.position[k] - m_mObjectMatrix[3][k];
  m_vLocalViewPoint[3] = 1.0f;
  bdSetRenderStateBlock(&ms_xInitialRenderStateBlock);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  if (m_boDrawGroundGlow) DrawGroundGlow();
  bdSetObjectMatrix(m_mObjectMatrix);
  if (t->enableStreakers) DrawStreakers();

  // Every particle's distance along the line of sight, once a frame, for the smoke and the fire.
  const float* R2 = bViewInfo.invRotMatrix[2];
  float nearest = 9999999.0f, farthest = -9999999.0f;
  for (int i = m_nNumParticles - 1; i >= 0; --i) {
    SExplosionParticle& p = m_axParticles[i];
    float v[3];
    for (int k = 0; k < 3; ++k) v[k] = p.vPosition[k] - m_vLocalViewPoint[k];
    p.fDistAlongLOS = Dot(v, R2);
    if (p.fDistAlongLOS < nearest) nearest = p.fDistAlongLOS;
    if (p.fDistAlongLOS > farthest) farthest = p.fDistAlongLOS;
  }
  if (t->enableSmoke) DrawSmoke(nearest, farthest);
  if (t->enableFire) {
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
    if (m_fTimeRunning_scaled < EXPLOSION_FIRE_TIME) DrawFire(nearest, farthest);
  }
  DrawGlow();
  // Stored after the smoke is drawn, because DrawSmoke fades by the range of the drawing before
  // it, while DrawFire gets the current one.
  m_fPrevMinDistAlongLOS = nearest;
  m_fPrevMaxDistAlongLOS = farthest;
  m_boFirstFrame = 0;
  m_boUpdating = 0;
}

void CFxExplosion::ParticleQuad(const SExplosionParticle& p, float corners[4][3]) const {
  const float life = m_fTimeRunning_scaled / EXPLOSION_LENGTH;
  // The quads swell slowly at first and reach 1.3 times their radius at the end; at half life the
  // factor is 1.075.
  Square(corners, p.vPosition, p.fRadius * (1.0f + 0.3f * life * life));
}

void CFxExplosion::DrawStreakers() {
  const CECExplosionEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  int available = 0;
  _TBPrimVertex* verts = world ? (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 8) : nullptr;
  if (!verts) return;
  const float* R0 = bViewInfo.invRotMatrix[0];
  const float* R1 = bViewInfo.invRotMatrix[1];
  int written = 0;
  // Each streaker takes eight vertices, four for the trail and four for the head. When the buffer
  // has no room for eight more, the remaining streakers are left out.
  for (int i = m_nNumStreakers - 1; i >= 0 && written + 8 <= available; --i) {
    const SExplosionStreaker& s = m_axStreakers[i];
    if (s.fTimeTillLaunch > 0.0f || s.fStrength <= 0.0f) continue;
    const int alpha = (int)(s.fStrength * 127.0f);
    float d[4] = {bViewInfo.invRotMatrix[2][0], bViewInfo.invRotMatrix[2][1], bViewInfo.invRotMatrix[2][2], 1.0f};
    // The trail is a flat ribbon that has to face the viewer. The plain version uses the view's
    // forward direction for all streakers; the better one uses the line from the view point to
    // this tail.
    if (t->streakerTrailQuality > 2) {
      float toTail[4] = {s.vTailPosition[0] - m_vLocalViewPoint[0], s.vTailPosition[1] - m_vLocalViewPoint[1],
                         s.vTailPosition[2] - m_vLocalViewPoint[2], 1.0f};
      bmVanillaVectorNorm(d, toTail);
    }
    float w[4];
    // The result is at right angles to both the sight line and the streak. It is laid off to both
    // sides, so the ribbon is twice fWidth wide.
    Cross(w, d, s.vStreakDirVec_unit);
    w[3] = 1.0f;
    bmVanillaVectorScaleToLength(w, s.fWidth);
    const float u0 = s.boUFlip ? 1.0f : 0.0f, u1 = 1.0f - u0;
    float p[3];
    for (int k = 0; k < 3; ++k) p[k] = s.vTailPosition[k] - w[k];
    // The tail corners have alpha 0 and the head corners the streaker's strength, so the trail
    // fades out along its length.
    Put(verts[written + 0], p, u0, s.fTailV, 127, 127, 127, 0);
    for (int k = 0; k < 3; ++k) p[k] = s.vTailPosition[k] + w[k];
    Put(verts[written + 1], p, u1, s.fTailV, 127, 127, 127, 0);
    for (int k = 0; k < 3; ++k) p[k] = s.vHeadPosition[k] - w[k];
    Put(verts[written + 2], p, u0, s.fHeadV, 127, 127, 127, alpha);
    for (int k = 0; k < 3; ++k) p[k] = s.vHeadPosition[k] + w[k];
    Put(verts[written + 3], p, u1, s.fHeadV, 127, 127, 127, alpha);

    // The burning head.
    float uv[4][2];
    if (t->streakerParticleQuality == 1) {
      const float uc = EXPLOSIONEFFECT_STREAKER_U_SIMPLE_PARTICLE, vc = EXPLOSIONEFFECT_STREAKER_V_SIMPLE_PARTICLE;
      const float uh = EXPLOSIONEFFECT_STREAKER_UHALFRANGE_SIMPLE_PARTICLE,
                  vh = EXPLOSIONEFFECT_STREAKER_VHALFRANGE_SIMPLE_PARTICLE;
      const float fixed[4][2] = {{uc - uh, vc - vh}, {uc - uh, vc + vh}, {uc + uh, vc - vh}, {uc + uh, vc + vh}};
      memcpy(uv, fixed, sizeof uv);
    } else {
      // The image turns with the streaker's direction on screen.
      float x = 0.0f, y = 0.0f;
      for (int k = 0; k < 3; ++k)
        x += s.vInitialDirVec_unit[k] * bViewInfo.rotMatrix[k][0], y += s.vInitialDirVec_unit[k] * bViewInfo.rotMatrix[k][1];
      const float length = sqrtf(x * x + y * y);
      // A streaker that points straight at the camera has no direction on screen. Skipping the
      // division leaves x and y practically zero, and the whole quad then samples the image's
      // centre.
      if (length >= 1.1754944e-38f) {
        x *= EXPLOSIONEFFECT_STREAKER_UHALFRANGE_PARTICLE / length;
        y *= EXPLOSIONEFFECT_STREAKER_UHALFRANGE_PARTICLE / length;
      }
      const float uc = EXPLOSIONEFFECT_STREAKER_U_PARTICLE, vc = EXPLOSIONEFFECT_STREAKER_V_PARTICLE;
      const float turning[4][2] = {
          {uc - x, vc - 0.25f * y}, {uc + y, vc - 0.25f * x}, {uc - y, vc + 0.25f * x}, {uc + x, vc + 0.25f * y}};
      memcpy(uv, turning, sizeof uv);
    }
    const float size = s.fParticleSize;
    float corners[4][3];
    for (int k = 0; k < 3; ++k) {
      corners[0][k] = s.vParticlePosition[k] + R1[k] * size;
      corners[1][k] = s.vParticlePosition[k] + R0[k] * size;
      corners[2][k] = s.vParticlePosition[k] - R0[k] * size;
      corners[3][k] = s.vParticlePosition[k] - R1[k] * size;
    }
    for (int c = 0; c < 4; ++c) Put(verts[written + 4 + c], corners[c], uv[c][0], uv[c][1], 127, 127, 127, alpha);
    written += 8;
  }
  // The buffer was locked above, so it has to be released even when nothing was written.
  if (!written) {
    world->UnlockAndDraw3DVertexBuffer(0, 0, DrawName("3D Verts"));
    return;
  }
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  BindTexture(t->streakerTexture);
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, DrawName("explosion_streaks"));
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
}

void CFxExplosion::DrawSmoke(float, float) {
  const CECExplosionEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  int available = 0;
  _TBPrimVertex* verts = world ? (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 4) : nullptr;
  if (!verts) return;
  const float T = m_fTimeRunning_scaled;
  int A0 = 127;
  // The smoke fades over the last scaled second: at T = 2 the fixed-point factor is 32768 and the
  // alpha 63.
  if (EXPLOSION_LENGTH - T < 1.0f) {
    const int f = (int)((EXPLOSION_LENGTH - T) * 65536.0f);
    A0 = (127 * f) >> 16;
  }
  const float range = m_fPrevMaxDistAlongLOS - m_fPrevMinDistAlongLOS;
  const float* R0 = bViewInfo.invRotMatrix[0];
  const float R2y = bViewInfo.invRotMatrix[2][1];
  const TFColour& top = t->smokeTopColour;
  const TFColour& bottom = t->smokeBottomColour;
  int written = 0;
  for (int i = m_nNumParticles - 1; i >= 0 && written + 4 <= available; --i) {
    SExplosionParticle& p = m_axParticles[i];
    // The four texture corners lie on a circle about (0.5, 0.5), so the angle turns the image
    // within the quad. At 45 degrees both values are 0.5 and the corners are exactly (0, 0), (1,
    // 0), (0, 1) and (1, 1).
    const float s = bmVanillaSinApprox(p.fTextureAngle) * EXPLOSION_ROOT_HALF;
    const float c = bmVanillaCosApprox(p.fTextureAngle) * EXPLOSION_ROOT_HALF;
    int alpha = A0;
    if (!m_boFirstFrame) {
      // The farthest particles of the last frame vanish, the nearest are solid.
      float k = 1.0f;
      // With a stored range of 1000 to 2000, a particle at 1250 gets 0.75 of the alpha. The clamp
      // is needed because the particles have moved since the range was taken. A range of zero
      // leaves them solid.
      if (range != 0.0f) {
        k = (m_fPrevMaxDistAlongLOS - p.fDistAlongLOS) / range;
        k = k < 0.0f ? 0.0f : k > 1.0f ? 1.0f : k;
      }
      alpha = (int)((float)A0 * k);
    }
    float corners[4][3];
    ParticleQuad(p, corners);
    // Only the upper corner has the top colour; the other three share the bottom one.
    Put(verts[written + 0], corners[0], 0.5f - s, 0.5f - c, top.r, top.g, top.b, alpha);
    Put(verts[written + 1], corners[1], 0.5f + c, 0.5f - s, bottom.r, bottom.g, bottom.b, alpha);
    Put(verts[written + 2], corners[2], 0.5f - c, 0.5f + s, bottom.r, bottom.g, bottom.b, alpha);
    Put(verts[written + 3], corners[3], 0.5f + s, 0.5f + c, bottom.r, bottom.g, bottom.b, alpha);
    written += 4;
    if (m_boUpdating) {
      // Only the first drawing after an Update turns the texture: particles on the two sides of the
      // screen roll in opposite senses as the ring climbs.
      float axis[4], o[4];
      bmGeomGetClosestPointOnInfiniteLine(bIdentityVector, bYAxisVector, p.vPosition, axis);
      float out[4] = {p.vPosition[0] - axis[0], p.vPosition[1] - axis[1], p.vPosition[2] - axis[2], 1.0f};
      bmVanillaVectorNorm(o, out);
      // The basic rate is the rise speed over the radius, like a wheel rolling upwards. The
      // product with the view's right axis gives the sign and fades it near the middle of the
      // screen. DrawFire reads the same angle, so its images turn only when smoke is drawn too.
      p.fTextureAngle += m_fTimeStep_scaled * (m_fRiseSpeed / p.fBasicRadius) * Dot(o, R0) * (1.0f - fabsf(R2y)) * 1.3f *
                         (1.0f - T / EXPLOSION_LENGTH);
    }
  }
  if (!written) {
    world->UnlockAndDraw3DVertexBuffer(0, 0, DrawName("3D Verts"));
    return;
  }
  BindTexture(t->smokeTexture);
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, DrawName("explosion_particles"));
}

void CFxExplosion::DrawFire(float nearest, float farthest) {
  const CECExplosionEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  int available = 0;
  _TBPrimVertex* verts = world ? (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 4) : nullptr;
  if (!verts) return;
  const float T = m_fTimeRunning_scaled;
  // Falls to zero at T = 2, just when Render_Foreground stops calling this method, so the fire
  // goes out without a jump. At T = 1 a quarter of the colour is left.
  const float cf = (1.0f - T / 2.0f) * (1.0f - T / 2.0f);
  const float range = farthest - nearest;
  const bool fading = EXPLOSION_LENGTH - T < 1.0f;
  const int f = fading ? (int)((EXPLOSION_LENGTH - T) * 65536.0f) : 65536;
  const bool white = T < EXPLOSION_WHITE_TIME;
  const int w = white ? (int)(T / EXPLOSION_WHITE_TIME * 65536.0f) : 65536;
  int written = 0;
  for (int i = m_nNumParticles - 1; i >= 0 && written + 4 <= available; --i) {
    const SExplosionParticle& p = m_axParticles[i];
    int R = (int)(t->fireColour.r * cf), G = (int)(t->fireColour.g * cf), B = (int)(t->fireColour.b * cf);
    if (fading) R = (R * f) >> 16, G = (G * f) >> 16, B = (B * f) >> 16;
    int a = 0;
    if (range != 0.0f) {
      // 0 is the farthest particle and 1 the nearest. The far 45 percent keep a at 0; at 0.725 the
      // ease gives 0.75 and a is 95, which leaves the first colour an alpha of 32.
      const float x = (farthest - p.fDistAlongLOS) / range;
      if (x > 0.45f) a = (int)(Ease((x - 0.45f) / 0.55f) * 127.0f);
    }
    // One colour for the upper corner, one for the two sides and one for the lower corner. The
    // sides are much darker and lose their blue: a red of 200 becomes 150, then 45. The bottom is
    // black, which adds nothing in additive blending.
    int colours[3][4] = {{R, G, B, 127 - a},
                         {(int)(0.3f * (float)((3 * R) / 4)), (int)(0.2f * (float)((3 * G) / 4)), 0, 127 - (int)(0.735f * a)},
                         {0, 0, 0, 127}};
    if (white)
      for (int* c : colours) {
        // In the first 0.4 the colours come down from white. At T = 0.2, w is 32768, so a value of
        // 55 becomes 55 + 100 = 155, and the alpha is halved.
        for (int k = 0; k < 3; ++k) c[k] = c[k] + (((255 - c[k]) * (65536 - w)) >> 16);
        c[3] = (c[3] * w) >> 16;
      }
    const float angle = p.fTextureAngle * 1.7f;
    // The extra 1.25 takes the coordinates outside 0..1, to about -0.38 and 1.38 at the extremes.
    // The image shows smaller within the quad, and the clamped texture mode keeps it from
    // repeating.
    const float s = bmVanillaSinApprox(angle) * EXPLOSION_ROOT_HALF * 1.25f;
    const float c = bmVanillaCosApprox(angle) * EXPLOSION_ROOT_HALF * 1.25f;
    float corners[4][3];
    ParticleQuad(p, corners);
    const int* CA = colours[0];
    const int* CB = colours[1];
    const int* CC = colours[2];
    Put(verts[written + 0], corners[0], 0.5f - s, 0.5f - c, CA[0], CA[1], CA[2], CA[3]);
    Put(verts[written + 1], corners[1], 0.5f + c, 0.5f - s, CB[0], CB[1], CB[2], CB[3]);
    Put(verts[written + 2], corners[2], 0.5f - c, 0.5f + s, CB[0], CB[1], CB[2], CB[3]);
    Put(verts[written + 3], corners[3], 0.5f + s, 0.5f + c, CC[0], CC[1], CC[2], CC[3]);
    written += 4;
  }
  if (!written) {
    world->UnlockAndDraw3DVertexBuffer(0, 0, DrawName("3D Verts"));
    return;
  }
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_LESSTHAN, t->alphaThreshold);
  BindTexture(t->fireTexture);
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, DrawName("explosion_fire"));
  // Puts back the usual alpha test, since the fire's threshold would otherwise apply to what is
  // drawn next.
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
}

void CFxExplosion::DrawGlow() {
  const CECExplosionEffect* t = Tuning();
  const float T = m_fTimeRunning_scaled;
  // Room for exactly three squares, the most this method adds. A fourth would need a larger array,
  // as the lambda does not check.
  _TBPrimVertex verts[12];
  int n = 0;
  auto square = [&](const float* centre, float size, int b, int alpha, const float uv[4][2]) {
    float corners[4][3];
    Square(corners, centre, size);
    for (int c = 0; c < 4; ++c) Put(verts[n + c], corners[c], uv[c][0], uv[c][1], b, b, b, alpha);
    n += 4;
  };
  // The centre is in local units, so this relies on the object matrix that Render_Foreground has
  // set.
  const float burstCentre[3] = {0.0f, 150.0f, 0.0f};
  if (T < EXPLOSION_FLASH_TIME) {
    const float k = T / EXPLOSION_FLASH_TIME;
    const float uv[4][2] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f}};
    // The flash spreads as it dims: halfway through its 0.15 it has size 975 and brightness 25.
    square(burstCentre, Ease(k) * 1300.0f, (int)((1.0f - k) * (1.0f - k) * 100.0f), 127, uv);
  }
  {
    const float left = 1.0f - T / EXPLOSION_LENGTH;
    const float uv[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
    square(m_vSmoothCentrePos, m_fParticlePositionRadius_localScale * 3.0f, (int)(left * left * 90.0f), 127, uv);
  }
  if (T < EXPLOSION_FLASH_TIME) {
    const float uv[4][2] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}};
    // The core does the opposite: it stays at full brightness and shrinks from 850 to nothing in
    // the same time.
    square(burstCentre, (1.0f - T / EXPLOSION_FLASH_TIME) * 850.0f, 127, 127, uv);
  }
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  BindTexture(t->glowTexture);
  // Without the depth test the glow also shines over scenery in front of the explosion. The test
  // is put back straight after the draw.
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_ALWAYS, 0);
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, verts, n);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
}
