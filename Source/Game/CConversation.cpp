// A conversation node (see the header).
#include "CConversation.h"

#include "qexp_Conversation.h"
#include "qexp_ConversationSpeakersHeader.h"
#include "UtilSaveStream.h"

int CConversation::UserFunction1(void*) {
  // Both flags travel as one 32-bit word, which UserFunction2 must read back at the same size.
  // Without a save stream nothing is written, yet the result is still 1.
  if (g_ppSaveDataPos) UtilWriteUint32(g_ppSaveDataPos, m_xConversationFlags.allFlags);
  return 1;
}

int CConversation::UserFunction2(void*) {
  if (g_ppSaveDataPos) UtilReadUint32(g_ppSaveDataPos, &m_xConversationFlags.allFlags);
  return 1;
}

CECConversation* CConversation::GetSettings() const { return dynamic_cast<CECConversation*>(entityClass); }

CECConversationSpeakersHeader* CConversation::GetSpeaker(int i) const {
  // The range test comes first, so rows is not indexed outside its count.
  if (!rows || i < 0 || i >= noofRows) return nullptr;
  return dynamic_cast<CECConversationSpeakersHeader*>(rows[i]);
}
