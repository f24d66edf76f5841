// The trigger box base.
#include "CTriggerBoxBase.h"

#include "CTriggerBoxManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "qexp_TriggerBox.h"

// Gives a box its kind and starting state from the entity class, tests whether a node's position
// lies in the volume, and keeps the box's place in the current level's manager in step with its
// active flag. Within this code a box joins or leaves the manager's list through Activate. The
// position test also refuses an inactive box by itself, so the answer does not depend on the list.
CTriggerBoxBase::CTriggerBoxBase() : m_eTriggerType(EPSETRIGGER_TYPE_CHECKPOINT), m_boActive(0) {}

CTriggerBoxBase::~CTriggerBoxBase() {}

void CTriggerBoxBase::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeTriggerBox::PostLoadFixup(world, passNumber);
  // Run again on a later pass, the code below would put the initial active flag back over a change
  // made since.
  if (passNumber != fFirstFixupPassNumber) return;
  const CECTriggerBox* settings = entityClass ? dynamic_cast<const CECTriggerBox*>(entityClass) : nullptr;
  if (!settings) return;
  if ((int)settings->type < 0 || (int)settings->type >= EPSETRIGGER_TYPE_NOOF_ENTRIES) {
    // A kind no listener knows could never be reported: the box stays inactive.
    bkPrintf("CTriggerBoxBase::PostLoadFixup: *** ERROR box %08x has the unknown kind %d; it stays inactive\n", crc,
             (int)settings->type);
    return;
  }
  m_eTriggerType = settings->type;
  m_boActive = settings->initiallyActive ? 1 : 0;
  if (m_boActive) Activate(1);
}

void CTriggerBoxBase::PreShutdown(int passNumber) { CFWorldNodeTriggerBox::PreShutdown(passNumber); }

ETriggerState CTriggerBoxBase::IsNodeInTriggerBox(CFWorldNode* node, float*) {
  if (!m_boActive || !node || !node->transform) return ETRIGGERSTATE_NOTINBOX;
  return ContainsPoint(node->transform->position) ? ETRIGGERSTATE_INBOX_PERFORMACTION : ETRIGGERSTATE_NOTINBOX;
}

void CTriggerBoxBase::Activate(int boActive) {
  m_boActive = boActive ? 1 : 0;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CTriggerBoxManager* manager = level ? level->m_pxTriggerBoxManager : nullptr;
  // Without a level or manager the flag still changes, but the list does not.
  if (!manager) return;
  if (boActive)
    manager->RegisterTriggerWithManager(this);
  else
    manager->UnRegisterTriggerWithManager(this);
}

CFWorldNode* NodeFactory_CTriggerBoxBase() { return new ("File", 0, 0x1001) CTriggerBoxBase(); }
