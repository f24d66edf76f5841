// The player's progress (see the header).
#include "CGameProgress.h"

#include <string.h>

#include <initializer_list>

#include "CGameOptions.h"
#include "FrontEnd/COverlayManager.h"
#include "CGlobalData.h"
#include "LevelObjects/CPropLevelObjectivePickup.h"
#include "LevelObjects/CRefPointObjectiveSpritePickup.h"
#include "LevelObjects/LevelObjectiveSettings.h"
#include "Props/CPropGameObject.h"
#include "UtilSaveStream.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "bKernel/crc.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "bKernel/debug.h"

// Bits per pickup type, indexed by the type. The current level's blocks and the saved blocks are
// both sized from this table, so a changed entry changes both.
const int g_anPickupMaximums[GAME_NOOF_PICKUP_TYPES] = {128, 768, 4, 4, 4, 96, 8, 4, 4, 4, 4, 4};

char g_savedTemporaryData[GAME_SNAPSHOT_SIZE + GAME_SNAPSHOT_GUARD];
char g_savedData[GAME_SNAPSHOT_SIZE];
char g_loadedData[GAME_SNAPSHOT_SIZE];

// The requirement is two below the full count, so a player can miss two seeds of a kind and still
// meet it.
static const int kRequiredSleepySeeds = 25;
static const int kAllSleepySeeds = 27;

// --- Lifetime and resets ---

CGameProgress::CGameProgress() {
  // The values set before the two Init calls belong to the save slot and not to one game:
  // ClearCurrentGameToDefaults runs the same Init calls and leaves these as they are.
  m_nTobbleSleepySeedRestoreValue = m_nNimbrelSleepySeedRestoreValue = 0;
  m_nActiveSlot = 0;
  m_eSavedLoadMode = ELOADSAVEMODE_NOOF;
  memset(&m_xSaveTime, 0, sizeof m_xSaveTime);
  m_nLoadedStartingRoomCrc = 0;
  InitGameProgress();
  InitLevelProgress();
}

CGameProgress::~CGameProgress() {}

// Resets what lasts across levels. It also runs from ClearCurrentGameToDefaults on an object
// already in use, so a new field that must not carry over into the next game has to be reset here.
void CGameProgress::InitGameProgress() {
  memset(m_anBonusCharSelected, 0, sizeof m_anBonusCharSelected);
  for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level) {
    for (int type = 0; type < GAME_NOOF_PICKUP_TYPES; ++type) {
      FP_CBitBlock& block = m_axSavedPickupsCollected[type][level];
      block.Init((unsigned int)g_anPickupMaximums[type], nullptr);
      // A set bit means the pickup is still there to collect. A fresh game therefore starts with
      // the bits set, and SetAllSleepySeedsCollected marks seeds as taken by clearing them.
      block.SetBits(0, (unsigned int)g_anPickupMaximums[type]);
    }
    m_boLevelsComplete[level] = m_boLevelsCompleteBackup[level] = 0;
  }
  // Zeroes the objective counts along with the bits, so ids are handed out from 0 again.
  InitObjectivesArrays();
  InitBonusItemSelection();
  m_unCurrentObjectiveTextCRC = 0;
  m_xObjectiveTestBits.Init(GAME_OBJECTIVE_GROUP_BITS, nullptr);
  m_xUnlockables.Init(EUNLOCKABLE_NOOF, nullptr);
  m_nSaveVersion = -1;
  m_boSleepySeedLocator = 1;
  m_nTotalZsCollected = m_nSavedTotalZsCollected = 0;
  m_nNumNimbrelSleepySeedsCollected = m_nNumTobbleSleepySeedsCollected = 0;
  m_unLastMenuCRC = 0;
  m_boInfiniteHealth = m_boInfiniteFuel = m_boInfiniteTime = 0;
  m_boGameCompleted = 0;
  m_eCurrentLevelID = 0;
  m_szCurrentStoryModeTransitionName[0] = m_szCurrentStoryModeNextWorldName[0] = 0;
  m_szCurrentStoryModeLoadingTransitionName[0] = 0;
  m_eCurrentStoryModeTransitionType = m_eCurrentStoryLoadingTransitionType = 0;
}

