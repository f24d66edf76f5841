// The progress block of level snapshots and the memory-card save slot (see CGameProgress.h).
#include <string.h>

#include "CGameOptions.h"
#include "CGameProgress.h"
#include "CGameMode_World.h"
#include "CGlobalData.h"
#include "LevelObjects/CTriggerBoxCheckpoint.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "UtilSaveStream.h"
#include "bKernel/debug.h"

static const int kNameField = saveslot::kNameBytes;
// Limits for options read from a slot: ReadDataFromSave clamps volumes to 0..255 and screen
// offsets to -50..50, so a stored volume of 300 is taken as 255 and an offset of -80 as -50.
static const int kMaxVolume = 255;
static const int kMaxScreenOffset = 50;

// Decides the form of the progress block in SaveGameProgressDataToSave: a mode listed here gives
// the short block, any other mode the whole one.
static bool IsFreeMode(ELoadSaveMode mode) {
  return mode == ELOADSAVEMODE_FREEMODE || mode == ELOADSAVEMODE_FREEMODETRANSITION ||
         mode == ELOADSAVEMODE_FREEMODEMINIGAMETRANSITION || mode == ELOADSAVEMODE_FREEMODEENDGAME ||
         mode == ELOADSAVEMODE_FREEMODEENDLEVEL;
}

static ELoadSaveMode CurrentLoadSaveMode() {
  // Without a manager the result is ELOADSAVEMODE_NOOF, which IsFreeMode does not count as free,
  // so the whole progress block is then written.
  return g_globalData.m_pxLoadSaveManager ? g_globalData.m_pxLoadSaveManager->m_eCurrentMode : ELOADSAVEMODE_NOOF;
}

// The bit count goes first and the bytes follow only when it is not 0; an empty block is thus a
// single word. CProgressReader::Bits reads the same layout, so the two have to change together.
static void WriteBitBlock(char** cursor, const FP_CBitBlock& block) {
  UtilWriteInt(cursor, (int)block.m_numBits);
  if (block.m_numBits) UtilWriteBytes(cursor, (const char*)block.m_data, (int)block.m_numBytes);
}

// --- Writing ---

int CGameProgress::WriteProgressBlock(char** cursor, bool shortBlock) {
  char* start = *cursor;
  // Level is the outer loop and pickup type the inner one. The stream holds no tags, so
  // ParseProgressBlock has to walk the blocks in exactly this order; swapping the loops would make
  // old data read into the wrong blocks.
  for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level)
    for (int type = 0; type < GAME_NOOF_PICKUP_TYPES; ++type) WriteBitBlock(cursor, m_axSavedPickupsCollected[type][level]);
  UtilWriteInt(cursor, m_nNumTobbleSleepySeedsCollected);
  UtilWriteInt(cursor, m_nNumNimbrelSleepySeedsCollected);
  // The short block ends here, and what already lies behind it in the target buffer is left as it
  // stands. That remainder lines up only while the part above takes the same number of bytes as
  // the one it overwrites.
  if (shortBlock) return (int)(*cursor - start);

  SaveLevelProgressStatus(cursor);
  for (int g = 0; g < GAME_NOOF_OBJECTIVE_GROUPS; ++g) {
    WriteBitBlock(cursor, m_axObjectivesCompleted[g]);
    UtilWriteInt(cursor, m_anObjectiveCount[g]);
    UtilWriteInt(cursor, m_anObjectiveNumCollected[g]);
  }
  UtilWriteUint32(cursor, m_unCurrentObjectiveTextCRC);
  // Only the backup flags are stored. ParseProgressBlock copies them into both m_boLevelsComplete
  // and the backup, so a level marked complete without its backup flag is not complete after a
  // load.
  for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level) UtilWriteInt(cursor, m_boLevelsCompleteBackup[level]);
  return (int)(*cursor - start);
}

