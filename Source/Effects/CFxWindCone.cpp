// The wind cone (see the header).
#include "CFxWindCone.h"

#include <math.h>
#include <string.h>

#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "Game/UtilMaths.h"
#include "Graphics.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_WindConeEffect.h"

// --- Tuning ---
static const int WIND_CONE_EFFECT_NUM_PROJECTILES = 9;
static const int WIND_CONE_EFFECT_NUM_SEGMENTS = 9;
static const float WIND_CONE_EFFECT_VEL = 40.0f;
// This is in sixtieths of a second, the unit of every step in Update: the wind gains 40 / 60 =
// 0.667 of speed per sixtieth. The turn-off time works the same way, losing 40 / 30 = 1.333 per
// sixtieth.
static const float WIND_CONE_EFFECT_TURN_ON_TIME = 60.0f;
static const float WIND_CONE_EFFECT_TURN_OFF_TIME = 30.0f;
static const float WIND_CONE_EFFECT_RANGE = 800.0f;
static const float WIND_CONE_EFFECT_Z_OFFSET = 20.0f;
static const float WIND_CONE_EFFECT_RADIUS_MIN = 20.0f;
static const float WIND_CONE_EFFECT_RADIUS_MAX = 200.0f;
static const float WIND_CONE_EFFECT_CHEAT_LERP_THRESHOLD = 0.3f;
static const float WIND_CONE_EFFECT_LERP_FACTOR_MUL = 0.05f;
static const float WIND_CONE_EFFECT_LERP_FACTOR_BASE = 0.05f;
static const float WIND_CONE_EFFECT_MIN_LEN = 50.0f;
static const float WIND_CONE_EFFECT_MAX_ALPHA = 64.0f;
static const float WIND_CONE_EFFECT_TWIST = 0.005f;
static const float WIND_CONE_EFFECT_U_TILE = 1.0f;
static const float WIND_CONE_EFFECT_V_TILE = 2.0f;
static const float WIND_CONE_EFFECT_RADIUS_DIST_FREQ = 0.02f;
static const float WIND_CONE_EFFECT_RADIUS_TIME_FREQ = -25.0f;
static const float WIND_CONE_EFFECT_RADIUS_AMP = 0.1f;
static const float WIND_CONE_EFFECT_VEL_OFFSET = 0.125f;
static const float WIND_CONE_EFFECT_VEL_ROTATE = -20.0f;
static const float WIND_CONE_EFFECT_LEAVES_RADIUS_FACTOR = 1.5f;
static const float WIND_CONE_EFFECT_LEAVES_VEL_XZ_BLOW_FACTOR = 0.05f;
static const float WIND_CONE_EFFECT_LEAVES_VEL_Y_BLOW_FACTOR = 0.4f;
static const float WIND_CONE_EFFECT_LEAVES_VEL_XZ_KICKUP_FACTOR = 0.1f;
static const float WIND_CONE_EFFECT_LEAVES_VEL_Y_KICKUP_BASE = 15.0f;
static const float WIND_CONE_EFFECT_LEAVES_VEL_Y_KICKUP_RAND = 5.0f;
static const float WIND_CONE_EFFECT_LEAVES_VEL_XZ_KICKUP_RAND = 0.1f;
static const float WIND_CONE_EFFECT_LEAVES_KICKUP_SPEED_THRESHOLD = 0.0f;
static const float WIND_CONE_EFFECT_LEAVES_KICKUP_RAND_THRESHOLD = 250.0f;
// The tube's radius at the nozzle itself.
static const float WIND_CONE_EFFECT_NOZZLE_RADIUS = 10.0f;

TBRenderStateBlock CFxWindCone::ms_xRenderStateBlock;