// Resets what belongs to the level being played: its pickups, names, checkpoints and saved motion.
// The saved pickup blocks of the levels are not touched.
void CGameProgress::InitLevelProgress() {
  ClearLevelPickupStatusToStartupState();
  CLevelProgress& l = m_xCurrentLevelProgress;
  // The name fields are wiped whole, not just at the first character, because they are fixed-size
  // and a stored name may fill one without a terminator.
  memset(l.m_szLevelName, 0, sizeof l.m_szLevelName);
  memset(l.m_szTempLevelName, 0, sizeof l.m_szTempLevelName);
  memset(l.m_szSavedTransitionName, 0, sizeof l.m_szSavedTransitionName);
  memset(l.m_szSavedNextWorldName, 0, sizeof l.m_szSavedNextWorldName);
  memset(l.m_szLoadingTransitionName, 0, sizeof l.m_szLoadingTransitionName);
  l.m_nSavedCheckpointCRC = l.m_nSavedPrimaryCheckpointCRC = l.m_nSavedSplineCheckpointCRC = 0;
  l.m_nPreviousSplineCheckpointCRC = l.m_nSavedSplineRoomCRC = 0;
  l.m_fSavedTime = l.m_fSavedSpeed = l.m_fSavedDirection = 0.0f;
  l.m_eSavedTransitionType = l.m_eLoadingTransitionType = 0;
}

// The flags drop first, so the game no longer counts as loaded from a save; then both halves of
// the progress go back to their starting state.
void CGameProgress::ClearCurrentGameToDefaults() {
  g_globalData.m_uFlags.boLoadedSaveGame = 0;
  g_globalData.m_uFlags.boSaveGameResident = 0;
  InitGameProgress();
  InitLevelProgress();
}

// --- Objectives ---

int CGameProgress::RegisterObjective(int group) {
  if (group < 0 || group >= GAME_NOOF_OBJECTIVE_GROUPS) return -1;
  // The id is the count before this objective, so a group's ids run from 0 without gaps: the third
  // to register gets 2 and leaves the count at 3. IsObjectiveCompleted relies on that. The ids
  // follow the order of registration, so a changed order gives a node another bit.
  return m_anObjectiveCount[group]++;
}

// The node takes the next id of its class's group; a node without the attributes takes none.
template <class TNode>
static void AddNodeObjective(CGameProgress* progress, TNode* node) {
  const _TFELevelObjectivePSD* objective = LevelObjectiveSettings(node);
  if (!objective) return;
  // A group out of range gives the node the id -1, which NodeObjectiveCollected reads as not
  // collected.
  node->m_nObjectiveID = progress->RegisterObjective(objective->levelObjectiveGroupID);
}

template <class TNode>
static int NodeObjectiveCollected(const FP_CBitBlock* groups, const TNode* node) {
  const _TFELevelObjectivePSD* objective = LevelObjectiveSettings(node);
  if (!objective || !objective->nodeIsLevelObjective) return 0;
  const int group = objective->levelObjectiveGroupID;
  // A negative id has to stop here, as the cast below would turn it into a huge bit index.
  if (group < 0 || group >= GAME_NOOF_OBJECTIVE_GROUPS || node->m_nObjectiveID < 0) return 0;
  return groups[group].GetBit((unsigned int)node->m_nObjectiveID) ? 1 : 0;
}

void CGameProgress::AddObjective(CPropGameObject* object) {
  // Game objects take part only when they handle objectives; the two pickup classes below have no
  // such switch.
  if (object && object->m_boHandlesObjectives) AddNodeObjective(this, object);
}
void CGameProgress::AddObjective(CPropLevelObjectivePickup* pickup) { AddNodeObjective(this, pickup); }
void CGameProgress::AddObjective(CRefPointObjectiveSpritePickup* sprite) { AddNodeObjective(this, sprite); }

