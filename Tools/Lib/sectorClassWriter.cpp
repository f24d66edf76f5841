// Sector settings for the world-script writer (see sectorClassWriter.h).
#include "sectorClassWriter.h"

namespace qftools {

WorldScript EnvironmentValues(const EnvironmentDesc& d) {
  WorldScript s;
  s.Int(d.useExcitementSystem);
  for (float f : {d.exciteThreshold, d.exciteFadeInTime, d.exciteFadeOutTime, d.exciteDecayPerSec,
                  d.exciteMinPlayTimeSecs, d.exciteMax, d.exciteMin, d.boredTimeOutSecs, d.boredMinPlayTimeSecs,
                  d.boredFadeInTimeSecs, d.boredFadeOutTimeSecs})
    s.Float(f);
  s.Int(d.restartTrackOnExcited).Int(d.restartTrackOnBored);
  for (int v : d.substreamMaxVolume) s.Int(v);
  return s;
}

WorldScript WorldSectorValues(const WorldSectorDesc& d) {
  WorldScript s = EnvironmentValues(d.environment);
  s.Hex(d.defaultCameraCRC).Hex(d.deathRestoreCameraCRC).Hex(d.shadowDecalSystemCRC).Hex(d.shadowLightCRC);
  s.Hex(d.characterLightCRC);
  s.Int(d.gameType).Int(d.drivingAutoCountdownStart);
  s.Hex(d.trackSplineCRC).Hex(d.startingRoomCRC).Hex(d.openingCutsceneCRC);
  s.Word(d.musicGroup);
  s.Hex(d.levelMusic);
  for (float v : d.musicSubstreamVolume) s.Float(v);
  s.Int(d.levelReferenceName);
  s.Float(d.bloomMultiplier);
  for (int c : d.bloomThreshold) s.Int(c);
  s.Int(d.bloomPasses).Int(d.bloomWidth).Int(d.bloomHeight);
  s.Hex(d.worldStringTable.crc).Int(d.worldStringTable.deploy);
  s.Hex(d.worldSpeechTable.crc).Int(d.worldSpeechTable.deploy);
  s.Int(d.hasOwnSpeechData).Int(d.speechGroup).Int(d.lockAt30FPS);
  return s;
}

EntityClassRecordDesc NormalSectorClass(const WorldScript& v) { return WsPrivateClassRecord("Normal Sector", kNormalSectorRecordCRC, v); }
EntityClassRecordDesc WorldSectorClass(const WorldScript& v) { return WsPrivateClassRecord("World Sector", kWorldSectorRecordCRC, v); }

}  // namespace qftools
