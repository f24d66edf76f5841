// The goo stream (see the header).
#include "CFxGloopStream.h"

#include <math.h>
#include <string.h>

#include "CDecalSystemAdvanced.h"
#include "Game/CGameMode_World.h"
#include "EffectPlayerHit.h"
#include "Game/CGlobalData.h"
#include "Game/Util_CBox.h"
#include "Graphics.h"
#include "Player/CPropMainCharacter.h"
#include "Props/CPropBase.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_GloopStreamEffect.h"

#define GLOOP_POSITIONS_TAG "File", 0, 0x1001

// --- Tuning ---
static const int GLOOP_STREAM_EFFECT_R = 127;
static const int GLOOP_STREAM_EFFECT_G = 127;
static const int GLOOP_STREAM_EFFECT_B = 127;
static const int GLOOP_STREAM_EFFECT_A = 127;
static const float GLOOP_STREAM_EFFECT_V_SPEED_FAC = -0.0015f;
static const float GLOOP_STREAM_EFFECT_V_SQUASH_FACTOR_MIN = 0.0f;
static const float GLOOP_STREAM_EFFECT_V_SQUASH_FACTOR_MAX = 1.0f;
static const float GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_FREQ_TIME = -10.0f;
static const float GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_FREQ_DIST = 0.01f;
static const float GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_AMP = 0.35f;
static const float GLOOP_STREAM_EFFECT_ROTATION_SPEED = 0.0f;
static const float GLOOP_STREAM_EFFECT_V_WIBBLE_AMP = 0.2f;
static const float GLOOP_STREAM_EFFECT_SPEED_WIBBLE_AMP = 0.1f;
static const float GLOOP_STREAM_EFFECT_SPEED_WIBBLE_PHASE = 0.5f;
static const float GLOOP_STREAM_EFFECT_MIN_NUM_SECTIONS_FAC = 0.2f;
static const float GLOOP_STREAM_EFFECT_MIN_NUM_SECTIONS_DIST = 2000.0f;
static const float GLOOP_STREAM_EFFECT_MAX_NUM_SECTIONS_DIST = 500.0f;
static const float GLOOP_STREAM_EFFECT_BOUNDS_HALF_WIDTH = 10.0f;
static const float GLOOP_STREAM_EFFECT_KNOCKBACK_MARGIN = 0.7f;
static const float GLOOP_TWO_PI = 6.2831855f;
// The most sections a jet has (its capacity is one byte of the tuning).
static const int GLOOP_MAX_SECTIONS = 255;

TBRenderStateBlock CFxGloopStream::ms_xRenderStateBlock;

namespace {

/// x with its whole turns of 2 pi removed towards zero.
float Wrap(float x) { return x - truncf(x / GLOOP_TWO_PI) * GLOOP_TWO_PI; }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Per-frame scratch of the ribbon.
float s_afPoints[4 * GLOOP_MAX_SECTIONS];
// The scratch is shared by all jets and means nothing outside one Render_Foreground call, so two
// draws must not overlap. Its size rests on the section count being one byte.
float s_afSizes[GLOOP_MAX_SECTIONS];
int s_anColours[4 * GLOOP_MAX_SECTIONS];
float s_afLengths[GLOOP_MAX_SECTIONS];
float s_afInvLengths[GLOOP_MAX_SECTIONS];

}  // namespace

