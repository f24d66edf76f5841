// The save menus, driven by scripted pads: A is OK, B cancel, Y retry, the control pad's left and
// right move. The menus draw through their text and file display callbacks: the tests install
// recording ones, so each step waits for a screen (the texts the menu handed over) and then plays a
// script; one test draws frames with the default callbacks in the sample disc's font and compares
// them with the images kept under golden/ (QF_REGEN_GOLDEN=1 writes them afresh: look at them before
// keeping them).
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <map>

#include "bDisplay/display.h"
#include "bDisplay/font.h"
#include "bDisplay/renderState.h"
#include "bKernel/bkString.h"
#include "bKernel/event.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/stringTable.h"
#include "../Display/display_support.h"
#include "card_fixture.h"
#include "qfgolden.h"
#include "sdk/pad.h"
#include "sdk/vi.h"
#include "stringTableWriter.h"
#include "toolImage.h"

extern int cardDirCount;  // the save menu's count of listed files

namespace cardtest {
namespace {

/// One text the menu handed to its text display callback.
struct Printed {
  int type;  // 0 message, 1 OK, 2 cancel, 3 retry, 4 yes, 5 no
  std::string text;
  int status;
  int count;
};

struct Reports {
  std::vector<int> simple;
  std::vector<int> reasons;
  std::vector<int> selections;
  std::vector<std::array<int, 3>> fileStates;  // the three files' states at each open or poll
  std::vector<Printed> frame;                  // the texts of the current frame
  int wrongFormats = 0;                        // texts handed over with another type's formatting
};
Reports gReports;

// The formatting of each text type, told apart by their places.
_TBFontFormatting gFormats[6] = {
    {-250, 150, 500, 100, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_TOP, 1, 0},
    {-250, -100, 240, 30, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_TOP, 0, 0},
    {10, -100, 240, 30, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_TOP, 0, 0},
    {-120, -150, 240, 30, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_TOP, 0, 0},
    {-250, -50, 240, 30, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_TOP, 0, 0},
    {10, -50, 240, 30, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_TOP, 0, 0},
};

void OnStatus(int simple, void*) { gReports.simple.push_back(simple); }
int OnText(int type, _TBStringTableString* entry, const _TBFontFormatting* formatting, int status, int count,
           void*) {
  if (type < 0 || type > 5 || formatting != &gFormats[type]) ++gReports.wrongFormats;
  std::string text;
  for (const unsigned short* c = entry->string; *c; ++c) text += (char)*c;
  gReports.frame.push_back({type, text, status, count});
  return 0;
}
int OnFiles(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files, int selection, void*) {
  gReports.reasons.push_back(reason);
  gReports.selections.push_back(selection);
  if (reason != BSAVEMENUDISPLAYREASON_CLOSE)
    gReports.fileStates.push_back({files[0].status, files[1].status, files[2].status});
  return 1;
}

class SaveMenu : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    gReports = Reports();
    // The messages' texts are their keys (unless the test gives a text), so a screen reads as the list
    // of keys it shows.
    const std::map<int, std::string> texts = Texts();
    qftools::StringTableDesc desc;
    for (int i = 0; i < BSAVEMENU_MESSAGES; ++i) {
      char key[16];
      snprintf(key, sizeof key, "SAVEMENU_%02d", i);
      const auto given = texts.find(i);
      qftools::StringEntryDesc e;
      e.id = key;
      for (char c : given == texts.end() ? std::string(key) : given->second) e.text += (char16_t)(unsigned char)c;
      desc.entries.push_back(e);
    }
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    tableImage_ = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "File", 0, 0x2005);
    memcpy(tableImage_, image.data(), image.size());
    table_ = bFixupStringTable(tableImage_, (int)image.size());
    ASSERT_NE(table_, nullptr);
    data_ = Pattern(kSlotBytes, 5);
    for (int i = 0; i < 3; ++i) {
      char name[16];
      snprintf(name, sizeof name, "Game %c", 'A' + i);
      Wide(displayName_[i], name);
    }
    memset(&menu_, 0, sizeof menu_);
    menu_.fileName = (char*)"QUILLFIN";
    for (int i = 0; i < 3; ++i) menu_.displayName[i] = displayName_[i];
    menu_.data = data_.data();
    menu_.dataSize = kSlotBytes;
    menu_.stringTable = table_;
    menu_.statusChangeCallback = OnStatus;
    menu_.displayTextCallback = OnText;
    menu_.displayFilesCallback = OnFiles;
    menu_.messageFormat = &gFormats[0];
    menu_.okFormat = &gFormats[1];
    menu_.cancelFormat = &gFormats[2];
    menu_.retryFormat = &gFormats[3];
    menu_.yesFormat = &gFormats[4];
    menu_.noFormat = &gFormats[5];
    menu_.gamecubeBanner = &gTextures.banner;
    menu_.gamecubeIcon = &gTextures.icon;
    menu_.gameName = (char*)"Quillfin";
    memcpy(menu_.companyCode, DiskID().company, 2);
  }
  void TearDown() override {
    EXPECT_EQ(gReports.wrongFormats, 0) << "every text is drawn with its own type's formatting";
    PLPadClearScript();
    bDeleteStringTable(table_);
    CardTest::TearDown();
  }

  /// One frame of the menu with this frame's press edges.
  int Frame() {
    PADStatus pads[4];
    PADRead(pads);
    const u16 now = pads[0].err == PAD_ERR_NONE ? pads[0].button : 0;
    const u16 pressed = (u16)(now & ~held_);
    held_ = now;
    gReports.frame.clear();
    BeginFrame();
    const int r = biSaveMenuPoll(pressed & PAD_BUTTON_A, pressed & PAD_BUTTON_B, pressed & PAD_BUTTON_Y,
                                 pressed & PAD_BUTTON_RIGHT, pressed & PAD_BUTTON_LEFT);
    EndFrame();
    screen_.clear();
    for (const Printed& p : gReports.frame) {
      if (!screen_.empty()) screen_ += " | ";
      screen_ += p.text;
    }
    return r;
  }
  /// Texts by message index in place of the keys.
  virtual std::map<int, std::string> Texts() const { return {}; }
  virtual void BeginFrame() {}
  virtual void EndFrame() { Flip(); }
  /// Frames until the file display has been opened or polled; false when it never is.
  bool UntilFiles(int frames = 400) {
    const size_t seen = gReports.fileStates.size();
    for (int i = 0; i < frames && gReports.fileStates.size() == seen; ++i)
      if (Frame()) break;
    return gReports.fileStates.size() > seen;
  }
  /// The selection the file display was last given.
  static int Selection() { return gReports.selections.empty() ? -2 : gReports.selections.back(); }
  /// Frames until the screen shows text (every word of it) or the menu ends; the menu's result.
  int Until(const std::string& text, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
      const int r = Frame();
      if (r) return r;
      if (Shows(text)) return 0;
    }
    ADD_FAILURE() << "never shown: " << text << "; last screen: " << screen_;
    return -1;
  }
  bool Shows(const std::string& text) const {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      if (screen_.find(text.substr(start, end - start)) == std::string::npos) return false;
      start = end + 1;
    }
    return true;
  }
  /// Plays a script from the next frame on (its frame 0).
  void Play(const char* script) { ASSERT_EQ(PLPadSetScript(script, "menu"), 1); }
  /// Plays the script and runs frames until the menu ends or frames run out; the result.
  int PlayToEnd(const char* script, int frames = 400) {
    Play(script);
    for (int i = 0; i < frames; ++i)
      if (int r = Frame()) return r;
    return 0;
  }

  std::vector<u8> data_;
  unsigned short displayName_[3][16];
  _TBSaveMenuInfo menu_;
  _TBStringTable* table_ = nullptr;
  unsigned char* tableImage_ = nullptr;
  std::string screen_;
  u16 held_ = 0;
};