namespace {

float Length3(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A zero vector has no direction to scale, so it is left as it is and the division is never by
// zero.
void SetLength3(float* v, float length) {
  const float l = Length3(v);
  if (l <= 0.0f) return;
  for (int i = 0; i < 3; ++i) v[i] *= length / l;
}

void PutColour(_TBPrimVertex& v, int grey, int alpha) {
  v.rgba[0] = v.rgba[1] = v.rgba[2] = (unsigned char)grey;
  v.rgba[3] = (unsigned char)alpha;
}

}  // namespace

// An index of -1 means that nothing has been fired yet. Update and UpdateVerts test m_nNewestIndex
// for it before they use the ring, while m_nNextIndex starts at 0 so that the first shot takes
// slot 0.
CFxWindCone::CFxWindCone()
    : TGameNode<CFWorldNodeEffect>("CFxWindCone", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fFireDelay(0.0f),
      m_axProjectiles(nullptr),
      m_nNumProjectiles(0),
      m_nNumActiveProjectiles(0),
      m_nOldestIndex(-1),
      m_nNewestIndex(-1),
      m_nNextIndex(0),
      m_nNumSegments(0),
      m_fRange(0.0f),
      m_fProjectileLifetime(0.0f),
      m_vForwards{0.0f, 0.0f, 0.0f, 0.0f},
      m_fStartU{0.0f, 0.0f},
      m_fStartV{0.0f, 0.0f},
      m_pxVertexBuffer(nullptr),
      m_nNumVertsToDraw(0),
      m_avVertexPositions(nullptr),
      m_pxDrawVerts(nullptr) {
  m_xWindSpeed.Init(0.0f, 0.0f, 0.0f);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME,
                  FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME | FWORLDPOLLFLAG_TESTVISIBILITY);
  // The effect asks for a shutdown phase because it can't end at once: Update first lets the wind
  // die and the live projectiles run out, then sets the finished flag itself.
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  // The block is static, so each new cone writes the same values over it again. Depth writes are
  // off so that the blended walls of the tube don't hide one another.
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

CFxWindCone::~CFxWindCone() {
  // The leaf manager was given pointers to spheres that lie inside the projectile array, so they
  // must be withdrawn before the array is deleted.
  if (m_axProjectiles && g_globalData.m_pxLeafManager)
    for (int i = 0; i < m_nNumProjectiles; ++i) g_globalData.m_pxLeafManager->RemoveCheckSphere(&m_axProjectiles[i].m_xLeafCheckSphere);
  delete[] m_axProjectiles;
  bdVertexBufferDestroy(m_pxVertexBuffer);
  delete[] m_avVertexPositions;
}

// The node's own parameters win over those of its entity class. The result is null when neither is
// of the wind cone's type, and callers must test for that.
const CECWindConeEffect* CFxWindCone::Tuning() const {
  if (const CECWindConeEffect* p = dynamic_cast<const CECWindConeEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<const CECWindConeEffect*>(entityClass) : nullptr;
}

// Only the direction of the wind comes from this transform. The nozzle's position is taken from
// the node's own transform in Fire, Update and UpdateVerts. The result can be null.
const CFTransform* CFxWindCone::SourceTransform() const {
  const CFWorldNode* parent = attachmentInfo ? attachmentInfo->attachParent : nullptr;
  return parent && parent->transform ? parent->transform : transform;
}

void CFxWindCone::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  // The array doubles as the mark that the set-up has been done, so a repeated first pass
  // allocates nothing twice.
  if (passNumber != fFirstFixupPassNumber || m_axProjectiles) return;
  m_nNumProjectiles = WIND_CONE_EFFECT_NUM_PROJECTILES;
  m_nNumActiveProjectiles = 0;
  m_nNumSegments = WIND_CONE_EFFECT_NUM_SEGMENTS;
  m_axProjectiles = new ("File", 0, 0x1001) CFxWindConeProjectile[m_nNumProjectiles];
  const int n = m_nNumSegments;
  // The nozzle and nine projectiles make at most nine sections, each a ring of ten vertex pairs
  // (nine segments and a repeated first pair): 2 * 10 * 9 = 180 vertices.
  const int verts = 2 * (n + 1) * m_nNumProjectiles;
  if (!bdVertexBufferCreate(&m_pxVertexBuffer, verts, BVERTTYPE_SINGLE, 0, 1)) m_pxVertexBuffer = nullptr;
  m_xWindSpeed.Init(0.0f, WIND_CONE_EFFECT_VEL, WIND_CONE_EFFECT_VEL / WIND_CONE_EFFECT_TURN_ON_TIME);
  m_fRange = WIND_CONE_EFFECT_RANGE;
  // At full speed a projectile covers the range in 800 / 40 = 20 sixtieths. Every projectile gets
  // this lifetime, whatever the wind's speed when it is fired.
  m_fProjectileLifetime = WIND_CONE_EFFECT_RANGE / WIND_CONE_EFFECT_VEL;
  m_avVertexPositions = new ("File", 0, 0x1001) TBVector[n];
  // A unit circle with points 40 degrees apart, which UpdateVerts scales and turns for each ring.
  // The closing point isn't stored; UpdateVerts repeats the first one instead.
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * (float)i / (float)n;
    m_avVertexPositions[i][0] = cosf(a), m_avVertexPositions[i][1] = sinf(a);
    m_avVertexPositions[i][2] = 0.0f, m_avVertexPositions[i][3] = 1.0f;
  }
  if (_TBPrimVertex* v = m_pxVertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0) : nullptr) {
    // UpdateVerts rewrites positions, colours and texture coordinates, but it never sets the
    // normals of the first section's near ring, so those rely on this clearing.
    memset(v, 0, sizeof(_TBPrimVertex) * (size_t)verts);
    for (int p = 0; p < m_nNumProjectiles; ++p)
      for (int j = 0; j <= n; ++j)
        for (int k = 0; k < 2; ++k) {
          _TBPrimVertex& x = v[(p * (n + 1) + j) * 2 + k];
          PutColour(x, 0, 127);
          x.u = (float)j / (float)n * WIND_CONE_EFFECT_U_TILE;
          x.v = 0.0f;
        }
    bdVertexBufferUnlock(m_pxVertexBuffer);
    UtilDuplicateVertexBuffer(m_pxVertexBuffer, verts, 0);
  }
  for (int p = 0; p < m_nNumProjectiles; ++p) {
    CFxWindConeProjectile& x = m_axProjectiles[p];
    CLeafCheckSphere& s = x.m_xLeafCheckSphere;
    s.m_nIndex = -1, s.m_fLifetime = 0.0f, s.m_boBlast = 0;
    // The sphere points at the projectile's own position and velocity, so it follows without being
    // copied each frame. The array must therefore stay where it is as long as a sphere is
    // registered.
    s.m_pfPos = x.m_xTransform.position;
    s.m_pfVel = x.m_xTransform.velocityPer60th;
    s.m_fRadius = x.m_fRadius * WIND_CONE_EFFECT_LEAVES_RADIUS_FACTOR;
    s.m_fSpeed = WIND_CONE_EFFECT_VEL;
    s.m_fVelXZBlowMul = WIND_CONE_EFFECT_LEAVES_VEL_XZ_BLOW_FACTOR;
    s.m_fVelYBlowMul = WIND_CONE_EFFECT_LEAVES_VEL_Y_BLOW_FACTOR;
    s.m_fVelXZKickupMul = WIND_CONE_EFFECT_LEAVES_VEL_XZ_KICKUP_FACTOR;
    s.m_fVelYKickupBase = WIND_CONE_EFFECT_LEAVES_VEL_Y_KICKUP_BASE;
    s.m_fVelYKickupRand = WIND_CONE_EFFECT_LEAVES_VEL_Y_KICKUP_RAND;
    s.m_fVelXZKickupRand = WIND_CONE_EFFECT_LEAVES_VEL_XZ_KICKUP_RAND;
    s.m_fKickupSpeedThreshold = WIND_CONE_EFFECT_LEAVES_KICKUP_SPEED_THRESHOLD;
    s.m_fKickupRandomThreshold = WIND_CONE_EFFECT_LEAVES_KICKUP_RAND_THRESHOLD;
    s.m_ePower = EPSELEAF_BLOWING_POWER_TOBBLE_BLUSTER_PUFF;
  }
}

