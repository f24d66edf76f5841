// Game variables bound to live values, and the CRC-named strings.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include "Game/CGlobalData.h"
#include "Game/CStringCRC.h"
#include "Game/CVariablePointer.h"
#include "Player/CPropMainCharacter.h"
#include "MiniGames/CSneakySneakyController.h"
#include "MiniGames/CTrainStopersController.h"
#include "bKernel/crc.h"
#include "bKernel/kernel.h"
#include "feCore/CFSystem.h"
#include "host/plhost.h"
#include "qftest.h"

// --- CRC-named strings ---

TEST(StringCRC, TheTableHas486EntriesEndingWithLastAndTheQuotedRows) {
  // Both checks run at compile time, so a change to the enumeration stops the build here before a
  // shifted row can fail below. The two values belong together: 486 entries are numbered 0 to 485.
  static_assert(ESTRING_CRC_NOOF == 486);
  static_assert(ESTRING_CRC_LAST == 485);
  const struct {
    int index;
    const char* text;
  } rows[] = {{0, "MENU_ON"},
              {2, "breathe"},
              {5, "growlstanding"},
              {20, "runbash"},
              {377, "full frontend shop world_l1_sector"},
              {385, "full frontend shop world_l9_sector"},
              {386, "full frontend shop world_ex1_sector"},
              {393, "full frontend shop world_ex8_sector"},
              {394, "Full FrontEnd Shop World_World"},
              {420, "__EndMarker0"},
              {421, "TITLE_LOADING"},
              {422, "mini-Asteroids Bonus World"},
              {432, "mini-Sneaky World 4"},
              {437, "mini-WWSS World 6_1-6_2 InGame"},
              {485, "last"}};
  // EXPECT_STREQ compares the characters, not the pointers, and the streamed index tells which row
  // differed.
  for (const auto& r : rows) EXPECT_STREQ(CStringCRC::s_strings[r.index], r.text) << r.index;
  // The first four enumerators have the indices of rows quoted above (20, 394, 421 and 437), which
  // ties each name to its text. The last two are checked by number alone.
  EXPECT_EQ(ESTRINGCRC_ANIM_PUNCH, 20);
  EXPECT_EQ(ESTRINGCRC_SHOP_WORLDSECTOR, 394);
  EXPECT_EQ(ESTRINGCRC_LOADING_TEXT, 421);
  EXPECT_EQ(ESTRINGCRC_MINIGAME_WORLD_WAKEY6162, 437);
  EXPECT_EQ(ESTRINGCRC_STRINGTABLE_QUILLSAVETEXT, 475);
  EXPECT_EQ(ESTRINGCRC_ANIM_JELLYJUMBLE_BREATHE, 484);
}

TEST(StringCRC, InitStoresTheCaseSensitiveCRCOfEveryDistinctString) {
  bInitCRCTable();
  CStringCRC table;
  table.Init();
  for (int i = 0; i < ESTRING_CRC_NOOF; ++i) {
    ASSERT_EQ(table[i], bkStringCRC(CStringCRC::s_strings[i], 0)) << i;
    // Comparing each entry with those before it visits every pair once, 486 * 485 / 2 = 117855 in
    // all. Two strings with one CRC could not be told apart by it. ASSERT ends the test at the
    // first clash instead of reporting a flood of them.
    for (int j = 0; j < i; ++j) ASSERT_NE(table[i], table[j]) << i << " and " << j;
  }
  // Row 0 is "MENU_ON", so the same word in lower case has to give another value. Code that looks
  // a string up by its CRC must keep the exact case.
  EXPECT_NE(table[ESTRINGCRC_MENU_ON], bkStringCRC("menu_on", 0));
}