void CGameProgress::SaveCheckpointInfo(char** cursor) {
  // The level's checkpoints by node-name CRC (0 where absent; the primary only with a current one),
  // then the spline position to restart from.
  CLevelProgress& l = m_xCurrentLevelProgress;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const CCheckpointManager* m = level ? level->m_pxCheckpointManager : nullptr;
  auto name = [](const CFWorldNode* node) { return node ? (int)node->crc : 0; };
  const CFWorldNode* current = m ? m->m_pxCurrentCheckpoint : nullptr;
  UtilWriteInt(cursor, name(current));
  // The primary checkpoint depends on the current one: with no current checkpoint it is written as
  // 0 even if the manager still holds a primary.
  UtilWriteInt(cursor, current ? name(m->m_pxPrimaryCheckpoint) : 0);
  UtilWriteInt(cursor, m ? name(m->m_pxCurrentSplineCheckpoint) : 0);
  UtilWriteInt(cursor, m ? name(m->m_pxPreviousSplineCheckpoint) : 0);
  UtilWriteInt(cursor, m ? name(m->m_pxCurrentRoom) : 0);
  UtilWriteFloat(cursor, m ? m->m_fCurrentTimeCheckpoint : 0.0f);
  UtilWriteFloat(cursor, m ? m->m_fCurrentSpeedCheckpoint : 0.0f);
  UtilWriteFloat(cursor, m ? m->m_fCurrentDirection : 0.0f);
  // Saving also updates the level progress here. A transition world supplies fresh names and type;
  // without one they are cleared, unless a loaded save game is in progress, in which case the
  // values read from the save are kept and written out again.
  if (CGameMode_TransitionWorld* transition = g_globalData.m_pxTransitionWorld) {
    UtilCopyNameField(l.m_szSavedNextWorldName, kNameField, transition->m_sNextWorld, kNameField);
    UtilCopyNameField(l.m_szSavedTransitionName, kNameField, transition->worldName, (int)sizeof transition->worldName);
    l.m_eSavedTransitionType = transition->m_eTransitionType;
  } else if (!g_globalData.m_uFlags.boLoadedSaveGame) {
    memset(l.m_szSavedNextWorldName, 0, sizeof l.m_szSavedNextWorldName);
    memset(l.m_szSavedTransitionName, 0, sizeof l.m_szSavedTransitionName);
    l.m_eSavedTransitionType = 0;
  }
  UtilWriteString(cursor, l.m_szSavedNextWorldName, kNameField);
  UtilWriteString(cursor, l.m_szSavedTransitionName, kNameField);
  UtilWriteInt(cursor, l.m_eSavedTransitionType);
  UtilWriteString(cursor, l.m_szLoadingTransitionName, kNameField);
  UtilWriteInt(cursor, l.m_eLoadingTransitionType);
}

void CGameProgress::SaveLevelProgressStatus(char** cursor) {
  // The checkpoint information has to come first, as ParseLevelProgressStatus starts with
  // ParseCheckpointInfo. This call also refreshes the saved transition fields, which
  // UpdateDataFromInGameSave copies afterwards.
  SaveCheckpointInfo(cursor);
  CLevelProgress& l = m_xCurrentLevelProgress;
  for (int type = 0; type < GAME_NOOF_PICKUP_TYPES; ++type) {
    UtilWriteInt(cursor, l.m_anPickupsCollected[type]);
    WriteBitBlock(cursor, l.m_axLevelPickupsCollected[type]);
  }
  UtilWriteUint32(cursor, 0);  // the first player's room: no player yet
  // The seeds the level's locator has counted; without a locator the values restored last are kept.
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const CSleepySeedLocator* locator = level ? level->m_pxSleepySeedLocator : nullptr;
  // Tobble comes before Nimbrel, as in the game-wide counts. Both values are plain ints, so a swap
  // against the reader would go unnoticed by its checks.
  UtilWriteInt(cursor, locator ? locator->m_nNumTobbleSeedsCollected : m_nTobbleSleepySeedRestoreValue);
  UtilWriteInt(cursor, locator ? locator->m_nNumNimbrelSeedsCollected : m_nNimbrelSleepySeedRestoreValue);
}

void CGameProgress::SaveGameProgressStatus(char** cursor) {
  // Level snapshots always carry the whole block, in every mode, so that a checkpoint reads back
  // what it wrote.
  WriteProgressBlock(cursor, false);
}

// --- Reading, with every count checked against the data ---

