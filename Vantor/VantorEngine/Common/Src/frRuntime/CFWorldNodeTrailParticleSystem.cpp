// The trail particle system: the tails and their ribbons.
#include "frRuntime/CFWorldNodeTrailParticleSystem.h"

#include <math.h>

#include "EffectSupport.h"
#include "bKernel/heap.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"

// Draws a ribbon behind each living particle, from its position to a tail point that lags behind
// it. The base class owns and moves the particles; this class keeps a parallel array with one tail
// per particle, at the same index. Update must run before drawing, since it places a new
// particle's tail and pulls the others along. Rendering lets the base draw first, then builds one
// camera-facing quad per particle in the world's shared vertex buffer.
#define TRAIL_ARRAY_TAG "File", 0, 0x2001

using namespace feffect;

CFWorldNodeTrailParticleSystem::~CFWorldNodeTrailParticleSystem() { FreeParticles(); }

void CFWorldNodeTrailParticleSystem::AllocateParticles() {
  // The base comes first because the tails are sized and allocated only once the particles exist.
  CFWorldNodeParticleSystem::AllocateParticles();
  if (particles && !particleTrails)
    particleTrails = (float(*)[4])bkHeapCalloc((unsigned int)noofParticles * 16u, 0, TRAIL_ARRAY_TAG);
}

void CFWorldNodeTrailParticleSystem::FreeParticles() {
  bkHeapFree(particleTrails);
  particleTrails = nullptr;
  CFWorldNodeParticleSystem::FreeParticles();
}

void CFWorldNodeTrailParticleSystem::Update() {
  CFWorldNodeParticleSystem::Update();
  // The update may have deleted this node: nothing of it may be touched then.
  if (CFWorldNodeEffect::deleted || !particles || !particleTrails) return;
  const CECDefaultTrailParticleSystem* t = TrailTuning();
  if (!t) return;
  const float k = powf(t->trailLerp, CFSystem::deltaT60ths);
  for (int i = 0; i < noofParticles; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    float* tail = particleTrails[i];
    if (p->flags & FPARTICLEFLAG_NEWPARTICLE) {
      // A reused slot still holds the previous particle's tail, so a new particle starts with its
      // tail on itself; otherwise the ribbon would stretch back to the old place.
      Copy(tail, p->position);
      p->flags &= (unsigned char)~FPARTICLEFLAG_NEWPARTICLE;
    } else {
      // k is the particle's share: with k = 0.25, a tail at 0 and a particle at 10, the tail moves
      // to 2.5.
      for (int c = 0; c < 3; ++c) tail[c] = tail[c] * (1.0f - k) + p->position[c] * k;
    }
  }
}

void CFWorldNodeTrailParticleSystem::Render_Foreground(TFRoomViewInfo* roomView) {
  if (!fCurrentCamera || !particles) return;
  CFWorldNodeParticleSystem::Render_Foreground(roomView);
  const CECDefaultTrailParticleSystem* t = TrailTuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world || !particleTrails) return;
  bdSetTexture(0, fAssetTexture(t->trailTexture));
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (CFTransform* view = fCurrentCamera->GetViewTransform()) bmVanillaQuatToForwardVector(forward, view->orientation);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  int written = 0;
  // Stops when a whole quad no longer fits; the remaining particles get no ribbon this frame.
  for (int i = 0; i < noofParticles && available - written >= 4; ++i) {
    const _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    const float* tail = particleTrails[i];
    float d[3] = {tail[0] - p->position[0], tail[1] - p->position[1], tail[2] - p->position[2]}, side[3];
    Unit(d, d);
    Cross(side, forward, d);
    const float len = sqrtf(Dot(side, side));
    // Brings side to half the trail's width. A ribbon pointing straight along the view has a zero
    // cross product and collapses to zero width instead of dividing by zero.
    const float scale = len > 0.0f ? t->trailWidth * 0.5f / len : 0.0f;
    for (float& x : side) x *= scale;
    // Runs from 1 at birth to 0 at death: life 0.5 of 2 gives 0.25, a quarter start colour and
    // three quarters end colour.
    const float k = p->life / p->startLife;
    TFColour colour;
    colour.r = (unsigned char)((float)t->startColour.r * k + (float)t->endColour.r * (1.0f - k));
    colour.g = (unsigned char)((float)t->startColour.g * k + (float)t->endColour.g * (1.0f - k));
    colour.b = (unsigned char)((float)t->startColour.b * k + (float)t->endColour.b * (1.0f - k));
    float a = (float)t->startColour.a * k + (float)t->endColour.a * (1.0f - k);
    // Fading out wins when both ranges overlap. With startLife 2 and a fade in of 0.5, life 1.8
    // gives 0.2 / 0.5 = 0.4 of the alpha.
    if (p->life < t->particleFadeOut)
      a *= p->life / t->particleFadeOut;
    else if (p->life + t->particleFadeIn > p->startLife)
      a *= (p->startLife - p->life) / t->particleFadeIn;
    const float* at[4] = {p->position, p->position, tail, tail};
    // Walks round the quad, two corners at the particle and two at the tail, so the edges do not
    // cross.
    const float sign[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int c = 0; c < 4; ++c) {
      _TBPrimVertex& v = verts[written++];
      v.x = at[c][0] + sign[c] * side[0], v.y = at[c][1] + sign[c] * side[1], v.z = at[c][2] + sign[c] * side[2];
      PackColour(v.rgba, colour, (int)a);
      v.u = uv[c][0], v.v = uv[c][1];
    }
  }
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST_RING, (char*)"3D Verts");
}
