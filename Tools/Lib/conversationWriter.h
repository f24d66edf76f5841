// Conversation records for the world-script writer: the value blocks of a conversation's entity class,
// its speaker rows, a level's standard speaker rows and per-line override rows, each as an
// entity-class record of a private instance (kind 1) with the class's layout CRC.
#pragma once
#include <stdint.h>

#include <string>

#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"

namespace qftools {

struct ConversationDesc {
  uint32_t baseLineCRC = 0;  // case-kept CRC of the base line's key
  uint32_t defaultCameraCRC = 0x04F58157u;
  uint32_t standardSpeakersCRC = 0;  // 0: the class default name "Standard Speaker Settings"
  uint32_t overrideCRC = 0;
  int freeRoaming = 0;
  WsActionList postActions;
  uint32_t restoreCameraCRC = 0;
  int playDefaultAnimAtEnd = 1;
};

/// The settings a speaker row shares with a standard row.
struct SpeakerSettingsDesc {
  int speakerType = 0;
  uint32_t talkAnimCRC = 0, listenAnimCRC = 0, focusBoneCRC = 0;
  float focusOffset[3] = {0, 0, 0};
  std::string prefix = "none";  // one token; the reader keeps 31 characters
  int colour[4] = {0, 0, 0, 0};
};

struct SpeakerRowDesc {
  uint32_t speakerCRC = 0, startPointCRC = 0;
  SpeakerSettingsDesc settings;
};

struct OverrideRowDesc {
  uint32_t speechCRC = 0, speakerCRC = 0;
  int expression = 0;
  uint32_t preSpeakAnimCRC = 0, animationCRC = 0, postSpeakAnimCRC = 0;
  int loopingAnim = 1;
  int cameraType = 0;
  uint32_t cameraOverrideCRC = 0;
  WsActionList actions;
  float delayAfterSpeech = 0.0f;
};

/// The lower-case CRC of "Standard Speaker Settings".
uint32_t StandardSpeakerSettingsCRC();

WorldScript ConversationValues(const ConversationDesc& d);
WorldScript SpeakerRowValues(const SpeakerRowDesc& d);
WorldScript StandardSpeakerValues(const SpeakerSettingsDesc& d);
WorldScript OverrideRowValues(const OverrideRowDesc& d);

/// The entity-class records (kind 1) holding those values.
EntityClassRecordDesc ConversationClass(const WorldScript& values);
EntityClassRecordDesc SpeakerRowClass(const WorldScript& values);
EntityClassRecordDesc StandardSpeakerClass(const WorldScript& values);
EntityClassRecordDesc OverrideRowClass(const WorldScript& values);

}  // namespace qftools