struct CProgressReader {
  char** cursor;
  const char* end;
  // Once false it stays false: Room then refuses every further read, the getters return 0 and the
  // cursor stops. The parsers can therefore read a whole part and test ok once at the end, as long
  // as they use no value before that test.
  bool ok = true;
  // Room for n bytes after aligning (aligned) or at the cursor.
  bool Room(int n, bool aligned) {
    if (!ok) return false;
    char* at = *cursor;
    if (aligned) at += (4 - ((unsigned long)at & 3)) & 3;
    // Aligning can move the position past end, so that is tested before the subtraction. With end
    // at offset 10 and the cursor at 9, an aligned read starts at 12 and is refused.
    if (at > end || end - at < n) ok = false;
    return ok;
  }
  int Int() {
    int v = 0;
    if (Room(4, true)) UtilReadInt(cursor, &v);
    return v;
  }
  unsigned int Uint() {
    unsigned int v = 0;
    if (Room(4, true)) UtilReadUint32(cursor, &v);
    return v;
  }
  float Float() {
    float v = 0.0f;
    if (Room(4, true)) UtilReadFloat(cursor, &v);
    return v;
  }
  void Name(char* out, bool apply) {
    // The name is read into a local field even when it is not wanted, so that the cursor advances
    // the same way in the dry run and in the real one. The copy takes the full field, which may
    // have no terminator.
    char field[saveslot::kNameBytes];
    if (!Room(saveslot::kNameBytes, false)) return;
    UtilReadString(cursor, field, saveslot::kNameBytes);
    if (apply) memcpy(out, field, sizeof field);
  }
  // A stored bit block: its count must fit the block's capacity and its bytes the data.
  void Bits(FP_CBitBlock& block, int capacity, bool apply) {
    const int bits = Int();
    if (!ok) return;
    // The capacity test comes before the size calculation, so a negative or huge count never
    // reaches the arithmetic or Init.
    if (bits < 0 || bits > capacity) {
      ok = false;
      return;
    }
    // Rounds bits up to bytes: 8 bits give 7 / 8 + 1 = 1 byte and 9 bits give 2. In the stream the
    // bytes are padded to a word, so both cases take 4 bytes.
    const int bytes = bits ? (bits - 1) / 8 + 1 : 0;
    if (bytes && !Room((bytes + 3) & ~3, false)) return;
    // The dry run leaves the block alone and steps over the padded bytes. It has to end where
    // UtilReadBytes leaves the cursor, otherwise the two passes would check and read different
    // data.
    if (!apply) {
      *cursor += (bytes + 3) & ~3;
      return;
    }
    // The block takes the stored bit count, which may be smaller than the capacity. DataChanged
    // follows because the bytes are written straight into m_data, past the block's own methods.
    block.Init((unsigned int)bits, nullptr);
    if (bytes) UtilReadBytes(cursor, (char*)block.m_data, bytes);
    block.DataChanged();
  }
};

int CGameProgress::ParseCheckpointInfo(CProgressReader& r, bool apply) {
  CLevelProgress& l = m_xCurrentLevelProgress;
  // Numbers are held in locals and stored only after the final ok test, while names are copied as
  // they are read. With apply set, this is meant to run only over data that a dry run has
  // accepted.
  unsigned int crcs[5];
  for (unsigned int& c : crcs) c = r.Uint();
  float floats[3];
  for (float& f : floats) f = r.Float();
  // The names are taken only once the whole block is known sound (apply).
  r.Name(l.m_szSavedNextWorldName, apply);
  r.Name(l.m_szSavedTransitionName, apply);
  const int transitionType = r.Int();
  r.Name(l.m_szLoadingTransitionName, apply);
  const int loadingType = r.Int();
  if (!r.ok || !apply) return r.ok;
  l.m_nSavedCheckpointCRC = crcs[0];
  l.m_nSavedPrimaryCheckpointCRC = crcs[1];
  l.m_nSavedSplineCheckpointCRC = crcs[2];
  l.m_nPreviousSplineCheckpointCRC = crcs[3];
  l.m_nSavedSplineRoomCRC = crcs[4];
  l.m_fSavedTime = floats[0];
  l.m_fSavedSpeed = floats[1];
  l.m_fSavedDirection = floats[2];
  l.m_eSavedTransitionType = transitionType;
  l.m_eLoadingTransitionType = loadingType;
  return 1;
}

int CGameProgress::ParseLevelProgressStatus(CProgressReader& r, bool apply) {
  CLevelProgress& l = m_xCurrentLevelProgress;
  // The result can be ignored, because a failure stays in r.ok, which is tested further down
  // before the plain values are stored.
  ParseCheckpointInfo(r, apply);
  int collected[GAME_NOOF_PICKUP_TYPES];
  for (int type = 0; type < GAME_NOOF_PICKUP_TYPES; ++type) {
    collected[type] = r.Int();
    r.Bits(l.m_axLevelPickupsCollected[type], g_anPickupMaximums[type], apply);
  }
  const unsigned int room = r.Uint();
  // The initialisers of one declaration run from left to right, so Tobble is read first, matching
  // the writer. Passing both reads as arguments of a single call would lose that guarantee.
  const int tobbleRestore = r.Int(), nimbrelRestore = r.Int();
  if (!r.ok || !apply) return r.ok;
  memcpy(l.m_anPickupsCollected, collected, sizeof collected);
  g_globalData.m_unLoadedStartingRoomCrc = room;
  m_nTobbleSleepySeedRestoreValue = tobbleRestore;
  m_nNimbrelSleepySeedRestoreValue = nimbrelRestore;
  // The locator is refreshed last, when the pickup blocks and both restore values already hold the
  // loaded state.
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel)
    if (level->m_pxSleepySeedLocator) level->m_pxSleepySeedLocator->RefreshSleepySeeds();
  return 1;
}