// Moves and ages the live projectiles, counts them and finds the oldest. It only adds to
// m_nNumActiveProjectiles, so the caller must set that to zero first, as Update does.
void CFxWindCone::UpdateProjectiles() {
  if (m_nNewestIndex == -1 || !m_axProjectiles) return;
  const float n = CFSystem::deltaT60ths;
  float least = 1e30f;
  for (int i = 0; i < m_nNumProjectiles; ++i) {
    CFxWindConeProjectile& p = m_axProjectiles[i];
    if (!p.m_boActive) continue;
    float* pos = p.m_xTransform.position;
    for (int k = 0; k < 3; ++k) pos[k] += p.m_xTransform.velocityPer60th[k] * n;
    pos[3] = 1.0f;
    p.m_fLifetime -= n;
    if (p.m_fLifetime <= 0.0f) {
      p.m_boActive = 0;
      // An ended projectile's slot will be fired again, and Fire registers the sphere anew, so it
      // has to leave the manager here.
      if (g_globalData.m_pxLeafManager) g_globalData.m_pxLeafManager->RemoveCheckSphere(&p.m_xLeafCheckSphere);
      continue;
    }
    p.m_xLeafCheckSphere.m_fSpeed = m_xWindSpeed.m_value;
    ++m_nNumActiveProjectiles;
    // All lifetimes start equal, so the least time left marks the oldest projectile. When none is
    // live, m_nOldestIndex keeps its last value.
    if (p.m_fLifetime < least) least = p.m_fLifetime, m_nOldestIndex = i;
  }
}