TEST_F(SaveMenu, ASingleFileSaveAsksWritesAndConfirms) {
  biSaveMenuStart(1, &menu_, 0);
  ASSERT_EQ(Until("SAVEMENU_08 SAVEMENU_22 SAVEMENU_24"), 0) << "a new file";
  ASSERT_EQ(gReports.frame.size(), 3u);
  EXPECT_EQ(gReports.frame[0].type, 0);
  EXPECT_EQ(gReports.frame[1].type, 1);
  EXPECT_EQ(gReports.frame[2].type, 2);
  EXPECT_EQ(gReports.frame[0].count, 0) << "the first frame of the screen";
  EXPECT_EQ(gReports.frame[0].status, 0);
  Frame();
  EXPECT_EQ(gReports.frame[0].count, 1);
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_10"), 0);
  ASSERT_EQ(Until("SAVEMENU_11 SAVEMENU_23"), 0);
  EXPECT_EQ(PlayToEnd("0 A"), 1);
  std::vector<u8> back(kSlotBytes);
  CARDStat st;
  ASSERT_EQ(PLCardGetFile(0, "QUILLFIN", nullptr, &st, nullptr, 0), 106496);
  EXPECT_EQ(gReports.simple, (std::vector<int>{3, 4, 3, 1, 4}));
  const std::string log = qftest::ReadFile(dir_ + "/debugLog.txt");
  EXPECT_NE(log.find("\nSTATUS CHANGE: BGAMESAVE_SAVEINPROGRESS -> BGAMESAVE_SAVEOK\n"), std::string::npos);

  // Saving again offers to replace the file.
  biSaveMenuStart(1, &menu_, 0);
  ASSERT_EQ(Until("SAVEMENU_09"), 0);
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_11"), 0);
  EXPECT_EQ(PlayToEnd("0 A"), 1);
}