int CGameProgress::ParseProgressBlock(char** cursor, const char* end, bool apply) {
  CProgressReader r{cursor, end};
  // Each count is checked against the maximum of its pickup type, so a block that has slipped out
  // of step with the data is usually refused here instead of being taken as pickups.
  for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level)
    for (int type = 0; type < GAME_NOOF_PICKUP_TYPES; ++type)
      r.Bits(m_axSavedPickupsCollected[type][level], g_anPickupMaximums[type], apply);
  const int tobble = r.Int(), nimbrel = r.Int();
  if (apply && r.ok) {
    m_nNumTobbleSleepySeedsCollected = tobble;
    m_nNumNimbrelSleepySeedsCollected = nimbrel;
  }
  ParseLevelProgressStatus(r, apply);
  // Counts, collected numbers and completion flags wait in locals until the entire block has been
  // read, whereas the bit blocks are filled on the way when apply is set.
  int counts[GAME_NOOF_OBJECTIVE_GROUPS], numCollected[GAME_NOOF_OBJECTIVE_GROUPS];
  for (int g = 0; g < GAME_NOOF_OBJECTIVE_GROUPS; ++g) {
    r.Bits(m_axObjectivesCompleted[g], GAME_OBJECTIVE_GROUP_BITS, apply);
    counts[g] = r.Int();
    numCollected[g] = r.Int();
    // A group registers at most as many objectives as its block has bits.
    if (counts[g] < 0 || counts[g] > GAME_OBJECTIVE_GROUP_BITS) r.ok = false;
  }
  const unsigned int objectiveText = r.Uint();
  int complete[GAME_NOOF_LEVEL_REFERENCES];
  for (int& c : complete) c = r.Int();
  if (!r.ok || !apply) return r.ok;

  for (int g = 0; g < GAME_NOOF_OBJECTIVE_GROUPS; ++g) {
    m_anObjectiveCount[g] = counts[g];
    m_anObjectiveNumCollected[g] = numCollected[g];
  }
  m_unCurrentObjectiveTextCRC = objectiveText;
  for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level)
    m_boLevelsComplete[level] = m_boLevelsCompleteBackup[level] = complete[level];
  return 1;
}

// A dry run of the part first, so that a malformed part changes nothing; then the part taken.
int CGameProgress::ReadPart(int (CGameProgress::*parse)(CProgressReader&, bool), char** cursor, const char* end) {
  // The dry run moves a copy of the cursor, so after a failure the caller's cursor still stands at
  // the start of the part. Only the second pass advances it.
  char* probe = *cursor;
  CProgressReader dry{&probe, end};
  if (!(this->*parse)(dry, false)) return 0;
  CProgressReader r{cursor, end};
  return (this->*parse)(r, true);
}

int CGameProgress::LoadCheckpointInfo(char** cursor, const char* end) {
  return ReadPart(&CGameProgress::ParseCheckpointInfo, cursor, end);
}

int CGameProgress::LoadLevelProgressStatus(char** cursor, const char* end) {
  return ReadPart(&CGameProgress::ParseLevelProgressStatus, cursor, end);
}

int CGameProgress::LoadGameProgressStatus(char** cursor, const char* end) {
  // A dry run first, so that a malformed block changes nothing.
  char* probe = *cursor;
  if (!ParseProgressBlock(&probe, end, false)) {
    bkPrintf("CGameProgress::LoadGameProgressStatus: the progress block is malformed, refused\n");
    return 0;
  }
  return ParseProgressBlock(cursor, end, true);
}

// --- Level snapshots ---

void CGameProgress::SaveLevelStatus(int boPrimarySave) {
  char* start = g_savedTemporaryData;
  char* cursor = start + 8;
  char* c = start + 4;
  // A snapshot starts with two words: its size in bytes, including these 8, and a word set to 0
  // that the loaders step over. The size is not known yet and is filled in at the end.
  UtilWriteInt(&c, 0);
  SaveGameProgressStatus(&cursor);
  // Node writers find the stream through this global. It points to a local variable, so it has to
  // be cleared again before the method returns.
  g_ppSaveDataPos = &cursor;
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel)
    for (int i = 0; i < level->noofSectors; ++i)
      if (!SaveSectorNodeData(level->sectors[i], GAME_SNAPSHOT_SIZE)) break;
  g_ppSaveDataPos = nullptr;
  // The size must be a multiple of 4, since LoadLevelStatus and ValidateSaveSlot refuse anything
  // else. If a sector stopped early, the size covers the records written so far.
  UtilEnsureDataAlignment(&cursor);
  c = start;
  UtilWriteInt(&c, (int)(cursor - start));
  // Only GAME_SNAPSHOT_SIZE bytes are copied, as the checkpoint copy has no guard area behind it.
  if (boPrimarySave) memcpy(g_savedData, g_savedTemporaryData, GAME_SNAPSHOT_SIZE);
}