int CGameProgress::HasObjectiveNodeBeenCollected(const CPropGameObject* object) const {
  return object && object->m_boHandlesObjectives ? NodeObjectiveCollected(m_axObjectivesCompleted, object) : 0;
}
int CGameProgress::HasObjectiveNodeBeenCollected(const CPropLevelObjectivePickup* pickup) const {
  return NodeObjectiveCollected(m_axObjectivesCompleted, pickup);
}
int CGameProgress::HasObjectiveNodeBeenCollected(const CRefPointObjectiveSpritePickup* sprite) const {
  return NodeObjectiveCollected(m_axObjectivesCompleted, sprite);
}

// Call this once for each objective: setting the bit again changes nothing, but the collected
// count rises with every call, and HaveNumOfObjectiveNodesBeenAchieved reads that count.
void CGameProgress::SetObjectiveCompleted(int group, int id) {
  if (group < 0 || group >= GAME_NOOF_OBJECTIVE_GROUPS) return;
  m_axObjectivesCompleted[group].SetBit((unsigned int)id);
  ++m_anObjectiveNumCollected[group];
  // The completion is already recorded by now, so without an overlay manager only the display is
  // skipped.
  if (g_globalData.m_pxOverlayManager) g_globalData.m_pxOverlayManager->ActivateHUDObjectiveOverlay(group);
}

int CGameProgress::HaveNumOfObjectiveNodesBeenAchieved(int group, int n) const {
  if (group < 0 || group >= GAME_NOOF_OBJECTIVE_GROUPS) return 0;
  // Compares the running count, not the bits. For a valid group, n of 0 or less is met from the
  // start.
  return m_anObjectiveNumCollected[group] >= n;
}

int CGameProgress::IsObjectiveCompleted(int group) {
  if (group < 0 || group >= GAME_NOOF_OBJECTIVE_GROUPS) return 0;
  const int count = m_anObjectiveCount[group];
  const FP_CBitBlock& completed = m_axObjectivesCompleted[group];
  // An objective past the bits the group's block holds can never be completed (its bit is ignored),
  // so such a group is never complete; nor is the comparison read past either block.
  if (count < 0 || (unsigned int)count > completed.m_numBits || (unsigned int)count > m_xObjectiveTestBits.m_numBits)
    return 0;
  // Builds the pattern of a finished group, one set bit for each registered id, and compares that
  // many bits. With 3 registered, bits 0 to 2 must be set; 0 and 2 alone are not enough. The
  // scratch block is a member shared by the groups, so bits left by a larger group must be cleared
  // first.
  m_xObjectiveTestBits.ClearBits(0, GAME_OBJECTIVE_GROUP_BITS);
  m_xObjectiveTestBits.SetBits(0, (unsigned int)count);
  return completed.Equals(&m_xObjectiveTestBits, (unsigned int)count);
}

// Resets the registration counts as well as the completions, so the next objective to register in
// a group gets id 0. Ids held by nodes registered earlier then no longer match the counts.
void CGameProgress::ClearAllObjectives() {
  for (int g = 0; g < GAME_NOOF_OBJECTIVE_GROUPS; ++g) {
    m_axObjectivesCompleted[g].ClearBits(0, 63);
    m_anObjectiveCount[g] = m_anObjectiveNumCollected[g] = 0;
  }
}

void CGameProgress::InitObjectivesArrays() {
  for (int g = 0; g < GAME_NOOF_OBJECTIVE_GROUPS; ++g) {
    m_axObjectivesCompleted[g].Init(GAME_OBJECTIVE_GROUP_BITS, nullptr);
    m_anObjectiveCount[g] = m_anObjectiveNumCollected[g] = 0;
  }
}

// --- Pickups and levels ---

int CGameProgress::HasRequiredAmountOfPickupsBeeenCollected(EPSEPickupType type) const {
  if (type == EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE) return m_nNumTobbleSleepySeedsCollected >= kRequiredSleepySeeds;
  if (type == EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL) return m_nNumNimbrelSleepySeedsCollected >= kRequiredSleepySeeds;
  // Other pickup types have no required amount and count as met.
  return 1;
}

