// The checkpoint box.
#include "CTriggerBoxCheckpoint.h"

#include "CCheckpointManager.h"
#include "CRefPointSpawn.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Game/frResetActionList.h"
#include "Props/CPropBase.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "qexp_TriggerBoxCheckpoint.h"

// The node flag that lets the action list run.
static const unsigned int kActionListEnabledFlag = 0x800u;

// Null when the node has no entity class or one of another type, so callers test the result before
// they read a setting.
static const CECTriggerBoxCheckpoint* Settings(const CTriggerBoxCheckpoint* c) {
  return c->entityClass ? dynamic_cast<const CECTriggerBoxCheckpoint*>(c->entityClass) : nullptr;
}

CPropBase* CTriggerBoxCheckpoint::Model() const {
  const CECTriggerBoxCheckpoint* s = Settings(this);
  CFWorldNode* node = s ? s->primaryCheckpointModel.Node() : nullptr;
  return node ? dynamic_cast<CPropBase*>(node) : nullptr;
}

int CTriggerBoxCheckpoint::IsPrimary() const {
  const CECTriggerBoxCheckpoint* s = Settings(this);
  return s && (s->primaryCheckpointModel.Node() || s->forceAsPrimaryCheckpoint);
}

void CTriggerBoxCheckpoint::PostLoadFixup(CFMode_World* world, int passNumber) {
  CTriggerBoxBase::PostLoadFixup(world, passNumber);
  if (passNumber == fFirstFixupPassNumber) {
    const CECTriggerBoxCheckpoint* s = Settings(this);
    CFWorldNode* spawn = s ? s->respawnPoint.Node() : nullptr;
    m_pxSpawnPosition = spawn ? dynamic_cast<CRefPointSpawn*>(spawn) : nullptr;
    // Only a node of the wrong type is reported; a respawn point left unset gives null without a
    // warning.
    if (spawn && !m_pxSpawnPosition)
      bkPrintf("CTriggerBoxCheckpoint::PostLoadFixup: *** WARNING the respawn point of %08x is not a spawn point\n", crc);
  }
  // The checkpoint's actions run only once it fires.
  nodeFlags.actionListEnabled = 0;
}

// m_boIgnore is the latch. The first test inside fires and sets it, further tests inside only
// report, and a test that finds the node outside clears it, so walking in again fires again.
ETriggerState CTriggerBoxCheckpoint::IsNodeInTriggerBox(CFWorldNode* node, float* pfTimer) {
  if (CTriggerBoxBase::IsNodeInTriggerBox(node, pfTimer) != ETRIGGERSTATE_INBOX_PERFORMACTION) {
    m_boIgnore = 0;
    return ETRIGGERSTATE_NOTINBOX;
  }
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCheckpointManager* manager = level ? level->m_pxCheckpointManager : nullptr;
  if (manager && !m_boIgnore) {
    manager->SetActiveCheckpoint(this, 0);
    m_boIgnore = 1;
    // A disabled node still becomes the current checkpoint and still saves; only its script
    // actions are left out.
    if (nodeFlags.enabled) {
      frResetActionList(nodeActions);
      nodeFlags.actionListEnabled = 1;
    }
    // Saving comes last so that a record written by UserFunction1 already holds the set latch and
    // the running action list. Saved earlier, a restart would find the checkpoint unfired.
    if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->SaveLevelStatus(IsPrimary());
  }
  return ETRIGGERSTATE_INBOX_PERFORMACTION;
}

int CTriggerBoxCheckpoint::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  if (!c) return 0;
  // UserFunction2 reads these three ints back in the same order, so a change here needs the same
  // change there and in its size check.
  UtilWriteInt(c, m_boIgnore);
  UtilWriteInt(c, m_boActive);
  UtilWriteInt(c, (int)nodeFlags.allFlags);
  return 0;
}

int CTriggerBoxCheckpoint::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!c) return 0;
  // Three ints of 4 bytes make the 12. The check comes before the first read, so a short record
  // changes no field.
  if (!UtilSaveDataFits(c, 12, true)) {
    bkPrintf("CTriggerBoxCheckpoint: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  int ignore = 0, active = 0, flags = 0;
  UtilReadInt(c, &ignore);
  UtilReadInt(c, &active);
  UtilReadInt(c, &flags);
  m_boIgnore = ignore ? 1 : 0;
  m_boActive = active ? 1 : 0;
  // Of the saved flags only this bit is used: when it is set, the actions start again from a reset
  // list.
  if ((unsigned int)flags & kActionListEnabledFlag) {
    frResetActionList(nodeActions);
    nodeFlags.actionListEnabled = 1;
  }
  // Setting the flag alone would leave the manager's list as it was before the restore; Activate
  // registers or unregisters the box to match.
  Activate(m_boActive);
  return 0;
}

CFWorldNode* NodeFactory_CTriggerBoxCheckpoint() { return new ("File", 0, 0x1001) CTriggerBoxCheckpoint(); }
