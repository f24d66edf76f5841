// The particle system node: tuning checks, particle memory, emission, movement and drawing.
#include "frRuntime/CFWorldNodeParticleSystem.h"

#include <math.h>

#include "EffectSupport.h"
#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/CFWorldNodeSimulation.h"

// Expands to three arguments, not one value, so it fits only a call that takes all three in this
// order.
#define PARTICLE_ARRAY_TAG "File", 0, 0x2001

using namespace feffect;

static constexpr float kPi = 3.14159265f;
/// The shortest release interval the tuning may ask for: one release a frame at 60 Hz.
static constexpr float kMinReleaseTime = 1.0f / 60.0f;
/// Vertices assembled in scratch memory before each copy to the vertex buffer.
static constexpr int kScratchBlock = 256;

// --- Frame layouts --------------------------------------------------------------------------------

static const TFParticleUV particleUVs1[1] = {{0.0f, 0.0f, 1.0f, 1.0f}};
static const TFParticleUV particleUVs2[2] = {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}};
// Frames run from left to right, then on to the next row with larger v: frame 2 is the left cell
// of the second row.
static const TFParticleUV particleUVs4[4] = {
    {0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f}};
// Four columns by two rows, so a cell is 0.25 wide and 0.5 high; frame 5 covers u 0.25 to 0.5 and
// v 0.5 to 1.
static const TFParticleUV particleUVs8[8] = {
    {0.0f, 0.0f, 0.25f, 0.5f}, {0.25f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.75f, 0.5f}, {0.75f, 0.0f, 1.0f, 0.5f},
    {0.0f, 0.5f, 0.25f, 1.0f}, {0.25f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.75f, 1.0f}, {0.75f, 0.5f, 1.0f, 1.0f}};
// Frame n sits in column n % 4 and row n / 4: frame 6 covers u 0.5 to 0.75 and v 0.25 to 0.5.
static const TFParticleUV particleUVs16[16] = {
    {0.0f, 0.0f, 0.25f, 0.25f},  {0.25f, 0.0f, 0.5f, 0.25f},  {0.5f, 0.0f, 0.75f, 0.25f},  {0.75f, 0.0f, 1.0f, 0.25f},
    {0.0f, 0.25f, 0.25f, 0.5f},  {0.25f, 0.25f, 0.5f, 0.5f},  {0.5f, 0.25f, 0.75f, 0.5f},  {0.75f, 0.25f, 1.0f, 0.5f},
    {0.0f, 0.5f, 0.25f, 0.75f},  {0.25f, 0.5f, 0.5f, 0.75f},  {0.5f, 0.5f, 0.75f, 0.75f},  {0.75f, 0.5f, 1.0f, 0.75f},
    {0.0f, 0.75f, 0.25f, 1.0f},  {0.25f, 0.75f, 0.5f, 1.0f},  {0.5f, 0.75f, 0.75f, 1.0f},  {0.75f, 0.75f, 1.0f, 1.0f}};

// Indexed by the number of frames, not by a frame. Counts without a layout are null, so an index
// needs both a range check and a null check, as in CheckTuning.
const TFParticleUV* const particleUVs[17] = {nullptr,      particleUVs1, particleUVs2, nullptr, particleUVs4, nullptr,
                                             nullptr,      nullptr,      particleUVs8, nullptr, nullptr,      nullptr,
                                             nullptr,      nullptr,      nullptr,      nullptr, particleUVs16};

// --- Construction and tuning ------------------------------------------------------------------------

CFWorldNodeParticleSystem::CFWorldNodeParticleSystem()
    : simSystem(nullptr),
      particleFlags(0),
      noofParticles(0),
      particles(nullptr),
      previousPosition{0.0f, 0.0f, 0.0f, 1.0f},
      releaseDelay(0.0f),
      floorCallback(nullptr),
      floorCallbackContext(nullptr),
      addParticleCallback(nullptr),
      addParticleCallbackContext(nullptr),
      removeParticleCallback(nullptr),
      removeParticleCallbackContext(nullptr),
      vertBuffer(nullptr),
      loadUnloadCallback{nullptr, nullptr, nullptr, nullptr} {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
}

