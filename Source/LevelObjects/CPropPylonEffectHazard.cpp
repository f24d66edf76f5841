// The pylon (see the header).
#include "CPropPylonEffectHazard.h"

#include <string.h>

#include "Effects/FxElectric.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/debug.h"

// Decides contact by what the arcs end on, not by collision. PostLoadFixup collects the arcs named
// by the entity class; IsHazardInContact looks for an enabled one that ends on the target's
// conductor and stores both ends of it. HazardContactInit passes those two positions on with the
// hit, so the contact test has to run first. The snapshot functions carry only the arcs' on or off
// state, and the positions return to the origin on a reset or a load.
static const float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};

CPropPylonEffectHazard::CPropPylonEffectHazard() : m_pxEntityClass(nullptr), m_unNumOfConnections(0) {
  ResetPositions();
  memset(m_apxElectricEffect, 0, sizeof m_apxElectricEffect);
  memset(m_apxHazardConnections, 0, sizeof m_apxHazardConnections);
}

void CPropPylonEffectHazard::ResetPositions() {
  memcpy(m_vSourceNodePosition, kOrigin, sizeof kOrigin);
  memcpy(m_vImpactNodePosition, kOrigin, sizeof kOrigin);
}

template <class T>
static T* NodeAs(const TFWorldNodeRef& ref) {
  // Null both for a reference without a node and for a node of another type.
  CFWorldNode* node = ref.Node();
  return node ? dynamic_cast<T*>(node) : nullptr;
}

void CPropPylonEffectHazard::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  // The arcs and pylons are resolved by the class's fix-up, inside the base's first pass.
  CPropEffectHazard::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityClass = entityClass ? dynamic_cast<CECPylonHazard*>(entityClass) : nullptr;
    memset(m_apxElectricEffect, 0, sizeof m_apxElectricEffect);
    memset(m_apxHazardConnections, 0, sizeof m_apxHazardConnections);
    m_unNumOfConnections = 0;
    if (m_pxEntityClass) {
      for (int i = 0; i < PYLON_MAX_ARCS; ++i) m_apxElectricEffect[i] = NodeAs<CFxElectric>(m_pxEntityClass->elecEffect[i]);
      for (int i = 0; i < PYLON_MAX_CONNECTIONS; ++i) {
        // Entries keep their slot and are not packed: with slots 0 and 2 named the count is 2 but
        // the second pylon sits at index 2. A named node that is no pylon is counted and stays
        // null, so walk the whole array and test each entry.
        if (!m_pxEntityClass->pylonConnections[i].nodeCrc) continue;
        m_apxHazardConnections[i] = NodeAs<CPropPylonEffectHazard>(m_pxEntityClass->pylonConnections[i]);
        ++m_unNumOfConnections;
      }
    }
  }
}

void CPropPylonEffectHazard::ResetHazard(int i_boFollowSpline, int i_boResetSpline) {
  CPropHazard::ResetHazard(i_boFollowSpline, i_boResetSpline);
  // Switching the arcs on undoes HazardDestroyInit.
  for (CFxElectric* arc : m_apxElectricEffect)
    if (arc) arc->SwitchOn();
  ResetPositions();
}

int CPropPylonEffectHazard::IsHazardInContact() {
  CPropMainCharacter* target = TargetCharacter();
  if (!target) return 0;
  for (CFxElectric* arc : m_apxElectricEffect) {
    if (!arc || !arc->nodeFlags.enabled || !target->OwnsConductorTransform(arc->m_pxEndPoint)) continue;
    if (arc->transform) memcpy(m_vSourceNodePosition, arc->transform->position, sizeof(TBVector));
    if (arc->m_pxEndPoint) memcpy(m_vImpactNodePosition, arc->m_pxEndPoint->position, sizeof(TBVector));
    return 1;
  }
  return 0;
}

void CPropPylonEffectHazard::HazardContactInit() {
  CPropHazard::HazardContactInit();
  // Hit's force argument carries the arc's start position here, not a direction. The damage comes
  // from the base's m_pxEntityClass, which this class hides with a field of the same name.
  if (m_pxTarget)
    m_pxTarget->Hit(EPSEHIT_TYPE_HAZARD_ELECTRICITY, this, m_vSourceNodePosition, m_vImpactNodePosition,
                    CPropHazard::m_pxEntityClass ? CPropHazard::m_pxEntityClass->damageAmount : 0.0f);
}

void CPropPylonEffectHazard::UpdateDamage() {}

void CPropPylonEffectHazard::HazardDestroyInit() {
  for (CFxElectric* arc : m_apxElectricEffect)
    if (arc) arc->SwitchOff();
}

int CPropPylonEffectHazard::UserFunction1(void* i_pParms) {
  CPropEffectHazard::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  unsigned int n = 0;
  // Empty slots are left out of the count and of the fields: a pylon with two arcs writes 12 bytes
  // after the base's part.
  for (CFxElectric* arc : m_apxElectricEffect) n += arc ? 1 : 0;
  UtilWriteUint32(c, n);
  for (CFxElectric* arc : m_apxElectricEffect)
    if (arc) UtilWriteInt(c, arc->nodeFlags.enabled ? 1 : 0);
  return 0;
}

int CPropPylonEffectHazard::UserFunction2(void* i_pParms) {
  if (!CPropEffectHazard::UserFunction2(i_pParms)) return 0;
  char** c = g_ppSaveDataPos;
  if (!RecordFits(4, "CPropPylonEffectHazard")) return 0;
  unsigned int n = 0;
  UtilReadUint32(c, &n);
  CFxElectric* existing[PYLON_MAX_ARCS] = {};
  unsigned int arcs = 0;
  // Packs the arcs in slot order, as the writer did, so an arc that sits only in slot 1 still
  // matches the first field.
  for (CFxElectric* arc : m_apxElectricEffect)
    if (arc) existing[arcs++] = arc;
  // The count says how many fields follow: more than the arcs this pylon has would be read into
  // nothing, so such a record is refused.
  if (n > arcs) {
    bkPrintf("CPropPylonEffectHazard::UserFunction2: node %08x: the record counts %u arcs, the pylon has %u; it is not "
             "read\n",
             crc, n, arcs);
    return 0;
  }
  // This comes after the count is bounded by the arcs present, so the multiplication stays small.
  if (!RecordFits((int)(4 * n), "CPropPylonEffectHazard")) return 0;
  for (unsigned int i = 0; i < n; ++i) {
    int on = 0;
    UtilReadInt(c, &on);
    if (on) existing[i]->SwitchOn();
  }
  ResetPositions();
  return 1;
}