// A copy of the table with one entry changed, filled in a headless run so that the fatal screen
// ends once its frames are shown.
[[noreturn]] static void InitWithEntry(int index, const char* text) {
  // Runs only in the child process of a death test, and leaves through _exit at each step that
  // goes wrong. Codes 10 and 11 mean the start-up failed, 12 that the bad table was accepted; the
  // tests wait for 1, so none of these can pass for the fatal stop.
  qftest::StartHeadlessHost("stringcrc_fatal");
  PLHostSetFrameBudget(3);
  if (bkInit(nullptr, 8u << 20, 0) != 1) _exit(10);
  CFSystem* sys = new ("File", 0, 0x100D) CFSystem();
  sys->displayFlags = 4;
  if (sys->fStartup() != 1) _exit(11);
  static const char* strings[ESTRING_CRC_NOOF];
  // Copies the 486 pointers, not the texts, so replacing one entry leaves CStringCRC::s_strings as
  // it was.
  memcpy(strings, CStringCRC::s_strings, sizeof strings);
  strings[index] = text;
  CStringCRC table;
  table.InitFrom(strings);
  // Reached only when InitFrom returns, which means that the changed table did not stop the
  // program.
  _exit(12);
}

TEST(StringCRCDeathTest, ATableOutOfStepWithTheEnumerationStops) {
  // EXPECT_EXIT runs the call in a process of its own, so the host and kernel started there do not
  // touch the later tests. Both the exit code and the text on stderr must match. "LAST" differs
  // from the right final entry only in case, which shows that the end marker is compared
  // case-sensitively.
  EXPECT_EXIT(InitWithEntry(485, "LAST"), ::testing::ExitedWithCode(1),
              "CStringCRC class out of sync - final string is not \"last\"");
  // Entry 300 lies well inside the table, so the final string is still right and another check has
  // to notice. C++ joins two neighbouring literals when the comma between them is left out, hence
  // the question in the message. The brackets and the question mark are escaped because the
  // expected text is a regular expression.
  EXPECT_EXIT(InitWithEntry(300, ""), ::testing::ExitedWithCode(1),
              "there are not enough strings in the CRC table \\(CStringCRC::s_strings\\). Did you miss a comma\\?");
}

// --- Game variables ---

class GameVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heap comes first because the objects made below, and those the tests make, are allocated
    // after it with the tagged new.
    qftest::StartHeap(4u * 1024u * 1024u);
    // g_globalData outlives each test, so it is put back to its default state before the owners
    // are hung on it.
    g_globalData = CGlobalData();
    g_globalData.m_pxGameOptions = new ("File", 0, 0x1001) CGameOptions();
    g_globalData.m_pxGameProgress = new ("File", 0, 0x1001) CGameProgress();
  }
  void TearDown() override {
    // A test that needs a main character stores it in slot 0 and leaves the deletion to this line.
    // For a test that made none the slot is null and the delete does nothing.
    delete g_globalData.m_axMainCharacters[0];
    delete g_globalData.m_pxGameProgress;
    delete g_globalData.m_pxGameOptions;
    // Drops the pointers just deleted before the heap goes, so nothing in the global data points
    // at freed memory when the next test starts.
    g_globalData = CGlobalData();
    bShutdownHeap();
  }
  // Returns a fresh binding on each call. A test that changes an owner or a limit calls it again
  // to see the effect, and keeps the returned pointer when it wants to follow the value itself.
  static CVariablePointer Bound(EPSEGameVariable v) {
    CVariablePointer p;
    p.InitFromGameVar(v);
    return p;
  }
};

