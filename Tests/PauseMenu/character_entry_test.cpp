// The code entry: the slot style's cycling, the typed text and its CRC handed to the progress, the
// grid style's rows, refused moves and cursor pace, and the set's overlays replicated at its fix-up
// into one whole ring.
#include <string>
#include <vector>

#include "../Overlays/overlay_support.h"
#include "FrontEnd/COverlayCharacterEntry.h"
#include "FrontEnd/CPauseMenuCharacterEntry.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CStringCRC.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "pause_support.h"
#include "qexp_CharacterEntryOverlaySet.h"

namespace pausetest {
namespace {

/// Members of a set's ring after the container; stops (and fails) past limit, so a broken ring shows.
int RingLength(CFWorldNodeOverlaySet* set, int limit = 200) {
  // Counting starts at the member after the container and ends on reaching the container again, so
  // a container linked only to itself gives 0. A ring that never closes leaves the loop with n at
  // limit + 1.
  int n = 0;
  for (CFWorldNodeOverlay* o = set->rootOverlay->nextOverlay; o != set->rootOverlay; o = o->nextOverlay)
    if (++n > limit) {
      // ADD_FAILURE records the failure without ending the test, so the caller still gets a count
      // and its own comparison fails too.
      ADD_FAILURE() << "the ring does not come back to its container";
      break;
    }
  return n;
}

/// Every member's neighbours point back at it.
bool RingLinked(CFWorldNodeOverlaySet* set) {
  // The loop tests before it moves on, so the container's own links and its overlaySet are checked
  // as well. The cap of 200 steps ends a ring that misses the container, and the final comparison
  // then returns false.
  CFWorldNodeOverlay* o = set->rootOverlay;
  int n = 0;
  do {
    if (o->nextOverlay->prevOverlay != o || o->overlaySet != set) return false;
    o = o->nextOverlay;
  } while (o != set->rootOverlay && ++n < 200);
  return o == set->rootOverlay;
}

// Fixture for tests that build a whole character-entry set in code. Global data is reset on both
// sides of a test, so that a pointer or CRC table set by one test doesn't reach the next.
class CharacterEntry : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_globalData = CGlobalData();
    // A step of 1/60 s lets a test count time in updates: a quarter second is 15 of them.
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
  }
  void TearDown() override {
    g_globalData = CGlobalData();
    OverlayTest::TearDown();
  }
  /// A character-entry set with its template text (20 x 10) and marker texture, fixed up.
  COverlayCharacterEntry* Entry(int style, int columns = 0, int start = 'A', int end = 'Z', const char* name = "Character Entry Set") {
    // The set, its two children and its entity class are all put together first and Fixup is
    // called last, because the fix-up turns the template text and the class's settings into slots
    // or grid cells. Changes to the class after that come too late for the ring.
    COverlayCharacterEntry* set = Add(new ("File", 0, 0x1001) COverlayCharacterEntry(), name);
    set->InitNode();
    // The children's names are built on the set's name, so sets with different names also get
    // differently named children.
    const std::string base = name;
    CFWorldNodeStringOverlay* templ = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), (base + " Text").c_str(), set);
    templ->InitNode();
    templ->InitPropertiesFromTransform();
    // The layout numbers checked below rest on this size: a 20 wide template gives slots 25 apart,
    // and a 10 high one puts the markers 14 above and below.
    templ->size[0] = 20.0f, templ->size[1] = 10.0f;
    CFWorldNodeTextureOverlay* marker = Add(new ("File", 0, 0x1001) CFWorldNodeTextureOverlay(), (base + " Marker").c_str(), set);
    marker->InitNode();
    marker->InitPropertiesFromTransform();
    CECCharacterEntryOverlaySet* c = new ("File", 0, 0x1001) CECCharacterEntryOverlaySet();
    c->InitEntityClass();
    c->entryStyle = (EPSEOverlayCharacterEntryStyle)style;
    c->numberOfColumns = (char)columns;
    c->startCharacter = (unsigned char)start, c->endCharacter = (unsigned char)end;
    // Both halves of the reference are filled in, the CRC and the pointer, so it already leads to
    // the template node when the fix-up runs.
    c->stringOverlay.nodeCrc = templ->crc, c->stringOverlay.nodePtr = templ;
    c->selectionTexture.nodeCrc = marker->crc, c->selectionTexture.nodePtr = marker;
    c->AddRef();
    set->entityClass = c;
    Fixup(set);
    return set;
  }
  // Wrapping the character in a string makes a failed comparison print it readably. An unset slot
  // holding zero would give a string of length one, which differs from "".
  static std::string Slot(COverlayCharacterEntry* e, int i) { return std::string(1, e->m_aszCharacters[i]); }
  static void Settle(CFWorldNodeOverlaySet* set, int frames = 1) {
    for (int f = 0; f < frames; ++f) set->Update();
  }
};

}  // namespace