// PreShutdown may have freed the memory already; vertBuffer and particles are null by then.
CFWorldNodeParticleSystem::~CFWorldNodeParticleSystem() { FreeParticles(); }

// Corrects the tuning record in place, so a value is reported once and later readers see the
// corrected one. Returns how many fields were changed; null tuning gives 0.
int CFWorldNodeParticleSystem::CheckTuning(CECDefaultParticleSystem* t, unsigned int nodeCrc) {
  if (!t) return 0;
  int changed = 0;
  // Written as a negated comparison so that a NaN is replaced too. Update divides by this value;
  // 0.01 becomes about 0.0167.
  if (!(t->releaseTime >= kMinReleaseTime)) {
    bkPrintf("CFWorldNodeParticleSystem: *** WARNING node 0x%08x: releaseTime %g raised to %g\n", nodeCrc,
             (double)t->releaseTime, (double)kMinReleaseTime);
    t->releaseTime = kMinReleaseTime;
    ++changed;
  }
  const int frames = t->textureFrames;
  // The range is tested first because the count is the table index. The result also guarantees a
  // non-zero divisor for the frame arithmetic in SetUpParticle.
  if (frames < 1 || frames > 16 || !particleUVs[frames]) {
    bkPrintf("CFWorldNodeParticleSystem: *** WARNING node 0x%08x: %d texture frames have no layout; the whole"
             " texture is used\n",
             nodeCrc, frames);
    t->textureFrames = 1;
    ++changed;
  }
  if (t->noofParticles < 0) {
    bkPrintf("CFWorldNodeParticleSystem: *** WARNING node 0x%08x: %d particles; none kept\n", nodeCrc, t->noofParticles);
    t->noofParticles = 0;
    ++changed;
  }
  return changed;
}

// A node without a transform counts as standing at the origin. Callers pass room for four floats.
void CFWorldNodeParticleSystem::NodePosition(float* pos) const {
  if (transform)
    Copy(pos, transform->position);
  else
    Set(pos, 0.0f, 0.0f, 0.0f);
}

// With dynamicAllocation the memory waits for the load callback of the sector's package; otherwise
// it is allocated here. registeredLoadUnload keeps the one callback record from being added twice.
void CFWorldNodeParticleSystem::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  CECDefaultParticleSystem* t = Tuning();
  CheckTuning(t, crc);
  if (t && t->dynamicAllocation && feResourceHandler && sector) {
    if (!registeredLoadUnload) {
      registeredLoadUnload = 1;
      feResourceHandler->AddCallback(&loadUnloadCallback, ParticleSystemLoadUnloadCallback, this, sector->packageCRC, 0,
                                     EFRESCLIENT_CUSTOM);
    }
    return;
  }
  AllocateParticles();
}

// The callback goes before the memory, so that a later load cannot allocate particles again for a
// node that is shutting down.
void CFWorldNodeParticleSystem::PreShutdown(int passNumber) {
  CFWorldNodeEffect::PreShutdown(passNumber);
  if (passNumber != 0) return;
  if (registeredLoadUnload) {
    registeredLoadUnload = 0;
    if (feResourceHandler) feResourceHandler->RemoveCallback(&loadUnloadCallback, false);
  }
  FreeParticles();
}

// The context is the node given at registration. A repeated load notice does no harm, as
// AllocateParticles returns when the array exists.
void CFWorldNodeParticleSystem::ParticleSystemLoadUnloadCallback(EFResourceClientReason reason, CFResourceClient*,
                                                                 CFResourceClient*, void* context) {
  CFWorldNodeParticleSystem* system = (CFWorldNodeParticleSystem*)context;
  if (reason == EFRESOURCECLIENTREASON_LOADED)
    system->AllocateParticles();
  else if (reason == EFRESOURCECLIENTREASON_UNLOADED)
    system->FreeParticles();
}

// --- Particle memory ---------------------------------------------------------------------------------