TEST_F(GameVariables, TheBindingTableGivesEachRowItsTypeValueAndRange) {
  // The character must be in slot 0 before the rows are bound: without it a row such as HEALTH
  // stays void, as the next test shows.
  CPropMainCharacter* mc = new ("File", 0, 0x1001) CPropMainCharacter();
  g_globalData.m_axMainCharacters[0] = mc;
  CGameOptionsData& o = g_globalData.m_pxGameOptions->m_xCurrentOptions;
  CGameProgress& p = *g_globalData.m_pxGameProgress;
  // These two become the limits of the TIMER row, -2 to 9, so they have to be set before the loop
  // binds it.
  g_globalData.fCamMin = -2.0f, g_globalData.fCamMax = 9.0f;
  // A static member that the fixture does not reset. It gives the sneaky timer row its upper limit
  // of 42.
  CSneakySneakyController::m_fMaxTimer = 42.0f;
  // The target of objective 3 is the upper limit of both the flowerbeds row and the spanners row.
  // Those two variables share one counter, m_anObjectiveNumCollected[3].
  p.m_anObjectiveCount[3] = 12;
  struct {
    EPSEGameVariable var;
    EVariableType type;
    const void* value;
    // Tells which member of the limit union the row uses. It does not follow from the type: the
    // volumes are INT variables with float limits, while the objective counts are INT variables
    // with integer limits.
    bool floatRange;
    float lo, hi;  // as stored: floats, or integers converted
  } rows[] = {
      {EPSEGAME_VARIABLE_MUSIC_VOLUME, EVARIABLETYPE_INT, &o.m_nMusicVolume, true, 0.0f, 255.0f},
      {EPSEGAME_VARIABLE_SFX_VOLUME, EVARIABLETYPE_INT, &o.m_nSFXVolume, true, 0.0f, 255.0f},
      {EPSEGAME_VARIABLE_OPTION_FLAGS, EVARIABLETYPE_BITFIELD, &o.m_uOptionsFlags, false, 0, 0},
      {EPSEGAME_VARIABLE_HEALTH, EVARIABLETYPE_FLOAT, &mc->m_fHealth, true, 0.0f, 5.0f},
      {EPSEGAME_VARIABLE_TIMER, EVARIABLETYPE_FLOAT, &g_globalData.fCamRotationMovement, true, -2.0f, 9.0f},
      {EPSEGAME_VARIABLE_PLANE_GUN_TEMP, EVARIABLETYPE_FLOAT, &mc->m_fGunTemperature, true, 0.0f, 100.0f},
      {EPSEGAME_VARIABLE_FLYING_WARNINGS, EVARIABLETYPE_BITFIELD, &mc->m_xWarningFlags, false, 0, 0},
      {EPSEGAME_VARIABLE_SUBTITLE_STRING, EVARIABLETYPE_STRINGCRC, &g_globalData.m_nCurrentSubtitle, false, 0, 0},
      {EPSEGAME_VARIABLE_SUBTITLE_COLOUR, EVARIABLETYPE_COLOUR, g_globalData.m_xCurrentSubtitleColour, false, 0, 0},
      {EPSEGAME_VARIABLE_SNEAKY_SNEAKY_TIMER, EVARIABLETYPE_FLOAT, &CSneakySneakyController::m_fGameTimer, true, 0.0f,
       42.0f},
      {EPSEGAME_VARIABLE_SLEEPY_SEED_FLASH, EVARIABLETYPE_BOOL, &CSleepySeedLocator::m_boVisible, false, 0, 0},
      {EPSEGAME_VARIABLE_LEVEL_2_FLOWERBEDS_BLOWN, EVARIABLETYPE_INT, &p.m_anObjectiveNumCollected[3], false, 0, 12},
      {EPSEGAME_VARIABLE_LEVEL1_MECHANIC_SPANNERS, EVARIABLETYPE_INT, &p.m_anObjectiveNumCollected[3], false, 0, 12},
      {EPSEGAME_VARIABLE_TRAIN_STOPERS_COUNTDOWN, EVARIABLETYPE_STRINGCRC, &CTrainStopersController::ms_un32CountdownCRC,
       false, 0, 0},
      {EPSEGAME_VARIABLE_SCREEN_Y, EVARIABLETYPE_INT, &o.m_nScreenY, true, -50.0f, 50.0f},
      {EPSEGAME_VARIABLE_BONUS_SKIN_SELECTED, EVARIABLETYPE_BOOL, &p.m_xCurrentBonusSelections.boSkinSelected, false, 0,
       0},
      {EPSEGAME_VARIABLE_TOTAL_Z_PICKUPS, EVARIABLETYPE_INT, &p.m_nTotalZsCollected, false, 0, 0},
      {EPSEGAME_VARIABLE_TOTAL_TOBBLE_SEEDS, EVARIABLETYPE_INT, &p.m_nNumTobbleSleepySeedsCollected, false, 0, 27},
  };
  for (const auto& r : rows) {
    const CVariablePointer v = Bound(r.var);
    EXPECT_EQ(v.m_eVariableType, r.type) << r.var;
    EXPECT_EQ(v.m_uVarPtr.m_pVoid, r.value) << r.var;
    // The limits must be read through the member they were written with. The float 255.0 is stored
    // as the bits 0x437F0000, which read as an integer would be 1132396544 and not 255.
    if (r.floatRange) {
      EXPECT_EQ(v.m_uMin.m_float, r.lo) << r.var;
      EXPECT_EQ(v.m_uMax.m_float, r.hi) << r.var;
    } else {
      EXPECT_EQ(v.m_uMin.m_int, (int)r.lo) << r.var;
      EXPECT_EQ(v.m_uMax.m_int, (int)r.hi) << r.var;
    }
  }
  // The pickup counts mix a float minimum with the largest integer as the maximum.
  const CVariablePointer pickups = Bound(EPSEGAME_VARIABLE_PICKUPS);
  EXPECT_EQ(pickups.m_uVarPtr.m_pInt, &p.m_xCurrentLevelProgress.m_anPickupsCollected[1]);
  EXPECT_EQ(pickups.m_uMax.m_int, 2147483647);
  // A range taken from another value is copied at binding time, not followed.
  g_globalData.fCamMax = 99.0f;
  // This is a new binding made after the change, so it takes up 99, where the TIMER row in the
  // loop above got 9.
  EXPECT_EQ(Bound(EPSEGAME_VARIABLE_TIMER).m_uMax.m_float, 99.0f);
}