// The steps share one slot, each starting where the last one ended. Up from the space gives A,
// down gives the space again, and a further down wraps to Z, so the space sits between Z and A in
// the cycle.
TEST_F(CharacterEntry, ASlotCyclesThroughASpaceAndTheCharactersBothWays) {
  COverlayCharacterEntry* e = Entry(EPSEOVERLAY_CHARACTER_ENTRY_STYLE_ROTATOR_ENTRY);
  EXPECT_EQ(RingLength(e), 10) << "eight slots and two markers";
  EXPECT_TRUE(RingLinked(e));
  EXPECT_EQ(Slot(e, 0), " ");
  const struct {
    const char* action;
    const char* shows;
  } steps[] = {{"up", "A"}, {"down", " "}, {"down", "Z"}, {"up", " "}, {"down", "Z"}, {"down", "Y"}, {"up", "Z"}};
  for (const auto& s : steps) {
    const bool up = std::string(s.action) == "up";
    // The arguments of PerformAction are, in order, up, down, left, right, enter and delete; the
    // last two are used by the grid test below.
    e->PerformAction(up, !up, 0, 0, 0, 0);
    EXPECT_EQ(Slot(e, 0), s.shows) << s.action;
  }
  // The slot's overlay shows the character.
  EXPECT_EQ(e->m_apxEntryCharacters[0]->strPtr ? e->m_apxEntryCharacters[0]->strPtr[0] : 0, (unsigned short)'Z');
}

TEST_F(CharacterEntry, TheTextEndsAtTheFirstEmptySlotAndTheSlotStaysWithinTheEight) {
  COverlayCharacterEntry* e = Entry(EPSEOVERLAY_CHARACTER_ENTRY_STYLE_ROTATOR_ENTRY);
  e->PerformAction(1, 0, 0, 0, 0, 0);                  // A
  e->PerformAction(0, 0, 0, 1, 0, 0);                  // slot 1
  e->PerformAction(1, 0, 0, 0, 0, 0), e->PerformAction(1, 0, 0, 0, 0, 0);  // B
  // From slot 1 three moves right reach slot 4, leaving slots 2 and 3 empty.
  for (int i = 0; i < 3; ++i) e->PerformAction(0, 0, 0, 1, 0, 0);          // slot 4, past an empty slot 2
  // Slot 4 now shows A, yet the text stays "AB", because reading stops at the empty slot 2.
  e->PerformAction(1, 0, 0, 0, 0, 0);
  EXPECT_STREQ(e->GetCurrentString(), "AB");
  // Twelve moves are more than the row is long, so a slot index that wrapped or ran past the end
  // would not finish on 7. The same number to the left must stop at 0.
  for (int i = 0; i < 12; ++i) e->PerformAction(0, 0, 0, 1, 0, 0);
  EXPECT_EQ(e->m_nCurrentChar, 7);
  for (int i = 0; i < 12; ++i) e->PerformAction(0, 0, 1, 0, 0, 0);
  EXPECT_EQ(e->m_nCurrentChar, 0);
  // The markers stand above and below the current slot: slot width 25, row 175 wide.
  Settle(e);
  // The row of 175 is the seven steps of 25 between eight slots, centred on zero. The current slot
  // is 0 again, so its marker stands at -175 / 2 = -87.5.
  EXPECT_FLOAT_EQ(e->m_pxSelectorUpper->properties[EFOVERLAYPROPERTY_POS_X].value, -87.5f);
  EXPECT_FLOAT_EQ(e->m_pxSelectorUpper->properties[EFOVERLAYPROPERTY_POS_Y].value, 14.0f);
  EXPECT_FLOAT_EQ(e->m_pxSelectorLower->properties[EFOVERLAYPROPERTY_POS_Y].value, -14.0f);
  e->ClearEntry();
  EXPECT_STREQ(e->GetCurrentString(), "");
}

