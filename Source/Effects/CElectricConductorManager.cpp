// The electric conductor manager and its conductor reference points (see the header).
#include "CElectricConductorManager.h"

#include <math.h>

#include "FxElectric.h"
#include "Game/CGlobalData.h"
#include "bMaths/scalar.h"
#include "feCore/CFTransform.h"
#include "qexp_ElectricEffect.h"
#include "qexp_RefPointElectricConductor.h"

// A quarter of the draws fall below this: 8191 / 32767 is just under 0.25 and passes the candidate
// over, 8192 / 32767 is just above and keeps it.
const float CElectricConductorManager::s_fRandomThreshold = 0.25f;

namespace {

float Distance(const CFTransform* a, const CFTransform* b) {
  const float dx = b->position[0] - a->position[0], dy = b->position[1] - a->position[1],
              dz = b->position[2] - a->position[2];
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

/// One draw of the shared generator decides whether the candidate is passed over this time.
bool PassedOver() { return (float)bmVanillaRand() / 32767.0f < CElectricConductorManager::s_fRandomThreshold; }

/// Takes the candidate when its weighted distance beats the best so far. A weight of 0 or below would
/// give an infinite or negative score: such a candidate is never taken.
void Consider(const CFTransform* from, CFTransform* candidate, float weight, CFTransform*& best, float& bestScore) {
  if (weight <= 0.0f) return;
  // Dividing by the weight makes heavy conductors seem nearer: one 10 away with weight 2 scores 5
  // and beats one 6 away with weight 1, which scores 6.
  const float score = Distance(from, candidate) / weight;
  if (score < bestScore) bestScore = score, best = candidate;
}

}  // namespace

CRefPointElectricConductor::CRefPointElectricConductor() {}

CRefPointElectricConductor::~CRefPointElectricConductor() {}

void CRefPointElectricConductor::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // Joining on one pass alone keeps the conductor from being added to the list again on later
  // passes.
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  if (CElectricConductorManager* m = g_globalData.m_pxElectricConductorManager) m->AddElectricConductor(this);
}

float CRefPointElectricConductor::Weight() const {
  const CECRefPointElectricConductor* c = dynamic_cast<const CECRefPointElectricConductor*>(entityClass);
  // The fallback of 0.5 doubles the distance, so such a conductor is found at up to half the
  // search radius.
  return c ? c->weight : 0.5f;
}

CElectricConductorManager::~CElectricConductorManager() {
  m_xElectricConductors.Clear(0);
  m_xElectricEffects.Clear(0);
}

void CElectricConductorManager::AddElectricEffect(CFxElectric* i_pxEffect) {
  if (i_pxEffect) m_xElectricEffects.AddEntry(i_pxEffect, 1);
}

void CElectricConductorManager::AddElectricConductor(CRefPointElectricConductor* i_pxConductor) {
  if (i_pxConductor) m_xElectricConductors.AddEntry(i_pxConductor, 1);
}

CFTransform* CElectricConductorManager::GetNearestElectricConductor(CFTransform* i_pxTransPos, float i_fRadius) {
  if (!i_pxTransPos) return nullptr;
  CFTransform* best = nullptr;
  // The radius is the first score to beat, so it limits the weighted distance and not the real
  // one: with a radius of 10, a conductor of weight 2 is found at up to 20.
  float bestScore = i_fRadius;
  // The walk ends at a null link or on coming back to the list's own head, which is no conductor
  // and must not be cast to one.
  for (Util_CListEntry* e = m_xElectricConductors.GetFirst(); e && e != &m_xElectricConductors.m_head; e = e->m_next) {
    CRefPointElectricConductor* c = static_cast<CRefPointElectricConductor*>(e);
    // The draw stands last in the test, so a disabled conductor or one without a transform takes
    // no number from the shared generator.
    if (!c->nodeFlags.enabled || !c->transform || PassedOver()) continue;
    Consider(i_pxTransPos, c->transform, c->Weight(), best, bestScore);
  }
  for (Util_CListEntry* e = m_xElectricEffects.GetFirst(); e && e != &m_xElectricEffects.m_head; e = e->m_next) {
    CFxElectric* arc = static_cast<CFxElectric*>(e);
    // An arc searches from its own transform and would find itself at distance 0, the best score
    // possible, so that entry is skipped.
    if (!arc->nodeFlags.enabled || !arc->transform || arc->transform == i_pxTransPos || PassedOver()) continue;
    const CECElectricEffect* tuning = arc->Tuning();
    // An effect without tuning gets weight 0, which Consider turns away.
    Consider(i_pxTransPos, arc->transform, tuning ? tuning->conductWeight : 0.0f, best, bestScore);
  }
  return best;
}
