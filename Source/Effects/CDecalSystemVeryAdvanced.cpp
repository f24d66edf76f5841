// The very advanced decal system (see the header).
#include "CDecalSystemVeryAdvanced.h"

#include <math.h>
#include <string.h>

#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "qexp_DecalSystemVeryAdvanced.h"

// Adds lifetime, fading, growth, spin and automatic spawning to the base decal pool. On the last
// fix-up pass the node's children either each place one decal at once, when restart is set, or
// become generators that place decals after random delays. Update lets the base class age the
// decals first, then runs the generators, changes or retires living decals and finally marks the
// player's feet. Ages and m_fLifetime60ths are in 60ths of a second, while delays and rates of
// change use seconds.
#define DECAL_GENERATOR_TAG "File", 0, 0x1001

// --- Tuning ---
// A decal stains the feet of a player standing at most this far below it.
static const float DECAL_FOOTPRINT_MAX_HEIGHT = 50.0f;

namespace {

float Random01() { return (float)bmVanillaRand() / 32767.0f; }
float RandomSigned() { return 2.0f * (float)bmVanillaRand() / 32767.0f - 1.0f; }
/// Bits 16..23 of a fresh state of the shared generator.
unsigned char RandomByte() { return (unsigned char)(bmVanillaRand() & 0xFF); }

}  // namespace

CDecalSystemVeryAdvanced::CDecalSystemVeryAdvanced() : m_fLifetime60ths(0.0f), m_nNumGenerators(0), m_axGenerators(nullptr) {
  m_className = "CDecalSystemVeryAdvanced";
}

CDecalSystemVeryAdvanced::~CDecalSystemVeryAdvanced() {
  delete[] m_axGenerators;
  m_axGenerators = nullptr;
}

const CECDecalSystemVeryAdvanced* CDecalSystemVeryAdvanced::VeryAdvancedTuning() const {
  return entityClass ? dynamic_cast<const CECDecalSystemVeryAdvanced*>(entityClass) : nullptr;
}

float CDecalSystemVeryAdvanced::GeneratorDelay(const CECDecalSystemVeryAdvanced* t) const {
  return t->generatorMinimumDelay + Random01() * (t->generatorMaximumDelay - t->generatorMinimumDelay);
}

void CDecalSystemVeryAdvanced::AddDecalAtNode(CFWorldNode* node, int replaceOldest) {
  if (!node->transform) return;
  float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // The node's own up axis serves as the surface normal, so turning the node tilts its decals.
  bmVanillaQuatToUpVector(up, node->transform->orientation);
  up[3] = 1.0f;
  AddDecal(node->transform->position, up, 0, 0, 0.0f, replaceOldest);
}

