// The memory-card pages' file view: what the slot, description and date-time overlays show for
// saved, corrupt and empty files, which files may be chosen, and a card description that fills its
// 32 characters without a terminator.
#include <string.h>

#include <string>
#include <vector>

#include "../Fonts/fontfix.h"
#include "Game/CGlobalData.h"
#include "Game/CPauseMenuScreen_MemoryCard.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "overlay_support.h"
#include "stringTableWriter.h"

namespace overlaytest {
namespace {

// Gives the card page arrays of three file records and reads back what its overlays show. SetUp
// builds a string table in which every entry's text is its own id, so an expected value such as
// SAVE_CORRUPT names the entry the page picked. The table reaches the page through g_globalData,
// and the overlays through the names registered with the pause menu, so both must be in place
// before ShowFiles runs. Narrow keeps the low byte of each 16-bit character, enough for the ASCII
// used here, and returns an empty string for a null overlay or null text.
std::string Narrow(const CFWorldNodeStringOverlay* o) {
  std::string out;
  for (const unsigned short* s = o ? o->strPtr : nullptr; s && *s; ++s) out.push_back((char)*s);
  return out;
}

class CardPage : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // The global block outlives a test, so it goes back to its default state before the table is
    // hung on it.
    g_globalData = CGlobalData();
    qftools::StringTableDesc desc;
    for (const char* id : {"SAVE_SLOT_DISPLAY_1", "SAVE_SLOT_DISPLAY_2", "SAVE_SLOT_DISPLAY_3", "SAVE_EMPTY_1",
                           "SAVE_EMPTY_2", "SAVE_EMPTY_3", "SAVE_CORRUPT", "SAVE_CREATE", "SAVE_SLOT_1", "SAVE_SLOT_2",
                           "SAVE_SLOT_3", "MCARD_BTN_LOAD", "MCARD_BTN_SAVE", "MCARD_BTN_CANCEL"}) {
      qftools::StringEntryDesc e;
      e.id = id;
      // The iterator constructor widens each ASCII character to one UTF-16 unit.
      e.text = std::u16string(id, id + strlen(id));
      desc.entries.push_back(e);
    }
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    table_ = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("quillfinsavetext", 0));
    table_->stringTablePtr = bFixupStringTable((unsigned char*)fontfix::HeapImage(image), (int)image.size());
    ASSERT_NE(table_->stringTablePtr, nullptr);
    g_globalData.m_pxSaveGameText = table_;
    pause_ = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    for (const char* name : {"Load Game ID 1", "Load Game ID 2", "Load Game ID 3", "Load Game DateTime",
                             "Load Game Description", "Load Hint Ok", "Load Hint Cancel"}) {
      CFWorldNodeStringOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), name);
      o->InitNode();
      // Add links the overlay into the sector, which destroys it later; this registration is what
      // lets Overlay() find it by name.
      pause_->RegisterNode(name, o);
      overlays_.push_back(o);
    }
  }
  // The menu goes while the overlays it has registered still exist, and the table goes before the
  // base class shuts the heap down.
  void TearDown() override {
    g_globalData.m_pxSaveGameText = nullptr;
    delete pause_;
    bDeleteStringTable(table_->stringTablePtr);
    table_->stringTablePtr = nullptr;
    table_->Release();
    OverlayTest::TearDown();
  }
  CFWorldNodeStringOverlay* Overlay(const char* name) {
    // The cast is unchecked and holds because SetUp registers string overlays only.
    return static_cast<CFWorldNodeStringOverlay*>(pause_->FindNode(name));
  }
  // In these tests status 0 is an empty file, 1 a save and 2 a corrupt one.
  static _TBSaveMenuFileStatus File(int status, const char* description) {
    _TBSaveMenuFileStatus f;
    memset(&f, 0, sizeof f);
    f.status = status;
    // The cleared record ends a shorter text: "Harbour" fills elements 0 to 6 and element 7 stays
    // zero. A text of 32 characters would leave no terminator.
    for (int i = 0; description && description[i] && i < 32; ++i) f.entry.description[i] = (unsigned char)description[i];
    f.entry.mYear = 2004, f.entry.mMonth = 3, f.entry.mDay = 7, f.entry.mHour = 9, f.entry.mMin = 5, f.entry.mSec = 3;
    return f;
  }

  CFStringTableResource* table_ = nullptr;
  CGameMode_PauseMenu* pause_ = nullptr;
  std::vector<CFWorldNodeStringOverlay*> overlays_;
};

}  // namespace

