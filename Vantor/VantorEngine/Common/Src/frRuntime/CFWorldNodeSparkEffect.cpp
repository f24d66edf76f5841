// The spark effect: its checked tuning, bursts, movement, screen rings and the shared strip.
#include "frRuntime/CFWorldNodeSparkEffect.h"

#include <math.h>

#include "EffectSupport.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

#define SPARK_ARRAY_TAG "File", 0, 0x2001

using namespace feffect;

static constexpr float kPi = 3.14159265f;
// Rendering divides by sparkLength - 2, so 3 is the shortest ring that works.
static constexpr int kMinSparkLength = 3;
// Ring indices are kept in chars, lastPos in a signed one, so the highest index, 126, must fit.
// The streak array in Render_Foreground is sized from this too.
static constexpr int kMaxSparkLength = 127;
static constexpr float kMinReleaseTime = 1.0f / 60.0f;
/// The scratch holds this many vertices; it is copied out after a spark once a whole spark might not fit.
static constexpr int kScratchVerts = 340;

// With releaseDelay at zero, the first Update with a positive time step releases a burst straight
// away, provided the tuning and the spark array are there.
CFWorldNodeSparkEffect::CFWorldNodeSparkEffect()
    : simSystem(nullptr),
      sparkFlags(0),
      sparkLength(0),
      noofSparks(0),
      sparks(nullptr),
      previousPosition{0.0f, 0.0f, 0.0f, 1.0f},
      releaseDelay(0.0f) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME,
                  FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME |
                      FWORLDPOLLFLAG_TESTVISIBILITY);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
}

CFWorldNodeSparkEffect::~CFWorldNodeSparkEffect() {
  fDeleteEffectParticles(simSystem);
  // The screen rings sit in the same block as the sparks, so this one call frees both.
  bkHeapFree(sparks);
  sparks = nullptr;
}

// Corrects the tuning in place and returns how many fields it changed, so a second call on the
// same tuning returns 0. A length of 200 becomes 127, and 0 becomes 3.
int CFWorldNodeSparkEffect::CheckTuning(CECDefaultSparkEffect* t, unsigned int nodeCrc) {
  if (!t) return 0;
  int changed = 0;
  if (t->sparkLength < kMinSparkLength || t->sparkLength > kMaxSparkLength) {
    const int fixed = t->sparkLength < kMinSparkLength ? kMinSparkLength : kMaxSparkLength;
    bkPrintf("CFWorldNodeSparkEffect: *** WARNING node 0x%08x: sparkLength %d brought to %d\n", nodeCrc, t->sparkLength,
             fixed);
    t->sparkLength = fixed;
    ++changed;
  }
  // Written as a negated comparison so that a NaN is caught as well. The floor also bounds the
  // catch-up loop in Update, which adds releaseTime until the delay is no longer negative.
  if (!(t->releaseTime >= kMinReleaseTime)) {
    bkPrintf("CFWorldNodeSparkEffect: *** WARNING node 0x%08x: releaseTime %g raised to %g\n", nodeCrc,
             (double)t->releaseTime, (double)kMinReleaseTime);
    t->releaseTime = kMinReleaseTime;
    ++changed;
  }
  if (t->noofSparks < 0) {
    bkPrintf("CFWorldNodeSparkEffect: *** WARNING node 0x%08x: %d sparks; none kept\n", nodeCrc, t->noofSparks);
    t->noofSparks = 0;
    ++changed;
  }
  return changed;
}

// Runs once, on pass 0, and must check the tuning before copying the count and length from it.
// sparkLength is kept in the node because the ring layout depends on it from here on.
void CFWorldNodeSparkEffect::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  CECDefaultSparkEffect* t = Tuning();
  if (passNumber != 0 || sparks || !t) return;
  CheckTuning(t, crc);
  noofSparks = t->noofSparks;
  sparkLength = t->sparkLength;
  if (transform)
    Copy(previousPosition, transform->position);
  if (noofSparks <= 0) {
    noofSparks = 0;
    return;
  }
  // One block holds the spark array followed by one ring of sparkLength points per spark, each
  // point being four floats of 16 bytes in all. With a length of 20, the ring of spark 3 starts at
  // point 60.
  const size_t bytes = (size_t)noofSparks * (sizeof(_TFSpark) + (size_t)sparkLength * 16u);
  sparks = (_TFSpark*)bkHeapCalloc((unsigned int)bytes, 0, SPARK_ARRAY_TAG);
  if (!sparks) {
    bkPrintf("CFWorldNodeSparkEffect: *** WARNING node 0x%08x: no memory for %d sparks\n", crc, noofSparks);
    noofSparks = 0;
    return;
  }
  float(*ring)[4] = (float(*)[4])(sparks + noofSparks);
  for (int i = 0; i < noofSparks; ++i) {
    sparks[i].life = 0.0f;
    sparks[i].screenPositions = ring + (size_t)i * (size_t)sparkLength;
    sparks[i].size = t->sparkSize + bmVanillaRandf() * t->initSparkSizeVar;
  }
  if (t->usePhysics) {
    simSystem = fCreateEffectParticles(this, noofSparks, previousPosition, boundingRadius, true);
  }
}

