// The level's trigger-box manager: the active boxes and the listeners' records, each in insertion
// order, and the per-frame test of every record against every active box of its kinds. It owns neither
// the boxes nor the records.
#pragma once
#include "CTriggerBoxBase.h"

class CTriggerBoxManager {
 public:
  CTriggerBoxManager() {}
  /// Lets go of every box and record still listed without deleting them.
  ~CTriggerBoxManager();
  /// 0 for null; else the box is listed once, at the tail.
  int RegisterTriggerWithManager(CTriggerBoxBase* i_pxTrigger);
  int UnRegisterTriggerWithManager(CTriggerBoxBase* i_pxTrigger);
  /// 0 for null; else the record's countdown is cleared and it is listed at the tail.
  int RegisterTriggerCallback(CTriggerCallBackData* i_pxData);
  int UnRegisterTriggerCallback(CTriggerCallBackData* i_pxData);
  /// Tells every record in which boxes of its kinds its node stands.
  void Update();

  Util_CList m_xCallbackData;
  Util_CList m_xTriggers;
};