TEST_F(CharacterEntry, TheGridHasItsRowsRefusesEmptyCellsAndMovesOneCellAQuarterSecond) {
  COverlayCharacterEntry* e = Entry(EPSEOVERLAY_CHARACTER_ENTRY_STYLE_GRID_ENTRY, 8);
  // With 8 columns, 26 characters fill three rows and leave two for a fourth: Y at (3, 0) and Z at
  // (3, 1).
  EXPECT_EQ(e->m_nRows, 4);
  EXPECT_EQ(RingLength(e), 27) << "26 characters and the cursor";
  EXPECT_EQ(e->m_apxCharacters[25]->strPtr ? e->m_apxCharacters[25]->strPtr[0] : 0, (unsigned short)'Z');
  const struct {
    int row, column;
    bool taken;
  } moves[] = {{3, 1, true}, {3, 2, false}, {3, 7, false}, {4, 0, false}, {-1, 0, false}, {0, 8, false}, {2, 7, true}};
  // A cell exists when row * 8 + column is below 26 and both parts are in range. So (3, 1) is cell
  // 25 and is taken, (3, 2) would be cell 26 and is refused, and (0, 8) is refused although cell 8
  // exists, since the column is out of range.
  for (const auto& m : moves) {
    // An accepted move leaves the state at MOVING, in which the next row's move would be refused
    // whatever its target, so state and position are reset each time.
    e->m_eCurrentState = ECHARACTERENTRYSTATE_IDLE;
    e->m_nCurrentRow = e->m_nCurrentColumn = 0;
    e->SetSelection(m.row, m.column);
    EXPECT_EQ(e->m_eCurrentState == ECHARACTERENTRYSTATE_MOVING, m.taken) << m.row << "," << m.column;
  }
  // While the cursor moves a second move is refused; 0.25 s later it is idle again.
  e->m_eCurrentState = ECHARACTERENTRYSTATE_IDLE, e->m_nCurrentRow = e->m_nCurrentColumn = 0;
  e->PerformAction(0, 0, 0, 1, 0, 0);
  e->PerformAction(0, 0, 0, 1, 0, 0);
  // Two moves right were asked for, but the second came while the first was under way, so the
  // column is 1 and not 2.
  EXPECT_EQ(e->m_nCurrentColumn, 1);
  // After 14 updates about 0.233 s have passed and the cursor is still moving; the 15th completes
  // the 0.25 s.
  Settle(e, 14);
  EXPECT_EQ(e->m_eCurrentState, ECHARACTERENTRYSTATE_MOVING);
  Settle(e, 1);
  EXPECT_EQ(e->m_eCurrentState, ECHARACTERENTRYSTATE_IDLE);
  // The cursor stands on (0, 1), which is B. Entering a character doesn't move the cursor, so
  // doing it twice types "BB".
  e->PerformAction(0, 0, 0, 0, 1, 0), e->PerformAction(0, 0, 0, 0, 1, 0);
  EXPECT_STREQ(e->GetCurrentString(), "BB");
  e->PerformAction(0, 0, 0, 0, 0, 1);
  EXPECT_STREQ(e->GetCurrentString(), "B");
}

TEST_F(CharacterEntry, ZeroColumnsAreTakenAsOneAndTheCountIsKeptWithinThirty) {
  testing::internal::CaptureStderr();
  // The range from '0' (48) to '~' (126) holds 79 characters, well past the limit, and zero
  // columns is the second bad value. The warning is logged while the set is built, so stderr is
  // captured around this call.
  COverlayCharacterEntry* e = Entry(EPSEOVERLAY_CHARACTER_ENTRY_STYLE_GRID_ENTRY, 0, '0', '~', "wide");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("columns: one is used"), std::string::npos) << log;
  EXPECT_EQ(e->m_nColumns, 1);
  EXPECT_EQ(e->m_nNumCharacters, 30);
  // One column puts each of the 30 remaining characters on a row of its own.
  EXPECT_EQ(e->m_nRows, 30);
}

