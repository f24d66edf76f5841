// Sector settings for the world-script writer (see sectorClassWriter.h).
#include "sectorClassWriter.h"

#include <stdio.h>
#include <stdlib.h>

#include <map>

#include "worldScriptWriterEntityClasses.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

// A missing row means that this code and the schema table disagree on a class name, which no input
// can cause. It stops the program, so callers use the reference without a check.
const WsEntityClassRow& Row(const char* name) {
  const WsEntityClassRow* row = WsFindEntityClassRow(name);
  if (!row) {
    fprintf(stderr, "sectorClassWriter: the schema has no class \"%s\"\n", name);
    abort();
  }
  return *row;
}

// Replaces the numbers of a field, adding the field if it is new. Numbers are doubles because CRCs
// pass through here too: 0x89335B6E is exact in a double, while a float would round it to
// 0x89335B00.
void Set(Values& v, const char* field, std::vector<double> numbers) { v[field].numbers = std::move(numbers); }

/// The environmental settings' defaults with the description's values over them.
void PutEnvironment(Values& v, const EnvironmentDesc& d) {
  // Two numbers under one field, the same pair a default AssetRefDesc holds (crc 0, deploy 4).
  Set(v, "environmentMap", {0, 4});
  Set(v, "setWind", {(double)d.setWind});
  // These fields have no member in EnvironmentDesc, so every record gets the same values for them.
  // Turning setWind on therefore uses the direction and speeds given here.
  const std::pair<const char*, double> defaults[] = {
      {"windDirection", 0.0},        {"windVariation", 360.0},        {"windVarSpeed", 1.0},
      {"windMinSpeed", 0.1},         {"windMaxSpeed", 0.75},          {"setWibble", 0},
      {"wibbleEdgeBlend", 0.1},      {"wibbleFocusSize", 0.1},        {"wibbleFrequencyX", 1.0},
      {"wibbleFrequencyY", 0.5},     {"wibbleAmplitudeX", 5.0},       {"wibbleAmplitudeY", 5.0},
      {"wibbleSpeedX", 0.03},        {"wibbleSpeedY", 0.024},         {"wibbleTransitionTime", 1.0},
      {"xboxReverbPreset", 1},       {"pS2ReverbPreset", 1},          {"gCReverbPreset", 1},
      {"pCReverbPreset", 1},
  };
  for (const auto& [field, value] : defaults) Set(v, field, {value});
  Set(v, "useExcitementSystem", {(double)d.useExcitementSystem});
  Set(v, "exciteThreshold", {d.exciteThreshold});
  Set(v, "exciteFadeInTime", {d.exciteFadeInTime});
  Set(v, "exciteFadeOutTime", {d.exciteFadeOutTime});
  Set(v, "exciteDecayPerSec", {d.exciteDecayPerSec});
  Set(v, "exciteMinPlayTimeSecs", {d.exciteMinPlayTimeSecs});
  Set(v, "exciteMax", {d.exciteMax});
  Set(v, "exciteMin", {d.exciteMin});
  Set(v, "boredTimeOutSecs", {d.boredTimeOutSecs});
  Set(v, "boredMinPlayTimeSecs", {d.boredMinPlayTimeSecs});
  Set(v, "boredFadeInTimeSecs", {d.boredFadeInTimeSecs});
  Set(v, "boredFadeOutTimeSecs", {d.boredFadeOutTimeSecs});
  Set(v, "restartTrackOnExcited", {(double)d.restartTrackOnExcited});
  Set(v, "restartTrackOnBored", {(double)d.restartTrackOnBored});
  // The schema counts the substreams from 1, so index 0 fills substream1MaxVolume and index 3
  // substream4MaxVolume.
  for (int i = 0; i < 4; ++i)
    Set(v, ("substream" + std::to_string(i + 1) + "MaxVolume").c_str(), {(double)d.substreamMaxVolume[i]});
}

// The map sorts its entries by name, which says nothing about the record. The row's slots lay the
// values out, so the Set calls may come in whatever order reads best.
WorldScript Written(const WsEntityClassRow& row, const Values& v) {
  WorldScript s;
  WriteSlotValues(s, row.slots, v);
  return s;
}

}  // namespace