TEST_F(SaveMenu, TheThreeFileChooserStartsOnTheNewestAndMovesAsOptionsSay) {
  PLHostSetCalendar(2026, 1, 1, 10, 0, 0);
  PutSave(0, "QUILLFINA", qftools::SaveFileDesc());
  PLClockAdvance(OSSecondsToTicks(60));
  PutSave(0, "QUILLFINC", qftools::SaveFileDesc());
  biSaveMenuStart(1, &menu_, BSAVEMENU_THREEFILES);
  ASSERT_TRUE(UntilFiles());
  EXPECT_EQ(gReports.reasons.back(), BSAVEMENUDISPLAYREASON_OPEN);
  EXPECT_EQ(gReports.fileStates.back(), (std::array<int, 3>{1, 0, 1})) << "A and C valid, B empty";
  EXPECT_EQ(Selection(), 2) << "the newest file is selected";
  EXPECT_EQ(screen_, "") << "the chooser shows the files only";
  Play("0 RIGHT");
  Frame();
  Frame();
  EXPECT_EQ(gReports.reasons.back(), BSAVEMENUDISPLAYREASON_POLL);
  EXPECT_EQ(Selection(), 2) << "without wrapping C stays";
  Play("0 LEFT");
  Frame();
  Frame();
  EXPECT_EQ(Selection(), 1) << "B";
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_08"), 0) << "B is empty: a new file";
  EXPECT_EQ(gReports.reasons.back(), BSAVEMENUDISPLAYREASON_CLOSE);
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_11"), 0);
  EXPECT_EQ(PlayToEnd("0 A"), 1);
  CARDStat st;
  std::vector<u8> file(64);
  ASSERT_GT(PLCardGetFile(0, "QUILLFINB", nullptr, &st, file.data(), 64), 0);
  EXPECT_EQ(std::string((char*)file.data() + 32), "Game B\n") << "the comment is the chosen file's name";

  // With wrapping, right from C goes to A; the chooser now starts on B, the newest.
  biSaveMenuStart(1, &menu_, BSAVEMENU_THREEFILES | BSAVEMENU_WRAP);
  ASSERT_TRUE(UntilFiles());
  EXPECT_EQ(gReports.fileStates.back(), (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(Selection(), 1);
  Play("0 RIGHT\n2 RIGHT\n");
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Selection(), 0) << "A after C";
}

TEST_F(SaveMenu, TheLoadChooserSkipsEmptyFilesAndLoadsTheChosenOne) {
  std::vector<u8> saved = Pattern(kSlotBytes, 8);
  qftools::SaveFileDesc d;
  d.data = saved;
  PutSave(0, "QUILLFINB", d);
  std::fill(data_.begin(), data_.end(), 0);
  biSaveMenuStart(0, &menu_, BSAVEMENU_THREEFILES | BSAVEMENU_WRAP);
  for (int i = 0; i < 400 && gReports.reasons.empty(); ++i) Frame();
  ASSERT_FALSE(gReports.reasons.empty());
  EXPECT_EQ(gReports.reasons[0], BSAVEMENUDISPLAYREASON_OPEN);
  EXPECT_EQ(gReports.selections.back(), 1);
  Play("0 RIGHT\n2 LEFT\n");
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(gReports.selections.back(), 1) << "A and C are empty";
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_16 SAVEMENU_23"), 0);
  EXPECT_TRUE(data_ == saved);
  EXPECT_EQ(std::count(gReports.reasons.begin(), gReports.reasons.end(), BSAVEMENUDISPLAYREASON_CLOSE), 1);
  EXPECT_EQ(PlayToEnd("0 A"), 1);
}

TEST_F(SaveMenu, ALoadWithNoSavesEndsCancelled) {
  PutSave(0, "QUILLFINX", qftools::SaveFileDesc());  // the game's, but none of A, B and C
  biSaveMenuStart(0, &menu_, BSAVEMENU_THREEFILES);
  EXPECT_EQ(PlayToEnd(""), 2);
  biSaveMenuStart(0, &menu_, 0);
  ASSERT_EQ(Until("SAVEMENU_18 SAVEMENU_26"), 0);
  EXPECT_EQ(PlayToEnd("0 B"), 2);
}

TEST_F(SaveMenu, ACorruptSaveIsOfferedForDeletion) {
  PutSave(0, "QUILLFINB", qftools::SaveFileDesc());
  PLClockAdvance(OSSecondsToTicks(60));
  qftools::SaveFileDesc d;
  d.data = Pattern(kSlotBytes, 3);
  d.badDataCRC = true;
  PutSave(0, "QUILLFINA", d);
  biSaveMenuStart(0, &menu_, BSAVEMENU_THREEFILES);
  ASSERT_TRUE(UntilFiles());
  ASSERT_EQ(Selection(), 0) << "A, the newest";
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_37 SAVEMENU_34 SAVEMENU_26 SAVEMENU_29"), 0);
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_40 SAVEMENU_34 SAVEMENU_28"), 0);
  EXPECT_EQ(cardDirCount, 1) << "the deletion lists only the failed file";
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_41 SAVEMENU_23"), 0);
  EXPECT_EQ(PlayToEnd("0 A"), 2);
  EXPECT_EQ(PLCardGetFile(0, "QUILLFINA", nullptr, nullptr, nullptr, 0), -1);
  EXPECT_GT(PLCardGetFile(0, "QUILLFINB", nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(SaveMenu, TheBootCheckWritesNothingAndReportsProblems) {
  const auto before = Snapshot(cardA_);
  biSaveMenuStart(2, &menu_, 1);
  EXPECT_EQ(PlayToEnd(""), 1) << "the card has room";
  EXPECT_TRUE(Snapshot(cardA_) == before);
  biGameSaveEnd();

  PLCardPull(0);
  biSaveMenuStart(2, &menu_, 1);
  ASSERT_EQ(Until("SAVEMENU_19 SAVEMENU_24 SAVEMENU_29"), 0);
  EXPECT_EQ(PlayToEnd("0 B"), 2);

  // Taking the retry with a card put in runs the check again.
  biSaveMenuStart(2, &menu_, 1);
  ASSERT_EQ(Until("SAVEMENU_19"), 0);
  PLCardInsert(0, cardA_.c_str());
  EXPECT_EQ(PlayToEnd("0 Y"), 1);
  biGameSaveEnd();

  for (const char* n : {"QUILLFINA", "QUILLFINB"}) PutSave(0, n, qftools::SaveFileDesc());
  PLCardFill(0, 0);
  biSaveMenuStart(2, &menu_, 1);
  ASSERT_EQ(Until("SAVEMENU_35 SAVEMENU_32 SAVEMENU_24 SAVEMENU_29"), 0);
  EXPECT_EQ(PlayToEnd("0 B"), 2);
}

TEST_F(SaveMenu, TheFormatQuestionIsAskedTwiceAndAnsweredTheOtherWayRound) {
  PLCardSetState(0, PL_CARD_STATE_BROKEN);
  biSaveMenuStart(2, &menu_, 1);
  ASSERT_EQ(Until("SAVEMENU_03 SAVEMENU_21 SAVEMENU_24 SAVEMENU_29"), 0);
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_04 SAVEMENU_44 SAVEMENU_45"), 0);
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_43"), 0) << "OK keeps the card: the format is aborted";
  EXPECT_EQ(PlayToEnd("0 B"), 2);
  biGameSaveEnd();

  biSaveMenuStart(1, &menu_, 0);
  ASSERT_EQ(Until("SAVEMENU_03"), 0);
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_04"), 0);
  Play("0 B");
  ASSERT_EQ(Until("SAVEMENU_05"), 0) << "cancel starts the format";
  ASSERT_EQ(Until("SAVEMENU_08"), 0);
}

TEST_F(SaveMenu, DetectionAndDeletionMenus) {
  PutSave(0, "QUILLFINA", qftools::SaveFileDesc());
  unsigned int ids[1];
  memcpy(ids, DiskID().game, 4);
  ids[0] = __builtin_bswap32(ids[0]);
  int results[1] = {9};
  menu_.detectSaveIDs = ids;
  menu_.detectSaveResults = results;
  menu_.detectSaveCount = 1;
  biSaveMenuStart(3, &menu_, 1);
  EXPECT_EQ(PlayToEnd(""), 1);
  EXPECT_EQ(results[0], 1);
  unsigned short name[16];
  Wide(name, "QUILLFINA");
  EXPECT_EQ(biGameSaveCheckExistence(name, 0), 1);
  bDetectSaveIDs = nullptr;
  bDetectSaveResults = nullptr;
  bDetectSaveCount = 0;

  biSaveMenuStart(4, &menu_, 0);
  for (int i = 0; i < 400 && bCurrentGameSaveStatus != BGAMESAVE_DELETEYN; ++i) Frame();
  ASSERT_EQ(bCurrentGameSaveStatus, BGAMESAVE_DELETEYN) << "left for the caller to answer";
  biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, 0, nullptr);
  EXPECT_EQ(PlayToEnd(""), 1);
  EXPECT_EQ(PLCardGetFile(0, "QUILLFINA", nullptr, nullptr, nullptr, 0), -1);
}

TEST_F(SaveMenu, OptionsQuietAndFullIsFull) {
  PLCardPull(0);
  biSaveMenuStart(1, &menu_, BSAVEMENU_QUIET);
  EXPECT_EQ(Frame(), 2) << "quiet: no card ends the menu on its first frame";
  PLCardInsert(0, cardA_.c_str());

  biSaveMenuStart(1, &menu_, BSAVEMENU_QUIET);
  ASSERT_EQ(Until("SAVEMENU_11"), 0) << "quiet: the save is made unasked";
  EXPECT_EQ(PlayToEnd("0 A"), 1);
  EXPECT_GT(PLCardGetFile(0, "QUILLFIN", nullptr, nullptr, nullptr, 0), 0);

  ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
  PLCardInsert(0, cardA_.c_str());
  PLCardFill(0, 0);
  biSaveMenuStart(1, &menu_, BSAVEMENU_FULLISFULL);
  ASSERT_EQ(Until("SAVEMENU_07 SAVEMENU_24 SAVEMENU_29"), 0);
  EXPECT_EQ(PlayToEnd("0 B"), 2);
  biSaveMenuStart(1, &menu_, 0);
  ASSERT_EQ(Until("SAVEMENU_38 SAVEMENU_32"), 0) << "otherwise the card management is offered";
  Play("0 A");
  ASSERT_EQ(Until("SAVEMENU_39 SAVEMENU_23 SAVEMENU_33"), 0);
  EXPECT_EQ(PlayToEnd("0 B"), 2);
}

TEST_F(SaveMenu, CardChangesAreAnnounced) {
  static std::vector<std::string> seen;
  seen.clear();
  _TBEventClient* client = bkTrapEventCallback(
      "_MemCardChange", [](const char*, const char* parm, void*, void*) { seen.push_back(parm); }, nullptr);
  biSaveMenuStart(1, &menu_, 0);
  ASSERT_EQ(Until("SAVEMENU_08"), 0);
  PLCardPull(0);
  ASSERT_EQ(Until("SAVEMENU_01 SAVEMENU_24 SAVEMENU_29"), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"0 1", "1 1", "0 0"}));
  bkDeleteEventClient(client);
}

// The menus drawn by their default callbacks in the sample disc's font, on the display, as a game's
// frame draws them.
class SaveMenuFrames : public SaveMenu {
 protected:
  unsigned HeapBytes() const override { return 16u << 20; }
  // English texts for the screens drawn.
  std::map<int, std::string> Texts() const override {
    return {{9, "Overwrite the saved game?"}, {22, "Save"}, {24, "Cancel"}};
  }
  void SetUp() override {
    PLVISetTvFormat(VI_PAL);
    PLVISetDTVStatus(0);
    SaveMenu::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL), 1);
    std::vector<uint8_t> sample;
    const std::string disc = std::string(QF_BINARY_DIR) + "/disc/PACKAGES_GCN/sample.gcp";
    ASSERT_TRUE(qftools::ReadFileBytes(disc, &sample)) << "the sample disc is built with the tree";
    unsigned char* image = (unsigned char*)bkHeapAlloc((unsigned)sample.size() + 1, "Test", 0, 0x2001);
    memcpy(image, sample.data(), sample.size());
    package_ = bFixupPackage("sample.gcp", 1, image, (int)sample.size());
    ASSERT_NE(package_, nullptr);
    bLoadPackageResources(package_, 1u << EBRESTYPE_FONT, 0, 0);
    font_ = (_TBFont*)bFindResource(bkStringCRC("default", 0), EBRESTYPE_FONT);
    ASSERT_NE(font_, nullptr);
    menu_.font = font_;
    menu_.displayTextCallback = nullptr;  // the defaults draw
    menu_.displayFilesCallback = nullptr;
  }
  void TearDown() override {
    if (package_) bkClosePackage(package_);
    if (bDisplayInfo.flags & BDDISPLAYFLAG_OPEN) bdCloseDisplay();
    bColourChannels = 1;
    SaveMenu::TearDown();
  }
  void BeginFrame() override {
    ASSERT_EQ(dtest::BeginFlat2DScene(), 1);
  }
  // The frame is shown (and the card's operations complete in the retrace wait); the next frame's
  // background is dark blue.
  void EndFrame() override {
    bdEndScene();
    bdFlip(16, 20, 40, 127, 0);
  }
  /// The frame last shown compared with golden/<name>.png (or written there with QF_REGEN_GOLDEN=1).
  void Golden(const char* name) {
    qftest::ExpectScreenshotGolden("Card", name, dir_);
  }
  _TBPackageIndex* package_ = nullptr;
  _TBFont* font_ = nullptr;
};