void CDecalSystemVeryAdvanced::PostLoadFixup(CFMode_World* world, int passNumber) {
  CDecalSystemAdvanced::PostLoadFixup(world, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  const CECDecalSystemVeryAdvanced* t = VeryAdvancedTuning();
  delete[] m_axGenerators;
  m_axGenerators = nullptr;
  m_nNumGenerators = 0;
  if (!t) return;
  // This is the longest life. AddDecal starts a decal at a random age within the variation, which
  // shortens it: lifetime 4 and variation 1 give a limit of 300 and start ages from 0 to 60, so
  // decals last 4 to 5 seconds.
  m_fLifetime60ths = (t->lifetime + t->lifetimeVariation) * 60.0f;
  CFWorldNode* first = children;
  if (!first) return;
  CFWorldNode* child = first;
  // The child list may be circular, so the walk ends on returning to the first child as well as on
  // null.
  do {
    if (t->restart)
      AddDecalAtNode(child, 1);
    else
      ++m_nNumGenerators;
    child = child->next;
  } while (child && child != first);
  if (!m_nNumGenerators) return;
  m_axGenerators = new (DECAL_GENERATOR_TAG) CDecalSystemGenerator[m_nNumGenerators];
  if (!m_axGenerators) {
    m_nNumGenerators = 0;
    return;
  }
  child = first;
  for (int i = 0; i < m_nNumGenerators; ++i, child = child->next) {
    m_axGenerators[i].m_pxNode = child;
    m_axGenerators[i].m_fDelay = GeneratorDelay(t);
  }
}

CAdvancedDecal* CDecalSystemVeryAdvanced::AddDecal(float const* i_vPos, float const* i_vNormal, int i_boFlip, int i_boHard,
                                                   float i_fAngle, int i_boReplaceOldest) {
  CAdvancedDecal* d = CDecalSystemAdvanced::AddDecal(i_vPos, i_vNormal, i_boFlip, i_boHard, i_fAngle, i_boReplaceOldest);
  const CECDecalSystemVeryAdvanced* t = VeryAdvancedTuning();
  if (!d || !t) return d;
  for (int i = 0; i < 3; ++i) d->vPos[i] += RandomSigned() * t->randomOffset[i];
  d->fLife60ths = Random01() * t->lifetimeVariation * 60.0f;
  // The two bytes are drawn once and kept, so a decal holds the same growth and spin rates for its
  // whole life.
  d->nSizeVar = RandomByte();
  d->nRotateVar = RandomByte();
  return d;
}

void CDecalSystemVeryAdvanced::SwitchOffDecal(CAdvancedDecal* i_pxDecal) {
  // The record is freed before AddDecal is called without replacement; otherwise a full pool would
  // have no room for the restarted decal.
  i_pxDecal->fLife60ths = -1.0f;
  const CECDecalSystemVeryAdvanced* t = VeryAdvancedTuning();
  if (t && t->restart) AddDecal(i_pxDecal->vPos, i_pxDecal->vNormal, i_pxDecal->boFlip, i_pxDecal->boHard, 0.0f, 0);
}

void CDecalSystemVeryAdvanced::Update() {
  CDecalSystemAdvanced::Update();
  const CECDecalSystemVeryAdvanced* t = VeryAdvancedTuning();
  if (!t || !m_aDecalArray) return;
  const float dt = CFSystem::deltaTSeconds;
  for (int i = 0; i < m_nNumGenerators; ++i) {
    CDecalSystemGenerator& g = m_axGenerators[i];
    g.m_fDelay -= dt;
    if (g.m_fDelay > 0.0f) continue;
    AddDecalAtNode(g.m_pxNode, 0);
    // The new delay starts from zero, so time overshot is not carried over and a generator places
    // at most one decal per update.
    g.m_fDelay = GeneratorDelay(t);
  }
  const float L = m_fLifetime60ths, f = t->startFadeOffFraction;
  for (int i = 0; i < m_nNumDecals; ++i) {
    CAdvancedDecal* d = &m_aDecalArray[i];
    if (d->fLife60ths < 0.0f) continue;
    // The stored byte adds a share of the variation, from 0 to 255/256. In the size line below, a
    // delta of 2, a variation of 4 and a byte of 128 give 4 units per second.
    d->fAngle += (t->rotationSpeed + t->rotationSpeedVariation * (float)d->nRotateVar / 256.0f) * dt;
    d->fSize += (t->sizeDelta + t->sizeDeltaVariation * (float)d->nSizeVar / 256.0f) * dt;
    if (d->fSize <= 0.0f) {
      SwitchOffDecal(d);
      continue;
    }
    // A zero limit means no fading and no death by age. Otherwise, with L 300 and f 0.5, fading
    // starts after age 150; at 225 it is half done and alpha is 127 - 63 = 64.
    if (L == 0.0f || d->fLife60ths <= L * f) continue;
    if (d->fLife60ths >= L) {
      SwitchOffDecal(d);
      continue;
    }
    // A fade fraction of 1 leaves no fading span: the decal stays opaque until it dies.
    if (f < 1.0f) d->nAlpha = (unsigned char)(127 - (int)(((d->fLife60ths / L - f) / (1.0f - f)) * 127.0f));
  }
  StainFeet(t);
}

void CDecalSystemVeryAdvanced::StainFeet(const CECDecalSystemVeryAdvanced* t) {
  if (t->footprintTrailType == EPSEFOOTPRINT_TYPE_NONE) return;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  float ground[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!player || !player->OnGround(ground, nullptr)) return;
  for (int i = 0; i < m_nNumDecals; ++i) {
    const CAdvancedDecal* d = &m_aDecalArray[i];
    if (d->fLife60ths < 0.0f) continue;
    const float above = d->vPos[1] - ground[1];
    // Both bounds are exclusive, so a decal level with the ground point leaves no stain.
    if (!(above > 0.0f && above < DECAL_FOOTPRINT_MAX_HEIGHT)) continue;
    const float dx = d->vPos[0] - ground[0], dz = d->vPos[2] - ground[2];
    // Distance is measured in the xz plane with fSize as the radius, compared as squares to avoid
    // a root. A decal of size 20 stains a player 15 away, since 225 is below 400.
    if (dx * dx + dz * dz < d->fSize * d->fSize) player->SetTrail(t->footprintTrailType);
  }
}
