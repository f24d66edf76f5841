// The save slot and the level snapshot: the layout against the builder, byte for byte, round trips,
// and the refusal of corrupt slots.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "feCore/CFEnvironmentVars.h"
#include "qftest.h"
#include "saveSlotWriter.h"

namespace {

// Reads a big-endian word: the bytes 88 00 00 00 give 0x88000000. The casts come before the shifts
// because a uint8_t is promoted to signed int, which a top byte of 0x80 or more would overflow.
// The caller keeps at + 3 inside the vector.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return ((uint32_t)b[at] << 24) | ((uint32_t)b[at + 1] << 16) | ((uint32_t)b[at + 2] << 8) | b[at + 3];
}

// Takes a copy, so that a saved image stays as it was when the same slot is written again.
std::vector<uint8_t> Bytes(const CGameSaveSlot& slot) {
  return std::vector<uint8_t>(slot.m_abData, slot.m_abData + sizeof slot.m_abData);
}

// Returns what f writes to stderr, where the refusal messages go. Captures of one stream can't be
// nested in googletest, so f must not start its own.
std::string Captured(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// Gives each test default options, an empty progress and a slot on a fresh heap. The tests move
// data between the progress, the global snapshot buffers and the slot bytes: StorySave goes from
// progress to bytes, Read goes back.
class Slot : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(8u * 1024u * 1024u);
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    g_globalData = CGlobalData();
    options = new ("File", 0, 0x1001) CGameOptions();
    options->Init();
    g_globalData.m_pxGameOptions = options;
    // These buffers are globals and outlive a test, so a snapshot left by an earlier one has to be
    // wiped here.
    memset(g_savedData, 0, sizeof g_savedData);
    memset(g_loadedData, 0, sizeof g_loadedData);
    memset(g_savedTemporaryData, 0, sizeof g_savedTemporaryData);
    progress.reset(new ("File", 0, 0x1001) CGameProgress());
    slot.reset(new ("File", 0, 0x1001) CGameSaveSlot());
  }
  void TearDown() override {
    // The unique_ptr members would otherwise free their objects when the fixture is destroyed,
    // which is after TearDown and so after the heap has been shut down.
    progress.reset();
    slot.reset();
    g_globalData.m_pxGameOptions = nullptr;
    delete options;
    feEnvVars->Free();
    delete feEnvVars;
    feEnvVars = nullptr;
    bShutdownHeap();
  }
  // A story-mode save of the progress: its checkpoint snapshot, then the slot.
  std::vector<uint8_t> StorySave(CGameProgress& p) {
    g_globalData.m_uFlags.boStoryMode = 1;
    // The argument 1 selects the checkpoint buffer, g_savedData; 0 selects g_savedTemporaryData.
    // The checkpoint has to be taken before the slot is written, or the slot would carry an older
    // snapshot.
    p.SaveLevelStatus(1);
    p.WriteCommonDataToSave(slot.get(), ELOADSAVEMODE_INGAME);
    return Bytes(*slot);
  }
  int Read(CGameProgress& p, const std::vector<uint8_t>& bytes) {
    CGameSaveSlot* s = new ("File", 0, 0x1001) CGameSaveSlot();
    // A short image leaves zeros behind it instead of whatever the new slot held.
    memset(s->m_abData, 0, sizeof s->m_abData);
    memcpy(s->m_abData, bytes.data(), bytes.size() < sizeof s->m_abData ? bytes.size() : sizeof s->m_abData);
    // Passes the length of the image, not of the slot, so that a truncated image is seen as short
    // although the slot behind it is full size.
    const int ok = p.ReadDataFromSave(s, (int)bytes.size());
    delete s;
    return ok;
  }
  CGameOptions* options = nullptr;
  std::unique_ptr<CGameProgress> progress;
  std::unique_ptr<CGameSaveSlot> slot;
};

}  // namespace

