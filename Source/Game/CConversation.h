// A conversation placed in a level: a data table whose rows are its speakers
// (CECConversationSpeakersHeader), its settings in its entity class (CECConversation), and whether it
// is running and whether it has been played, which a checkpoint keeps.
#pragma once
#include "GameNode.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECConversation;
class CECConversationSpeakersHeader;

union TConversationFlags {
  unsigned int allFlags;
  struct {  // most significant first
    unsigned int : 30;
    unsigned int boPlayed : 1;
    unsigned int boActive : 1;
  };
};

class CConversation : public TGameNode<CFWorldNodeDataTable> {
 public:
  CConversation() : TGameNode<CFWorldNodeDataTable>("CConversation", kGameFamilyDataTable) {
    m_xConversationFlags.allFlags = 0;
  }
  /// Writes the flag word to the save stream in progress.
  int UserFunction1(void*) override;
  /// Reads it back.
  int UserFunction2(void*) override;
  /// The conversation's settings; null when its class is not a conversation's.
  CECConversation* GetSettings() const;
  /// The speaker row i; null for a row that is no speaker row or an index out of range.
  CECConversationSpeakersHeader* GetSpeaker(int i) const;

  TConversationFlags m_xConversationFlags;
};