WorldScript EnvironmentValues(const EnvironmentDesc& d) {
  Values v;
  PutEnvironment(v, d);
  return Written(Row("Normal Sector"), v);
}

// The environmental part is shared with the normal sector and filled by the same function. The
// level's own fields use other names, so neither part overwrites the other.
WorldScript WorldSectorValues(const WorldSectorDesc& d) {
  Values v;
  PutEnvironment(v, d.environment);
  Set(v, "defaultCamera", {(double)d.defaultCameraCRC});
  Set(v, "deathRestoreCamera", {(double)d.deathRestoreCameraCRC});
  Set(v, "shadowDecalSystem", {(double)d.shadowDecalSystemCRC});
  Set(v, "shadowLight", {(double)d.shadowLightCRC});
  Set(v, "characterLight", {(double)d.characterLightCRC});
  Set(v, "gameType", {(double)d.gameType});
  Set(v, "drivingAutoCountdownStart", {(double)d.drivingAutoCountdownStart});
  Set(v, "drivingNitros", {(double)d.drivingNitros});
  Set(v, "raceCountdownStartValue", {d.raceCountdownStartValue});
  Set(v, "wrongWayForwardSpline", {(double)d.wrongWayForwardSplineCRC});
  Set(v, "trackSpline", {(double)d.trackSplineCRC});
  Set(v, "startingRoom", {(double)d.startingRoomCRC});
  Set(v, "startingCheckpoint", {(double)d.startingCheckpointCRC});
  Set(v, "openingCutscene", {(double)d.openingCutsceneCRC});
  // The action list is handed over by address and not copied, so d must stay alive until Written
  // has run. The cast only drops the const of the description.
  v["levelStartActions"].list = const_cast<WsActionList*>(&d.levelStartActions);
  // The only field here that is given as text rather than as numbers; an empty string means no
  // group.
  v["musicGroup"].text = d.musicGroup;
  Set(v, "levelMusic", {(double)d.levelMusic});
  // Here the number ends the name (musicSubstreamVolume1 to musicSubstreamVolume4), unlike the
  // substream maximums of the environment, which have it in the middle.
  for (int i = 0; i < 4; ++i)
    Set(v, ("musicSubstreamVolume" + std::to_string(i + 1)).c_str(), {d.musicSubstreamVolume[i]});
  Set(v, "levelReferenceName", {(double)d.levelReferenceName});
  Set(v, "bloomMultiplier", {d.bloomMultiplier});
  Set(v, "bloomThreshold", {(double)d.bloomThreshold[0], (double)d.bloomThreshold[1], (double)d.bloomThreshold[2],
                            (double)d.bloomThreshold[3]});
  Set(v, "bloomPasses", {(double)d.bloomPasses});
  Set(v, "bloomWidth", {(double)d.bloomWidth});
  Set(v, "bloomHeight", {(double)d.bloomHeight});
  // A table reference is one field with two numbers, the CRC first and then the deployment; one
  // left alone gives 0 and 4.
  Set(v, "worldStringTable", {(double)d.worldStringTable.crc, (double)d.worldStringTable.deploy});
  Set(v, "worldSpeechTable", {(double)d.worldSpeechTable.crc, (double)d.worldSpeechTable.deploy});
  Set(v, "hasOwnSpeechData", {(double)d.hasOwnSpeechData});
  Set(v, "speechGroup", {(double)d.speechGroup});
  Set(v, "lockAt30FPS", {(double)d.lockAt30FPS});
  Set(v, "revolutionControllerHelp", {(double)d.revolutionControllerHelpCRC});
  return Written(Row("World Sector"), v);
}

// The values must come from EnvironmentValues. Both functions look up the same row, so the
// contents CRC belongs to the layout that the values were written in.
EntityClassRecordDesc NormalSectorClass(const WorldScript& v) {
  return WsPrivateClassRecord("Normal Sector", Row("Normal Sector").contentsCRC, v);
}
// Takes the values of WorldSectorValues, under the same rule: class name, contents CRC and layout
// come from one row.
EntityClassRecordDesc WorldSectorClass(const WorldScript& v) {
  return WsPrivateClassRecord("World Sector", Row("World Sector").contentsCRC, v);
}

}  // namespace qftools