TEST_F(Slot, AWrittenSlotMatchesTheBuilderByteForByteAtTheGoldenOffsets) {
  CGameProgress& p = *progress;
  strcpy(p.m_xCurrentLevelProgress.m_szLevelName, "Level 1");
  p.m_nTotalZsCollected = 1234;
  p.m_eCurrentLevelID = 3;
  p.m_eSavedLoadMode = ELOADSAVEMODE_INGAME;
  p.SetUnlockable(9, 1);
  p.SetUnlockable(145, 1);
  p.m_axBonusItemSelections[0].boCharacterModelSelected = 1;
  // A pickup's bit starts out set and is cleared here to mark a difference from the default. The
  // game indexes this array by type, then level.
  p.m_axSavedPickupsCollected[0][2].ClearBit(5);
  // The backup array is the one that ends up in the snapshot; the builder's levelsComplete[4]
  // below is its counterpart.
  p.m_boLevelsCompleteBackup[4] = 1;
  p.m_nNumTobbleSleepySeedsCollected = 7;
  options->m_xCurrentOptions.m_uOptionsFlags.m_boCameraInvertX = 1;
  g_globalData.m_pxLoadSaveManager = nullptr;
  const std::vector<uint8_t> game = StorySave(p);

  EXPECT_EQ(Word(game, 16), 30u);
  EXPECT_EQ(std::string((const char*)&game[28]), "Level 1");
  EXPECT_EQ(Word(game, 296), 1u);  // the first selection's character flag
  // A selection takes 48 bytes and the unlockable lies 16 bytes into it, so the second one's is at
  // 296 + 48 + 16 = 360.
  EXPECT_EQ(Word(game, 296 + 48 + 16), 17u);  // the second selection's character unlockable
  EXPECT_EQ(game[92984 + 1], 0x02);  // unlockable 9: byte 1, weight 2
  // 145 = 18 * 8 + 1, hence byte 18 and weight 2.
  EXPECT_EQ(game[92984 + 18], 0x02);  // unlockable 145
  EXPECT_EQ(Word(game, 93004), 180u);
  // The flags follow five option words. 0x80000000 is the inverted camera X set above and
  // 0x08000000 is on by default, which together give 0x88000000.
  EXPECT_EQ(Word(game, 93004 + 20), 0x88000000u);  // camera X inverted (the top bit), live info

  qftools::SaveSlotDesc d;
  // The save time differs from run to run, so the builder is given the six bytes the game wrote.
  memcpy(d.saveTime, &game[8], 6);
  d.saveMode = ELOADSAVEMODE_INGAME;
  d.levelID = 3;
  d.levelName = "Level 1";
  d.totalZs = 1234;
  d.bonus[0][0] = 1;
  d.unlocked = {9, 145};
  // The builder indexes by level, then type, the reverse of the game's array. Bit 5 of the first
  // byte is 1 << 5 = 0x20.
  d.progress.pickups[2][0].bytes[0] &= (uint8_t)~0x20;
  d.progress.levelsComplete[4] = 1;
  d.progress.tobbleSeeds = 7;
  d.optionFlags = 0x88000000u;
  const std::vector<uint8_t> built = qftools::BuildSaveSlot(d);
  // Has to stop the test on a mismatch, as the loop indexes both images by the size of one.
  ASSERT_EQ(built.size(), game.size());
  for (size_t i = 0; i < game.size(); ++i) ASSERT_EQ(game[i], built[i]) << "first difference at offset " << i;
}

TEST_F(Slot, InitGameSaveSlotGivesAnEmptyCurrentSlotOfTheDefaultOptions) {
  // A non-zero fill makes a checked byte that InitGameSaveSlot fails to write show up.
  memset(slot->m_abData, 0xAB, sizeof slot->m_abData);
  progress->InitGameSaveSlot(slot.get());
  const std::vector<uint8_t> b = Bytes(*slot);
  EXPECT_EQ(Word(b, 0), 0u);
  EXPECT_EQ(Word(b, 16), 30u);
  EXPECT_EQ(Word(b, 20), (uint32_t)ELOADSAVEMODE_INGAME);
  EXPECT_EQ(Word(b, 24), 0u);
  EXPECT_EQ(b[28], 0);
  EXPECT_EQ(Word(b, 92), 0u);
  for (size_t i = 824; i < 93004; ++i) ASSERT_EQ(b[i], 0) << i;
  EXPECT_EQ(Word(b, 93004), 180u);
  EXPECT_EQ(Word(b, 93008), 220u);
  EXPECT_EQ(Word(b, 93024), 0x08000000u);
}

