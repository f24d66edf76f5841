// The game's standard mesh particle effect (see the header).
#include "CQFDefaultActorParticleSystem.h"

#include <math.h>
#include <string.h>

#include "Game/PowLookUpTables.h"
#include "bActor/actor.h"
#include "bDisplay/renderState.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "qexp_QFDefaultActorParticleSystem.h"

// Releases, moves and retires particles that are drawn as meshes. Update refreshes the mesh radius
// and floor multipliers, turns the camera distance into a release rate, calls Emit once the
// release timer falls below zero, then advances the live particles, new ones included. Particles
// sit in a fixed array in which a life of zero or less marks a free slot. A simulation system,
// where there is one, supplies the positions; otherwise gravity, damping and the floor are worked
// out here. The effect's position is saved after emission because the next frame blends from it.
float ACTOR_PARTICLE_SYSTEM_RADIUS_BODGE = 0.8f;

// --- Tuning ---
static const float QFA_PI = 3.14159265f;
static const float QFA_TWO_PI = 6.2831855f;
static const float QFA_MIN_RELEASE_TIME = 1.0f / 60.0f;

namespace {

float Rand01() { return (float)bmVanillaRand() * 3.0518509e-05f; }

// Halving the float's bits around those of 1.0 halves the exponent, which gives a first guess at
// the square root; one averaging step refines it. For x = 4 the guess is already 2; for x = 2 it
// is 1.5, refined to about 1.4167 against a true 1.4142.
float CameraDistance(float x) {
  int bits;
  memcpy(&bits, &x, 4);
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float g;
  memcpy(&g, &bits, 4);
  return (x / g + g) * 0.5f;
}

// Leaves out the translation row, so it suits directions and not points. The sums are held in
// locals until the end, which lets Emit pass one array as both input and output.
void Turn(float* d, const float* v, const TBMatrix m) {
  const float x = v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0];
  const float y = v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1];
  const float z = v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2];
  d[0] = x, d[1] = y, d[2] = z;
}

}  // namespace

CQFDefaultActorParticleSystem::CQFDefaultActorParticleSystem()
    : TGameNode<CFWorldNodeActorParticleSystem>("CQFDefaultActorParticleSystem", kGameFamilyEffect),
      m_pxEntityClass(nullptr),
      m_fVelMultiplier(1.0f),
      m_fSpinMultiplier(1.0f),
      m_fParticleRadius(0.0f) {}

CQFDefaultActorParticleSystem::~CQFDefaultActorParticleSystem() {}

// Gives null when neither block is of this class, so the callers here test the result before using
// it.
CECQFDefaultActorParticleSystem* CQFDefaultActorParticleSystem::Params() const {
  if (CECQFDefaultActorParticleSystem* p = dynamic_cast<CECQFDefaultActorParticleSystem*>(parmBlock.parameters)) return p;
  return m_pxEntityClass;
}

void CQFDefaultActorParticleSystem::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeParticleSystem::PostLoadFixup(world, passNumber);
  m_pxEntityClass = entityClass ? dynamic_cast<CECQFDefaultActorParticleSystem*>(entityClass) : nullptr;
}

// Blends between the last and the present position so that a moving effect leaves a spread trail
// and not a clump. With four particles t runs 1, 0.75, 0.5, 0.25. With constantSpread the blend is
// skipped, which keeps the whole fan on one centre.
void CQFDefaultActorParticleSystem::SetParticleStartPosition(_TFParticle* p, float t) {
  const CECQFDefaultActorParticleSystem* s = Params();
  float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (transform) {
    if (s && s->constantSpread)
      memcpy(pos, transform->position, 3 * sizeof(float));
    else
      bmVanillaVectorCombine(pos, transform->position, t, previousPosition, 1.0f - t);
  }
  memcpy(p->position, pos, 3 * sizeof(float));
  p->position[3] = 1.0f;
}

// The particle counts as a ball: at size 2 and radius 0.4 it touches 0.8 above the floor. The
// floor is measured from the effect's own height, so it moves with the effect.
int CQFDefaultActorParticleSystem::CheckForFloorCollision(_TFParticle* p) {
  const CECQFDefaultActorParticleSystem* t = Params();
  if (!t || !t->collideWithFloor) return 0;
  const float floorY = (transform ? transform->position[1] : 0.0f) + t->floorHeight;
  return p->position[1] - p->size * m_fParticleRadius < floorY;
}

