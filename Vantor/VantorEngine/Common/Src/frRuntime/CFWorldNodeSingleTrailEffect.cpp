// The single-trail effect: its ring of sections, their bends, drift and fading, and the ribbon.
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"

#include <math.h>

#include "EffectSupport.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

// Drops timed sections into a fixed ring as the node moves and joins them into a ribbon that turns
// its width towards the camera. PostLoadFixup corrects the tuning and sizes the ring, Update
// writes, ages and drifts the sections, and Render_Foreground walks them from oldest to newest.
// The two share nextSection, which is both the slot to be written next and the start of that walk.
// A section counts as alive while its life is above zero.
#define TRAIL_RING_TAG "File", 0, 0x2001

using namespace feffect;

static constexpr float kMinSectionTime = 1.0f / 60.0f;

CFWorldNodeSingleTrailEffect::CFWorldNodeSingleTrailEffect()
    : hasRandomVelocity(0), noofSections(0), nextSection(0), sections(nullptr), sectionDelay(0.0f) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND,
                  FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
}

CFWorldNodeSingleTrailEffect::~CFWorldNodeSingleTrailEffect() {
  bkHeapFree(sections);
  sections = nullptr;
}

// Corrects the record in place and returns how many fields it changed. The section time has to be
// settled first, because the life check divides by it. Both tests are written as a negated >= so
// that a NaN fails them too.
int CFWorldNodeSingleTrailEffect::CheckTuning(CECDefaultSingleTrailEffect* t, unsigned int nodeCrc) {
  if (!t) return 0;
  int changed = 0;
  if (!(t->trailSectionTime >= kMinSectionTime)) {
    bkPrintf("CFWorldNodeSingleTrailEffect: *** WARNING node 0x%08x: trailSectionTime %g raised to %g\n", nodeCrc,
             (double)t->trailSectionTime, (double)kMinSectionTime);
    t->trailSectionTime = kMinSectionTime;
    ++changed;
  }
  if (!(t->trailLife >= 0.0f) || t->trailLife / t->trailSectionTime >= (float)FSINGLETRAIL_MAX_SECTIONS) {
    // A life that is too long is cut to the most the ring can hold, while a negative or NaN life
    // becomes 0, which still yields a ring of one section.
    const float fixed = t->trailLife >= 0.0f ? t->trailSectionTime * (float)(FSINGLETRAIL_MAX_SECTIONS - 1) : 0.0f;
    bkPrintf("CFWorldNodeSingleTrailEffect: *** WARNING node 0x%08x: trailLife %g brought to %g\n", nodeCrc,
             (double)t->trailLife, (double)fixed);
    t->trailLife = fixed;
    ++changed;
  }
  return changed;
}

void CFWorldNodeSingleTrailEffect::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  CECDefaultSingleTrailEffect* t = Tuning();
  // The ring is allocated once, on pass 0; an existing ring is kept, so a repeated call neither
  // leaks nor resizes it.
  if (passNumber != 0 || sections || !t) return;
  CheckTuning(t, crc);
  hasRandomVelocity = t->trailRandomVelocity[0] != 0.0f || t->trailRandomVelocity[1] != 0.0f || t->trailRandomVelocity[2] != 0.0f;
  // The extra section closes the trail's tail: a life of 1.0 with a section time of 0.25 gives 4 +
  // 1 = 5 sections.
  noofSections = (int)(t->trailLife / t->trailSectionTime) + 1;
  sections = (_TFTrailSection*)bkHeapCalloc((unsigned int)(noofSections * sizeof(_TFTrailSection)), 0, TRAIL_RING_TAG);
  if (!sections) {
    bkPrintf("CFWorldNodeSingleTrailEffect: *** WARNING node 0x%08x: no memory for %d sections\n", crc, noofSections);
    noofSections = 0;
    return;
  }
  // The zeroed allocation leaves each life at 0, so no section is alive yet. Positions still start
  // at the node, because rendering takes a direction from the preceding slot even when that slot
  // is dead.
  for (int i = 0; i < noofSections; ++i) {
    if (transform) Copy(sections[i].position, transform->position);
    sections[i].position[3] = 1.0f;
  }
}