void CFWorldNodeParticleSystem::AllocateParticles() {
  CECDefaultParticleSystem* t = Tuning();
  // An existing array is kept, so a changed particle count takes effect only after FreeParticles.
  if (!t || particles) return;
  // Checked here as well, because the load callback can come long after PostLoadFixup.
  CheckTuning(t, crc);
  noofParticles = t->noofParticles;
  if (noofParticles <= 0) {
    noofParticles = 0;
    return;
  }
  // A count whose array would not fit the heap's 32-bit sizes is refused rather than cut down to a
  // block smaller than the particles written into it.
  if ((unsigned long long)noofParticles * sizeof(_TFParticle) > 0xFFFFFFFFull) {
    bkPrintf("CFWorldNodeParticleSystem: *** WARNING node 0x%08x: %d particles are too many; none kept\n", crc,
             noofParticles);
    noofParticles = 0;
    return;
  }
  // The zeroed memory matters: a life of 0 marks a slot as free, so the whole array starts out
  // empty.
  particles = (_TFParticle*)bkHeapCalloc((unsigned int)(noofParticles * sizeof(_TFParticle)), 0, PARTICLE_ARRAY_TAG);
  if (!particles) {
    bkPrintf("CFWorldNodeParticleSystem: *** WARNING node 0x%08x: no memory for %d particles\n", crc, noofParticles);
    noofParticles = 0;
    return;
  }
  // Decided once for the array, not for each draw. Equal start and end colours let
  // DrawLiveParticles skip the blend over a particle's life and fade in integers.
  const bool single = t->startColour.r == t->endColour.r && t->startColour.g == t->endColour.g &&
                      t->startColour.b == t->endColour.b && t->startColour.a == t->endColour.a;
  particleFlags = single ? (particleFlags | FPARTICLESYSTEMFLAG_SINGLECOLOUR) : (particleFlags & ~FPARTICLESYSTEMFLAG_SINGLECOLOUR);
  // Update spreads new particles between the previous and the present position; without this the
  // first release would trail from a stale point.
  NodePosition(previousPosition);
  if (t->usePhysics) {
    simSystem = fCreateEffectParticles(this, noofParticles, previousPosition, boundingRadius, false);
  }
}

// noofParticles keeps its value, so code that loops over the array must test particles first, as
// Update, Reset and the drawing do.
void CFWorldNodeParticleSystem::FreeParticles() {
  if (vertBuffer) bdVertexBufferDestroy(vertBuffer);
  vertBuffer = nullptr;
  fDeleteEffectParticles(simSystem);
  bkHeapFree(particles);
  particles = nullptr;
}

// Live particles are dropped by clearing their life, without a call to removeParticleCallback. The
// position is taken afresh so that a node moved before the reset leaves no trail.
void CFWorldNodeParticleSystem::Reset() {
  CFWorldNodeEffect::Reset();
  releaseDelay = 0.0f;
  NodePosition(previousPosition);
  for (int i = 0; i < noofParticles && particles; ++i) particles[i].life = 0.0f;
}

// --- Emission ------------------------------------------------------------------------------------