TEST_F(Slot, ASlotReadIntoAFreshProgressWritesBackIdentically) {
  CGameProgress& p = *progress;
  strcpy(p.m_xCurrentLevelProgress.m_szLevelName, "Rooftops");
  strcpy(p.m_xCurrentLevelProgress.m_szLoadingTransitionName, "Generic Loading Transworld");
  p.m_xCurrentLevelProgress.m_eLoadingTransitionType = 2;
  p.m_eSavedLoadMode = ELOADSAVEMODE_TRANSITION;
  p.m_eCurrentLevelID = 12;
  p.RegisterObjective(3);
  // Completes the first objective of group 3, which is why one is expected as collected after the
  // read.
  p.SetObjectiveCompleted(3, 0);
  p.m_unCurrentObjectiveTextCRC = 0xABCDEF01u;
  p.SetUnlockable(40, 1);
  p.m_axSavedPickupsCollected[1][40].ClearBits(0, 100);
  const std::vector<uint8_t> first = StorySave(p);

  std::unique_ptr<CGameProgress> fresh(new ("File", 0, 0x1001) CGameProgress());
  ASSERT_EQ(Read(*fresh, first), 1);
  EXPECT_TRUE(fresh->IsSaveValid());
  EXPECT_STREQ(fresh->GetLevelToLoad(), "Rooftops");
  EXPECT_EQ(fresh->m_anObjectiveNumCollected[3], 1);
  EXPECT_EQ(fresh->m_eCurrentLevelID, 12);
  EXPECT_EQ(fresh->IsUnlocked(40), 1);
  // The block starts with 768 bits set, and clearing the first 100 leaves 668.
  EXPECT_EQ(fresh->m_axSavedPickupsCollected[1][40].m_numBitsSet, 668u);
  // A transition save in story mode takes the snapshot that was read as its checkpoint.
  fresh->RestoreSaveDataToCheckpoint();
  const std::vector<uint8_t> second = StorySave(*fresh);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    if (i >= 8 && i < 14) continue;  // the save time differs
    ASSERT_EQ(first[i], second[i]) << "offset " << i;
  }
}

TEST_F(Slot, ASnapshotRecordOfAMissingNodeIsSkippedAndAnEmptySnapshotRestoresNothing) {
  qftools::SaveSlotDesc d;
  // No node in this test answers to either CRC. The records carry 5 and 4 bytes, so the skip has
  // to go by the size of each. Read still accepts the slot: an unknown node is not damage.
  d.records.push_back({0x12345678u, {1, 2, 3, 4, 5}});
  d.records.push_back({0x0BADF00Du, {9, 9, 9, 9}});
  d.progress.levelsComplete[7] = 1;
  ASSERT_EQ(Read(*progress, qftools::BuildSaveSlot(d)), 1);
  // Read leaves the snapshot in g_loadedData, while LoadLevelStatus(1) takes it from g_savedData.
  memcpy(g_savedData, g_loadedData, sizeof g_savedData);
  // Cleared first, so that a 1 afterwards can come from the snapshot alone.
  progress->m_boLevelsComplete[7] = 0;
  EXPECT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(progress->m_boLevelsComplete[7], 1);
  memset(g_savedData, 0, sizeof g_savedData);  // used size 0
  progress->m_boLevelsComplete[7] = 0;
  // An empty snapshot counts as success, so the return value doesn't tell whether anything was
  // restored.
  EXPECT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(progress->m_boLevelsComplete[7], 0);
}