CFxGloopStream::CFxGloopStream()
    : TGameNode<CFWorldNodeEffect>("CFxGloopStream", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fXZSpeed(0.0f),
      m_nNumSectionsApprox(0),
      m_nNumSections(0),
      m_nMaxNumSections(0),
      m_fV(0.0f),
      m_avPositions(nullptr),
      m_fDecalDelay(0.0f),
      m_boEndPosValid(0) {
  memset(m_vEndPos, 0, sizeof m_vEndPos);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

CFxGloopStream::~CFxGloopStream() {
  delete[] m_avPositions;
  m_avPositions = nullptr;
}

const CECGloopStreamEffect* CFxGloopStream::Tuning() const {
  if (const CECGloopStreamEffect* p = dynamic_cast<const CECGloopStreamEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<const CECGloopStreamEffect*>(entityClass) : nullptr;
}

void CFxGloopStream::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  const CECGloopStreamEffect* t = Tuning();
  if (!t) return;
  m_nMaxNumSections = m_nNumSectionsApprox = m_nNumSections = t->numSections;
  // Update writes the pressure into scale[2]; with this flag off the transform is taken as
  // unscaled, which KnockBack makes use of for a moment.
  if (transform) transform->flags.scale = 1;
  if (nextTransform) nextTransform->flags.scale = 1;
  delete[] m_avPositions;
  m_avPositions = nullptr;
  if (m_nMaxNumSections <= 0) {
    bkPrintf("CFxGloopStream: *** WARNING node 0x%08x: a jet of no sections is not drawn\n", crc);
    // Zero counts and a null array go together: CalcPositions, Update and Render_Foreground turn
    // back on one or the other.
    m_nMaxNumSections = m_nNumSectionsApprox = m_nNumSections = 0;
    return;
  }
  m_avPositions = new (GLOOP_POSITIONS_TAG) TBVector[m_nMaxNumSections];
  if (!m_avPositions) {
    m_nMaxNumSections = m_nNumSectionsApprox = m_nNumSections = 0;
    return;
  }
  m_fDecalDelay = 0.0f;
  if (CFWorldNodeAdvanced* decals = dynamic_cast<CFWorldNodeAdvanced*>(t->decalSystem.nodePtr)) {
    // Ranks the jet one above its decals and the splash and smoke effects two above: decals at 3
    // give 4 and 5. The decal priority must be at most 125 for the sums to fit a signed char.
    foregroundPriority = (signed char)(decals->foregroundPriority + 1);
    for (const TFWorldNodeRef* r : {&t->splashParticleEffect, &t->splashParticleEffect2, &t->smokeEffect})
      if (CFWorldNodeAdvanced* e = dynamic_cast<CFWorldNodeAdvanced*>(r->nodePtr))
        e->foregroundPriority = (signed char)(decals->foregroundPriority + 2);
  }
  CalcPositions();
}

// Builds the path in the node's space for a pressure of one, where z is minus the flight time. The
// z scale that Update sets turns this into real length, so a change of pressure needs no new path;
// a new section count does.
void CFxGloopStream::CalcPositions() {
  const CECGloopStreamEffect* t = Tuning();
  m_boEndPosValid = 0;
  if (!t || !m_avPositions || m_nMaxNumSections <= 0 || m_nNumSectionsApprox <= 0) return;
  // Fewer sections take longer steps towards the floor: timeDelta 0.05 with 40 sections at most
  // and 20 wanted gives steps of 0.1.
  const float h = t->timeDelta * (float)m_nMaxNumSections / (float)m_nNumSectionsApprox;
  const float floorY = -t->heightAboveFloor;
  float time = 0.0f, v = t->verticalSpeed;
  for (int i = 0; i < m_nMaxNumSections; ++i) {
    float* p = m_avPositions[i];
    p[0] = 0.0f;
    p[1] = v * time - 0.5f * t->gravity * time * time;
    p[2] = -(float)i * h;
    p[3] = 1.0f;
    time += h;
    v -= t->gravity * h;
    if (i == 0) continue;
    const float* q = m_avPositions[i - 1];
    // The first step that crosses the floor ends the path. With the floor 100 down and heights of
    // -80 and -120, k is 20 / 40 = 0.5 and the end point lies halfway.
    if (q[1] > floorY && p[1] <= floorY) {
      const float k = (q[1] + t->heightAboveFloor) / (q[1] - p[1]);
      for (int c = 0; c < 3; ++c) m_vEndPos[c] = q[c] + (p[c] - q[c]) * k;
      m_vEndPos[3] = 1.0f;
      // The section at or below the floor is counted too, so the ribbon reaches the floor instead
      // of stopping short of it.
      m_nNumSections = i + 1;
      m_boEndPosValid = 1;
      return;
    }
  }
}

int CFxGloopStream::SectionsForDistance(float d) const {
  const int fewest = (int)((float)m_nMaxNumSections * GLOOP_STREAM_EFFECT_MIN_NUM_SECTIONS_FAC);
  // A jet of fewer than five sections would have none far away: one at least keeps the step finite.
  const int least = fewest < 1 ? 1 : fewest;
  // With 40 sections: 40 below 500 units, 8 beyond 2000, and at 1250 f is 0.5, the factor 0.6 and
  // the count 24.
  if (d < GLOOP_STREAM_EFFECT_MAX_NUM_SECTIONS_DIST) return m_nMaxNumSections;
  if (d > GLOOP_STREAM_EFFECT_MIN_NUM_SECTIONS_DIST) return least;
  const float f = (d - GLOOP_STREAM_EFFECT_MAX_NUM_SECTIONS_DIST) /
                  (GLOOP_STREAM_EFFECT_MIN_NUM_SECTIONS_DIST - GLOOP_STREAM_EFFECT_MAX_NUM_SECTIONS_DIST);
  const int n = (int)((GLOOP_STREAM_EFFECT_MIN_NUM_SECTIONS_FAC * f + (1.0f - f)) * (float)m_nMaxNumSections);
  return n > least ? n : least;
}

void CFxGloopStream::DriveParent(const CECGloopStreamEffect* t) {
  CFWorldNode* parent = attachmentInfo ? attachmentInfo->attachParent : nullptr;
  if (!parent || !parent->entityClass) return;
  const CFEntityClass* c = parent->entityClass;
  if (c->classEnum != EFENTITYCLASSID_PROP_BASE && !c->HasParentClass(EFENTITYCLASSID_PROP_BASE)) return;
  CPropBase* prop = dynamic_cast<CPropBase*>(parent);
  // A prop without an actor instance is left alone. The speed is passed as an integer in 1024ths:
  // 1.5 becomes 1536.
  if (prop && prop->actorResource && prop->actorResource->actorInstance)
    prop->SetAnimSpeed((int)(t->parentAnimationSpeed * 1024.0f), 0.0f, 0.0f, 1);
}

void CFxGloopStream::UpdateBounds(const CECGloopStreamEffect* t) {
  // The stored points are unscaled, so the pressure is multiplied in by hand: a last z of -0.8 at
  // pressure 500 gives -400.
  const float z = m_nNumSections > 0 ? m_avPositions[m_nNumSections - 1][2] * m_fXZSpeed : 0.0f;
  bounds.xMin = -GLOOP_STREAM_EFFECT_BOUNDS_HALF_WIDTH, bounds.xMax = GLOOP_STREAM_EFFECT_BOUNDS_HALF_WIDTH;
  bounds.yMin = -t->heightAboveFloor, bounds.yMax = 0.0f;
  bounds.zMin = z < 0.0f ? z : 0.0f, bounds.zMax = z < 0.0f ? 0.0f : z;
  const float w = 2.0f * GLOOP_STREAM_EFFECT_BOUNDS_HALF_WIDTH;
  // Measured from the node's origin with the full width, so a little more than the distance to the
  // farthest corner: 300 high and 400 long give about 500.4.
  boundingRadius = sqrtf(w * w + t->heightAboveFloor * t->heightAboveFloor + z * z);
}

void CFxGloopStream::DriveImpact(const CECGloopStreamEffect* t) {
  if (!m_boEndPosValid || !nextTransform || !transform) return;
  TBMatrix m;
  nextTransform->GetMatrix(m);
  float E[4] = {m_vEndPos[0], m_vEndPos[1], m_vEndPos[2], 1.0f};
  bmGCMatMultiplyVector(m, E);
  // The height comes from the node's origin, not from the turned point, so a tilted node still
  // puts its effects at the floor height.
  E[1] = transform->position[1] - t->heightAboveFloor;
  if (CDecalSystemAdvanced* decals = dynamic_cast<CDecalSystemAdvanced*>(t->decalSystem.nodePtr)) {
    // The delay also runs while the jet is out of sight, so once it is over, a decal is laid in
    // the first frame the jet is seen again.
    m_fDecalDelay -= CFSystem::deltaTSeconds;
    if (m_fDecalDelay <= 0.0f && pollFlags.visibleThisFrame) {
      m_fDecalDelay = t->decalDelay;
      static const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
      decals->AddDecal(E, up, 0, 0, 0.0f, 1);
    }
  }
  const TFWorldNodeRef* refs[3] = {&t->splashParticleEffect, &t->splashParticleEffect2, &t->smokeEffect};
  for (int i = 0; i < 3; ++i) {
    CFWorldNode* e = refs[i]->nodePtr;
    if (!e || !e->nextTransform) continue;
    for (int c = 0; c < 3; ++c) e->nextTransform->position[c] = E[c];
    if (i == 1) e->nextTransform->position[1] += t->secondParticleEffectYOffset;
    e->nextTransform->flags.allFlags |= FTRANSFORMFLAG_DIRTYTRANSFORM;
    e->Teleport();
  }
}

void CFxGloopStream::KnockBack() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  const _TBBody* body = player ? player->Body() : nullptr;
  if (!body || !transform || !nextTransform || !player->transform) return;
  const float radius = body->collision ? body->collision->boundingRadius : 0.0f;
  Util_CBox box;
  box.m_minPos[0] = bounds.xMin, box.m_minPos[1] = bounds.yMin, box.m_minPos[2] = bounds.zMin, box.m_minPos[3] = 1.0f;
  box.m_maxPos[0] = bounds.xMax, box.m_maxPos[1] = bounds.yMax, box.m_maxPos[2] = bounds.zMax, box.m_maxPos[3] = 1.0f;
  // The test is made in the node's unscaled space: the pressure's z scale stretches the jet, not its box.
  const unsigned int scaled = transform->flags.scale;
  // The z bounds already hold the pressure, so the scale would count it twice. The old flag must
  // be put back before any return, or the jet would lose its stretch.
  transform->flags.scale = 0;
  const int inside = box.ContainsPoint(body->position, transform, GLOOP_STREAM_EFFECT_KNOCKBACK_MARGIN * radius);
  transform->flags.scale = scaled;
  if (!inside) return;
  EffectHitPlayerOnAxis(player, transform, nextTransform);
}

// The order matters: the section count and path come first, then the pressure, which UpdateBounds
// and DriveImpact use, and KnockBack last, since it tests the new bounds.
void CFxGloopStream::Update() {
  const CECGloopStreamEffect* t = Tuning();
  if (!t || !m_avPositions || !nextTransform) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float T = timeRunningSeconds;
  // The path is rebuilt only when the count changes on a visible jet; out of sight it keeps its
  // last detail.
  if (pollFlags.visibleThisFrame) {
    const int n = SectionsForDistance(sqrtf(sqrCurRenderDistance));
    if (n != m_nNumSectionsApprox) {
      m_nNumSectionsApprox = n;
      CalcPositions();
    }
  }
  DriveParent(t);
  if (GLOOP_STREAM_EFFECT_ROTATION_SPEED != 0.0f) {
    TBMatrix r;
    bmVanillaMatYRotation(r, T * GLOOP_STREAM_EFFECT_ROTATION_SPEED);
    bmVanillaMatrixToQuat(nextTransform->orientation, r);
  }
  const float w1 = sinf(Wrap(GLOOP_TWO_PI * T / t->pressureCycleTime));
  const float w2 = sinf(Wrap(GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_FREQ_TIME * T + GLOOP_STREAM_EFFECT_SPEED_WIBBLE_PHASE));
  // Swings between the two pressures with a ripple of a tenth of the minimum on top: 200 and 600
  // give 200..600, plus or minus 20. The cycle time above must not be zero.
  m_fXZSpeed = (w1 + 1.0f) * (t->maximumPressure - t->minimumPressure) * 0.5f +
               t->minimumPressure * (1.0f + GLOOP_STREAM_EFFECT_SPEED_WIBBLE_AMP * w2);
  nextTransform->scale[2] = m_fXZSpeed;
  nextTransform->flags.allFlags |= FTRANSFORMFLAG_DIRTYTRANSFORM;
  // This sum keeps growing, and Render_Foreground uses only its fraction. Pressure 400 over one
  // 60th of a second with a scroll speed of 1 moves it by -0.6.
  m_fV += m_fXZSpeed * CFSystem::deltaT60ths * GLOOP_STREAM_EFFECT_V_SPEED_FAC * t->textureScrollSpeed;
  UpdateBounds(t);
  DriveImpact(t);
  KnockBack();
  CFWorldNodeEffect::Update();
}

void CFxGloopStream::Render_Foreground(TFRoomViewInfo*) {
  const CECGloopStreamEffect* t = Tuning();
  const int n = m_nNumSections;
  if (!t || !m_avPositions || n <= 0 || !transform) return;
  CFMode_World* world = g_globalData.m_pxCurrentLevel ? (CFMode_World*)g_globalData.m_pxCurrentLevel
                                                      : (sector ? sector->world : nullptr);
  if (!world) return;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 2 * n);
  static char label[] = "3D Verts";
  if (!verts) return;
  // The buffer is already locked, so even with nothing to draw it must be unlocked, with a count
  // of zero. One section alone makes no strip.
  if (available < 2 * n || n < 2) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
    return;
  }
  TBMatrix M;
  transform->GetMatrix(M);
  const float T = timeRunningSeconds;
  const float p = t->maximumPressure != 0.0f ? (m_fXZSpeed - t->minimumPressure) / t->maximumPressure : 0.0f;
  const float S = Lerp(t->startThicknessAtMinPressure, t->startThicknessAtMaxPressure, p);
  // The extra width is shared out over the sections, so the jet's shape hardly changes with their
  // number: start 10, extra 20 and n = 20 give 29 at the last one, before the wobble.
  const float X = Lerp(t->extraThicknessAtMinPressure, t->extraThicknessAtMaxPressure, p) / (float)n;
  float D = 0.0f;
  for (int i = 0; i < n; ++i) {
    float* P = &s_afPoints[4 * i];
    memcpy(P, m_avPositions[i], 4 * sizeof(float));
    bmGCMatMultiplyVector(M, P);
    float len = 0.0f;
    if (i > 0) {
      const float* Q = &s_afPoints[4 * (i - 1)];
      len = sqrtf((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) + (P[2] - Q[2]) * (P[2] - Q[2]));
      s_afLengths[i - 1] = len;
      // Entry i - 1 belongs to the stretch from section i - 1 to section i. Two points at one
      // place give 0 instead of a division by zero.
      s_afInvLengths[i - 1] = len > 0.0f ? 1.0f / len : 0.0f;
    }
    D += len;
    s_afSizes[i] = (S + X * (float)i) * (1.0f + GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_AMP *
                                                    sinf(Wrap(GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_FREQ_TIME * T +
                                                              GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_FREQ_DIST * D)));
    int* c = &s_anColours[4 * i];
    c[0] = GLOOP_STREAM_EFFECT_R, c[1] = GLOOP_STREAM_EFFECT_G, c[2] = GLOOP_STREAM_EFFECT_B, c[3] = GLOOP_STREAM_EFFECT_A;
  }
  // No stretch follows the last section; without this line its entries could still hold values
  // from an earlier draw.
  s_afLengths[n - 1] = 0.0f, s_afInvLengths[n - 1] = 0.0f;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  UtilPlotMultiStreak3D_Reduced(n, s_afPoints, s_afSizes, s_anColours, verts, s_afInvLengths);
  const float squash = Lerp(GLOOP_STREAM_EFFECT_V_SQUASH_FACTOR_MIN, GLOOP_STREAM_EFFECT_V_SQUASH_FACTOR_MAX, p);
  // Dropping the whole turns keeps the coordinate small however long the jet has run: -12.3
  // becomes -0.3.
  float V = m_fV - truncf(m_fV);
  D = 0.0f;
  for (int i = 0; i < n; ++i) {
    verts[2 * i].u = 0.0f, verts[2 * i + 1].u = 1.0f;
    verts[2 * i].v = verts[2 * i + 1].v = V;
    if (i == n - 1) break;
    D += i > 0 ? s_afLengths[i - 1] : 0.0f;
    // A stretch of 50 with a tile distance of 200 adds 0.25, before the squash, which grows with
    // i, and a wobble of up to a fifth. D is summed again just as in the first loop, so this
    // wobble keeps in phase with the one of the width.
    V += (s_afLengths[i] / t->textureTileDistance) * (1.0f + squash * (float)i / (float)n) *
         (1.0f + GLOOP_STREAM_EFFECT_V_WIBBLE_AMP *
                     sinf(Wrap(GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_FREQ_TIME * T + GLOOP_STREAM_EFFECT_WIDTH_WIBBLE_FREQ_DIST * D)));
  }
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  bdSetTexture(0, fAssetTexture(t->texture));
  world->UnlockAndDraw3DVertexBuffer(2 * n, BDPRIMTYPE_TRIANGLESTRIP, label);
}