// Reference 0 is refused: it names no level of its own, so the pickup copies skip it and leave its
// saved blocks alone.
static bool LevelInRange(int level) { return level > 0 && level < GAME_NOOF_LEVEL_REFERENCES; }

static void CopyBlock(const FP_CBitBlock& from, FP_CBitBlock& to) {
  // Sizes the target like the source before the copy, so the bits fit whatever the target held
  // before.
  to.Init(from.m_numBits, nullptr);
  from.CopyToOtherBitfield(&to);
}

// Stores the current level's pickup bits under its reference; the method below goes the other way.
// Both copy bits alone, not the counts in m_anPickupsCollected.
void CGameProgress::CopyLevelPickupStatusToGameProgress(int level) {
  if (!LevelInRange(level)) return;
  for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t)
    CopyBlock(m_xCurrentLevelProgress.m_axLevelPickupsCollected[t], m_axSavedPickupsCollected[t][level]);
}

void CGameProgress::CopyGameProgressPickupStatusToLevelProgress(int level) {
  if (!LevelInRange(level)) return;
  for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t)
    CopyBlock(m_axSavedPickupsCollected[t][level], m_xCurrentLevelProgress.m_axLevelPickupsCollected[t]);
}

void CGameProgress::CopySingleLevelPickupStatusToGameProgress(EPSEPickupType type, int level) {
  // The cast to unsigned lets one comparison reject negative types as well as those past the end.
  if (!LevelInRange(level) || (unsigned)type >= GAME_NOOF_PICKUP_TYPES) return;
  CopyBlock(m_xCurrentLevelProgress.m_axLevelPickupsCollected[type], m_axSavedPickupsCollected[type][level]);
}

// The counts go to zero and the bits to set, which is the state before anything is collected; the
// two must be reset together to agree.
void CGameProgress::ClearLevelPickupStatusToStartupState() {
  for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t) {
    m_xCurrentLevelProgress.m_anPickupsCollected[t] = 0;
    FP_CBitBlock& block = m_xCurrentLevelProgress.m_axLevelPickupsCollected[t];
    block.Init((unsigned int)g_anPickupMaximums[t], nullptr);
    block.SetBits(0, (unsigned int)g_anPickupMaximums[t]);
  }
}

// Marks both kinds of seed as taken in the current level and in the saved blocks of the levels.
// The totals are set to 27, above the 25 that HasRequiredAmountOfPickupsBeeenCollected asks for.
void CGameProgress::SetAllSleepySeedsCollected() {
  m_nNumTobbleSleepySeedsCollected = m_nNumNimbrelSleepySeedsCollected = kAllSleepySeeds;
  for (int t : {EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE, EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL}) {
    m_xCurrentLevelProgress.m_axLevelPickupsCollected[t].ClearBits(0, (unsigned int)g_anPickupMaximums[t]);
    for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level)
      m_axSavedPickupsCollected[t][level].ClearBits(0, (unsigned int)g_anPickupMaximums[t]);
  }
}

void CGameProgress::SetLevelComplete(int level, int boBackup) {
  if (level < 0 || level >= GAME_NOOF_LEVEL_REFERENCES) return;
  m_boLevelsComplete[level] = 1;
  // The backup changes only on request; without it, a mark set earlier stays.
  if (boBackup) m_boLevelsCompleteBackup[level] = 1;
}

int CGameProgress::GetLevelComplete(int level) const {
  return level >= 0 && level < GAME_NOOF_LEVEL_REFERENCES ? m_boLevelsComplete[level] : 0;
}

// Leaves m_boLevelsCompleteBackup as it is, so the two arrays can differ afterwards.
void CGameProgress::UnlockLevels() {
  for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level) m_boLevelsComplete[level] = 1;
}

// Clears the count of the current level; m_nTotalZsCollected keeps its value.
void CGameProgress::ResetLevelZCountToZero() { m_xCurrentLevelProgress.m_anPickupsCollected[EPSEPICKUP_TYPE_GIANT_Z_PICKUP] = 0; }