void CFWorldNodeParticleSystem::SetUpParticle(_TFParticle* p, const float* pos, float startDistance, const float* sweep,
                                              const CECDefaultParticleSystem* t) {
  // Overwrites the slot completely, whatever an earlier particle left there. sweep is given only
  // for a constant spread and may be null.
  p->flags = FPARTICLEFLAG_NEWPARTICLE;
  Copy(p->position, pos);
  // startLife keeps the full span while life counts down; drawing gets a particle's age and its
  // blend from the two.
  p->life = p->startLife = t->particleLife + bmVanillaRandf() * t->particleLifeVariation;
  const int frame = t->randomFirstFrame ? bmVanillaRand() % t->textureFrames : 0;
  p->texFrame = p->firstTexFrame = (signed char)frame;
  p->angle = (t->initialRotation + bmVanillaRandf() * t->initialRotationVariation) * kPi / 180.0f;
  if (t->rotationSpeed != 0.0f || t->rotationSpeedVariation != 0.0f) {
    float s = (bmVanillaRandf() - 0.5f) * t->rotationSpeedVariation + t->rotationSpeed;
    // The minimum holds in both directions: with a minimum of 0.5, a speed of -0.1 becomes -0.5.
    // Exactly zero takes the negative side.
    if (fabsf(s) < t->minimumRotationSpeed) s = s > 0.0f ? t->minimumRotationSpeed : -t->minimumRotationSpeed;
    p->deltaAngle = s * 2.0f * kPi / p->life;
  } else {
    p->deltaAngle = 0.0f;
  }
  // size is the distance from the centre to a corner, hence the half: an initialSize of 2 without
  // variation gives 1, a sprite that measures 2 across its diagonal.
  p->size = 0.5f * t->initialSize + bmVanillaRandf() * t->initialSizeVariation;
  // A rate per second. The random part is divided by the life, so over the whole life it adds up
  // to one random share of initialSizeVariation.
  p->deltaSize = 0.5f * t->sizeDelta + bmVanillaRandf() * t->initialSizeVariation / p->life;

  const float forward[3] = {0.0f, 0.0f, 1.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  // Under a constant spread the caller's sweep sets the direction; with none given, as from
  // AddParticle, the particle leaves straight along the node's forward axis.
  if (t->constantSpread) {
    if (sweep) bmVanillaVectorRotateXY(dir, forward, sweep[0], sweep[1]);
  } else {
    // The tuning gives the full width in degrees: 90 yields angles between -45 and 45 degrees, in
    // radians.
    const float ax = (bmVanillaRandf() - 0.5f) * t->releaseAngleVarX * 2.0f * kPi / 360.0f;
    const float ay = (bmVanillaRandf() - 0.5f) * t->releaseAngleVarY * 2.0f * kPi / 360.0f;
    bmVanillaVectorRotateXY(dir, forward, ax, ay);
  }
  // Must come before the start offset and the velocity, which both use the direction in world
  // space.
  if (transform) Rotate(dir, transform->orientation, dir);
  for (int i = 0; i < 3; ++i) p->position[i] += startDistance * dir[i];
  const float speed = t->speed + bmVanillaRandf() * t->speedVariation;
  for (int i = 0; i < 3; ++i) p->velocityPerSecond[i] = dir[i] * speed;
  p->velocityPerSecond[3] = 1.0f;
  // The moving flag is tested before movingTransform is used. Its velocity is per sixtieth of a
  // second, so 0.1 there adds 6 per second here.
  if (t->useNodeVelocity && transform && transform->flags.moving)
    for (int i = 0; i < 3; ++i) p->velocityPerSecond[i] += movingTransform->velocityPer60th[i] * 60.0f;

  // Null without a simulation or when it hands out no particle; Update then leaves the position
  // alone.
  p->simParticle = simSystem ? bcParticleSystemEmitManual(simSystem, p->life) : nullptr;
  if (p->simParticle) {
    Copy(p->simParticle->position, p->position);
    // Given the same point as position, so the pair does not suggest a movement that never took
    // place.
    Copy(p->simParticle->lastPosition, p->position);
    Copy(p->simParticle->velocity, p->velocityPerSecond);
  }
}

// Takes the first slot whose life has run out, and returns null when there is no array or no free
// slot. With autoSetup 0 the slot stays free until the caller or the callback gives it a life, so
// a second call before that returns the same slot.
_TFParticle* CFWorldNodeParticleSystem::AddParticle(int autoSetup) {
  if (!particles) return nullptr;
  _TFParticle* p = nullptr;
  for (int i = 0; i < noofParticles && !p; ++i)
    if (particles[i].life <= 0.0f) p = &particles[i];
  if (!p) return nullptr;
  const CECDefaultParticleSystem* t = Tuning();
  if (autoSetup && t) {
    float pos[4];
    NodePosition(pos);
    SetUpParticle(p, pos, t->maxStartDistance, nullptr, t);
  }
  if (addParticleCallback) addParticleCallback(this, p, addParticleCallbackContext);
  return p;
}

// --- Update ----------------------------------------------------------------------------------------

void CFWorldNodeParticleSystem::Update() {
  if (!particles) return;
  const CECDefaultParticleSystem* t = Tuning();
  if (!t) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float dt = CFSystem::deltaTSeconds;
  float nodePos[4];
  NodePosition(nodePos);

  const float d = transform ? ApproxSqrt(transform->GetCameraSquaredDist()) : 0.0f;
  float factor;
  // The factor slows the release clock instead of dropping particles. With a band from 50 to 100,
  // a distance of 75 gives 0.5, and releases come half as often.
  if (d < t->spawnFalloffStart)
    factor = 1.0f;
  else if (d > t->spawnFalloffEnd)
    factor = 0.0f;
  else if (t->spawnFalloffEnd > t->spawnFalloffStart)
    factor = (t->spawnFalloffEnd - d) / (t->spawnFalloffEnd - t->spawnFalloffStart);
  else
    factor = 1.0f;  // an empty fall-off band: full rate up to its end

  // Holding the delay at zero keeps the test below from passing, so no more particles are released
  // while the live ones run out.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN))
    releaseDelay = 0.0f;
  else
    releaseDelay -= dt * factor;

  if (releaseDelay < 0.0f && t->releaseTime > 0.0f) {
    // Counts the releases that have come due and carries the rest over. With releaseTime 0.1 and a
    // delay of -0.25, n is 3 and the delay becomes 0.05; a releaseNumber of 2 then asks for 6
    // particles.
    const float n = ceilf(-releaseDelay / t->releaseTime);
    releaseDelay += n * t->releaseTime;
    float count = n * (float)t->releaseNumber;
    const float total = count;
    float sweep[2] = {0.0f, 0.0f}, sweepStep[2] = {0.0f, 0.0f};
    if (t->constantSpread) {
      // Half the width in radians. A width of 90 with 6 particles starts at -45 degrees and goes
      // up by 15, ending at 30; the far end is left out, so a full circle does not get its first
      // direction twice.
      const float a = t->releaseAngleVarX * kPi / 360.0f, b = t->releaseAngleVarY * kPi / 360.0f;
      sweep[0] = -a, sweep[1] = -b;
      sweepStep[0] = -2.0f * a / total, sweepStep[1] = -2.0f * b / total;
    }
    // The count falls by 1 each time, and the small threshold keeps a rounding remainder from
    // releasing one more. When the free slots run out, the rest of the batch is dropped, since
    // releaseDelay has already moved on.
    for (int i = 0; i < noofParticles && count > 0.05f; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life > 0.0f) continue;
      float startDistance = t->minStartDistance;
      if (t->maxStartDistance > t->minStartDistance)
        startDistance = t->minStartDistance + bmVanillaRandf() * (t->maxStartDistance - t->minStartDistance);
      float pos[4];
      if (t->constantSpread) {
        Copy(pos, nodePos);
      } else {
        // Spreads a batch along the node's path since the last update. With 4 particles k is 1,
        // 0.75, 0.5 and 0.25, so the first starts at the node and the later ones nearer to where
        // it was.
        const float k = count / total;
        for (int c = 0; c < 3; ++c) pos[c] = k * nodePos[c] + (1.0f - k) * previousPosition[c];
        pos[3] = 1.0f;
      }
      SetUpParticle(p, pos, startDistance, t->constantSpread ? sweep : nullptr, t);
      sweep[0] += sweepStep[0], sweep[1] += sweepStep[1];
      // Called after the setup, so the callback sees a complete particle and can change it.
      if (addParticleCallback) addParticleCallback(this, p, addParticleCallbackContext);
      count -= 1.0f;
    }
  }

  // Counted before ageing, so a particle that dies in this step still counts, and FINISHED is
  // raised in the next update at the earliest.
  int live = 0;
  if (simSystem) {
    for (int i = 0; i < noofParticles; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life <= 0.0f) continue;
      ++live;
      p->life -= dt;
      p->angle += p->deltaAngle * dt;
      p->size += p->deltaSize * dt;
      // Runs once for each death, as the slot is skipped from the next update on. The slot still
      // holds the particle's data at this point.
      if (p->life <= 0.0f && removeParticleCallback) removeParticleCallback(this, p, removeParticleCallbackContext);
      // The simulation owns the movement, so only age, angle and size are advanced here and the
      // position is copied from it.
      if (p->simParticle) Copy(p->position, p->simParticle->position);
    }
  } else if (!(particleFlags & FPARTICLESYSTEMFLAG_MANUALUPDATE)) {
    // The share of velocity kept in this step: damping 0.5 with a step of 0.02 gives 0.99.
    const float k = 1.0f - t->damping * dt;
    for (int i = 0; i < noofParticles; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life <= 0.0f) continue;
      ++live;
      float* v = p->velocityPerSecond;
      // Gravity goes into the velocity before damping, and the position then uses the new
      // velocity. Changing this order changes the paths.
      if (t->applyGravity)
        for (int c = 0; c < 3; ++c) v[c] += t->gravity[c] * dt;
      for (int c = 0; c < 3; ++c) v[c] *= k;
      for (int c = 0; c < 3; ++c) p->position[c] += v[c] * dt;
      if (t->collideWithFloor && p->position[1] < t->floorHeight) {
        p->position[1] = t->floorHeight;
        // Only a falling particle bounces and reports: -4 with a coefficient of 0.5 becomes 2. One
        // that is already rising is just lifted to the floor.
        if (v[1] < 0.0f) {
          v[1] = -v[1] * t->floorCoefficient;
          if (floorCallback) floorCallback(this, p, floorCallbackContext);
        }
      }
      p->life -= dt;
      p->angle += p->deltaAngle * dt;
      p->size += p->deltaSize * dt;
      if (p->life <= 0.0f && removeParticleCallback) removeParticleCallback(this, p, removeParticleCallbackContext);
    }
  }

  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !live) SetFlag(FEFFECTFLAG_FINISHED, 1);
  // Has to follow the release code, which still needs the position from the last update.
  Copy(previousPosition, nodePos);
  CFWorldNodeEffect::Update();
}

