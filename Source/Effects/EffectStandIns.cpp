// STAND-INS for the electric conductor manager and its reference points, and the spline particle
// effect's shared matrix (see the header).
#include "EffectStandIns.h"

#include <math.h>

#include "FxElectric.h"
#include "Game/CGlobalData.h"
#include "bMaths/scalar.h"
#include "feCore/CFTransform.h"
#include "qexp_ElectricEffect.h"
#include "qexp_RefPointElectricConductor.h"

namespace {

float Distance(const CFTransform* a, const CFTransform* b) {
  const float dx = b->position[0] - a->position[0], dy = b->position[1] - a->position[1],
              dz = b->position[2] - a->position[2];
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

/// One draw of the shared generator decides whether the candidate is passed over this time.
bool PassedOver() { return (float)bmVanillaRand() / 32767.0f < 0.25f; }

}  // namespace

CRefPointElectricConductor::CRefPointElectricConductor()
    : TGameNodeStandIn<CFWorldNodeAdvanced>("CRefPointElectricConductor", kGameFamilyRefPoint,
                                            EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST) {}

void CRefPointElectricConductor::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  if (CElectricConductorManager* m = g_globalData.m_pxElectricConductorManager) m->AddElectricConductor(this);
}

float CRefPointElectricConductor::Weight() const {
  const CECRefPointElectricConductor* c = dynamic_cast<const CECRefPointElectricConductor*>(entityClass);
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

CFTransform* CElectricConductorManager::GetNearestElectricConductor(CFTransform* i_pxFrom, float i_fSphereOfInfluence) {
  if (!i_pxFrom) return nullptr;
  CFTransform* best = nullptr;
  float bestDistance = i_fSphereOfInfluence;
  for (Util_CListEntry* e = m_xElectricConductors.GetFirst(); e && e != &m_xElectricConductors.m_head; e = e->m_next) {
    CRefPointElectricConductor* c = static_cast<CRefPointElectricConductor*>(e);
    if (!c->nodeFlags.enabled || !c->transform || PassedOver()) continue;
    const float weight = c->Weight();
    if (weight <= 0.0f) continue;
    const float d = Distance(i_pxFrom, c->transform) / weight;
    if (d < bestDistance) bestDistance = d, best = c->transform;
  }
  for (Util_CListEntry* e = m_xElectricEffects.GetFirst(); e && e != &m_xElectricEffects.m_head; e = e->m_next) {
    CFxElectric* arc = static_cast<CFxElectric*>(e);
    if (!arc->nodeFlags.enabled || !arc->transform || arc->transform == i_pxFrom || PassedOver()) continue;
    const CECElectricEffect* tuning = arc->Tuning();
    const float weight = tuning ? tuning->conductWeight : 0.0f;
    if (weight <= 0.0f) continue;
    const float d = Distance(i_pxFrom, arc->transform) / weight;
    if (d < bestDistance) bestDistance = d, best = arc->transform;
  }
  return best;
}

TBMatrix CFxSplineParticleSystem::ms_mOrient = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
