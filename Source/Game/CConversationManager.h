// The spoken conversations of the game: scripted conversations placed in a level (CConversation
// nodes), one-speaker "simple" conversations started by game code, and conversations inside
// cutscenes. A conversation is a chain of lines whose string-table keys derive from one base line
// ("KEY", "KEY_1", "KEY_2", ...; a single line may instead have variations "KEY_A", "KEY_B", ...),
// each played through the speech manager at conversation priority, subtitled, and accompanied by
// speaker animations, expressions, per-line actions and camera cuts. The resident data mode owns the
// one manager and updates it every frame.
#pragma once
#include "qexp_ConversationSpeakersHeader.h"
#include "qexp_ConversationOverrideHeader.h"
#include "CSpeechManager.h"

class CConversation;
class CFStringTableResource;
class CFWorldNode;
class CFWorldNodeDataTable;

union TConversationManagerFlags {
  unsigned int allFlags;
  struct {  // most significant first
    unsigned int : 19;
    unsigned int boTryAgainAllowed : 1;
    unsigned int boPlayDefaultAnimAtEnd : 1;
    unsigned int boPhoneBoxConv : 1;
    unsigned int boEndConversation : 1;
    unsigned int boCutsceneConversationStarted : 1;
    unsigned int boCutsceneConversation : 1;
    unsigned int boSimpleConversation : 1;
    unsigned int boFreeRoamConversation : 1;
    unsigned int boActionsSpecified : 1;
    unsigned int boActive : 1;
    unsigned int boOkToPlay : 1;
    unsigned int boPreseeking : 1;
    unsigned int boPreSeek : 1;
  };
};
static_assert(sizeof(TConversationManagerFlags) == 4, "a flag word is 32 bits");

class CConversationManager {
 public:
  CConversationManager();
  ~CConversationManager();
  /// Clears every conversation field (the last variation and the simple speaker's row stay).
  void Init();

  /// Whether a conversation of that priority may start now with that chance (0 to 100) of playing.
  int IsConversationAllowed(CFWorldNodeDataTable* table, int priority, int chanceOfPlaying);
  /// Starts a scripted conversation; its group 19 takes the level's. 1 when its first line was taken.
  int StartConversation(CConversation* conversation, EPSESpeechGroup group, int boPreSeek, int boUsedInCutscene);
  /// Starts a one-speaker conversation (the speaker may be null, the colour too).
  int StartSimpleConversation(unsigned int baseLineCRC, CFWorldNode* speaker, unsigned char chanceOfPlaying,
                              EPSESpeakerType speakerType, const TFColour* subtitleColour, char additionalPriority,
                              EPSESpeechGroup group, int boPreSeek, int boUsedInCutscene);
  /// Ends the running conversation (with its post-conversation actions unless skipped).
  void EndConversation(int boSkipPostActions);
  void TidyUpAfterEnd();
  void Update();
  void PlayLine();
  void PreSeekComplete(int speaker);
  void MoveOntoNextLine();
  int HasCurrentLineFinished();
  /// The cutscene's cue: the first call starts its conversation, later calls move it on a line.
  void NextCutsceneConversationLine();
  /// Whether a conversation of that base line runs (0 never matches).
  int IsConversationActive(unsigned int baseLineCRC) const;

  unsigned int GenerateLineCRC(int line) const;
  unsigned int GenerateLineVariationCRC(int variation) const;
  /// The override row of the line (by its variation's key when one was chosen); -1 for none.
  int GetLineOverriddenBy(int line) const;
  float GetEndDelayTime() const;
  /// The speaker of the current line; -1 when none is found.
  int GetSpeakerIndex() const;
  /// The camera to cut to for the speaker's line; null to stay.
  CFWorldNode* GetCamera(int speaker);
  CCharacterExpression* GetExpressionForSpeaker(int speaker) const;
  unsigned int GetAnimForSpeaker(int speaker) const;
  unsigned int GetPreSpeakAnimForSpeaker(int speaker) const;
  unsigned int GetPostSpeakAnimForSpeaker(int speaker) const;
  int IsLoopingAnimRequired(int speaker) const;
  int HasAnimFinishedOnSpeaker(int speaker, unsigned int animCRC) const;
  void PlayAnimOnSpeaker(int speaker, unsigned int animCRC, int boLoop);
  void SetupSpeakers();
  void CopySettingsFromStandardSpeaker(int speaker);
  void SetUpCloseCamera(int speaker, int boExtreme);
  void SetUpWideCamera();
  /// The string table of the conversation's speech group; null when the group has none.
  CFStringTableResource* FindSpeechGroupStringTable();

  /// The resident data's manager, null without one.
  static CConversationManager* Resident();

  TConversationManagerFlags m_xConversationFlags;
  int m_nConversationPriority;
  TFColour m_xNoSpeakerSubtitleColour;
  CFStringTableResource* m_pxStrTable;
  EPSESpeechGroup m_eSpeechGroup;
  CFWorldNodeDataTable* m_pxStandardSpeakerData;
  CConversation* m_pxConversationData;
  CFWorldNodeDataTable* m_pxConversationOverrideData;
  CFWorldNode* m_pxSimpleSpeaker;
  EPSEConversationCamType m_eCurrentCameraType;
  CFWorldNode* m_pxOriginalCameraNode;
  CFWorldNode* m_pxConversationCameraNode;
  CFEntityClass** m_paStandardSpeakers;
  CFEntityClass** m_paConversationSpeakers;
  CECConversationSpeakersHeader* m_pSimpleConversationSpeaker;
  CFEntityClass** m_paOverrideLines;
  unsigned int m_unPreSpeakAnimCRC;
  unsigned int m_unPostSpeakAnimCRC;
  unsigned int m_unBaseLineCRC;
  unsigned int m_unCurrentLineCRC;
  int m_nCurrentLine;
  int m_nCurrentVariation;
  int m_nLastVariation;
  int m_nNoOfLines;
  int m_nNoOfSpeakers;
  int m_nLastSpeakerNo;
  int m_nCurrentLineOverriddenByLine;
  float m_nEndDelay;                 // seconds
  float m_nCutsceneSubtitleTimeLeft;  // seconds

 private:
  int m_nNoOfStandardSpeakers = 0;
  int m_nNoOfOverrideLines = 0;
  /// The speaker row i (the simple speaker's for a simple conversation).
  CECConversationSpeakersHeader* Speaker(int i) const;
  CFWorldNode* SpeakerNode(int i) const;
  const CECConversationOverrideHeader* OverrideRow() const;
  CSpeechManager* Speech() const;
  /// Counts the lines from the base line and, for a single line, picks its variation.
  void CountLinesAndPickVariation();
  /// Hands the current line to the speech manager; a refusal waits 2.0 s more.
  void HandLineToSpeech(CCharacterExpression* expression, EPSESpeechPriority priority);
  void ClearSubtitle();
  /// The speaker's size and camera focus point for the conversation camera.
  float SpeakerSize(int i) const;
  void SpeakerFocus(int i, float size, float* focus) const;
};
