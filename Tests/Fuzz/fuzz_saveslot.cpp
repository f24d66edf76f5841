// The game's save slot as read back from a card: the slot checked whole (size, version, mode and level,
// the snapshot's used size, the progress block, every node record), then its options, unlockables,
// story position, bonus selections and snapshot taken into the game's progress, and the progress block
// of a level started from it, whose objectives are asked after. A slot taken whole is then applied to
// a loaded level, as a loaded game restores its checkpoint: the snapshot's node records read into the
// level's nodes (props, a portal, a condition, a trigger, a particle effect with a looping sound), the
// conditions re-armed and the level run
// for some frames. The seeds include the slot the game itself writes from that level.
#define QF_FUZZ_SETUP
// A whole slot is 93 KB and each input reads it twice: fewer inputs in ./test.sh.
#define QF_FUZZ_BRIEF_RUNS 4000
#include "Game/CGameOptions.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "feCore/CFEnvironmentVars.h"
#include "fuzzSupport.h"
#include "saveSlotWriter.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "bKernel/timer.h"
#include "feCore/CFDataResource.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/Runtime.h"
#include "gameParticleWriter.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterNodes.h"

namespace {

CGameOptions* gOptions = nullptr;
CGameSaveSlot* gSlot = nullptr;
std::vector<uint8_t> gLevelScript;

/// The level a slot is applied to: two props in a room beside a second room through a portal, a
/// trigger and a condition on it, and a refpoint.
std::vector<uint8_t> LevelScript() {
  using namespace qftools;
  WsWorld w;
  WsSector main;
  main.name = "World";
  WsNode hall;
  hall.keyword = "room";
  hall.name = "Hall";
  RoomRecordDesc hallRoom;
  hallRoom.portals = {StringLwrCRC("Door")};
  WriteRoomRecord(hall.kindData, hallRoom);
  WsNode lamp;
  lamp.keyword = "prop";
  lamp.name = "Lamp";
  lamp.record.isStatic = 0;
  WritePropRecord(lamp.kindData, PropRecordDesc());
  WsNode chair = lamp;
  chair.name = "Chair";
  chair.record.placement.position[0] = -1.0f;
  hall.children = {lamp, chair};
  WsNode gallery;
  gallery.keyword = "room";
  gallery.name = "Gallery";
  RoomRecordDesc galleryRoom;
  galleryRoom.portals = {StringLwrCRC("Door")};
  WriteRoomRecord(gallery.kindData, galleryRoom);
  WsNode door;
  door.keyword = "portal";
  door.name = "Door";
  PortalRecordDesc portal;
  portal.roomInFrontCRC = StringLwrCRC("Hall");
  portal.roomBehindCRC = StringLwrCRC("Gallery");
  WritePortalRecord(door.kindData, portal);
  WsNode zone;
  zone.keyword = "trigger_sphere";
  zone.name = "Zone";
  zone.kindData.Float(1.5f);
  WsNode rule;
  rule.keyword = "condition";
  rule.name = "Rule";
  ConditionRecordDesc cond;
  cond.expression.operands = {WsCondition("ffNodeExists")};
  WriteConditionRecord(rule.kindData, cond);
  WsNode marker;
  marker.keyword = "refpoint";
  marker.name = "Marker";
  // A particle effect with a looping sound: the snapshot keeps whether the sound plays.
  WsNode fountain;
  fountain.keyword = "effect";
  fountain.name = "Fountain";
  fountain.className = "CQFDefaultParticleSystem";
  WsQFParticleValues looping;
  looping.loopingSound = StringCRC("beep");
  fountain.entityClass = QFParticleSystemClass(WsParticleSystemValues(), looping);
  WriteEffectRecord(fountain.kindData, EffectRecordDesc());
  main.nodes = {hall, gallery, door, zone, rule, marker, fountain};
  w.sectors = {main};
  WorldScript script;
  WriteWorld(script, w);
  return script.Binary();
}

/// The level, loaded from its script and made the current level; NULL when it does not load.
CGameMode_World* LoadLevel() {
  CGameMode_World* level = new ("Fuzz", 0, 0x1001) CGameMode_World(0, "Level", 0);
  level->SetWorld("testworld", "lv", nullptr);
  level->fCreateAttachmentPool();
  level->vwtResource = new ("Fuzz", 0, 0x1001) CFDataResource(0, "testworld.vwtm");
  level->vwtResource->dataPtr = (char*)gLevelScript.data();
  level->vwtResource->dataLength = (int)gLevelScript.size();
  level->vwtResource->clientFlags.inMemory = 1;
  for (int i = 0; i < 200 && !level->IsParsed() && level->parseStatus != EFPARSESTATUS_FAILED; ++i) level->Update();
  if (!level->IsParsed()) {
    delete level;
    return nullptr;
  }
  g_globalData.m_pxCurrentLevel = level;
  return level;
}

void UnloadLevel(CGameMode_World* level) {
  g_globalData.m_pxCurrentLevel = nullptr;
  delete level;
}

}  // namespace

