// The spline trigger (see the header).
#include "CRefPointSplineTrigger.h"

#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"
#include "Game/frResetActionList.h"

// Holds a script action list back at load until TriggerEvent rewinds and enables it, and keeps the
// node's flags word in the snapshot.
CRefPointSplineTrigger::CRefPointSplineTrigger()
    : m_fSplineTime(0.0f), m_fNearestSplineTimeDist(-1.0f), m_pxParentSpline(nullptr) {}

CRefPointSplineTrigger::~CRefPointSplineTrigger() {}

void CRefPointSplineTrigger::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) {
  // Only the first pass clears the flag, so later passes leave a list alone that was started in
  // between.
  if (i_nPass == fFirstFixupPassNumber) nodeFlags.actionListEnabled = 0;
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nPass);
}

void CRefPointSplineTrigger::TriggerEvent() {
  if (!nodeFlags.enabled) return;
  // Rewound before it is enabled, so a repeated trigger replays the list instead of resuming it.
  frResetActionList(nodeActions);
  nodeFlags.actionListEnabled = 1;
}

int CRefPointSplineTrigger::UserFunction1(void*) {
  UtilWriteUint32(g_ppSaveDataPos, nodeFlags.allFlags);
  return 0;
}

int CRefPointSplineTrigger::UserFunction2(void*) {
  // The 4 bytes match the one word UserFunction1 writes; a short record leaves the flags
  // untouched.
  if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
    bkPrintf("CRefPointSplineTrigger::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n",
             crc);
    return 0;
  }
  unsigned int flags = 0;
  UtilReadUint32(g_ppSaveDataPos, &flags);
  nodeFlags.allFlags = flags;
  return 1;
}