void CQFDefaultActorParticleSystem::ReactToFloorCollision(_TFParticle* p) {
  const CECQFDefaultActorParticleSystem* t = Params();
  if (!t) return;
  p->position[1] = (transform ? transform->position[1] : 0.0f) + t->floorHeight + p->size * m_fParticleRadius;
  float* v = p->velocityPerSecond;
  // Only a falling particle is turned round; one already rising would otherwise be sent back down.
  // At a coefficient of 0.5 a fall of 4 becomes a rise of 2.
  if (v[1] < 0.0f) {
    v[1] = -v[1] * t->floorCoefficient;
    Notify(EFEFFECTCALLBACKREASON_START);
  }
  if (t->onFloorMotionSlowDown != 0.0f) v[0] *= m_fVelMultiplier, v[2] *= m_fVelMultiplier;
  if (t->onFloorRotationSlowDown != 0.0f) p->deltaAngle *= m_fSpinMultiplier;
}

void CQFDefaultActorParticleSystem::Emit(const CECQFDefaultActorParticleSystem* t) {
  // Counts the releases that have come due and pays them back into the timer. With a release time
  // of 0.1 and a delay of -0.25, n is 3 and the delay becomes 0.05; at two particles a release, c
  // is 6.
  const float n = ceilf(-releaseDelay / t->releaseTime);
  releaseDelay += n * t->releaseTime;
  float c = n * (float)t->releaseNumber;
  const float c0 = c;
  TBMatrix O;
  static const float kIdentityQuat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaQuatToMatrix(O, transform ? transform->orientation : kIdentityQuat);
  const float hx = t->releaseAngleVarX * QFA_PI / 360.0f, hy = t->releaseAngleVarY * QFA_PI / 360.0f;
  float ax = -hx, ay = -hy;
  float D = t->minStartDistance;
  // Stops when the slots run out, and what is left of c is then dropped, as the timer has already
  // been paid back.
  for (int i = 0; i < noofParticles && c > 0.05f; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life > 0.0f) continue;
    if (t->maxStartDistance > t->minStartDistance)
      D = t->minStartDistance + Rand01() * (t->maxStartDistance - t->minStartDistance);
    p->flags |= FPARTICLEFLAG_NEWPARTICLE;
    SetParticleStartPosition(p, c / c0);
    if (t->randomFirstFrame) p->texFrame = (signed char)(bmVanillaRand() % t->textureFrames);
    p->life = p->startLife = t->particleLife + Rand01() * t->particleLifeVariation;
    if (t->rotationSpeed != 0.0f || t->rotationSpeedVariation != 0.0f) {
      p->angle = Rand01() * QFA_TWO_PI;
      float w = (Rand01() - 0.5f) * t->rotationSpeedVariation + t->rotationSpeed;
      // Slow spins are pushed out to the minimum in their own direction; a spin of exactly 0 goes
      // to the negative side.
      if (fabsf(w) < t->minimumRotationSpeed) w = w > 0.0f ? t->minimumRotationSpeed : -t->minimumRotationSpeed;
      p->deltaAngle = w * QFA_TWO_PI / p->life;
    } else {
      p->angle = p->deltaAngle = 0.0f;
    }
    p->size = t->initialSize * 0.5f + Rand01() * t->initialSizeVariation;
    p->deltaSize = t->sizeDelta != 0.0f ? t->sizeDelta * 0.5f + Rand01() * t->initialSizeVariation / p->life : 0.0f;
    TBMatrix A;
    // Steps evenly from the lower edge and ends one step short of the upper one. A 90 degree
    // spread over four particles gives -45, -22.5, 0 and 22.5; over a full circle the first and
    // last therefore do not coincide.
    if (t->constantSpread) {
      bmVanillaMatXYRotation(A, ax, ay);
      ax += 2.0f * hx / c0, ay += 2.0f * hy / c0;
    } else {
      const float rx = (Rand01() - 0.5f) * t->releaseAngleVarX * QFA_TWO_PI / 360.0f;
      const float ry = (Rand01() - 0.5f) * t->releaseAngleVarY * QFA_TWO_PI / 360.0f;
      bmVanillaMatXYRotation(A, rx, ry);
    }
    static const float kForward[3] = {0.0f, 0.0f, 1.0f};
    float e[3];
    Turn(e, kForward, A);
    Turn(e, e, O);
    for (int k = 0; k < 3; ++k) p->position[k] += e[k] * D;
    const float v = t->speed + Rand01() * t->speedVariation;
    for (int k = 0; k < 3; ++k) p->velocityPerSecond[k] = e[k] * v;
    p->velocityPerSecond[3] = 1.0f;
    // The transform's velocity is per 60th of a second and the particle's is per second, hence the
    // 60. movingTransform is read only when the moving flag is set.
    if (t->useNodeVelocity && transform && transform->flags.moving)
      for (int k = 0; k < 3; ++k) p->velocityPerSecond[k] += 60.0f * movingTransform->velocityPer60th[k];
    p->simParticle = simSystem ? bcParticleSystemEmitManual(simSystem, p->life) : nullptr;
    if (p->simParticle) {
      memcpy(p->simParticle->position, p->position, sizeof(TBVector));
      memcpy(p->simParticle->lastPosition, p->position, sizeof(TBVector));
      memcpy(p->simParticle->velocity, p->velocityPerSecond, sizeof(TBVector));
    }
    c -= 1.0f;
  }
}