TEST_F(CardPage, EachFileShowsItsStateAndOnlySavingMayChooseAnEmptyOne) {
  const u32 flags = bDisplayInfo.flags;
  // The expected date puts the day first, 07/03/2004 for 7 March, so the mode is fixed here and
  // not left to how the display was opened.
  bDisplayInfo.flags = (flags & ~BDDISPLAYFLAG_NTSC) | BDDISPLAYFLAG_PAL;
  const struct {
    const char* what;
    int saving;
    int highlighted;
    const char* description;
    const char* dateTime;
    bool dateTimeShown;
  } rows[] = {
      {"load, a save highlighted", 0, 0, "Harbour", "07/03/2004 9:05:03", true},
      {"load, the corrupt file highlighted", 0, 1, "SAVE_CORRUPT", "SAVE_CORRUPT", true},
      {"save, the empty file highlighted", 1, 2, "SAVE_CREATE", "SAVE_EMPTY_3", false},
  };
  for (const auto& r : rows) {
    CPauseMenuScreen_LoadSaveGame page(pause_, r.saving);
    _TBSaveMenuFileStatus files[3] = {File(1, "Harbour"), File(2, nullptr), File(0, nullptr)};
    page.ShowFiles(BSAVEMENUDISPLAYREASON_POLL, files, r.highlighted, 1);
    EXPECT_EQ(Narrow(Overlay("Load Game ID 1")), "SAVE_SLOT_DISPLAY_1") << r.what;
    EXPECT_EQ(Narrow(Overlay("Load Game ID 2")), "SAVE_CORRUPT") << r.what;
    EXPECT_EQ(Narrow(Overlay("Load Game ID 3")), "SAVE_EMPTY_3") << r.what;
    EXPECT_EQ(Narrow(Overlay("Load Game Description")), r.description) << r.what;
    EXPECT_EQ(Narrow(Overlay("Load Game DateTime")), r.dateTime) << r.what;
    // The text is checked even where the overlay is hidden: the row with the empty file expects
    // SAVE_EMPTY_3 in an invisible overlay.
    EXPECT_EQ(Overlay("Load Game DateTime")->nodeFlags.visible, r.dateTimeShown ? 1u : 0u) << r.what;
    EXPECT_EQ(Narrow(Overlay("Load Hint Ok")), r.saving ? "MCARD_BTN_SAVE" : "MCARD_BTN_LOAD") << r.what;
    EXPECT_EQ(page.m_aboItemEnabled[2], r.saving) << r.what << ": the empty file";
    EXPECT_EQ(page.m_nCurrentItem, r.highlighted == 2 && !r.saving ? 0 : r.highlighted) << r.what;
    for (CFWorldNodeStringOverlay* o : overlays_) o->SetString((unsigned short*)u"");
  }
  // The EXPECT checks carry on after a failure, so this line is reached; an ASSERT in the loop
  // would return with the changed flags still set.
  bDisplayInfo.flags = flags;
}

TEST_F(CardPage, AnEmptyFileCannotBeTheFirstChoiceOfALoad) {
  CPauseMenuScreen_LoadSaveGame page(pause_, 0);
  _TBSaveMenuFileStatus files[3] = {File(0, nullptr), File(0, nullptr), File(1, "Quay")};
  // File 0 is asked for, but files 0 and 1 are empty, so the choice has to move on to file 2.
  page.ShowFiles(BSAVEMENUDISPLAYREASON_POLL, files, 0, 1);
  EXPECT_EQ(page.m_nCurrentItem, 2);
}

TEST_F(CardPage, AFullDescriptionFromTheCardIsCutAtItsThirtyTwoCharacters) {
  CPauseMenuScreen_LoadSaveGame page(pause_, 0);
  _TBSaveMenuFileStatus files[3] = {File(1, nullptr), File(0, nullptr), File(0, nullptr)};
  // 32 characters and no terminator, followed in the record by the file's size field.
  for (int i = 0; i < 32; ++i) files[0].entry.description[i] = (unsigned short)('A' + i % 26);
  files[0].entry.size = 0x00580058;  // "XX" if it were read on as text
  page.ShowFiles(BSAVEMENUDISPLAYREASON_POLL, files, 0, 1);
  const std::string shown = Narrow(Overlay("Load Game Description"));
  // Reading on into the size field would add its two characters and give at least 34.
  EXPECT_EQ(shown.size(), 32u);
  EXPECT_EQ(shown.substr(0, 3), "ABC");
}

}  // namespace overlaytest