TEST_F(Slot, AFreeModeCheckpointRestoresTheWholeProgressBlock) {
  CLoadSaveManager loadSave;
  loadSave.m_eCurrentMode = ELOADSAVEMODE_FREEMODE;
  g_globalData.m_pxLoadSaveManager = &loadSave;
  CGameProgress& p = *progress;
  p.RegisterObjective(1);
  // Registering the same group twice gives it two objectives; completing index 1 then makes one of
  // the two collected.
  p.RegisterObjective(1);
  p.SetObjectiveCompleted(1, 1);
  p.m_boLevelsCompleteBackup[9] = 1;
  p.SaveLevelStatus(1);
  p.ClearAllObjectives();
  p.m_boLevelsCompleteBackup[9] = 0;
  ASSERT_EQ(p.LoadLevelStatus(1), 1);
  EXPECT_EQ(p.m_anObjectiveCount[1], 2);
  EXPECT_EQ(p.m_anObjectiveNumCollected[1], 1);
  // This array was never set here: the stored backup is restored into both arrays.
  EXPECT_EQ(p.m_boLevelsComplete[9], 1);
  EXPECT_EQ(p.m_boLevelsCompleteBackup[9], 1);
  // The manager is a local, so the global must let go of it before it goes out of scope.
  g_globalData.m_pxLoadSaveManager = nullptr;
}

TEST_F(Slot, CorruptSlotsAreRefusedWithALoggedErrorAndTheProgressUnchanged) {
  // Each case spoils one thing in a valid description. The truncated image ends at 93027, one byte
  // short of the end of the flag word at 93024. 92164 is a multiple of 4, so the size limit has to
  // catch it, and 8002 is well below that limit, so the alignment check has to. A record size of 0
  // matters because a walk that trusted it would never move on.
  const struct {
    const char* name;
    std::function<void(qftools::SaveSlotDesc&)> damage;
  } cases[] = {
      {"version 29", [](qftools::SaveSlotDesc& d) { d.version = 29; }},
      {"truncated", [](qftools::SaveSlotDesc& d) { d.truncateTo = 93027; }},
      {"used size above the snapshot", [](qftools::SaveSlotDesc& d) { d.usedSizeOverride = 92164; }},
      {"used size not a multiple of 4", [](qftools::SaveSlotDesc& d) { d.usedSizeOverride = 8002; }},
      {"record size below 8", [](qftools::SaveSlotDesc& d) { d.records.push_back({1u, {1, 2, 3, 4}, 4}); }},
      {"record size of 0", [](qftools::SaveSlotDesc& d) { d.records.push_back({1u, {1, 2, 3, 4}, 0}); }},
      {"record past the used size", [](qftools::SaveSlotDesc& d) { d.records.push_back({1u, {1, 2, 3, 4}, 4000}); }},
      {"bit count above the capacity",
       [](qftools::SaveSlotDesc& d) {
         d.progress.pickups[0][2] = qftools::FullBits(5);  // a health block holds 4
       }},
      {"objective bits above 64", [](qftools::SaveSlotDesc& d) { d.progress.objectives[0] = qftools::FullBits(65); }},
      {"more objectives than a group holds", [](qftools::SaveSlotDesc& d) { d.progress.objectivesRegistered[4] = 65; }},
      {"a negative objective count", [](qftools::SaveSlotDesc& d) { d.progress.objectivesRegistered[4] = -1; }},
      {"bits running past the used size", [](qftools::SaveSlotDesc& d) { d.usedSizeOverride = 40; }},
      {"negative bit count", [](qftools::SaveSlotDesc& d) { d.progress.pickups[3][1].bits = -8; }},
      {"level out of range", [](qftools::SaveSlotDesc& d) { d.levelID = 41; }},
      {"save mode out of range", [](qftools::SaveSlotDesc& d) { d.saveMode = 13; }},
  };
  strcpy(progress->m_xCurrentLevelProgress.m_szLevelName, "Unchanged");
  progress->m_nTotalZsCollected = 77;
  // The temporary snapshot serves as a fingerprint of the progress. It is copied out because the
  // loop writes the same buffer again for each case.
  progress->SaveLevelStatus(0);
  const std::vector<char> before(g_savedTemporaryData, g_savedTemporaryData + GAME_SNAPSHOT_SIZE);
  for (const auto& c : cases) {
    // A new description per case keeps the damage from adding up. The name and Z total differ from
    // the values set above, so a partly applied slot would be noticed.
    qftools::SaveSlotDesc d;
    d.levelName = "Corrupt";
    d.totalZs = 5;
    c.damage(d);
    const std::vector<uint8_t> bytes = qftools::BuildSaveSlot(d);
    // Neither result of Read, so a call that never assigned it would fail the check.
    int ok = -1;
    const std::string log = Captured([&] { ok = Read(*progress, bytes); });
    EXPECT_EQ(ok, 0) << c.name;
    EXPECT_NE(log.find("refused"), std::string::npos) << c.name << ": " << log;
    EXPECT_FALSE(progress->IsSaveValid()) << c.name;
    EXPECT_STREQ(progress->GetLevelToLoad(), "Unchanged") << c.name;
    EXPECT_EQ(progress->m_nTotalZsCollected, 77) << c.name;
    // Snapshots the progress again over the same buffer, which also catches changes to fields not
    // compared by name.
    progress->SaveLevelStatus(0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_savedTemporaryData)) << c.name;
  }
}