TEST_F(GameVariables, RowsWithoutAnOwnerObjectOrNoCodeStayVoidAndReadZero) {
  // No main character exists yet, so HEALTH belongs in this list now although it binds further
  // down.
  const EPSEGameVariable rows[] = {EPSEGAME_VARIABLE_NONE,          EPSEGAME_VARIABLE_DRIVING_VELOCITY_STRING,
                                   EPSEGAME_VARIABLE_GAME_INFO,     EPSEGAME_VARIABLE_NOOF_ENTRIES,
                                   EPSEGAME_VARIABLE_HEALTH,        EPSEGAME_VARIABLE_DRIVING_TIMER,
                                   EPSEGAME_VARIABLE_TOBBLE_SLEEPY_SEEDS, EPSEGAME_VARIABLE_TRACKING_TEMPERATURE};
  for (EPSEGameVariable var : rows) {
    CVariablePointer v = Bound(var);
    EXPECT_EQ(v.m_eVariableType, EVARIABLETYPE_VOID) << var;
    EXPECT_EQ(v.m_uVarPtr.m_pVoid, nullptr) << var;
    EXPECT_EQ(v.ReturnVarAsFloat(), 0.0f) << var;
    EXPECT_EQ(v.ReturnVarAsCRC(), 0u) << var;
    UVariableStore store{};
    // Starting from 7 makes an unwanted write visible: a void variable has to report no change and
    // also leave the store alone, not clear it to 0.
    store.m_int = 7;
    EXPECT_EQ(v.FillVariableStore(&store), 0) << var;
    EXPECT_EQ(store.m_int, 7);
  }
  // A main character's drive state owns its lap timer from the start; without one the lap stays void.
  CPropMainCharacter* mc = new ("File", 0, 0x1001) CPropMainCharacter();
  g_globalData.m_axMainCharacters[0] = mc;
  // The same variable was void in the loop above. Only the character in slot 0 has changed, and
  // binding again is what picks it up.
  EXPECT_EQ(Bound(EPSEGAME_VARIABLE_HEALTH).m_eVariableType, EVARIABLETYPE_FLOAT);
  EXPECT_NE(Bound(EPSEGAME_VARIABLE_DRIVING_LAP_NUMBER).m_eVariableType, EVARIABLETYPE_VOID);
  delete mc->m_xStates.xDrive.m_pxCheckpointTimer;
  // The binding can tell that there is no timer only from a null pointer; after the delete alone
  // the old address would still be there.
  mc->m_xStates.xDrive.m_pxCheckpointTimer = nullptr;
  EXPECT_EQ(Bound(EPSEGAME_VARIABLE_DRIVING_LAP_NUMBER).m_eVariableType, EVARIABLETYPE_VOID);
}