void QfFuzzSetUp() {
  feEnvVars = new ("Fuzz", 0, 0x100D) CFEnvironmentVars();
  g_globalData = CGlobalData();
  gOptions = new ("Fuzz", 0, 0x1001) CGameOptions();
  gOptions->Init();
  g_globalData.m_pxGameOptions = gOptions;
  gSlot = new ("Fuzz", 0, 0x1001) CGameSaveSlot();
  // The entity classes and node kinds the game registers, for the level.
  bInitTimer();
  frClearEntityClassDescriptors();
  GameAddEntityClassDescriptors();
  frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  gLevelScript = LevelScript();
}

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  qftools::SaveSlotDesc fresh;
  seeds.Add("fresh", qftools::BuildSaveSlot(fresh));
  qftools::SaveSlotDesc played;
  played.levelID = 3;
  played.levelName = "Level 1";
  played.totalZs = 1234;
  played.unlocked = {9, 145};
  played.progress.objectives[2] = qftools::FullBits(6);
  played.progress.objectivesRegistered[2] = 6;
  played.progress.nextWorld = "Next World";
  played.records.push_back({0x12345678u, {1, 2, 3, 4, 5}});
  played.records.push_back({0x0BADF00Du, {9, 9, 9, 9}});
  seeds.Add("played", qftools::BuildSaveSlot(played));
  qftools::SaveSlotDesc empty;
  empty.withSnapshot = false;
  seeds.Add("no_snapshot", qftools::BuildSaveSlot(empty));
  // What the game writes at a checkpoint of the level in story mode.
  if (CGameMode_World* level = LoadLevel()) {
    CGameProgress* progress = new ("Fuzz", 0, 0x1001) CGameProgress();
    g_globalData.m_uFlags.boStoryMode = 1;
    progress->SaveLevelStatus(1);
    progress->WriteCommonDataToSave(gSlot, ELOADSAVEMODE_INGAME);
    g_globalData.m_uFlags.boStoryMode = 0;
    seeds.Add("level_checkpoint", std::vector<uint8_t>(gSlot->m_abData, gSlot->m_abData + sizeof gSlot->m_abData));
    delete progress;
    UnloadLevel(level);
  }
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  // The card hands back a whole slot: the input is its first bytes, the rest zeros. A slot of another
  // size than the card's is refused before any byte is read.
  const size_t slotBytes = sizeof gSlot->m_abData;
  memset(gSlot->m_abData, 0, slotBytes);
  memcpy(gSlot->m_abData, data, size < slotBytes ? size : slotBytes);
  // A progress of its own for each input: what a slot holds sizes its bit blocks.
  CGameProgress* progress = new ("Fuzz", 0, 0x1001) CGameProgress();
  const int whole = progress->ReadDataFromSave(gSlot, (int)slotBytes);
  qffuzz::Touch(progress->ReadDataFromSave(gSlot, (int)size));
  // A level started from the slot takes its progress block; its objectives are then asked after.
  if (progress->LoadGameProgressDataFromSave())
    for (int group = 0; group < GAME_NOOF_OBJECTIVE_GROUPS; ++group) qffuzz::Touch(progress->IsObjectiveCompleted(group));
  // The slot's snapshot restored into the loaded level, which then runs.
  if (whole)
    if (CGameMode_World* level = LoadLevel()) {
      progress->RestoreSaveDataToCheckpoint();
      qffuzz::Touch(progress->LoadLevelStatus(1));
      progress->ResetConditionChecks();
      for (int frame = 0; frame < 4; ++frame) level->Update();
      UnloadLevel(level);
    }
  delete progress;
  g_globalData.m_uFlags.boStoryMode = 0;
}