// Adds up the longest travel, the start distance, the fall under gravity and the size. Life 2,
// speed 3, start distance 1, gravity 10 and size 1, without variation or growth, give 6 + 1 + 20 +
// 1 = 28. Damping and the floor are not counted.
int CFWorldNodeParticleSystem::CalculateBounds() {
  const CECDefaultParticleSystem* t = Tuning();
  if (!t) return 1;
  const float T = t->particleLife + t->particleLifeVariation;
  const float V = t->speed + t->speedVariation;
  const float g = t->applyGravity ? sqrtf(Dot(t->gravity, t->gravity)) : 0.0f;
  const float r = V * T + t->maxStartDistance + 0.5f * g * T * T + t->initialSize + t->initialSizeVariation +
                  0.5f * t->sizeDelta * T;
  boundingRadius = r;
  bounds.xMin = bounds.yMin = bounds.zMin = -r;
  bounds.xMax = bounds.yMax = bounds.zMax = r;
  return 1;
}

// --- Drawing ---------------------------------------------------------------------------------------

/// The camera's right, up and forward vectors.
static void CameraBasis(float* right, float* up, float* forward) {
  // Without a camera or a view transform the identity rotation is used, so the three vectors are
  // still defined.
  CFTransform* view = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr;
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* q = view ? view->orientation : identity;
  bmVanillaQuatToRightVector(right, q);
  bmVanillaQuatToUpVector(up, q);
  bmVanillaQuatToForwardVector(forward, q);
}

