// The dangerous particle system (see the header).
#include "CFxDangerousParticle.h"

#include "EffectPlayerHit.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"
#include "qexp_DangerousParticleSystem.h"

namespace {

/// The player's single body, or null.
_TBBody* PlayerBody(CPropMainCharacter* player) { return player ? player->Body() : nullptr; }
// A body without a collision shape counts as a point of radius zero: it can still be hit, but only
// by its centre.
float BodyRadius(const _TBBody* body) { return body->collision ? body->collision->boundingRadius : 0.0f; }

}  // namespace

CFxDangerousParticle::CFxDangerousParticle() : m_nCheckParticle(0) {
  m_className = "CFxDangerousParticle";
  m_xTestArea.Init();
}

CFxDangerousParticle::~CFxDangerousParticle() {}

const CECDangerousParticleSystem* CFxDangerousParticle::DangerTuning() const {
  return entityClass ? dynamic_cast<const CECDangerousParticleSystem*>(entityClass) : nullptr;
}

void CFxDangerousParticle::PostLoadFixup(CFMode_World* world, int passNumber) {
  CQFDefaultParticleSystem::PostLoadFixup(world, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  m_nCheckParticle = 0;
  const CECDangerousParticleSystem* t = DangerTuning();
  if (!t) return;
  float lo[4], hi[4];
  for (int i = 0; i < 3; ++i) {
    lo[i] = t->testBoundingBoxOffset[i] - t->testBoundingBox[i] * 0.5f;
    hi[i] = t->testBoundingBoxOffset[i] + t->testBoundingBox[i] * 0.5f;
  }
  lo[3] = hi[3] = 1.0f;
  if (transform) {
    TBMatrix m;
    transform->GetMatrix(m);
    bmGCMatMultiplyVector(m, lo);
    bmGCMatMultiplyVector(m, hi);
  }
  // The box spanned by the two turned corners, not the bounds of the turned box.
  for (int i = 0; i < 4; ++i) m_xTestArea.m_minPos[i] = lo[i], m_xTestArea.m_maxPos[i] = hi[i];
  // A turn can leave the first corner above the second on an axis: half a turn about y carries x
  // from 8..12 to -8..-12. The corners are stored as they come out, so this call has to follow the
  // copy.
  m_xTestArea.FixUp();
}

void CFxDangerousParticle::Update() {
  const CECDangerousParticleSystem* t = DangerTuning();
  if (t && t->dangerTestType == EPSEDANGEROUS_PARTICLE_TEST_TYPE_DISTANCE_CHECK) {
    // A level without a player has no one to hurt: the test is skipped.
    const _TBBody* body = PlayerBody(g_globalData.m_axMainCharacters[0]);
    // While the body is outside the box, m_nCheckParticle keeps its place, and the round goes on
    // from there at the next entry.
    if (body && m_xTestArea.ContainsPoint(body->position, BodyRadius(body))) DistanceCheck();
  }
  CQFDefaultParticleSystem::Update();
}

void CFxDangerousParticle::DistanceCheck() {
  const CECDangerousParticleSystem* t = DangerTuning();
  const _TBBody* body = PlayerBody(g_globalData.m_axMainCharacters[0]);
  if (!t || !body) return;
  const int n = particles ? noofParticles : 0;
  int i = m_nCheckParticle;
  // The number of particles can have dropped below the stored start. Such a frame tests nothing
  // and only lowers the start: 5 with 4 particles becomes 1.
  if (i >= n) {
    m_nCheckParticle = i - n;
    return;
  }
  const int step = 1 + t->particlesToSkip;
  const float radius = BodyRadius(body);
  // With 10 particles and a step of 3, one frame tests 0, 3, 6, 9 and stops at 12, so the next
  // starts at 2 (2, 5, 8), the one after at 1 (1, 4, 7), and then comes 0 again.
  for (; i < n; i += step) {
    const _TFParticle& p = particles[i];
    // Size is a full width, so half of it is the reach: size 20 against a body radius of 30 hits
    // below 40. Slots with no life left are passed over, and the loop goes on after a hit.
    if (p.life > 0.0f && bmVanillaVectorDistanceApprox(body->position, p.position) < p.size * 0.5f + radius) HitPlayer();
  }
  m_nCheckParticle = i - n;
}

void CFxDangerousParticle::HitPlayer() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform || !transform || !nextTransform) return;
  EffectHitPlayerOnAxis(player, transform, nextTransform);
}

int CFxDangerousParticle::UserFunction1(void* parms) {
  CQFDefaultParticleSystem::UserFunction1(parms);
  if (!g_ppSaveDataPos) return 0;
  UtilWriteUint32(g_ppSaveDataPos, nodeFlags.allFlags);
  UtilWriteUint32(g_ppSaveDataPos, effectFlags);
  UtilWriteFloat(g_ppSaveDataPos, duration);
  UtilWriteFloat(g_ppSaveDataPos, restartTime);
  if (transform) {
    UtilWriteShortVector(g_ppSaveDataPos, transform->position, false);
  } else {
    // The position is written even without a transform, so this part of the record keeps one
    // length, which UserFunction2 checks for.
    static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    UtilWriteShortVector(g_ppSaveDataPos, origin, false);
  }
  return 0;
}

int CFxDangerousParticle::UserFunction2(void* parms) {
  CQFDefaultParticleSystem::UserFunction2(parms);
  if (!g_ppSaveDataPos) return 0;
  // Four values of four bytes and a position of eight. The check comes before the first read, so a
  // short record changes none of the fields set below.
  if (!UtilSaveDataFits(g_ppSaveDataPos, 16 + 8, true)) {
    bkPrintf("CFxDangerousParticle: *** WARNING node 0x%08x: its save record is cut short; not read\n", crc);
    return 0;
  }
  unsigned int flags = 0, effect = 0;
  float life = 0.0f, restart = 0.0f, at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The reads must keep the order in which UserFunction1 writes.
  UtilReadUint32(g_ppSaveDataPos, &flags);
  UtilReadUint32(g_ppSaveDataPos, &effect);
  UtilReadFloat(g_ppSaveDataPos, &life);
  UtilReadFloat(g_ppSaveDataPos, &restart);
  UtilReadShortVector(g_ppSaveDataPos, at, false);
  nodeFlags.allFlags = flags;
  effectFlags = effect;
  duration = life;
  restartTime = restart;
  if (transform)
    for (int i = 0; i < 3; ++i) transform->position[i] = at[i];
  return 0;
}

void CFxDangerousParticle::Render_Foreground(TFRoomViewInfo* roomView) { CQFDefaultParticleSystem::Render_Foreground(roomView); }