int CGameProgress::LoadLevelStatus(int boPrimarySave) {
  // Loading the checkpoint replaces the working buffer, so an unprimary snapshot held there is
  // lost. The rest of the method reads from the working buffer in both cases.
  if (boPrimarySave) memcpy(g_savedTemporaryData, g_savedData, GAME_SNAPSHOT_SIZE);
  char* start = g_savedTemporaryData;
  char* cursor = start;
  unsigned int used;
  UtilReadUint32(&cursor, &used);
  if (used == 0) return 1;
  // The size has to cover the two header words, fit the buffer and be whole words: 4 is too small,
  // and 1026 is refused because it leaves 2 after division by 4.
  if (used < 8 || used > GAME_SNAPSHOT_SIZE || (used & 3)) {
    bkPrintf("CGameProgress::LoadLevelStatus: snapshot size %u is out of range, nothing restored\n", used);
    return 0;
  }
  const char* end = start + used;
  cursor = start + 8;
  if (!LoadGameProgressStatus(&cursor, end)) return 0;
  UtilEnsureDataAlignment(&cursor);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // This comes before the node records are read, so that whatever state a record restores is
  // applied on top of it and not overwritten by it.
  if (level && level->m_pxPickupManager) level->m_pxPickupManager->EnableAllPickups();
  g_ppSaveDataPos = &cursor;
  int ok = 1;
  while (cursor < end) {
    if (end - cursor < 8) {
      ok = 0;
      break;
    }
    char* head = cursor;
    unsigned int size, crc;
    UtilReadUint32(&head, &size);
    UtilReadUint32(&head, &crc);
    if (crc == 0) break;
    // A minimum of 8, the size of the record head, also guarantees that the loop moves on. With 40
    // bytes left, a size of 44 is refused and 40 is accepted as the last record.
    if (size < 8 || (size & 3) || size > (unsigned int)(end - cursor)) {
      bkPrintf("CGameProgress::LoadLevelStatus: node record of size %u does not fit, the rest is skipped\n", size);
      ok = 0;
      break;
    }
    char* next = cursor + size;
    // Nodes only: a record whose CRC names a sector is not read into the sector.
    if (CFWorldNode* node = level ? level->FindNodeByCrc(crc, nullptr, 1) : nullptr) {
      // The node reads through g_ppSaveDataPos, which refers to this cursor, so it is moved past
      // the size and CRC first. The record end is published only for the duration of this one
      // node's read.
      cursor = head;
      g_pSaveDataRecordEnd = next;
      LoadNodeStatus(node);
      g_pSaveDataRecordEnd = nullptr;
    }
    // The record's size, checked above, says where the next one starts, whatever the node read.
    cursor = next;
  }
  g_ppSaveDataPos = nullptr;
  // What was restored stands even when the rest of the snapshot was refused.
  ResetConditionChecks();
  if (level && level->m_pxProjectileManager) level->m_pxProjectileManager->DestroyAllProjectiles();
  return ok;
}

void CGameProgress::UpdateFreeModeData(const CGameSaveSlot* slot) {
  // The slot serves only as a condition here; nothing is read from it or written to it.
  if (!slot || !g_globalData.m_pxCurrentLevel) return;
  CopySingleLevelPickupStatusToGameProgress(EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE, m_eCurrentLevelID);
  CopySingleLevelPickupStatusToGameProgress(EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL, m_eCurrentLevelID);
}

void CGameProgress::RestoreStoryModeDataAfterFreeModeExit(const CGameSaveSlot* slot) {
  if (!slot) return;
  CLevelProgress& l = m_xCurrentLevelProgress;
  // The fields are read in the order in which WriteCommonDataToSave writes them, starting at the
  // transition name, so a change to that order has to be made here too.
  char* c = (char*)slot->m_abData + saveslot::kStoryTransitionName;
  UtilReadString(&c, l.m_szSavedTransitionName, kNameField);
  UtilReadString(&c, l.m_szSavedNextWorldName, kNameField);
  UtilReadInt(&c, &l.m_eSavedTransitionType);
  UtilReadString(&c, l.m_szLoadingTransitionName, kNameField);
}

void CGameProgress::RestoreSaveDataToCheckpoint() { memcpy(g_savedData, g_loadedData, sizeof g_savedData); }

// --- The save slot ---

static unsigned int Word(const unsigned char* p) {
  // Puts a word together from its bytes, highest first, whatever the alignment: 00 00 01 2C gives
  // 300.
  return ((unsigned int)p[0] << 24) | ((unsigned int)p[1] << 16) | ((unsigned int)p[2] << 8) | p[3];
}