void CFWorldNodeSingleTrailEffect::Reset() {
  CFWorldNodeEffect::Reset();
  for (int i = 0; i < noofSections && sections; ++i) sections[i].life = -1.0f;
}

// Runs in three steps: count the sections due this frame, write them into the ring, then age all
// live ones. New sections go through the ageing step in the same frame, so they lose dt at once.
void CFWorldNodeSingleTrailEffect::Update() {
  const CECDefaultSingleTrailEffect* t = Tuning();
  if (!t || !sections || noofSections < 1 || !(t->trailSectionTime > 0.0f)) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float dt = CFSystem::deltaTSeconds;
  const int n = noofSections;
  // Holding the delay at zero during shutdown keeps the loop below from running, so no section is
  // added and the trail dies out.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN))
    sectionDelay = 0.0f;
  else
    sectionDelay -= dt;
  int k = 0;
  // A long frame can owe several sections: with a section time of 0.1 and a delay of -0.25, the
  // loop runs three times, giving k = 3 and leaving a delay of 0.05.
  while (sectionDelay < 0.0f) {
    sectionDelay += t->trailSectionTime;
    ++k;
  }
  if (k > 0) {
    // The newest section takes the last of the k slots; the slots before it are filled in below.
    _TFTrailSection* N = &sections[(nextSection + k - 1) % n];
    if (transform) Copy(N->position, transform->position);
    N->position[3] = 1.0f;
    N->life = t->trailLife;
    N->width = t->trailWidth;
    for (int c = 0; c < 3; ++c) N->velocityPerSecond[c] = 0.0f;
    N->velocityPerSecond[3] = 1.0f;
    if (hasRandomVelocity)
      for (int c = 0; c < 3; ++c) N->velocityPerSecond[c] = bmVanillaRandfSigned() * t->trailRandomVelocity[c];
    // The node's own velocity replaces the random one rather than adding to it, and is scaled from
    // per 60th to per second.
    if (t->useNodeVelocity && transform && transform->flags.moving)
      for (int c = 0; c < 3; ++c) N->velocityPerSecond[c] = movingTransform->velocityPer60th[c] * 60.0f;
    if (k > 1) {
      const _TFTrailSection* P1 = &sections[(nextSection - 1 + n) % n];
      const _TFTrailSection* P2 = &sections[(nextSection - 2 + 2 * n) % n];
      // The curve needs two live earlier sections for its incoming direction, and neither may be
      // the slot just overwritten by N, which can happen when k wraps round a small ring.
      if (P1->life > 0.0f && P2->life > 0.0f && P1 != N && P2 != N) {
        float T1[3] = {P1->position[0] - P2->position[0], P1->position[1] - P2->position[1], P1->position[2] - P2->position[2]};
        float T2[3] = {N->position[0] - P1->position[0], N->position[1] - P1->position[1], N->position[2] - P1->position[2]};
        Unit(T1, T1);
        const float L = Unit(T2, T2);
        // The incoming direction is weighted by how straight the path runs: 1 when it carries
        // straight on, 0.5 at a right angle and 0 when it doubles back.
        const float bend = (Dot(T1, T2) + 1.0f) * 0.5f;
        for (float& x : T1) x *= bend;
        for (int j = 0; j <= k - 2; ++j) {
          _TFTrailSection* S = &sections[(nextSection + j) % n];
          if (S == N) continue;
          // With k = 4 the filled sections sit at tt = 0.25, 0.5 and 0.75. The path leaves P1
          // along the old direction and swings to the new one as tt nears 1, where it meets N.
          const float tt = (float)(j + 1) / (float)k, u = 1.0f - tt;
          S->life = N->life * tt + P1->life * u;
          S->width = N->width * tt + P1->width * u;
          for (int c = 0; c < 3; ++c) {
            S->velocityPerSecond[c] = N->velocityPerSecond[c] * tt + P1->velocityPerSecond[c] * u;
            S->position[c] = P1->position[c] + (T2[c] * tt + T1[c] * u) * L * tt;
          }
          S->position[3] = S->velocityPerSecond[3] = 1.0f;
        }
      }
    }
    nextSection = (nextSection + k) % n;
  }
  int live = 0;
  for (int i = 0; i < n; ++i) {
    _TFTrailSection* S = &sections[i];
    if (S->life <= 0.0f) continue;
    ++live;
    S->life -= dt;
    for (int c = 0; c < 3; ++c) {
      S->position[c] += S->velocityPerSecond[c] * dt;
      S->velocityPerSecond[c] += t->trailAcceleration[c] * dt;
    }
    S->width += t->trailWidthDelta * dt;
  }
  // live is counted before life is reduced, so the effect finishes on the update after the one in
  // which its last section ran out.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !live) SetFlag(FEFFECTFLAG_FINISHED, 1);
  CFWorldNodeEffect::Update();
}

void CFWorldNodeSingleTrailEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECDefaultSingleTrailEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world || !sections) return;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  CFTransform* view = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr;
  if (!view) {
    // The buffer is already locked here, so even a path that draws nothing must unlock it, with a
    // count of 0.
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, (char*)"3D Verts");
    return;
  }
  float V[4];
  bmVanillaQuatToForwardVector(V, view->orientation);
  const int n = noofSections;
  int written = 0;
  const float* previous = nullptr;
  for (int i = 0; i < n && available - written >= 4; ++i) {
    const _TFTrailSection* S = &sections[(nextSection + i) % n];
    if (previous && S->life > 0.0f) {
      float d[3] = {previous[0] - S->position[0], previous[1] - S->position[1], previous[2] - S->position[2]}, side[3];
      Unit(d, d);
      // The side vector is square to both the trail and the view direction, which keeps the ribbon
      // broad to the camera. Where the trail runs straight along the view its length is 0, and the
      // scale of 0 folds the pair onto the centre line instead of dividing by zero.
      Cross(side, d, V);
      const float len = sqrtf(Dot(side, side));
      const float scale = len > 0.0f ? S->width * 0.5f / len : 0.0f;
      for (float& x : side) x *= scale;
      TFColour c = t->trailColour;
      // A fade time of 0 never gets to the division, since life is above 0 here.
      if (S->life < t->trailFadeOut) {
        const float f = S->life / t->trailFadeOut;
        c.r = (unsigned char)((float)c.r * f), c.g = (unsigned char)((float)c.g * f);
        c.b = (unsigned char)((float)c.b * f), c.a = (unsigned char)((float)c.a * f);
      }
      // The texture follows the slot's place in the walk, not its age: v starts at 1 for the
      // oldest slot and falls towards 1 - textureWrapV.
      const float v = 1.0f - t->textureWrapV * (float)i / (float)n;
      for (int k = 0; k < 2; ++k) {
        _TBPrimVertex& out = verts[written++];
        const float sign = k ? -1.0f : 1.0f;
        out.x = S->position[0] + sign * side[0], out.y = S->position[1] + sign * side[1], out.z = S->position[2] + sign * side[2];
        PackColour(out.rgba, c, c.a);
        out.u = k ? t->textureWrapU : 0.0f, out.v = v;
      }
    }
    previous = S->position;
  }
  // One section gives only two vertices, too few for a triangle.
  if (written <= 2) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, (char*)"3D Verts");
    return;
  }
  if (_TBTexture* texture = fAssetTexture(t->trailTexture)) bdSetTexture(0, texture);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, (int)t->trailAlphaBlend != (int)BDBLENDMODE_NONE ? 1 : 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->trailAlphaBlend, 0);
  }
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_TRIANGLESTRIP, (char*)"Trail");
}