TEST_F(Slot, NamesAsLongAsTheirFieldAndOutOfRangeOptionsAreTakenSafely) {
  qftools::SaveSlotDesc d;
  // The name field runs from offset 28 to 92, so 64 characters fill it and leave no room for a
  // terminator. The string read back must still end after the 64th.
  d.levelName = std::string(64, 'L');
  // Volumes are clamped to 0..255 and screen offsets to -50..50, so 300 becomes 255, -7 becomes 0,
  // 80 becomes 50 and -90 becomes -50.
  d.options[0] = 300;
  d.options[1] = -7;
  d.options[3] = 80;
  d.options[4] = -90;
  d.optionFlags = 0x40000001u;  // stray low bits are dropped
  ASSERT_EQ(Read(*progress, qftools::BuildSaveSlot(d)), 1);
  EXPECT_EQ(std::string(progress->GetLevelToLoad()), std::string(64, 'L'));
  const CGameOptionsData& o = options->m_xCurrentOptions;
  EXPECT_EQ(o.m_nMusicVolume, 255);
  EXPECT_EQ(o.m_nSFXVolume, 0);
  EXPECT_EQ(o.m_nScreenX, 50);
  EXPECT_EQ(o.m_nScreenY, -50);
  EXPECT_EQ(o.m_uOptionsFlags.allFlags, 0x40000000u);
  EXPECT_EQ(o.m_uOptionsFlags.m_boCameraInvertY, 1u);
}

TEST_F(Slot, LeavingFreeModeTakesTheStoryPositionBackFromTheSlot) {
  qftools::SaveSlotDesc d;
  d.storyTransition = "Transworld 3";
  d.storyNextWorld = "Level 4";
  d.storyTransitionType = 2;
  d.storyLoadingTransition = "Loading 4";
  const std::vector<uint8_t> bytes = qftools::BuildSaveSlot(d);
  memcpy(slot->m_abData, bytes.data(), bytes.size());
  // Reads the story position straight from the slot's bytes; no ReadDataFromSave comes before it.
  progress->RestoreStoryModeDataAfterFreeModeExit(slot.get());
  const CLevelProgress& l = progress->m_xCurrentLevelProgress;
  EXPECT_STREQ(l.m_szSavedTransitionName, "Transworld 3");
  EXPECT_STREQ(l.m_szSavedNextWorldName, "Level 4");
  EXPECT_EQ(l.m_eSavedTransitionType, 2);
  EXPECT_STREQ(l.m_szLoadingTransitionName, "Loading 4");
  progress->RestoreStoryModeDataAfterFreeModeExit(nullptr);  // nothing
}