const char* CGameProgress::GetLevelToLoad() {
  // The stored name may lack a terminator, so a terminated copy goes into a member buffer. The
  // returned pointer belongs to this object, and the next call overwrites the text.
  UtilCopyNameField(m_szLevelToLoad, (int)sizeof m_szLevelToLoad, m_xCurrentLevelProgress.m_szLevelName,
                    saveslot::kNameBytes);
  return m_szLevelToLoad;
}

int CGameProgress::ConvertLevelReferenceToLevelMajorName(int level) {
  static const struct {
    int last, major;
  } kRanges[] = {{7, 0}, {11, 1}, {16, 2}, {20, 3}, {23, 4}, {25, 5}, {32, 6}, {37, 7}, {38, 8}, {39, 9}, {40, 10}};
  if (level < 1 || level > 40) return EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES;
  // The first range whose last reference is not below the level wins, so the rows must stay in
  // ascending order. Level 9 is past 7 but within 11 and gives major 1; level 38 is a range of its
  // own and gives 8.
  for (const auto& r : kRanges)
    if (level <= r.last) return r.major;
  return EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES;
}

int CGameProgress::ConvertMiniGameNameToLevelMajorName(unsigned int worldNameCRC) {
  static const struct {
    EGlobalStringCRC first, last;
    int major;
  } kWorlds[] = {
      {ESTRINGCRC_MINIGAME_WORLD_ASTEROIDBONUS, ESTRINGCRC_MINIGAME_WORLD_ASTEROIDS, 4},
      {ESTRINGCRC_MINIGAME_WORLD_JUNKBONUS, ESTRINGCRC_MINIGAME_WORLD_JUNK3, 3},
      {ESTRINGCRC_MINIGAME_WORLD_SNEAKYBONUS, ESTRINGCRC_MINIGAME_WORLD_SNEAKY4, 2},
      {ESTRINGCRC_MINIGAME_WORLD_WAKEYBONUS, ESTRINGCRC_MINIGAME_WORLD_WAKEY6162, 5},
  };
  // Walks the string enum from first to last, so the worlds of one major level must stay next to
  // each other in that enum. A CRC that matches none returns the no-entry value, which the callers
  // use as "not a mini-game".
  for (const auto& w : kWorlds)
    for (int i = w.first; i <= w.last; ++i)
      if (g_globalData.m_xStringCRCs.GetCRC((EGlobalStringCRC)i) == worldNameCRC) return w.major;
  return EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES;
}

// The card text of a major level: the test worlds' entry for none, else the level's save name.
static unsigned short* SaveDescriptionOfMajorLevel(int major) {
  // Stays null when the string table is missing or has no such entry, and the null goes on to the
  // caller.
  _TBStringTableString* entry = nullptr;
  if (major < 0 || major >= EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES) {
    if (CFStringTableResource* text = g_globalData.m_pxGameText) entry = text->FindStringTableEntry("TESTWORLDS");
  } else if (CFStringTableResource* text = g_globalData.m_pxSaveGameText) {
    entry = text->FindStringTableEntry("LEVEL1_SAVENAME", major);
  }
  return entry ? (unsigned short*)entry->string : nullptr;
}

unsigned short* CGameProgress::GetLevelSaveDescription(CGameMode_World* world) {
  const CECWorldSector* settings = world ? world->GetWorldSectorSettings() : nullptr;
  // The class is checked before levelReferenceName is read, as only world sector settings are
  // accepted here.
  if (!settings || settings->classEnum != EFENTITYCLASSID_WORLD_SECTOR) return nullptr;
  int major = ConvertLevelReferenceToLevelMajorName(settings->levelReferenceName);
  // A mini-game world without a level reference is identified by the CRC of its name instead.
  if (settings->levelReferenceName == 0 && world->m_boMiniGameWorld) {
    // One byte longer than the field, so a name that fills it still gets a terminator before the
    // CRC is taken.
    char name[sizeof world->worldName + 1];
    UtilCopyNameField(name, (int)sizeof name, world->worldName, (int)sizeof world->worldName);
    major = ConvertMiniGameNameToLevelMajorName(bkStringCRC(name, 0));
  }
  return SaveDescriptionOfMajorLevel(major);
}