int CGameProgress::ValidateSaveSlot(const CGameSaveSlot* slot, int slotSize) {
  if (!slot || slotSize != saveslot::kSize) {
    bkPrintf("CGameProgress: a save slot of %d bytes is not %d bytes, refused\n", slotSize, saveslot::kSize);
    return 0;
  }
  const unsigned char* d = slot->m_abData;
  const int version = (int)Word(d + saveslot::kVersion);
  if (version != GAME_SAVE_VERSION) {
    bkPrintf("CGameProgress: save version %d is not %d, refused\n", version, GAME_SAVE_VERSION);
    return 0;
  }
  const unsigned int mode = Word(d + saveslot::kSaveMode), level = Word(d + saveslot::kLevelID);
  // Both values are unsigned, so a stored -1 becomes 4294967295 and fails the same upper-limit
  // test. The level has to be in range because it is kept as m_eCurrentLevelID.
  if (mode >= ELOADSAVEMODE_NOOF || level >= GAME_NOOF_LEVEL_REFERENCES) {
    bkPrintf("CGameProgress: save mode %u or level %u out of range, refused\n", mode, level);
    return 0;
  }
  const unsigned char* snapshot = d + saveslot::kNodeData;
  const unsigned int used = Word(snapshot);
  // An empty snapshot is sound. A slot fresh from InitGameSaveSlot has this form, and
  // ReadDataFromSave then leaves the progress block's values as they are.
  if (used == 0) return 1;
  if (used < 8 || used > GAME_SNAPSHOT_SIZE || (used & 3)) {
    bkPrintf("CGameProgress: snapshot size %u is not a multiple of 4 between 8 and %d, refused\n", used,
             GAME_SNAPSHOT_SIZE);
    return 0;
  }
  // The progress block, walked without taking anything from it.
  char* cursor = (char*)snapshot + 8;
  const char* end = (const char*)snapshot + used;
  if (!ParseProgressBlock(&cursor, end, false)) {
    bkPrintf("CGameProgress: the progress block of the save is malformed, refused\n");
    return 0;
  }
  UtilEnsureDataAlignment(&cursor);
  // The same walk over the records as in LoadLevelStatus, but without looking up nodes. One bad
  // record refuses the entire slot here, while there the records before it stay restored.
  while (cursor < end) {
    if (end - cursor < 8) {
      bkPrintf("CGameProgress: a node record runs past the snapshot, refused\n");
      return 0;
    }
    const unsigned int size = Word((const unsigned char*)cursor), crc = Word((const unsigned char*)cursor + 4);
    if (crc == 0) break;
    if (size < 8 || (size & 3) || size > (unsigned int)(end - cursor)) {
      bkPrintf("CGameProgress: node record of size %u does not fit the snapshot, refused\n", size);
      return 0;
    }
    cursor += size;
  }
  return 1;
}

void CGameProgress::InitGameSaveSlot(CGameSaveSlot* slot) {
  // Clearing everything first leaves the snapshot size, the unlockables and the names at 0, so
  // only the fields that need other values are written below.
  memset(slot->m_abData, 0, sizeof slot->m_abData);
  char* c = (char*)slot->m_abData + saveslot::kVersion;
  UtilWriteInt(&c, GAME_SAVE_VERSION);
  // No new seek is needed, because the save mode directly follows the version, as it does in
  // WriteCommonDataToSave.
  UtilWriteInt(&c, ELOADSAVEMODE_INGAME);
  _TBClock now;
  memset(&now, 0, sizeof now);
  bkReadClock(&now);
  c = (char*)slot->m_abData + saveslot::kSaveTime;
  UtilWriteBytes(&c, (const char*)&now, (int)sizeof now);
  CGameOptionsData options;
  memset(&options, 0, sizeof options);
  if (g_globalData.m_pxGameOptions) options = g_globalData.m_pxGameOptions->m_xDefaultOptions;
  c = (char*)slot->m_abData + saveslot::kOptions;
  UtilWriteInt(&c, options.m_nMusicVolume);
  UtilWriteInt(&c, options.m_nSFXVolume);
  UtilWriteInt(&c, options.m_nSpeechVolume);
  UtilWriteInt(&c, options.m_nScreenX);
  UtilWriteInt(&c, options.m_nScreenY);
  UtilWriteUint32(&c, options.m_uOptionsFlags.allFlags);
}

void CGameProgress::SaveGameProgressDataToSave() {
  // The two header words stay as they are. The block is laid over the one already in the snapshot
  // and the node records behind it are not moved, so they are found again only if the new block
  // has the old one's length.
  char* cursor = g_loadedData + 8;
  WriteProgressBlock(&cursor, IsFreeMode(CurrentLoadSaveMode()));
}

int CGameProgress::LoadGameProgressDataFromSave() {
  char* cursor = g_loadedData;
  unsigned int used;
  UtilReadUint32(&cursor, &used);
  if (used == 0) return 1;
  if (used < 8 || used > GAME_SNAPSHOT_SIZE) return 0;
  cursor = g_loadedData + 8;
  return LoadGameProgressStatus(&cursor, g_loadedData + used);
}