// Launches the projectile of one ring slot from the nozzle and makes it the newest. Update calls
// it only for a slot that isn't active and after m_vForwards has been set for the frame, since the
// start position depends on it.
void CFxWindCone::Fire(int i_nIndex, float i_fSpeed) {
  CFxWindConeProjectile& p = m_axProjectiles[i_nIndex];
  // The shot leans a little off the backward axis. At speed 40 the vector (0, 0.125, -0.875) is
  // scaled to about (0, 5.66, -39.6).
  float v[4] = {0.0f, WIND_CONE_EFFECT_VEL_OFFSET, -(1.0f - WIND_CONE_EFFECT_VEL_OFFSET), 0.0f};
  SetLength3(v, i_fSpeed);
  // The lean turns round the axis with the running time, at 20 radians a second, so successive
  // shots leave in different directions. The turn keeps the length set above.
  const float a = timeRunningSeconds * WIND_CONE_EFFECT_VEL_ROTATE;
  const float x = v[0] * cosf(a) - v[1] * sinf(a), y = v[0] * sinf(a) + v[1] * cosf(a);
  v[0] = x, v[1] = y;
  if (const CFTransform* src = SourceTransform()) {
    TBMatrix m;
    src->GetMatrix(m);
    // Only the 3x3 part is applied because this is a direction: the source's position must not be
    // added to it.
    bmGCMatMultiply33Vector(m, v);
  }
  for (int k = 0; k < 3; ++k) p.m_xTransform.velocityPer60th[k] = v[k];
  p.m_xTransform.velocityPer60th[3] = 0.0f;
  const float* at = transform ? transform->position : nullptr;
  for (int k = 0; k < 3; ++k) p.m_xTransform.position[k] = (at ? at[k] : 0.0f) + m_vForwards[k] * WIND_CONE_EFFECT_Z_OFFSET;
  p.m_xTransform.position[3] = 1.0f;
  p.m_boActive = 1;
  p.m_fLifetime = m_fProjectileLifetime;
  p.m_fRadius = WIND_CONE_EFFECT_RADIUS_MIN;
  // The sphere has no size until the next Update works out the projectile's radius from its
  // distance and sets the sphere to 1.5 times that.
  p.m_xLeafCheckSphere.m_fRadius = 0.0f;
  // Update reads this count at the start of the next frame to decide whether a dying cone has
  // finished, so a shot fired after the recount must be added here.
  ++m_nNumActiveProjectiles;
  // Only odd slots are registered, so of the nine projectiles those in slots 1, 3, 5 and 7 touch
  // the leaves.
  if ((i_nIndex & 1) && g_globalData.m_pxLeafManager) g_globalData.m_pxLeafManager->AddCheckSphere(&p.m_xLeafCheckSphere);
  m_nNewestIndex = i_nIndex;
  if (m_nOldestIndex == -1) m_nOldestIndex = i_nIndex;
  m_nNextIndex = (i_nIndex + 1) % m_nNumProjectiles;
  // The ring is spread over one lifetime: 20 / 9 = 2.22 sixtieths between shots. The delay is set
  // afresh and not carried over, so with frames of one sixtieth a shot leaves every third frame
  // and about seven projectiles are live at once.
  m_fFireDelay = m_fProjectileLifetime / (float)m_nNumProjectiles;
}