void CFWorldNodeSparkEffect::PreShutdown(int passNumber) {
  CFWorldNodeEffect::PreShutdown(passNumber);
  if (passNumber != 0 || !simSystem) return;
  fDeleteEffectParticles(simSystem);
}

// Zero life marks a slot as free, so this drops all the sparks without touching memory. Clearing
// the delay makes the next Update release again.
void CFWorldNodeSparkEffect::Reset() {
  CFWorldNodeEffect::Reset();
  releaseDelay = 0.0f;
  for (int i = 0; i < noofSparks && sparks; ++i) sparks[i].life = 0.0f;
}

// Stores the screen position in the first three floats and the on-screen size of one world unit in
// the fourth, which Render_Foreground uses to scale the streak's width. It relies on the identity
// object matrix and perspective projection that Update sets.
void CFWorldNodeSparkEffect::Project(float* screen, const float* position) const {
  float p[4];
  Copy(p, position);
  bdProjectVertices(screen, p, 1);
  float size = 0.0f;
  bdWorldToScreenSizeX(p, 1.0f, &size);
  screen[3] = size;
}

// Fills a free slot. k places the spark between the node's last position (0) and its present one
// (1), so a fast node leaves an even line of sparks, not clumps.
void CFWorldNodeSparkEffect::Emit(_TFSpark* s, float k, const float* nodePos, float startDistance, const float* sweep,
                                  const CECDefaultSparkEffect* t) {
  s->newSpark = 1;
  // Equal indices mean a ring with one point and no segment to draw yet; AdvanceRing adds the next
  // point.
  s->firstPos = 0;
  s->lastPos = 0;
  for (int c = 0; c < 3; ++c) s->position[c] = nodePos[c] * k + previousPosition[c] * (1.0f - k);
  s->position[3] = 1.0f;
  Project(s->screenPositions[0], s->position);
  s->life = s->startLife = t->sparkLife + bmVanillaRandf() * t->sparkLifeVar;

  const float forward[3] = {0.0f, 0.0f, 1.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (sweep) {
    bmVanillaVectorRotateXY(dir, forward, sweep[0], sweep[1]);
  } else {
    // The variation is the full width of the cone in degrees: for a random value from 0 to 1, 90
    // gives -45 to +45 degrees, turned into radians.
    const float ax = (bmVanillaRandf() - 0.5f) * t->releaseAngVarX * 2.0f * kPi / 360.0f;
    const float ay = (bmVanillaRandf() - 0.5f) * t->releaseAngVarY * 2.0f * kPi / 360.0f;
    bmVanillaVectorRotateXY(dir, forward, ax, ay);
  }
  if (transform) Rotate(dir, transform->orientation, dir);
  for (int c = 0; c < 3; ++c) s->position[c] += startDistance * dir[c];
  const float speed = t->speed + bmVanillaRandf() * t->speedVar;
  for (int c = 0; c < 3; ++c) s->velocityPerSecond[c] = dir[c] * speed;
  s->velocityPerSecond[3] = 1.0f;
  // The node's velocity is stored per sixtieth of a second, hence the factor of 60 to match the
  // spark's per-second units.
  if (t->useNodeVelocity && transform && transform->flags.moving)
    for (int c = 0; c < 3; ++c) s->velocityPerSecond[c] += movingTransform->velocityPer60th[c] * 60.0f;
  // The simulation may give no particle. The spark then still ages and is projected, but Update
  // has no position to copy, so it stays where it was emitted.
  s->simSpark = simSystem ? bcParticleSystemEmitManual(simSystem, s->life) : nullptr;
  if (s->simSpark) {
    Copy(s->simSpark->position, s->position);
    Copy(s->simSpark->lastPosition, s->position);
    Copy(s->simSpark->velocity, s->velocityPerSecond);
  }
}

// Moves the head on and overwrites the oldest point once the ring is full. With length 3, the head
// goes 1, 2, 0; at 0 it meets the tail, which is pushed to 1, leaving two segments.
void CFWorldNodeSparkEffect::AdvanceRing(_TFSpark* s) {
  s->firstPos = (unsigned char)((s->firstPos + 1) % sparkLength);
  Project(s->screenPositions[s->firstPos], s->position);
  if (s->firstPos == (unsigned char)s->lastPos) s->lastPos = (signed char)((s->lastPos + 1) % sparkLength);
}

void CFWorldNodeSparkEffect::Update() {
  const CECDefaultSparkEffect* t = Tuning();
  if (!t || !sparks || sparkLength < kMinSparkLength) {
    CFWorldNodeEffect::Update();
    return;
  }
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  const float dt = CFSystem::deltaTSeconds;
  float nodePos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (transform) Copy(nodePos, transform->position);

  // Holding the delay at zero keeps the release loop from running, so a shutting-down effect only
  // lets its live sparks burn out.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN))
    releaseDelay = 0.0f;
  else
    releaseDelay -= dt;

  int slot = 0;
  // Catches up on every burst due in this frame: at a delay of -0.05 and a releaseTime of 0.02 it
  // goes to -0.03, -0.01 and 0.01, three bursts. slot is not reset between bursts, so the array is
  // searched once, and the loop ends when no slots remain.
  while (releaseDelay < 0.0f && slot < noofSparks && t->releaseTime > 0.0f) {
    releaseDelay += t->releaseTime;
    float count = (float)t->releaseNumber;
    const float total = count;
    float startDistance = t->minStartDistance;
    if (t->maxStartDistance > t->minStartDistance)
      startDistance = t->minStartDistance + bmVanillaRandf() * (t->maxStartDistance - t->minStartDistance);
    float sweep[2] = {0.0f, 0.0f}, sweepStep[2] = {0.0f, 0.0f};
    if (t->constantSpread) {
      // Dividing by 360 and not 180 gives half the variation in radians. For 90 degrees and four
      // sparks the sweep runs -45, -22.5, 0 and 22.5.
      const float a = t->releaseAngVarX * kPi / 360.0f, b = t->releaseAngVarY * kPi / 360.0f;
      sweep[0] = -a, sweep[1] = -b;
      sweepStep[0] = -2.0f * a / total, sweepStep[1] = -2.0f * b / total;
    }
    for (; slot < noofSparks && count > 0.05f; ++slot) {
      _TFSpark* s = &sparks[slot];
      if (s->life > 0.0f) continue;
      // count / total falls as the burst goes on: four sparks get 1, 0.75, 0.5 and 0.25. A release
      // number of zero never gets here, so the division is not reached.
      Emit(s, count / total, nodePos, startDistance, t->constantSpread ? sweep : nullptr, t);
      sweep[0] += sweepStep[0], sweep[1] += sweepStep[1];
      count -= 1.0f;
    }
  }

  int live = 0;
  for (int i = 0; i < noofSparks; ++i) {
    _TFSpark* s = &sparks[i];
    if (s->life <= 0.0f) continue;
    ++live;
    // With physics the simulation owns the movement, and this only reads positions back; otherwise
    // gravity, then damping, then movement are applied here. With damping 2 and a step of 0.05,
    // velocity is scaled by 0.9. Under the manual-update flag sparks neither move nor age here.
    if (simSystem) {
      s->life -= dt;
      if (s->simSpark) Copy(s->position, s->simSpark->position);
      AdvanceRing(s);
    } else if (!(sparkFlags & FSPARKEFFECTFLAG_MANUALUPDATE)) {
      const float k = 1.0f - t->damping * dt;
      for (int c = 0; c < 3; ++c) {
        s->velocityPerSecond[c] += t->gravity[c] * dt;
        s->velocityPerSecond[c] *= k;
        s->position[c] += s->velocityPerSecond[c] * dt;
      }
      s->life -= dt;
      AdvanceRing(s);
    }
  }
  // live was counted before ageing, so the effect finishes on the Update after the one in which
  // its last spark ran out.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !live) SetFlag(FEFFECTFLAG_FINISHED, 1);
  // Must follow the release loop, which needs last frame's position to spread its sparks.
  Copy(previousPosition, nodePos);
  CFWorldNodeEffect::Update();
}

// Builds one triangle strip for all live sparks from points already in screen space, hence the
// orthographic projection. Each is walked from its newest point back to its oldest, giving two
// vertices a segment.
void CFWorldNodeSparkEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECDefaultSparkEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world || !sparks || sparkLength < kMinSparkLength) return;
  bdSetTexture(0, fAssetTexture(t->sparkTexture));
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  const float xRes = feSystem ? (float)feSystem->xRes : 640.0f;
  const float yRes = feSystem ? (float)feSystem->yRes : 480.0f;
  // A full ring yields sparkLength - 1 vertex pairs, so this step takes v from exactly 0 at the
  // head to 1 at the tail.
  const float vStep = 1.0f / (float)(sparkLength - 2);
  VertexWriter out(verts, kScratchVerts);
  _TBPrimVertex streak[2 * kMaxSparkLength];
  _TBPrimVertex lastOfPrevious = {};
  for (int i = 0; i < noofSparks; ++i) {
    const _TFSpark* s = &sparks[i];
    if (s->life <= 0.0f) continue;
    // A whole spark, and the two invisible joining vertices after the first.
    const int join = out.Count() ? 2 : 0;
    // The test uses the worst case for a whole spark, so the buffer can't overrun; when it fails,
    // the remaining sparks are not drawn this frame.
    if (available - out.Count() < 2 * sparkLength + join) break;
    // Fades over the last sparkFade seconds: with a fade of 0.5 and 0.25 left, f is 128 and an
    // alpha of 200 becomes 100. A fade of zero never reaches the division, as live sparks have a
    // life above zero.
    const int f = s->life < t->sparkFade ? (int)(s->life * 256.0f / t->sparkFade) : 256;
    const int alpha = (t->sparkColour.a * f) >> 8;
    int n = 0;
    float v = 0.0f;
    for (int p = s->firstPos; p != (unsigned char)s->lastPos; v += vStep) {
      const int q = (p + sparkLength - 1) % sparkLength;
      const float* P = s->screenPositions[p];
      const float* Q = s->screenPositions[q];
      // Skips segments outside the depth range or too far off screen. v still advances, so the
      // texture keeps its place along the rest of the streak.
      if (P[2] >= 0.0f && P[2] <= 1.0f && Q[2] >= 0.0f && Q[2] <= 1.0f && fabsf(P[0]) <= xRes && fabsf(P[1]) <= yRes) {
        float d[3] = {P[0] - Q[0], P[1] - Q[1], 0.0f};
        Unit(d, d);
        const float k = s->size * 0.5f * P[3];
        // The segment's direction turned by a right angle, scaled to half the width. A size of 0.2
        // at 100 pixels per unit puts each edge 10 pixels from the centre line.
        const float off[2] = {d[1] * k, -d[0] * k};
        for (int side = 0; side < 2; ++side) {
          _TBPrimVertex& w = streak[n++];
          const float sign = side ? -1.0f : 1.0f;
          w.x = P[0] + sign * off[0], w.y = P[1] + sign * off[1], w.z = P[2];
          PackColour(w.rgba, t->sparkColour, alpha);
          w.u = (float)side, w.v = v;
        }
      }
      p = q;
    }
    if (!n) continue;
    // Repeating the previous spark's last vertex and this one's first makes the triangles between
    // them zero in area, so the streaks don't appear connected.
    if (join) {
      *out.Next() = lastOfPrevious;
      out.Last()->rgba[3] = 0;
      *out.Next() = streak[0];
      out.Last()->rgba[3] = 0;
    }
    for (int k = 0; k < n; ++k) *out.Next() = streak[k];
    lastOfPrevious = streak[n - 1];
    // Flushes early enough that the next spark and its joining pair always fit. At length 127 the
    // limit is 84 vertices, and a spark adds at most 254 to the 83 or fewer still held.
    if (out.Scratched() >= kScratchVerts - 2 * sparkLength - 2) out.Flush();
  }
  out.Flush();
  const int written = out.Count();
  if (written <= 2) {
    // The buffer was locked above, so it is unlocked even with nothing to draw.
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, (char*)"3D Verts");
    return;
  }
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 3, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, (int)t->alphaBlendMode != (int)BDBLENDMODE_NONE ? 1 : 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  }
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_TRIANGLESTRIP, (char*)"Sparks");
}

// Draws the sparks unblended. The state is locked because Render_Foreground sets blending itself,
// and unlocked again before the pop restores the old value.
void CFWorldNodeSparkEffect::DebugRenderExtended() {
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  Render_Foreground(nullptr);
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
}
