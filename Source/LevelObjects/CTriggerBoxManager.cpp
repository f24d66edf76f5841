// The trigger-box manager.
#include "CTriggerBoxManager.h"

#include "Game/LevelManagers.h"

// Tests each complete listener record against the registered boxes on every Update and calls the
// record's callback for each box that reports its node. The countdown lives in the record: it is
// loaded from a box until the first report, then carried from frame to frame until a frame without
// a report clears it. Callbacks may change both lists during the pass, so a next entry is checked
// for membership before it is followed.
CTriggerBoxManager::~CTriggerBoxManager() {
  m_xCallbackData.Clear(0);
  m_xTriggers.Clear(0);
}

int CTriggerBoxManager::RegisterTriggerWithManager(CTriggerBoxBase* trigger) {
  if (!trigger) return 0;
  Util_CListEntry* entry = trigger;
  // An entry can be in one list at a time, so a box registered again is taken out first and moves
  // to the tail.
  if (entry->m_list) entry->m_list->SubEntry(entry);
  m_xTriggers.AddEntry(entry, 1);
  return 1;
}

int CTriggerBoxManager::UnRegisterTriggerWithManager(CTriggerBoxBase* trigger) {
  if (!trigger) return 0;
  Util_CListEntry* entry = trigger;
  // A box that is not in this list is left alone, and the call still returns 1.
  if (entry->m_list == &m_xTriggers) m_xTriggers.SubEntry(entry);
  return 1;
}

int CTriggerBoxManager::RegisterTriggerCallback(CTriggerCallBackData* data) {
  if (!data) return 0;
  data->boTimerActive = 0;
  data->fTimer = 0.0f;
  m_xCallbackData.AddEntry(data, 1);
  return 1;
}

int CTriggerBoxManager::UnRegisterTriggerCallback(CTriggerCallBackData* data) {
  if (!data) return 0;
  if (data->m_list == &m_xCallbackData) m_xCallbackData.SubEntry(data);
  return 1;
}

// The entry after e in its list; null at the end, or when a callback took e out of the list (the pass
// then ends there rather than follow stale links).
static Util_CListEntry* NextIn(Util_CList& list, Util_CListEntry* e) {
  if (!e || e->m_list != &list || e->m_next == &list.m_head) return nullptr;
  return e->m_next;
}

void CTriggerBoxManager::Update() {
  g_levelServiceTrace.Add("TriggerBoxes");
  Util_CListEntry* e = m_xCallbackData.GetFirst();
  while (e) {
    CTriggerCallBackData* record = static_cast<CTriggerCallBackData*>(e);
    // Taken before the callbacks run, because one that unlists this record would break the step to
    // the next.
    Util_CListEntry* nextRecord = NextIn(m_xCallbackData, e);
    int reported = 0;
    if (record->pxTargetNode && record->pxContext && record->pxCallback) {
      Util_CListEntry* b = m_xTriggers.GetFirst();
      while (b) {
        CTriggerBoxBase* box = static_cast<CTriggerBoxBase*>(b);
        Util_CListEntry* nextBox = NextIn(m_xTriggers, b);
        // The record's mask must hold the box's bit: kind 1, for example, needs 0x40000000.
        if (box->m_boActive && (record->exTriggerTypes.allFlags & TriggerTypeFlag(box->m_eTriggerType))) {
          // Until a report starts the countdown, each box tested loads its own time; afterwards
          // the remaining time is kept instead of starting afresh every frame.
          if (!record->boTimerActive) record->fTimer = box->GetTimer();
          const ETriggerState state = box->IsNodeInTriggerBox(record->pxTargetNode, &record->fTimer);
          if (state != ETRIGGERSTATE_NOTINBOX) {
            reported = 1;
            record->pxCallback(state, box->m_eTriggerType, record->pxTargetNode, record->pxContext, box);
            record->boTimerActive = 1;
          }
        }
        b = nextBox && nextBox->m_list == &m_xTriggers ? nextBox : nullptr;
      }
    }
    // One frame without a report is enough to clear the countdown, so a node that leaves and
    // returns gets the full time again.
    if (!reported) {
      record->boTimerActive = 0;
      record->fTimer = 0.0f;
    }
    e = nextRecord && nextRecord->m_list == &m_xCallbackData ? nextRecord : nullptr;
  }
}