// The order matters: the wind's speed, then the moving of projectiles, then the facing, then the
// steering by both, and firing last, so that a new shot isn't steered in the frame it leaves.
void CFxWindCone::Update() {
  const float n = CFSystem::deltaT60ths;
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
    // This is still last frame's count, so the test must come before the count is cleared below.
    // From full wind the end comes about 50 sixtieths after shutdown: 30 in which shots still
    // leave and 20 for the last one to expire.
    if (!m_nNumActiveProjectiles) SetFlag(FEFFECTFLAG_FINISHED, 1);
    m_xWindSpeed.Init(0.0f, WIND_CONE_EFFECT_VEL / WIND_CONE_EFFECT_TURN_OFF_TIME);
  } else {
    m_xWindSpeed.Init(WIND_CONE_EFFECT_VEL, WIND_CONE_EFFECT_VEL / WIND_CONE_EFFECT_TURN_ON_TIME);
  }
  m_xWindSpeed.Update(n);
  m_nNumActiveProjectiles = 0;
  UpdateProjectiles();
  if (const CFTransform* src = SourceTransform()) {
    float f[4];
    bmVanillaQuatToForwardVector(f, src->orientation);
    // The wind blows out of the node's back, so despite its name m_vForwards holds the negated
    // forward vector. Without a source transform the last direction stays in use.
    for (int k = 0; k < 3; ++k) m_vForwards[k] = -f[k];
    m_vForwards[3] = 0.0f;
  }
  const float speed = m_xWindSpeed.m_value;
  const float* node = transform ? transform->position : nullptr;
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!node) node = origin;
  if (m_nNewestIndex != -1 && m_axProjectiles) {
    // The speeds are per sixtieth, and the sums are left to grow; Render_Foreground takes their
    // fractional part. Without tuning the textures stand still.
    if (const CECWindConeEffect* t = Tuning())
      for (int k = 0; k < 2; ++k) m_fStartU[k] += t->layer[k].spinSpeed * n, m_fStartV[k] += t->layer[k].scrollSpeed * n;
    float aimed[3];
    for (int k = 0; k < 3; ++k) aimed[k] = m_vForwards[k] * speed;
    // Below 30 % of full speed (rising or dying) the projectiles are put straight onto their path.
    const int snap = speed < WIND_CONE_EFFECT_CHEAT_LERP_THRESHOLD * WIND_CONE_EFFECT_VEL;
    for (int step = 0; step < m_nNumProjectiles; ++step) {
      // The remainder of a negative number is negative in C++, hence the second step: from newest
      // 2, five steps back give -3, then 6. The walk takes in inactive slots too, whose values
      // Fire sets again.
      const int i = ((m_nNewestIndex - step) % m_nNumProjectiles + m_nNumProjectiles) % m_nNumProjectiles;
      CFxWindConeProjectile& p = m_axProjectiles[i];
      float* pos = p.m_xTransform.position;
      float off[3];
      for (int k = 0; k < 3; ++k) off[k] = pos[k] - node[k];
      const float d = Length3(off);
      // This is 1 at the node and 0 at the full range. Halfway, at 400, the radius is 20 * 0.5 +
      // 200 * 0.5 = 110. It isn't clamped, so at 820 it is -0.025 and the radius 204.5.
      const float near = 1.0f - d / m_fRange;
      p.m_fRadius = WIND_CONE_EFFECT_RADIUS_MIN * near + WIND_CONE_EFFECT_RADIUS_MAX * (1.0f - near);
      p.m_xLeafCheckSphere.m_fRadius = p.m_fRadius * WIND_CONE_EFFECT_LEAVES_RADIUS_FACTOR;
      // The distance the projectile should have at its age: after 10 sixtieths at speed 40 it is
      // 420. The present speed counts for the whole age, so a dying wind draws all projectiles
      // back towards the nozzle.
      const float L = (m_fProjectileLifetime - p.m_fLifetime) * speed + WIND_CONE_EFFECT_Z_OFFSET;
      float rate = 1.0f;
      if (!snap) {
        // Near the node 0.1 of the error is closed per sixtieth, at full range only 0.05, so the
        // far end of the tube lags more when the node turns. The clamp is needed because near goes
        // below zero past the range.
        rate = near * WIND_CONE_EFFECT_LERP_FACTOR_MUL + WIND_CONE_EFFECT_LERP_FACTOR_BASE;
        rate = rate < 0.0f ? 0.0f : (rate > 1.0f ? 1.0f : rate);
      }
      // Raising to the frame's length keeps the steering independent of the frame rate: with a
      // rate of 0.1, a frame of two sixtieths closes 1 - 0.81 = 0.19, as two single ones would.
      const float s = 1.0f - HomerPow(1.0f - rate, n);
      float* vel = p.m_xTransform.velocityPer60th;
      for (int k = 0; k < 3; ++k) {
        const float target = node[k] + m_vForwards[k] * L;
        pos[k] += (target - pos[k]) * s;
        vel[k] += (aimed[k] - vel[k]) * s;
      }
      // Blending two directions shortens the vector, so its length is put back to the wind's
      // speed.
      SetLength3(vel, speed);
      if (speed == 0.0f) vel[0] = vel[1] = vel[2] = 0.0f;
      for (int k = 0; k < 3; ++k) off[k] = pos[k] - node[k];
      if (Length3(off) > 0.0f) {
        // The distance from the node is forced to L and only the direction keeps its lag. Without
        // this, a turning node would shorten the tube, as blended positions cut across the arc.
        SetLength3(off, L);
        for (int k = 0; k < 3; ++k) pos[k] = node[k] + off[k];
      }
      pos[3] = 1.0f;
      // The oldest projectile is the farthest, so its distance plus radius bounds the tube. The
      // box is a cube round the node, whichever way the wind blows, and the sphere reaches its
      // corners: 510 gives 510 * 1.732 = 883.
      if (i == m_nOldestIndex) {
        const float r = d + p.m_fRadius;
        for (int k = 0; k < 3; ++k) bounds.min[k] = -r, bounds.max[k] = r;
        boundingRadius = r * 1.7320508f;
      }
    }
  }
  if (speed != 0.0f && m_axProjectiles) {
    m_fFireDelay -= n;
    // If the next slot is still in flight the delay stays below zero, and the shot leaves in the
    // first frame in which the slot is free. Once the wind is at zero nothing more is fired, which
    // lets the effect end.
    if (m_fFireDelay <= 0.0f && !m_axProjectiles[m_nNextIndex].m_boActive) Fire(m_nNextIndex, speed);
  }
  CFWorldNodeEffect::Update();
}