void CFWorldNodeParticleSystem::Render_Foreground(TFRoomViewInfo* roomView) {
  if (!fCurrentCamera || !particles) return;
  const CECDefaultParticleSystem* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world) return;
  // Material systems have their own drawing path; the others draw plain quads whose fade goes into
  // the alpha.
  if (t->useMaterials) {
    fRenderNormalMapped(roomView);
    return;
  }
  DrawLiveParticles(0, BDPRIMTYPE_QUADLIST_RING);
}

// Draws each live particle as a quad facing the camera. Once the vertex buffer is locked, each way
// out must pass through UnlockAndDraw3DVertexBuffer, even with nothing to draw.
void CFWorldNodeParticleSystem::DrawLiveParticles(int fadeOnColour, int primType) {
  if (!fCurrentCamera || !particles) return;
  const CECDefaultParticleSystem* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world) return;
  _TBTexture* texture = fAssetTexture(t->texture);
  if (texture) {
    int frames = 0;
    bdGetTextureInfo(texture, nullptr, nullptr, nullptr, &frames, nullptr);
    // Applies to a texture with frames of its own, chosen by the node's running time in
    // milliseconds. The cells picked through textureFrames are separate from it.
    if (frames > 1) bdSetTextureFrameByTime(texture, (int)(timeRunningSeconds * 1000.0f));
  }
  bdSetTexture(0, texture);
  bdSetIdentityObjectMatrix();

  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  float right[4], up[4], forward[4];
  CameraBasis(right, up, forward);

  const int frames = t->textureFrames;
  const TFParticleUV* uvs = frames >= 1 && frames <= 16 ? particleUVs[frames] : nullptr;
  const bool single = (particleFlags & FPARTICLESYSTEMFLAG_SINGLECOLOUR) != 0;
  VertexWriter out(verts, kScratchBlock);
  // Stops while a whole quad still fits: with room for 10 vertices two particles are drawn and the
  // rest are left out.
  for (int i = 0; i < noofParticles && available - out.Count() >= 4; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    // The quarter turn back makes angle 0 an upright square: the corners then lie at about 0.707
    // times size along up and right.
    const float theta = p->angle * 2.0f * kPi - kPi / 4.0f;
    float centre[3] = {p->position[0], p->position[1], p->position[2]};
    float sineScale = 1.0f;
    // ShapeSprite gets a copy of the centre, so shifting it moves the drawn sprite and not the
    // particle.
    ShapeSprite(i, p, centre, &sineScale);
    const float c = p->size * cosf(theta), s = p->size * sinf(theta) * sineScale;
    // A corner normal is half a unit outwards in the sprite's plane plus half a unit along the
    // velocity, so its length stays within 1.
    const float cn = 0.5f * cosf(theta), sn = 0.5f * sinf(theta);
    float n[3];
    Unit(n, p->velocityPerSecond);
    for (float& x : n) x *= 0.5f;
    // Corners at (s, c), (c, -s), (-s, -c), (-c, s) along (up, right).
    const float cu[4] = {s, c, -s, -c}, cr[4] = {c, -s, -c, s};
    const float nu[4] = {sn, cn, -sn, -cn}, nr[4] = {cn, -sn, -cn, sn};

    if (frames > 1 && uvs) {
      // Stays negative when a fixed rate has no positive textureFPS; the particle then keeps its
      // present frame.
      float phase = -1.0f;
      if (t->fixedFrameRate) {
        if (t->textureFPS > 0.0f) phase = (p->startLife - p->life) * t->textureFPS;
      } else {
        phase = 1.0f - p->life / p->startLife;
      }
      // One unit of phase runs through all the frames once, starting at firstTexFrame. With 4
      // frames, first frame 1 and three quarters of the life gone, 3 + 1 wraps round to frame 0.
      if (phase >= 0.0f) p->texFrame = (signed char)(((int)(phase * (float)frames) + p->firstTexFrame) % frames);
    }
    TFParticleUV uv = {0.0f, 0.0f, 1.0f, 1.0f};
    if (frames > 1 && uvs && p->texFrame >= 0 && p->texFrame < frames) uv = uvs[(int)p->texFrame];
    const float us[4] = {uv.uMax, uv.uMax, uv.uMin, uv.uMin}, vs[4] = {uv.vMax, uv.vMin, uv.vMin, uv.vMax};

    TFColour colour;
    int alpha;
    if (!single) {
      // Falls from 1 at birth to 0 at death, so the colour runs from start to end: 200 to 100 is
      // 150 at half life.
      const float k = p->life / p->startLife;
      float fade = 1.0f;
      // The tests also guard the divisions: life is above zero here, so being below
      // particleFadeOut means that value is positive. Where the two fades overlap, fading out
      // wins. A life of 0.25 with a fade of 1 gives 0.25.
      if (p->life < t->particleFadeOut)
        fade = p->life / t->particleFadeOut;
      else if (p->life + t->particleFadeIn > p->startLife)
        fade = (p->startLife - p->life) / t->particleFadeIn;
      // The fade dims the alpha, or (for effects that add light) the colour itself.
      const float cf = fadeOnColour ? fade : 1.0f;
      colour.r = (unsigned char)(((float)t->startColour.r * k + (float)t->endColour.r * (1.0f - k)) * cf);
      colour.g = (unsigned char)(((float)t->startColour.g * k + (float)t->endColour.g * (1.0f - k)) * cf);
      colour.b = (unsigned char)(((float)t->startColour.b * k + (float)t->endColour.b * (1.0f - k)) * cf);
      float a = (float)t->startColour.a * k + (float)t->endColour.a * (1.0f - k);
      if (!fadeOnColour) a *= fade;
      alpha = (int)a;
    } else {
      // Fixed point with 256 as full strength, so an unfaded colour comes through the shift
      // unchanged; 200 at 128 gives 100.
      int f = 256;
      if (p->life < t->particleFadeOut)
        f = (int)(p->life * 256.0f / t->particleFadeOut);
      else if (p->life + t->particleFadeIn > p->startLife)
        f = (int)((p->startLife - p->life) * 256.0f / t->particleFadeIn);
      colour = t->startColour;
      alpha = t->startColour.a;
      if (fadeOnColour) {
        colour.r = (unsigned char)((t->startColour.r * f) >> 8);
        colour.g = (unsigned char)((t->startColour.g * f) >> 8);
        colour.b = (unsigned char)((t->startColour.b * f) >> 8);
      } else {
        alpha = (t->startColour.a * f) >> 8;
      }
    }

    for (int k = 0; k < 4; ++k) {
      _TBPrimVertex* v = out.Next();
      v->x = centre[0] + up[0] * cu[k] + right[0] * cr[k];
      v->y = centre[1] + up[1] * cu[k] + right[1] * cr[k];
      v->z = centre[2] + up[2] * cu[k] + right[2] * cr[k];
      v->xn = up[0] * nu[k] + right[0] * nr[k] + n[0];
      v->yn = up[1] * nu[k] + right[1] * nr[k] + n[1];
      v->zn = up[2] * nu[k] + right[2] * nr[k] + n[2];
      PackColour(v->rgba, colour, alpha);
      v->u = us[k], v->v = vs[k];
    }
  }
  // The last vertices may still be in the scratch block and must reach the buffer before it is
  // unlocked.
  out.Flush();
  const int written = out.Count();
  if (!written) {
    // Nothing was written, but the buffer is still locked and has to be released; no render state
    // is touched.
    world->UnlockAndDraw3DVertexBuffer(0, primType, (char*)"3D Verts");
    return;
  }
  // The node's own state block comes first; the defaults apply only if the node does not forbid
  // setting states. Depth writes are off in them so that overlapping sprites blend and do not hide
  // one another.
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, (int)t->alphaBlendMode != (int)BDBLENDMODE_NONE ? 1 : 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  }
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  world->UnlockAndDraw3DVertexBuffer(written, primType, (char*)"Particles");
}

// Draws the particles with blending off. The state is locked because DrawLiveParticles may set it
// itself, and it must be unlocked before the pop puts the earlier value back.
void CFWorldNodeParticleSystem::DebugRenderExtended() {
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  Render_Foreground(nullptr);
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
}