void CGameProgress::UpdateDataFromInGameSave() {
  CLevelProgress& l = m_xCurrentLevelProgress;
  if (g_globalData.m_uFlags.boStoryMode) {
    // The checkpoint has to be copied before the progress block is written, or it would overwrite
    // the newer block with the one from the time of the checkpoint.
    memcpy(g_loadedData, g_savedData, sizeof g_loadedData);
    if (g_globalData.m_pxLoadSaveManager) m_eSavedLoadMode = g_globalData.m_pxLoadSaveManager->m_eCurrentMode;
    if (g_globalData.m_pxCurrentLevel) {
      UtilCopyNameField(l.m_szLevelName, kNameField, g_globalData.m_pxCurrentLevel->worldName,
                        (int)sizeof g_globalData.m_pxCurrentLevel->worldName);
      memcpy(l.m_szTempLevelName, l.m_szLevelName, sizeof l.m_szTempLevelName);
    }
  } else {
    CopyLevelPickupStatusToGameProgress(m_eCurrentLevelID);
  }
  SaveGameProgressDataToSave();
  // This has to follow the write above: in its whole form the block passes through
  // SaveCheckpointInfo, which brings the saved transition names and type up to date. Copied
  // earlier, they could be those of the previous save.
  if (g_globalData.m_uFlags.boStoryMode) {
    memcpy(m_szCurrentStoryModeNextWorldName, l.m_szSavedNextWorldName, kNameField);
    memcpy(m_szCurrentStoryModeTransitionName, l.m_szSavedTransitionName, kNameField);
    memcpy(m_szCurrentStoryModeLoadingTransitionName, l.m_szLoadingTransitionName, kNameField);
    m_eCurrentStoryModeTransitionType = l.m_eSavedTransitionType;
    m_eCurrentStoryLoadingTransitionType = l.m_eLoadingTransitionType;
  }
}

