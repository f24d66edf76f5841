// STAND-INS until the presentation entity classes are generated: the entity classes of conversations
// (the conversation itself, its speaker rows, the standard speaker rows of a level and the per-line
// override rows), with their fields in record order and their defaults. Unlike the generated classes
// they check their records as they read them: a record cut short, a token of the wrong type, an
// action count beyond the data or an enumeration value out of range is refused with a logged error
// and fails the world's load, so the conversation manager never indexes by a value it cannot hold.
// Replaced by the generated descriptors.
#pragma once
#include "feCore/fColour.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexpEntityClassTypes.h"  // EPSESpeakerType

class CFActionListEntry;

#define GAME_ENTITYCLASS_CONVERSATION 135
#define GAME_ENTITYCLASS_STANDARD_CONVERSATION_SPEAKERS_HEADER 213
#define GAME_ENTITYCLASS_CONVERSATION_OVERRIDE_HEADER 263
#define GAME_ENTITYCLASS_CONVERSATION_SPEAKERS_HEADER 368


enum EPSEExpression : int {
  EPSEEXPRESSION_NONE = 0,
  EPSEEXPRESSION_NOOF_ENTRIES = 9,
};

enum EPSEConversationCamType : int {
  EPSECONVERSATION_CAM_TYPE_RANDOM = 0,
  EPSECONVERSATION_CAM_TYPE_EXTREME_CLOSE_UP = 1,
  EPSECONVERSATION_CAM_TYPE_CLOSE_UP = 2,
  EPSECONVERSATION_CAM_TYPE_EVERYONE = 3,
  EPSECONVERSATION_CAM_TYPE_NOOF_ENTRIES = 4,
};

/// The node name the standard speaker settings of a level go under.
#define GAME_STANDARD_SPEAKER_SETTINGS_NAME "Standard Speaker Settings"

/// A conversation's settings.
class CECConversation : public CFEntityClass {
 public:
  CECConversation();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void FreeData() override;

  TFAssetAttribute baseLine;
  TFWorldNodeRef defaultCamera;
  TFWorldNodeRef standardSpeakers;
  TFWorldNodeRef conversationOverride;
  char freeRoaming;
  CFActionListEntry* postConversationActions;
  TFWorldNodeRef restoreCamera;
  char playDefaultAnimAtEnd;
};

/// The settings a speaker shares with the standard speaker of its type (the part of a speaker row
/// after its speaker and start point).
struct TSpeakerSettings {
  EPSESpeakerType speakerType;
  TFAssetAttribute defaultTalkAnimation;
  TFAssetAttribute defaultListenAnimation;
  TFAssetAttribute cameraFocusNode;
  float cameraFocusOffset[4];
  char speakerPrefix[32];
  TFColour subtitleColour;
};

/// One speaker of a conversation.
class CECConversationSpeakersHeader : public CFEntityClass {
 public:
  /// Identity only: the values hold whatever was there until InitEntityClass or a copy.
  CECConversationSpeakersHeader();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  TFWorldNodeRef speaker;
  TFWorldNodeRef startPoint;
  TSpeakerSettings settings;
};

/// The standard settings of one speaker type.
class CECStandardConversationSpeakersHeader : public CFEntityClass {
 public:
  CECStandardConversationSpeakersHeader();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  TSpeakerSettings settings;
};

/// What one line of a conversation does beyond the defaults.
class CECConversationOverrideHeader : public CFEntityClass {
 public:
  CECConversationOverrideHeader();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void FreeData() override;

  TFAssetAttribute speech;
  TFWorldNodeRef speaker;
  EPSEExpression expression;
  TFAssetAttribute preSpeakAnim;
  TFAssetAttribute animation;
  TFAssetAttribute postSpeakAnim;
  char loopingAnim;
  EPSEConversationCamType cameraType;
  TFWorldNodeRef cameraOverride;
  CFActionListEntry* actions;
  float delayAfterSpeech;
};

CFEntityClass* EntityClassFactory_Conversation();
CFEntityClass* EntityClassFactory_ConversationSpeakersHeader();
CFEntityClass* EntityClassFactory_StandardConversationSpeakersHeader();
CFEntityClass* EntityClassFactory_ConversationOverrideHeader();

/// Adds the four classes' descriptors (called before the runtime builds its class tables).
void GameAddConversationEntityClassDescriptors();
