// Sector settings for the world-script writer: the records of the normal sector (the environmental
// settings: wind, screen wibble, music excitement, reverb) and of the world sector (those, then the
// level's cameras, lights, music, bloom, string tables and speech), as records of a private instance
// (kind 1) laid out by the entity-class schema. A field the description leaves alone holds the class's
// default.
#pragma once
#include <stdint.h>

#include <string>

#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"

namespace qftools {

/// The environmental settings a sector or room sets; the rest of the record keeps the defaults
/// (no wind, no wibble, no reverb).
struct EnvironmentDesc {
  int setWind = 0;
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
  EnvironmentDesc environment = WorldEnvironment();
  uint32_t defaultCameraCRC = 0x89335B6Eu, deathRestoreCameraCRC = 0, shadowDecalSystemCRC = 0x6400C3ACu,
           shadowLightCRC = 0x116E4DC0u, characterLightCRC = 0xEDD36AC4u;
  int gameType = 1;
  int drivingAutoCountdownStart = 1;
  int drivingNitros = 0;
  float raceCountdownStartValue = 60;
  uint32_t wrongWayForwardSplineCRC = 0, trackSplineCRC = 0, startingRoomCRC = 0, startingCheckpointCRC = 0,
           openingCutsceneCRC = 0;
  WsActionList levelStartActions;
  std::string musicGroup;  // one token; empty: none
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
  uint32_t revolutionControllerHelpCRC = 0;

  /// The world sector's environmental defaults: the normal sector's, with the wind set.
  static EnvironmentDesc WorldEnvironment() {
    EnvironmentDesc e;
    e.setWind = 1;
    return e;
  }
};

/// The record's values, in the schema's token order.
WorldScript EnvironmentValues(const EnvironmentDesc& d);
WorldScript WorldSectorValues(const WorldSectorDesc& d);

/// The entity-class records (kind 1) holding those values.
EntityClassRecordDesc NormalSectorClass(const WorldScript& values);
EntityClassRecordDesc WorldSectorClass(const WorldScript& values);

}  // namespace qftools