void CFxWindCone::UpdateVerts() {
  // These are cleared before any return, so when nothing is built Render_Foreground draws nothing
  // rather than the last frame's tube.
  m_nNumVertsToDraw = 0;
  m_pxDrawVerts = nullptr;
  if (m_nNewestIndex == -1 || !m_axProjectiles || !m_pxVertexBuffer) return;
  const CFxWindConeProjectile& newest = m_axProjectiles[m_nNewestIndex];
  // Lifetimes are equal, so the newest projectile is the last to expire: if it has ended, there is
  // no tube.
  if (!newest.m_boActive) return;
  _TBPrimVertex* v = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  if (!v) return;
  const float* node = transform ? transform->position : nullptr;
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!node) node = origin;

  // The chain of points: the nozzle, then the live projectiles from the newest to the oldest.
  float P[WIND_CONE_EFFECT_NUM_PROJECTILES + 1][3], R[WIND_CONE_EFFECT_NUM_PROJECTILES + 1];
  int count = 0;
  for (int k = 0; k < 3; ++k) P[0][k] = node[k] + m_vForwards[k] * WIND_CONE_EFFECT_Z_OFFSET;
  R[count++] = WIND_CONE_EFFECT_NOZZLE_RADIUS;
  auto append = [&](int i) {
    for (int k = 0; k < 3; ++k) P[count][k] = m_axProjectiles[i].m_xTransform.position[k];
    R[count++] = m_axProjectiles[i].m_fRadius;
  };
  if (m_nNewestIndex == m_nOldestIndex) {
    append(m_nNewestIndex);
  } else {
    // One place in the chain is kept for the oldest, which is added after the loop. With newest 4
    // and oldest 2, the chain is the nozzle, 4, 3, 2.
    for (int step = 0; step < m_nNumProjectiles && count < WIND_CONE_EFFECT_NUM_PROJECTILES; ++step) {
      const int i = ((m_nNewestIndex - step) % m_nNumProjectiles + m_nNumProjectiles) % m_nNumProjectiles;
      if (i == m_nOldestIndex) break;
      const int older = (i - 1 + m_nNumProjectiles) % m_nNumProjectiles;
      if (m_axProjectiles[older].m_boActive) append(i);
    }
    append(m_nOldestIndex);
  }

  const int n = m_nNumSegments;
  const float speed = m_xWindSpeed.m_value;
  // The length over which the brightness falls by 64. At full speed it is 40 * 20 = 800, so a
  // section of 100 takes off 8. It is zero when the wind is, which is why speed is tested before
  // the division below.
  const float fade = speed * m_fProjectileLifetime;
  int written = 0, bright = 0, first = 1, lastStart = -1;
  float D = 0.0f;
  int a = 0;
  for (int b = 1; b < count; ++b) {
    float dir[3];
    for (int k = 0; k < 3; ++k) dir[k] = P[a][k] - P[b][k];
    const float len = Length3(dir);
    // A point that is passed over leaves a where it was, so the next section starts at the last
    // point used. A zero length is skipped even at the end, since it gives no direction.
    if (len <= 0.0f || (len < WIND_CONE_EFFECT_MIN_LEN && b < count - 1)) continue;  // merged into the section
    if (written + 2 * (n + 1) > m_pxVertexBuffer->noofVertices) break;
    for (int k = 0; k < 3; ++k) dir[k] /= len;
    // The far end is black so that the tube fades out, unless it has only one section, which keeps
    // its computed brightness.
    if (speed == 0.0f || (!first && b == count - 1)) {
      bright = 0;
    } else {
      const int from = first ? (int)WIND_CONE_EFFECT_MAX_ALPHA : bright;
      bright = (int)((float)from - len * WIND_CONE_EFFECT_MAX_ALPHA / fade);
      if (bright < 0) bright = 0;
    }
    // Ripple, twist and texture all go by the distance along the whole tube, so they run on from
    // section to section without a jump.
    D += len;
    // The radius swings by a tenth, so 110 moves between 99 and 121. The waves are about 314 units
    // long and run away from the nozzle, as time is subtracted from the phase.
    const float rb = R[b] * (1.0f + WIND_CONE_EFFECT_RADIUS_AMP * sinf(D * WIND_CONE_EFFECT_RADIUS_DIST_FREQ +
                                                                      WIND_CONE_EFFECT_RADIUS_TIME_FREQ * timeRunningSeconds));
    TBMatrix M;
    DirectionToMatrix(M, dir, D * WIND_CONE_EFFECT_TWIST);
    _TBPrimVertex* out = v + written;
    for (int i = 0; i < n; ++i) {
      const float* c = m_avVertexPositions[i];
      _TBPrimVertex& nearV = out[2 * i];
      _TBPrimVertex& farV = out[2 * i + 1];
      if (first) {
        const float ra = R[a];
        nearV.x = P[a][0] + (c[0] * M[0][0] + c[1] * M[1][0]) * ra;
        nearV.y = P[a][1] + (c[0] * M[0][1] + c[1] * M[1][1]) * ra;
        nearV.z = P[a][2] + (c[0] * M[0][2] + c[1] * M[1][2]) * ra;
        PutColour(nearV, 0, 127);
        nearV.u = (float)i / (float)n * WIND_CONE_EFFECT_U_TILE;
        nearV.v = 0.0f;
      } else {
        // The near ring is a copy of the previous far ring, not worked out anew: the two sections
        // have different directions, and their own rings would leave a gap at the bend.
        nearV = v[lastStart + 2 * i + 1];
      }
      farV.x = P[b][0] + (c[0] * M[0][0] + c[1] * M[1][0]) * rb;
      farV.y = P[b][1] + (c[0] * M[0][1] + c[1] * M[1][1]) * rb;
      farV.z = P[b][2] + (c[0] * M[0][2] + c[1] * M[1][2]) * rb;
      PutColour(farV, bright, 127);
      farV.u = (float)i / (float)n * WIND_CONE_EFFECT_U_TILE;
      farV.v = D * WIND_CONE_EFFECT_V_TILE / m_fRange;
      farV.xn = farV.yn = farV.zn = 0.0f;
    }
    // The ring is closed by repeating the first pair with its own u. Sharing the first pair would
    // run the texture backwards from 8/9 to 0 across the last segment. As the next section starts
    // at this same point, the triangles between sections have no area and one strip can hold the
    // whole tube.
    out[2 * n] = out[0], out[2 * n + 1] = out[1];
    out[2 * n].u = out[2 * n + 1].u = WIND_CONE_EFFECT_U_TILE;
    lastStart = written;
    written += 2 * (n + 1);
    first = 0;
    a = b;
  }
  // Only after the loop is it known which section came last. Its far ring, with the repeated
  // vertex, is made transparent so that the tube has no hard rim.
  if (written && lastStart >= 0)
    for (int i = 0; i <= n; ++i) v[lastStart + 2 * i + 1].rgba[3] = 0;
  m_nNumVertsToDraw = written;
  m_pxDrawVerts = v;
  bdVertexBufferUnlock(m_pxVertexBuffer);
}

