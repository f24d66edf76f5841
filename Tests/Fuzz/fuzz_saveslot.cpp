// The game's save slot as read back from a card: the slot checked whole (size, version, mode and level,
// the snapshot's used size, the progress block, every node record), then its options, unlockables,
// story position, bonus selections and snapshot taken into the game's progress, and the progress block
// of a level started from it, whose objectives are asked after.
#define QF_FUZZ_SETUP
// A whole slot is 93 KB and each input reads it twice: fewer inputs in ./test.sh.
#define QF_FUZZ_BRIEF_RUNS 4000
#include "Game/CGameOptions.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "feCore/CFEnvironmentVars.h"
#include "fuzzSupport.h"
#include "saveSlotWriter.h"

namespace {

CGameOptions* gOptions = nullptr;
CGameSaveSlot* gSlot = nullptr;

}  // namespace

void QfFuzzSetUp() {
  feEnvVars = new ("Fuzz", 0, 0x100D) CFEnvironmentVars();
  g_globalData = CGlobalData();
  gOptions = new ("Fuzz", 0, 0x1001) CGameOptions();
  gOptions->Init();
  g_globalData.m_pxGameOptions = gOptions;
  gSlot = new ("Fuzz", 0, 0x1001) CGameSaveSlot();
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
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  // The card hands back a whole slot: the input is its first bytes, the rest zeros. A slot of another
  // size than the card's is refused before any byte is read.
  const size_t slotBytes = sizeof gSlot->m_abData;
  memset(gSlot->m_abData, 0, slotBytes);
  memcpy(gSlot->m_abData, data, size < slotBytes ? size : slotBytes);
  // A progress of its own for each input: what a slot holds sizes its bit blocks.
  CGameProgress* progress = new ("Fuzz", 0, 0x1001) CGameProgress();
  qffuzz::Touch(progress->ReadDataFromSave(gSlot, (int)slotBytes));
  qffuzz::Touch(progress->ReadDataFromSave(gSlot, (int)size));
  // A level started from the slot takes its progress block; its objectives are then asked after.
  if (progress->LoadGameProgressDataFromSave())
    for (int group = 0; group < GAME_NOOF_OBJECTIVE_GROUPS; ++group) qffuzz::Touch(progress->IsObjectiveCompleted(group));
  delete progress;
}
