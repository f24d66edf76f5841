// STAND-IN until the conversation manager says whether a simple conversation may start: a narrated
// transition world's narration start is recorded in g_scriptCallLog and granted unless
// g_boTransitionNarrationRefused is set. Replaced by CConversationManager::StartSimpleConversation
// (the line, no speaker, chance 100, speaker type 0, no colour, additional priority 0, the speech
// group, pre-seek 1, not in a cutscene) and its answer.
#pragma once
#include "CConversationManager.h"
#include "ScriptCallLogStandIns.h"

inline int g_boTransitionNarrationRefused = 0;

inline int StartTransitionNarration(CConversationManager* conversations, unsigned int lineCRC, int speechGroup) {
  if (!conversations) return 0;
  g_scriptCallLog.Add("CConversationManager::StartSimpleConversation(%08X, 00000000, 100, 0, none, 0, %d, 1, 0)",
                      lineCRC, speechGroup);
  return g_boTransitionNarrationRefused ? 0 : 1;
}
