// Sector settings for the world-script writer: the values of a world sector's entity-class record
// (the level's music, speech and display settings after the normal sector's environmental values),
// as a record of a private instance (kind 1).
#pragma once
#include <stdint.h>

#include <string>

#include "worldScriptWriter.h"

namespace qftools {

/// The record layouts the game's sector classes read.
constexpr uint32_t kNormalSectorRecordCRC = 0x5EC70080u, kWorldSectorRecordCRC = 0x5EC70200u;

struct EnvironmentDesc {
  int useExcitementSystem = 0;
  float exciteThreshold = 50, exciteFadeInTime = 2, exciteFadeOutTime = 2, exciteDecayPerSec = 1,
        exciteMinPlayTimeSecs = 10, exciteMax = 100, exciteMin = 0, boredTimeOutSecs = 60,
        boredMinPlayTimeSecs = 10, boredFadeInTimeSecs = 2, boredFadeOutTimeSecs = 2;
  int restartTrackOnExcited = 0, restartTrackOnBored = 0;
  int substreamMaxVolume[4] = {255, 255, 255, 255};
};

/// An asset reference: its name's lower-case CRC and where it is deployed (1 the world's package).
struct AssetRefDesc {
  uint32_t crc = 0;
  int deploy = 4;
};

struct WorldSectorDesc {
  EnvironmentDesc environment;
  uint32_t defaultCameraCRC = 0x89335B6Eu, deathRestoreCameraCRC = 0, shadowDecalSystemCRC = 0x6400C3ACu,
           shadowLightCRC = 0x116E4DC0u, characterLightCRC = 0xEDD36AC4u;
  int gameType = 1;
  int drivingAutoCountdownStart = 1;
  uint32_t trackSplineCRC = 0, startingRoomCRC = 0, openingCutsceneCRC = 0;
  std::string musicGroup;  // one token; empty: none (in the binary form)
  uint32_t levelMusic = 0;           // the track's case-kept name CRC
  float musicSubstreamVolume[4] = {255, 255, 255, 255};
  int levelReferenceName = 0;
  float bloomMultiplier = 0;
  int bloomThreshold[4] = {180, 180, 180, 255};
  int bloomPasses = 3, bloomWidth = 256, bloomHeight = 224;
  AssetRefDesc worldStringTable, worldSpeechTable;
  int hasOwnSpeechData = 0;
  int speechGroup = 0;
  int lockAt30FPS = 1;
};

WorldScript EnvironmentValues(const EnvironmentDesc& d);
WorldScript WorldSectorValues(const WorldSectorDesc& d);

/// The entity-class records (kind 1) holding those values.
EntityClassRecordDesc NormalSectorClass(const WorldScript& values);
EntityClassRecordDesc WorldSectorClass(const WorldScript& values);

}  // namespace qftools