void CQFDefaultActorParticleSystem::Update() {
  CECQFDefaultActorParticleSystem* t = Params();
  if (!particles || !t) {
    CFWorldNodeEffect::Update();
    return;
  }
  if (!(t->releaseTime >= QFA_MIN_RELEASE_TIME) || t->textureFrames < 1 || t->textureFrames > 16 ||
      !particleUVs[t->textureFrames])
    CheckTuning(t, crc);
  const float dt = CFSystem::deltaTSeconds;
  const float d = transform ? CameraDistance(transform->GetCameraSquaredDist()) : 0.0f;
  if (actorResource && actorResource->actorPtrs[0])
    m_fParticleRadius = actorResource->actorPtrs[0]->maxRadius * ACTOR_PARTICLE_SYSTEM_RADIUS_BODGE / 100.0f;
  // Raising the kept share to the frame time in 60ths makes the slow-down independent of frame
  // rate: a slow-down of 0.2 over two 60ths keeps 0.8 * 0.8 = 0.64.
  m_fVelMultiplier = HomerPow(1.0f - t->onFloorMotionSlowDown, CFSystem::deltaT60ths);
  m_fSpinMultiplier = HomerPow(1.0f - t->onFloorRotationSlowDown, CFSystem::deltaT60ths);
  float f;
  // The release rate fades with distance: from 10 to 30, a camera 25 away gives (30 - 25) / 20 =
  // 0.25.
  if (d < t->spawnFalloffStart)
    f = 1.0f;
  else if (d > t->spawnFalloffEnd)
    f = 0.0f;
  else if (t->spawnFalloffEnd > t->spawnFalloffStart)
    f = (t->spawnFalloffEnd - d) / (t->spawnFalloffEnd - t->spawnFalloffStart);
  else
    f = 1.0f;  // an empty fall-off band: full rate up to its end
  // A delay of exactly zero fails the test below, so an effect that is shutting down releases
  // nothing more.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN))
    releaseDelay = 0.0f;
  else
    releaseDelay -= dt * f;
  if (releaseDelay < 0.0f) Emit(t);

  int live = 0;
  if (simSystem) {
    for (int i = 0; i < noofParticles; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life <= 0.0f) continue;
      ++live;
      p->life -= dt;
      p->angle += p->deltaAngle * dt;
      p->size += p->deltaSize * dt;
      if (p->simParticle) {
        memcpy(p->position, p->simParticle->position, 3 * sizeof(float));
        p->position[3] = 1.0f;
      }
    }
  } else if (!(particleFlags & FPARTICLESYSTEMFLAG_MANUALUPDATE)) {
    for (int i = 0; i < noofParticles; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life <= 0.0f) continue;
      ++live;
      float* v = p->velocityPerSecond;
      if (t->applyGravity)
        for (int c = 0; c < 3; ++c) v[c] += t->gravity[c] * dt;
      for (int c = 0; c < 3; ++c) v[c] *= 1.0f - t->damping * dt;
      for (int c = 0; c < 3; ++c) p->position[c] += v[c] * dt;
      if (CheckForFloorCollision(p)) ReactToFloorCollision(p);
      p->life -= dt;
      p->angle += p->deltaAngle * dt;
      p->size += p->deltaSize * dt;
    }
  }
  // Live particles are counted before their life is reduced, so the effect finishes on the frame
  // after the last one dies.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !live) SetFlag(FEFFECTFLAG_FINISHED, 1);
  if (transform) memcpy(previousPosition, transform->position, 3 * sizeof(float));
  previousPosition[3] = 1.0f;
  CFWorldNodeEffect::Update();
}

void CQFDefaultActorParticleSystem::Render_Foreground(TFRoomViewInfo* roomView) {
  const CECQFDefaultActorParticleSystem* t = Params();
  if (!t) return;
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  if (t->lockAlphaBlendMode) bdLockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  CFWorldNodeActorParticleSystem::Render_Foreground(roomView);
  // Tests the same tuning flag as the lock above, so that a lock does not outlast this pass.
  if (t->lockAlphaBlendMode) bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
}