unsigned short* CGameProgress::GetLevelSaveDescription(unsigned int worldNameCRC) {
  int major = ConvertMiniGameNameToLevelMajorName(worldNameCRC);
  // A name that is no mini-game falls back to the level in progress: with m_eCurrentLevelID at 18
  // the major level is 3.
  if (major == EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES) major = ConvertLevelReferenceToLevelMajorName(m_eCurrentLevelID);
  return SaveDescriptionOfMajorLevel(major);
}

void CGameProgress::LoadSavedGame() {
  // Does nothing while a level is current; the load goes through the front end.
  if (g_globalData.m_pxCurrentLevel) return;
  static const char kGenericLoading[] = "Generic Loading Transworld";
  // The stored names may fill their fields without a terminator: only terminated copies go on.
  const int kNameField = saveslot::kNameBytes;
  char level[kNameField + 1], transition[kNameField + 1];
  const CLevelProgress& l = m_xCurrentLevelProgress;
  switch (m_eSavedLoadMode) {
    case ELOADSAVEMODE_TRANSITION:
    case ELOADSAVEMODE_MINIGAMETRANSITION:
      UtilCopyNameField(level, (int)sizeof level, l.m_szSavedNextWorldName, kNameField);
      UtilCopyNameField(transition, (int)sizeof transition, l.m_szSavedTransitionName, kNameField);
      // A save made in a transition goes on to the next world, so the level is not started as a
      // loaded save; the other modes set the flag.
      g_globalData.m_uFlags.boLoadedSaveGame = 0;
      // A transition that led back to the front end saved no next world: continuing it would load
      // nothing and only come back, so the game goes on in the level the save was made in.
      if (!level[0]) {
        UtilCopyNameField(level, (int)sizeof level, l.m_szLevelName, kNameField);
        // Only an empty transition name is replaced; one that was saved is kept.
        if (!transition[0]) UtilCopyNameField(transition, (int)sizeof transition, kGenericLoading, (int)sizeof kGenericLoading);
        bkPrintf("CGameProgress::LoadSavedGame: the save's transition has no next world; continuing in '%s'\n", level);
      }
      break;
    case ELOADSAVEMODE_INGAME:
      UtilCopyNameField(level, (int)sizeof level, l.m_szLevelName, kNameField);
      UtilCopyNameField(transition, (int)sizeof transition, l.m_szLoadingTransitionName, kNameField);
      // A level may have been saved without a loading transition, and the generic one stands in.
      if (!transition[0]) UtilCopyNameField(transition, (int)sizeof transition, kGenericLoading, (int)sizeof kGenericLoading);
      g_globalData.m_uFlags.boLoadedSaveGame = 1;
      break;
    // Also covers ELOADSAVEMODE_NOOF, the value the constructor sets: the saved level through the
    // generic transition.
    default:
      UtilCopyNameField(level, (int)sizeof level, l.m_szLevelName, kNameField);
      UtilCopyNameField(transition, (int)sizeof transition, kGenericLoading, (int)sizeof kGenericLoading);
      g_globalData.m_uFlags.boLoadedSaveGame = 1;
      break;
  }
  if (g_globalData.m_pxFullFrontEnd)
    g_globalData.m_pxFullFrontEnd->LoadLevel(level, transition);
  else
    bkPrintf("CGameProgress::LoadSavedGame: no front end to leave for %s\n", level);
}

// --- Unlockables ---

void CGameProgress::SetUnlockable(int id, int on) {
  if (id < 0 || id >= EUNLOCKABLE_NOOF) return;
  if (on)
    m_xUnlockables.SetBit((unsigned int)id);
  else
    m_xUnlockables.ClearBit((unsigned int)id);
}