void CFxWindCone::Render_Foreground(TFRoomViewInfo*) {
  UpdateVerts();
  if (!m_nNumVertsToDraw || !m_pxDrawVerts) return;
  const CECWindConeEffect* t = Tuning();
  // The vertices are already in world space, so the node's own matrix must not be applied to them.
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  for (int k = 0; k < 2; ++k) {
    const _TFEWindConeEffectLayerPSD* layer = t ? &t->layer[k] : nullptr;
    _TBTexture* texture = layer && layer->texture.resourceCrc ? fAssetTexture(layer->texture) : nullptr;
    if (!layer || !layer->texture.resourceCrc) {
      // A missing second texture drops that layer, while a missing first one still draws the tube
      // untextured.
      if (k == 1) continue;
      bdSetTexture(0, nullptr);
    } else {
      bdSetTexture(0, texture);
    }
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, layer ? (unsigned int)layer->blendMode : 1u, 0);
    // Subtracting the floor leaves a value from 0 up to 1 for either scroll direction: -0.25
    // becomes 0.75.
    if (texture) UtilEnableTextureScroll(m_fStartU[k] - floorf(m_fStartU[k]), m_fStartV[k] - floorf(m_fStartV[k]));
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_pxDrawVerts, m_nNumVertsToDraw);
  }
  // The scroll is render state and not part of the vertices, so it is switched off before anything
  // else is drawn.
  UtilDisableTextureScroll();
}