TEST_F(SaveMenuFrames, TheChooserAndTheQuestionInTheSampleFont) {
  PLHostSetCalendar(2026, 1, 1, 10, 0, 0);
  PutSave(0, "QUILLFINA", qftools::SaveFileDesc());
  PLClockAdvance(OSSecondsToTicks(60));
  PutSave(0, "QUILLFINC", qftools::SaveFileDesc());
  biSaveMenuStart(1, &menu_, BSAVEMENU_THREEFILES);
  for (int i = 0; i < 400 && bCurrentGameSaveStatus != BGAMESAVE_SAVEYN; ++i) Frame();
  ASSERT_EQ(bCurrentGameSaveStatus, BGAMESAVE_SAVEYN);
  Golden("save_chooser");  // the three files, C (the newest) in green
  Play("0 A");
  Frame();
  Frame();
  Golden("save_question");  // C chosen: replace it?
}

TEST(SaveStatusNames, NamesForLogging) {
  EXPECT_STREQ(SaveStatusStr(BGAMESAVE_SAVEYN), "BGAMESAVE_SAVEYN");
  EXPECT_STREQ(SaveStatusStr(BGAMESAVE_FORMATABORTED), "BGAMESAVE_FORMATABORTED");
  EXPECT_STREQ(SaveStatusStr(15), "<unknown#15>");
  EXPECT_STREQ(SaveStatusStr(39), "<unknown#39>");
}

}  // namespace
}  // namespace cardtest