TEST_F(CharacterEntry, ThePageHandsTheTypedTextsCrcToTheProgressBackClosesWithoutAndNoSetClosesAtOnce) {
  // Two codes: "AB", and the empty text (CRC 0); the other rows match nothing typed here.
  for (int i = 0; i < GAME_NOOF_BONUS_CODES; ++i) g_globalData.m_xStringCRCs.m_aunCRCs[ESTRINGCRC_CHEAT_QF_COSTUME1 + i] = 0xDEAD0000u + i;
  g_globalData.m_xStringCRCs.m_aunCRCs[ESTRINGCRC_CHEAT_QF_COSTUME1 + 0] = bkStringCRC("AB", 0);
  g_globalData.m_xStringCRCs.m_aunCRCs[ESTRINGCRC_CHEAT_QF_COSTUME1 + 11] = 0;
  ASSERT_EQ(bkStringCRC("", 0), 0u);
  const struct {
    const char* what;
    // One VERTICAL1 press makes the first slot A, HORIZONTAL1 moves to the second, and two more
    // VERTICAL1 presses make that one B.
    std::vector<int> channels;  // pressed in turn, the last one ending the page
    bool costume, skin;         // the first code's grant, the empty code's grant
  } rows[] = {
      {"accept with every slot empty", {EPAUSECHANNEL_ACCEPT}, false, true},
      {"AB then accept", {EPAUSECHANNEL_VERTICAL1, EPAUSECHANNEL_HORIZONTAL1, EPAUSECHANNEL_VERTICAL1,
                          EPAUSECHANNEL_VERTICAL1, EPAUSECHANNEL_ACCEPT}, true, false},
      {"AB then back", {EPAUSECHANNEL_VERTICAL1, EPAUSECHANNEL_HORIZONTAL1, EPAUSECHANNEL_VERTICAL1,
                        EPAUSECHANNEL_VERTICAL1, EPAUSECHANNEL_BACK}, false, false},
  };
  // Each row gets its own progress and pause mode, so a grant made by one row can't be seen in the
  // next.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CGameProgress* progress = g_globalData.m_pxGameProgress = PAUSETEST_NEW CGameProgress();
    CGameMode_PauseMenu* pause = PAUSETEST_NEW CGameMode_PauseMenu();
    g_globalData.m_pxPauseMenu = pause;
    g_globalData.m_boControllerInserted = g_globalData.m_boControllerValidated = 1;
    {
      // The inner block makes this helper go out of scope before the pause mode it was built on is
      // deleted.
      PauseWorld pw(pause, world, sector);
      // The node's name carries the row's index, so the sets of the three rows have different
      // names; the page finds its set through the plain name registered below.
      COverlayCharacterEntry* e = Entry(EPSEOVERLAY_CHARACTER_ENTRY_STYLE_ROTATOR_ENTRY, 0, 'A', 'Z',
                                        ("Character Entry Set " + std::to_string(&r - rows)).c_str());
      pause->RegisterNode("Character Entry Set", e);
      ASSERT_EQ(pause->ActivateCharacterEntry(nullptr, nullptr), 1);
      auto* page = dynamic_cast<CPauseMenuScreen_CharacterEntry*>(pause->m_pxCurrentScreen);
      ASSERT_NE(page, nullptr);
      for (int channel : r.channels) {
        // The navigation channels read up and right from a positive value.
        pw.Press(channel, 1);
        page->Input();
        // Releasing after each reading keeps two VERTICAL1 presses in a row as two separate
        // presses.
        pw.Release();
      }
      EXPECT_EQ(pause->m_pxCurrentScreen, nullptr) << "the page closed";
      // After BACK both grants must still be 0 even though "AB" was typed, which shows that only
      // accepting hands the text on.
      EXPECT_EQ(progress->m_axBonusItemSelections[6].boCharacterModelSelected, r.costume ? 1 : 0);
      EXPECT_EQ(progress->m_axBonusItemSelections[0].boSkinSelected, r.skin ? 1 : 0);
      pause->Deactivate(0);
      pause->Update();
    }
    g_globalData.m_pxPauseMenu = nullptr;
    delete pause;
    delete progress;
    g_globalData.m_pxGameProgress = nullptr;
  }
  // Without its set the page closes at once and logs why.
  CGameMode_PauseMenu* pause = PAUSETEST_NEW CGameMode_PauseMenu();
  g_globalData.m_pxPauseMenu = pause;
  {
    PauseWorld pw(pause, world, sector);
    testing::internal::CaptureStderr();
    pause->ActivateCharacterEntry(nullptr, nullptr);
    // The page is looked at after an update, and its absence together with the logged reason is
    // what counts here, not the value returned by the activation.
    pause->Update();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pause->m_pxCurrentScreen, nullptr);
    EXPECT_NE(log.find("no \"Character Entry Set\""), std::string::npos) << log;
    pause->Deactivate(0);
    pause->Update();
  }
  g_globalData.m_pxPauseMenu = nullptr;
  delete pause;
}

}  // namespace pausetest