int CGameProgress::IsUnlocked(int id) const {
  if (id < 0 || id >= EUNLOCKABLE_NOOF) return 0;
  return m_xUnlockables.GetBit((unsigned int)id);
}

// Changes the unlock bits alone; level completion stays as it is.
void CGameProgress::UnlockMinigames() { m_xUnlockables.SetBits(39, 52); }

void CGameProgress::SetupDefaultUnlockables() {
  // Clears just the listed ids, so bonus characters, skins and effects already unlocked are kept.
  for (int id : {138, 140, 141, 143, 144, 145}) SetUnlockable(id, 0);
  SetUnlockable(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR, 1);
}

void CGameProgress::InitBonusItemSelection() {
  const int none = EUNLOCKABLE_NOOF, noTex = EBONUS_TEXTURE_NOOF;
  // Per major level: character, alt character, effect and skin, each an unlockable and a texture.
  static const int kTable[GAME_NOOF_MAJOR_LEVELS][8] = {
      {1, 0, -1, -1, 13, 17, 9, 12},  {17, 4, -1, -1, 14, 18, -1, -1}, {7, 8, 18, 9, -1, -1, -1, -1},
      {2, 1, -1, -1, -1, -1, -1, -1}, {4, 5, -1, -1, 16, 19, 11, 13},  {8, 10, -1, -1, 20, 20, -1, -1},
      {0, 2, -1, -1, 15, 21, -1, -1}, {5, 6, -1, -1, -1, -1, -1, -1},  {3, 3, -1, -1, -1, -1, 10, 14},
      {6, 7, -1, -1, -1, -1, 12, 15}, {-1, -1, -1, -1, -1, -1, 19, 16}};
  // Row 0 reads: character 1 with texture 0, no alternative character, effect 13 with texture 17,
  // skin 9 with texture 12. The same pairs of unlockable and level appear in kCheats, so a change
  // to one table needs the matching change in the other.
  for (int m = 0; m < GAME_NOOF_MAJOR_LEVELS; ++m) {
    CBonusItemsSelected& s = m_axBonusItemSelections[m];
    const int* r = kTable[m];
    s.boCharacterModelSelected = s.boEffectSelected = s.boSkinSelected = s.boAltCharacterSelected = 0;
    // A -1 becomes the value just past the last id, which IsUnlocked rejects and reports as
    // locked.
    s.eCharacterUnlockableID = r[0] < 0 ? none : r[0];
    s.eCharacterTexture = r[1] < 0 ? noTex : r[1];
    s.eAltCharacterUnlockableID = r[2] < 0 ? none : r[2];
    s.eAltCharacterTexture = r[3] < 0 ? noTex : r[3];
    s.eEffectUnlockableID = r[4] < 0 ? none : r[4];
    s.eEffectTexture = r[5] < 0 ? noTex : r[5];
    s.eSkinUnlockableID = r[6] < 0 ? none : r[6];
    s.eSkinTexture = r[7] < 0 ? noTex : r[7];
  }
  // Taken after the loop, so that the current selection starts with the finished entry of major
  // level 0.
  m_xCurrentBonusSelections = m_axBonusItemSelections[0];
}

// --- Bonus codes ---