namespace {

/// A level progress whose checkpoint information and pickups are all set to something.
void FillLevelProgress(CLevelProgress& l) {
  strcpy(l.m_szSavedNextWorldName, "levelb");
  strcpy(l.m_szSavedTransitionName, "transab");
  l.m_eSavedTransitionType = 3;
  strcpy(l.m_szLoadingTransitionName, "Generic Loading Transworld");
  l.m_eLoadingTransitionType = 2;
  // The CRC and the time are non-zero so that the zeros written without a checkpoint manager can
  // be told from values merely copied.
  l.m_nSavedCheckpointCRC = 0x1234;
  l.m_fSavedTime = 4.5f;
  // A different count for each type, so that two types swapped on the way would show.
  for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t) l.m_anPickupsCollected[t] = 10 + t;
  l.m_axLevelPickupsCollected[EPSEPICKUP_TYPE_FUELCAN].ClearBit(5);
}

}  // namespace

TEST_F(Slot, CheckpointInfoAndTheLevelBlockReadBackWhatWasWrittenAndACutBlockChangesNothing) {
  // With a loaded save game and no transition world, the stored transition is what is written.
  g_globalData.m_uFlags.boLoadedSaveGame = 1;
  FillLevelProgress(progress->m_xCurrentLevelProgress);
  std::vector<char> buffer(4096, 0);
  char* cursor = buffer.data();
  // Writes at the cursor and moves it on, so the distance covered is the size of the block. No
  // buffer size is passed: the caller provides enough room.
  progress->SaveCheckpointInfo(&cursor);
  const size_t checkpointBytes = (size_t)(cursor - buffer.data());
  // Ten words and three 64-byte names: 40 + 192 = 232 bytes.
  EXPECT_EQ(checkpointBytes, 5 * 4 + 3 * 4 + 64 + 64 + 4 + 64 + 4u);
  progress->SaveLevelProgressStatus(&cursor);
  const char* levelEnd = cursor;

  CGameProgress fresh;
  // Neither the value written nor zero, so the refused load and the accepted one each leave a
  // recognisable result.
  fresh.m_xCurrentLevelProgress.m_nSavedCheckpointCRC = 0x9999;
  // Cut one word short: refused, the level progress as it was.
  char* in = buffer.data();
  EXPECT_EQ(fresh.LoadCheckpointInfo(&in, buffer.data() + checkpointBytes - 4), 0);
  EXPECT_EQ(fresh.m_xCurrentLevelProgress.m_nSavedCheckpointCRC, 0x9999u);
  EXPECT_STREQ(fresh.m_xCurrentLevelProgress.m_szSavedTransitionName, "");
  // Uses the same cursor again, so the refused call must have left it at the start of the block.
  ASSERT_EQ(fresh.LoadCheckpointInfo(&in, buffer.data() + checkpointBytes), 1);
  EXPECT_EQ(in, buffer.data() + checkpointBytes);
  const CLevelProgress& got = fresh.m_xCurrentLevelProgress;
  EXPECT_STREQ(got.m_szSavedNextWorldName, "levelb");
  EXPECT_STREQ(got.m_szSavedTransitionName, "transab");
  EXPECT_EQ(got.m_eSavedTransitionType, 3);
  EXPECT_STREQ(got.m_szLoadingTransitionName, "Generic Loading Transworld");
  EXPECT_EQ(got.m_eLoadingTransitionType, 2);
  EXPECT_EQ(got.m_nSavedCheckpointCRC, 0u) << "no checkpoint manager: the checkpoint is written as none";
  EXPECT_EQ(got.m_fSavedTime, 0.0f);

  // The level block after it: the checkpoint again, then the level's pickups.
  char* level = buffer.data() + checkpointBytes;
  ASSERT_EQ(fresh.LoadLevelProgressStatus(&level, levelEnd), 1);
  EXPECT_EQ(level, levelEnd);
  for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t) EXPECT_EQ(got.m_anPickupsCollected[t], 10 + t) << t;
  // Bit 5 was cleared before writing; its neighbour shows that the rest of the byte survived.
  EXPECT_FALSE(got.m_axLevelPickupsCollected[EPSEPICKUP_TYPE_FUELCAN].IsBitSet(5));
  EXPECT_TRUE(got.m_axLevelPickupsCollected[EPSEPICKUP_TYPE_FUELCAN].IsBitSet(4));
  g_globalData.m_uFlags.boLoadedSaveGame = 0;
}