void CGameProgress::WriteCommonDataToSave(CGameSaveSlot* slot, ELoadSaveMode mode) {
  CLevelProgress& l = m_xCurrentLevelProgress;
  // For the options and shop modes g_loadedData is not refreshed, so the slot gets back the
  // snapshot that was already there, together with the current common fields. The update comes
  // first because it can change m_eSavedLoadMode and the names written below.
  if (mode != ELOADSAVEMODE_OPTIONS && mode != ELOADSAVEMODE_INSHOP) UpdateDataFromInGameSave();
  char* c = (char*)slot->m_abData;
  UtilWriteInt(&c, 1);
  UtilWriteInt(&c, m_boGameCompleted);
  _TBClock now;
  memset(&now, 0, sizeof now);
  bkReadClock(&now);
  m_xSaveTime = now;
  UtilWriteBytes(&c, (const char*)&now, (int)sizeof now);
  UtilWriteInt(&c, GAME_SAVE_VERSION);
  UtilWriteInt(&c, m_eSavedLoadMode);
  UtilWriteInt(&c, m_eCurrentLevelID);
  UtilWriteString(&c, l.m_szLevelName, kNameField);
  m_nSavedTotalZsCollected = m_nTotalZsCollected;
  UtilWriteInt(&c, m_nTotalZsCollected);
  UtilWriteString(&c, m_szCurrentStoryModeTransitionName, kNameField);
  UtilWriteString(&c, m_szCurrentStoryModeNextWorldName, kNameField);
  UtilWriteInt(&c, m_eCurrentStoryModeTransitionType);
  UtilWriteString(&c, m_szCurrentStoryModeLoadingTransitionName, kNameField);
  UtilWriteInt(&c, m_eCurrentStoryLoadingTransitionType);
  for (const CBonusItemsSelected& s : m_axBonusItemSelections) {
    // The selection is written as twelve consecutive ints starting at its first member. The
    // static_assert on 48 bytes in the header guards this; a new member changes the slot layout
    // and this count.
    const int* words = &s.boCharacterModelSelected;
    for (int i = 0; i < 12; ++i) UtilWriteInt(&c, words[i]);
  }
  // There is no seek before this copy: the fields above have to bring c exactly to kNodeData,
  // where ValidateSaveSlot looks for the snapshot. Adding or widening a field without adapting the
  // offsets would break that.
  memcpy(c, g_loadedData, sizeof g_loadedData);
  c = (char*)slot->m_abData + saveslot::kUnlockables;
  // The area is cleared up to the options first, so that bytes beyond the unlockables' own size
  // are 0 and not left over from an earlier use of the slot.
  memset(c, 0, saveslot::kOptions - saveslot::kUnlockables);
  UtilWriteBytes(&c, (const char*)m_xUnlockables.m_data, (int)m_xUnlockables.m_numBytes);
  CGameOptionsData options;
  memset(&options, 0, sizeof options);
  if (g_globalData.m_pxGameOptions) options = g_globalData.m_pxGameOptions->m_xCurrentOptions;
  c = (char*)slot->m_abData + saveslot::kOptions;
  UtilWriteInt(&c, options.m_nMusicVolume);
  UtilWriteInt(&c, options.m_nSFXVolume);
  UtilWriteInt(&c, options.m_nSpeechVolume);
  UtilWriteInt(&c, options.m_nScreenX);
  UtilWriteInt(&c, options.m_nScreenY);
  UtilWriteUint32(&c, options.m_uOptionsFlags.allFlags);
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int CGameProgress::ReadDataFromSave(const CGameSaveSlot* slot, int slotSize) {
  // Nothing is taken before the slot has passed. A slot of the right size with another version
  // leaves that version in m_nSaveVersion, any other refusal leaves -1, and IsSaveValid is false
  // in both cases.
  if (!ValidateSaveSlot(slot, slotSize)) {
    // A slot that is not sound counts as invalid.
    m_nSaveVersion = slot && slotSize == saveslot::kSize && (int)Word(slot->m_abData + saveslot::kVersion) != GAME_SAVE_VERSION
                         ? (int)Word(slot->m_abData + saveslot::kVersion)
                         : -1;
    return 0;
  }
  char* c = (char*)slot->m_abData + saveslot::kOptions;
  if (CGameOptions* options = g_globalData.m_pxGameOptions) {
    CGameOptionsData& o = options->m_xCurrentOptions;
    int v;
    // The comma runs the read before the clamp, so v holds the new value. The six reads follow the
    // order in which the options are written.
    UtilReadInt(&c, &v), o.m_nMusicVolume = Clamp(v, 0, kMaxVolume);
    UtilReadInt(&c, &v), o.m_nSFXVolume = Clamp(v, 0, kMaxVolume);
    UtilReadInt(&c, &v), o.m_nSpeechVolume = Clamp(v, 0, kMaxVolume);
    UtilReadInt(&c, &v), o.m_nScreenX = Clamp(v, -kMaxScreenOffset, kMaxScreenOffset);
    UtilReadInt(&c, &v), o.m_nScreenY = Clamp(v, -kMaxScreenOffset, kMaxScreenOffset);
    UtilReadUint32(&c, &o.m_uOptionsFlags.allFlags);
    // Keeps the top five bits of the word and clears the lower 27, so stray bits in a slot do not
    // reach the flags.
    o.m_uOptionsFlags.allFlags &= 0xF8000000u;  // the other bits are 0
  }
  // The slot stores no bit count for the unlockables, so the length comes from the block itself,
  // which must already have its full size here.
  memcpy(m_xUnlockables.m_data, slot->m_abData + saveslot::kUnlockables, m_xUnlockables.m_numBytes);
  m_xUnlockables.DataChanged();
  c = (char*)slot->m_abData;
  int skip;
  UtilReadInt(&c, &skip);
  UtilReadInt(&c, &m_boGameCompleted);
  // The step has to equal the size of the clock that WriteCommonDataToSave stores, or each field
  // after it would be read from the wrong place.
  c += 8;  // the save time
  UtilReadInt(&c, &m_nSaveVersion);
  int mode, level;
  UtilReadInt(&c, &mode);
  UtilReadInt(&c, &level);
  m_eSavedLoadMode = (ELoadSaveMode)mode;
  m_eCurrentLevelID = level;
  CLevelProgress& l = m_xCurrentLevelProgress;
  UtilReadString(&c, l.m_szLevelName, kNameField);
  memcpy(l.m_szTempLevelName, l.m_szLevelName, kNameField);
  UtilReadInt(&c, &m_nTotalZsCollected);
  m_nSavedTotalZsCollected = m_nTotalZsCollected;
  UtilReadString(&c, m_szCurrentStoryModeTransitionName, kNameField);
  UtilReadString(&c, m_szCurrentStoryModeNextWorldName, kNameField);
  UtilReadInt(&c, &m_eCurrentStoryModeTransitionType);
  UtilReadString(&c, m_szCurrentStoryModeLoadingTransitionName, kNameField);
  UtilReadInt(&c, &m_eCurrentStoryLoadingTransitionType);
  for (CBonusItemsSelected& s : m_axBonusItemSelections) {
    int* words = &s.boCharacterModelSelected;
    for (int i = 0; i < 12; ++i) UtilReadInt(&c, &words[i]);
  }
  memcpy(g_loadedData, c, sizeof g_loadedData);
  // Parses the bytes that ValidateSaveSlot has just walked. They have to be in g_loadedData first,
  // since this call reads from that buffer and not from the slot.
  LoadGameProgressDataFromSave();
  if (g_globalData.m_pxGameOptions) g_globalData.m_pxGameOptions->SetAllOptions();
  return 1;
}