namespace {
enum ECheatSelectionFlag { kCharacter, kAlt, kSkin, kEffect, kNone };
struct TCheatRow {
  // Sets the bit to unlock, picks the extra effect in ProcessCheat and, for rows without a late
  // index, the message.
  int unlockable;
  int late;  // the "late" message index, or -1
  // The major level whose bonus selection changes, or -1 for codes that select nothing.
  int selection;
  ECheatSelectionFlag flag;
};
// Rows 348 to 376 of the bonus codes, in order.
const TCheatRow kCheats[GAME_NOOF_BONUS_CODES] = {
    {0, -1, 6, kCharacter},   {1, -1, 0, kCharacter},   {2, -1, 3, kCharacter},  {3, -1, 8, kCharacter},
    {17, 0, 1, kCharacter},   {4, -1, 4, kCharacter},   {5, -1, 7, kCharacter},  {6, -1, 9, kCharacter},
    {7, -1, 2, kCharacter},   {18, 1, 2, kAlt},         {8, -1, 5, kCharacter},  {9, -1, 0, kSkin},
    {12, -1, 9, kSkin},       {11, -1, 4, kSkin},       {10, -1, 8, kSkin},      {19, 2, 10, kSkin},
    {20, 3, 5, kEffect},      {13, -1, 0, kEffect},     {14, -1, 1, kEffect},    {15, -1, 6, kEffect},
    {16, -1, 4, kEffect},     {138, -1, -1, kNone},     {143, -1, -1, kNone},    {144, -1, -1, kNone},
    {139, -1, -1, kNone},     {140, -1, -1, kNone},     {141, -1, -1, kNone},    {142, -1, -1, kNone},
    {145, -1, -1, kNone}};
const int kZBonus = 30000;
}  // namespace

// Looks the code up by its CRC, applies its selection and its effect, then records the unlock and
// shows the message. The result is 1 for a known code and 0 otherwise.
int CGameProgress::ProcessCheat(unsigned int codeCRC) {
  int row = 0;
  while (row < GAME_NOOF_BONUS_CODES && g_globalData.m_xStringCRCs[ESTRINGCRC_CHEAT_QF_COSTUME1 + row] != codeCRC) ++row;
  // The row doubles as an offset from the first code in the string enum, so kCheats and that enum
  // must keep the same order.
  if (row == GAME_NOOF_BONUS_CODES) return 0;
  const TCheatRow& c = kCheats[row];
  if (c.selection >= 0) {
    CBonusItemsSelected& s = m_axBonusItemSelections[c.selection];
    switch (c.flag) {
      case kCharacter:
        s.boCharacterModelSelected = 1;
        if (c.unlockable == 7) s.boAltCharacterSelected = 0;  // the inventor replaces the costume
        break;
      case kAlt:
        // Unlockable 18 is the one alternative character, and it shares major level 2 with
        // unlockable 7. Each turns the other off, so the two are not selected together.
        s.boAltCharacterSelected = 1;
        s.boCharacterModelSelected = 0;
        break;
      case kSkin: s.boSkinSelected = 1; break;
      case kEffect: s.boEffectSelected = 1; break;
      default: break;
    }
  }
  // These ids act at once, on top of their unlock bit. Costumes, skins and effects fall to the
  // default, as their selection was made above.
  switch (c.unlockable) {
    case 138: UnlockLevels(); break;
    // Replaces both totals rather than adding to them, so a player who has more than 30000 drops
    // to that number.
    case 143: m_nTotalZsCollected = m_nSavedTotalZsCollected = kZBonus; break;
    case 144: UnlockMinigames(); break;
    case 139: m_boInfiniteHealth = 1; break;
    case 140: m_boInfiniteFuel = 1; break;
    case 141: m_boInfiniteTime = 1; break;
    case 142: m_boSleepySeedLocator = 1; break;
    case 145: SetAllSleepySeedsCollected(); break;
    default: break;
  }
  unsigned short* message = nullptr;
  if (CFStringTableResource* text = g_globalData.m_pxGameText) {
    // Unlockables 17 to 20 have messages of their own, reached by the late index: 18 uses index 1.
    // The rest pass their id, so unlockable 5 asks for the first costume's entry with 5.
    _TBStringTableString* entry = c.late >= 0 ? text->FindStringTableEntry("BONUS_UNLOCK_COSTUME_05_NOCODE", c.late)
                                              : text->FindStringTableEntry("BONUS_UNLOCK_COSTUME_01", c.unlockable);
    if (entry) message = (unsigned short*)entry->string;
  }
  SetUnlockable(c.unlockable, 1);
  // The message is optional: without the text or the pause menu the code still takes effect and
  // returns 1.
  if (message && g_globalData.m_pxPauseMenu) g_globalData.m_pxPauseMenu->ActivateMessageMenu(nullptr, nullptr, message);
  return 1;
}