TEST_F(Slot, ResettingTheZCountZeroesOnlyTheLevelsGiantZs) {
  CLevelProgress& l = progress->m_xCurrentLevelProgress;
  for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t) l.m_anPickupsCollected[t] = 7;
  progress->ResetLevelZCountToZero();
  for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t)
    EXPECT_EQ(l.m_anPickupsCollected[t], t == EPSEPICKUP_TYPE_GIANT_Z_PICKUP ? 0 : 7) << t;
}

TEST_F(Slot, AnInGameSaveTakesTheCheckpointInStoryModeAndTheLevelsPickupsInFreeMode) {
  FillLevelProgress(progress->m_xCurrentLevelProgress);
  g_globalData.m_uFlags.boLoadedSaveGame = 1;
  // Story mode: the checkpoint snapshot becomes the slot's, its progress block written afresh, and
  // the level's transition becomes the story-mode position.
  g_globalData.m_uFlags.boStoryMode = 1;
  // The factor 7 is odd, so the pattern takes 256 different byte values before it repeats, and
  // bytes copied from a wrong nearby offset would not match.
  for (size_t i = 0; i < sizeof g_savedData; ++i) g_savedData[i] = (char)(i * 7);
  progress->UpdateDataFromInGameSave();
  EXPECT_EQ(memcmp(g_loadedData, g_savedData, 8), 0) << "the checkpoint's header words";
  // Written over the checkpoint's bytes, as in place: padding bytes are left as they were.
  std::vector<char> block(g_savedData + 8, g_savedData + GAME_SNAPSHOT_SIZE);
  char* cursor = block.data();
  // Produces the expected progress block with the game's own writer; the cursor then tells how
  // long it is, and so where the node records begin.
  progress->SaveGameProgressStatus(&cursor);
  EXPECT_EQ(memcmp(g_loadedData + 8, block.data(), (size_t)(cursor - block.data())), 0) << "the progress block";
  const size_t after = 8 + (size_t)(cursor - block.data());
  EXPECT_EQ(memcmp(g_loadedData + after, g_savedData + after, 64), 0) << "the checkpoint's node records";
  EXPECT_STREQ(progress->m_szCurrentStoryModeNextWorldName, "levelb");
  EXPECT_STREQ(progress->m_szCurrentStoryModeTransitionName, "transab");
  EXPECT_STREQ(progress->m_szCurrentStoryModeLoadingTransitionName, "Generic Loading Transworld");
  EXPECT_EQ(progress->m_eCurrentStoryModeTransitionType, 3);
  EXPECT_EQ(progress->m_eCurrentStoryLoadingTransitionType, 2);

  // Free mode: the level's pickups go into its game-wide record; the snapshot is not the checkpoint.
  g_globalData.m_uFlags.boStoryMode = 0;
  // Wiped so that the story-mode copy above can't be taken for the result of the free-mode save.
  memset(g_loadedData, 0, sizeof g_loadedData);
  progress->m_eCurrentLevelID = 3;
  progress->m_szCurrentStoryModeNextWorldName[0] = 0;
  progress->UpdateDataFromInGameSave();
  // The level ID picks the record: bit 5 is cleared for level 3 and stays set for level 2.
  EXPECT_FALSE(progress->m_axSavedPickupsCollected[EPSEPICKUP_TYPE_FUELCAN][3].IsBitSet(5));
  EXPECT_TRUE(progress->m_axSavedPickupsCollected[EPSEPICKUP_TYPE_FUELCAN][2].IsBitSet(5));
  EXPECT_NE(memcmp(g_loadedData, g_savedData, 8), 0);
  EXPECT_STREQ(progress->m_szCurrentStoryModeNextWorldName, "") << "no story-mode position in free mode";
  g_globalData.m_uFlags.boLoadedSaveGame = 0;
}