TEST_F(GameVariables, ReadsConvertByType) {
  CPropMainCharacter* mc = new ("File", 0, 0x1001) CPropMainCharacter();
  g_globalData.m_axMainCharacters[0] = mc;
  // A reference into the character itself, so the writes through it below change the very words
  // that the variables are bound to.
  CMainCharacterStateGiantNimbrel& giant = mc->m_xStates.xGiantNimbrel;
  mc->m_fHealth = 3.7f;
  // Bound once and read twice. The pointer follows the live value, so the last check in this test
  // sees the new health without binding again.
  CVariablePointer health = Bound(EPSEGAME_VARIABLE_HEALTH);
  // The fraction is cut off, not rounded: 3.7 gives 3 and not 4.
  EXPECT_EQ(health.ReturnVarAsCRC(), 3u);
  EXPECT_FLOAT_EQ(health.ReturnVarAsFloat(), 3.7f);
  // A BOOL word of any non-zero value reads exactly one.
  giant.m_boSpeedBoost = 0x40;
  CVariablePointer boost = Bound(EPSEGAME_VARIABLE_GIANT_SPEED_BOOST);
  EXPECT_EQ(boost.ReturnVarAsFloat(), 1.0f);
  EXPECT_EQ(boost.ReturnVarAsCRC(), 1u);
  // An INT reads signed as a float and as its word as a CRC; a colour reads nothing.
  g_globalData.m_pxGameOptions->m_xCurrentOptions.m_nScreenX = -3;
  CVariablePointer screenX = Bound(EPSEGAME_VARIABLE_SCREEN_X);
  EXPECT_EQ(screenX.ReturnVarAsFloat(), -3.0f);
  // The word of -3 in two's complement is 0xFFFFFFFD, or 4294967293 when taken as unsigned. Only
  // the read as a float keeps the sign.
  EXPECT_EQ(screenX.ReturnVarAsCRC(), 0xFFFFFFFDu);
  EXPECT_EQ(Bound(EPSEGAME_VARIABLE_SUBTITLE_COLOUR).ReturnVarAsFloat(), 0.0f);
  // A STRINGCRC converts unsigned.
  giant.m_unInfoTextCRC = 0x80000000u;
  // The value is 2 to the power 31, which a float holds exactly. Read as a signed integer, the
  // same word would come out as -2147483648.
  EXPECT_EQ(Bound(EPSEGAME_VARIABLE_GIANT_NIMBREL_INFO).ReturnVarAsFloat(), 2147483648.0f);
  // A negative float has no unsigned value and reads 0.
  mc->m_fHealth = -1.5f;
  // C++ leaves the conversion of -1.5 to an unsigned type undefined, so the result must come from
  // a case of its own and not from a plain cast.
  EXPECT_EQ(health.ReturnVarAsCRC(), 0u);
}

TEST_F(GameVariables, FillVariableStoreReportsAChangeOnce) {
  CVariablePointer sfx = Bound(EPSEGAME_VARIABLE_SFX_VOLUME);
  int& volume = g_globalData.m_pxGameOptions->m_xCurrentOptions.m_nSFXVolume;
  volume = 100;
  UVariableStore store{};
  // The store holds the value seen last. It starts at 0 and the volume is 100, so the first call
  // copies the value and returns 1; the next finds 100 in both places and returns 0.
  EXPECT_EQ(sfx.FillVariableStore(&store), 1);
  EXPECT_EQ(store.m_int, 100);
  EXPECT_EQ(sfx.FillVariableStore(&store), 0);
  volume = 101;
  EXPECT_EQ(sfx.FillVariableStore(&store), 1);
  EXPECT_EQ(sfx.FillVariableStore(&store), 0);
  // Floats compare as floats: 0.0 and -0.0 are the same value.
  CVariablePointer timer = Bound(EPSEGAME_VARIABLE_TIMER);
  g_globalData.fCamRotationMovement = -0.0f;
  UVariableStore fstore{};
  // The store holds 0.0 with all bits clear, while -0.0 has the sign bit set. A comparison of the
  // raw words would report a change here.
  EXPECT_EQ(timer.FillVariableStore(&fstore), 0);
  g_globalData.fCamRotationMovement = 0.25f;
  EXPECT_EQ(timer.FillVariableStore(&fstore), 1);
  EXPECT_EQ(fstore.m_float, 0.25f);
}
