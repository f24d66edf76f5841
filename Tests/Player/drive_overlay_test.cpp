// The driving levels' general-message overlay set: which raised message it shows first, its blinking,
// the time gained and the lap time put into the table's "$" texts (bounded, and "Broken String Table"
// for a text that cannot be split), and what it does without a level string table.
#include <string.h>

#include <string>
#include <vector>

#include "qexp_DrivingCountdownOverlay.h"
#include "qexp_DrivingGeneralMessageOverlaySet.h"
#include "Player/COverlayDrivingGeneralMessage.h"
#include "Player/COverlayDrivingStartCountdown.h"
#include "bKernel/file.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/stringTable.h"
#include "drive_support.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "stringTableWriter.h"
#include "qfscriptcalllog.h"

namespace {

// Puts a message overlay, with two text nodes to write into, in the driving level. Tests raise
// bits in the Drive state's message word, call Update themselves and read back texts and
// visibility.
class DriveMessages : public drivetest::DriveLevel {
 protected:
  void SetUp() override {
    DriveLevel::SetUp();
    main = AddBare(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "main");
    extra = AddBare(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "extra");
    overlay = AddBare(new ("File", 0, 0x1001) COverlayDrivingGeneralMessage(), "messages");
    info = new ("File", 0, 0x1001) CECDrivingGeneralMessageOverlaySet();
    info->drivingMessageOverlayPSD.stringOverlay.nodePtr = main;
    info->drivingMessageOverlayPSD.additionalInformationOverlay.nodePtr = extra;
    overlay->entityClass = info;
    // Shown before the fix-up, so that a test can see the fix-up hide them. The class data above
    // must be attached first, since the overlay reaches both nodes through it.
    main->ShowNode(1), extra->ShowNode(1);
    overlay->PostLoadFixup(level, fLastFixupPassNumber);
    // Tests that call Update by hand get this step: a blink phase of 0.5 s is used up by two of
    // them.
    CFSystem::deltaTSeconds = 0.25f;
  }
  void TearDown() override {
    // The level lets go of the table before it is deleted, or the base class would tear down a
    // level with a dangling pointer. Tests without a table delete a null pointer, which does
    // nothing.
    level->m_pxStringTable = nullptr;
    delete table;
    DriveLevel::TearDown();
  }
  /// The level's string table with the driving keys; the time-gained text as given.
  void UseTable(const std::u16string& timeGained) {
    qftools::StringTableDesc desc;
    const std::pair<const char*, std::u16string> entries[] = {
        {"DRIVING_CHECKPOINT", u"CHECKPOINT"}, {"DRIVING_TIME_GAINED", timeGained},
        {"DRIVING_LAP_COMPLETE", u"LAP"},      {"DRIVING_LAP_TIME", u"TIME $ SECONDS"},
        {"DRIVING_WRONG_WAY", u"WRONG WAY"},   {"DRIVING_LOW_TIME", u"HURRY"},
        {"DRIVING_LOSER", u"OUT OF TIME"},     {"DRIVING_START_THREE", u"3"},
        {"DRIVING_START_TWO", u"2"},           {"DRIVING_START_ONE", u"1"},
        {"DRIVING_START_GO", u"GO"}};
    for (const auto& e : entries) {
      qftools::StringEntryDesc d;
      d.id = e.first;
      d.text = e.second;
      desc.entries.push_back(d);
    }
    const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    // The built image dies with this function while the table stays in use, so its bytes are
    // copied to a heap block of their own, aligned to 32.
    unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size() + 1, "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("drivingtext", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    ASSERT_NE(table->stringTablePtr, nullptr);
    level->m_pxStringTable = table;
  }
  // Narrows each 16-bit character to a char, which is right for the plain ASCII texts used here. A
  // node without a string gives an empty text.
  static std::string Text(const CFWorldNodeStringOverlay* o) {
    std::string s;
    for (const unsigned short* c = o->strPtr; c && *c; ++c) s += (char)*c;
    return s;
  }
  DrivingMessageBitfield& Word() { return Drive().m_xDrivingMessageBitField; }
  CFWorldNodeStringOverlay *main = nullptr, *extra = nullptr;
  COverlayDrivingGeneralMessage* overlay = nullptr;
  CECDrivingGeneralMessageOverlaySet* info = nullptr;
  CFStringTableResource* table = nullptr;
};

// A phase covers three frames: the one that starts it and two that use up its 0.5 s. V and H
// alternate so until frame 12, the extra H in which the blinking ends; frame 13 reads the word
// again and finds the wrong way still raised.
TEST_F(DriveMessages, AMessageShowsHidesAndShowsAgainAndTheWordIsReadAgainAfterTwoSeconds) {
  UseTable(u"+$ SECONDS");
  EXPECT_EQ(main->nodeFlags.visible, 0u) << "hidden at fix-up";
  overlay->Update();
  EXPECT_EQ(overlay->m_nBlinkNumber, 0) << "nothing raised, nothing shown";
  Word().bWrongWay = 1;  // stays raised: shown again once the blinking ends
  // Frames of 0.25 s: shown, the phases turning when their 0.5 s have run out.
  const char* visible = "VVVHHHVVVHHHHV";
  for (int frame = 0; visible[frame]; ++frame) {
    overlay->Update();
    EXPECT_EQ(main->nodeFlags.visible, visible[frame] == 'V' ? 1u : 0u) << frame;
  }
  EXPECT_EQ(Text(main), "WRONG WAY");
  EXPECT_EQ(extra->nodeFlags.visible, 0u) << "no additional text";
  // Showing the wrong-way message does not clear its bit. That is why it comes back in the last
  // frame of the pattern.
  EXPECT_TRUE(Word().bWrongWay);
}

// The order is loser, checkpoint, lap end, wrong way, low time. Checkpoint, lap end and low time
// are cleared once shown; loser and wrong way stay raised. A bit that lost to a higher one also
// stays, to be shown later.
TEST_F(DriveMessages, TheFirstRaisedMessageWinsAndOnlyTheShownOnesAreCleared) {
  UseTable(u"+$ SECONDS");
  struct Row {
    unsigned int raised;
    const char* shown;
    unsigned int left;
  } rows[] = {
      {0x04000000u | 0x40000000u, "OUT OF TIME", 0x04000000u | 0x40000000u},  // loser and checkpoint
      {0x40000000u | 0x20000000u, "CHECKPOINT", 0x20000000u},
      {0x20000000u | 0x80000000u, "LAP", 0x80000000u},
      {0x80000000u | 0x02000000u, "WRONG WAY", 0x80000000u | 0x02000000u},
      {0x02000000u, "HURRY", 0u},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shown);
    // With no blinks left, the overlay picks a new message at the next Update instead of going on
    // with the previous row's.
    overlay->m_nBlinkNumber = 0;
    // The whole word is written, so nothing left from the previous row takes part. The hexadecimal
    // values rely on the bitfield's layout.
    Word().allBits = r.raised;
    overlay->Update();
    EXPECT_EQ(Text(main), r.shown);
    EXPECT_EQ(Word().allBits, r.left);
  }
}

// The checkpoint bit is cleared when its message is shown, which lets the lower-ranking lap
// message win at the second Update.
TEST_F(DriveMessages, TheNumbersGoIntoTheDollarTextsAndTheLapTimeStartsAgain) {
  UseTable(u"+$ SECONDS");
  CDrivingCheckpointTimer* timer = Drive().m_pxCheckpointTimer;
  timer->m_nLastReceivedTime = 7;
  Word().bCheckPoint = 1;
  overlay->Update();
  EXPECT_EQ(Text(extra), "+7 SECONDS");
  EXPECT_EQ(extra->nodeFlags.visible, 1u);
  EXPECT_EQ(overlay->m_boAdditionalOn, 1);
  timer->m_fLapTime = 12.7f;
  overlay->m_nBlinkNumber = 0;
  Word().bLapEnd = 1;
  overlay->Update();
  // The fraction is dropped, not rounded: 12.7 s is shown as 12.
  EXPECT_EQ(Text(extra), "TIME 12 SECONDS");
  // The overlay sets the lap time back once it has put it into the text; crossing the lap line
  // leaves it standing for this purpose.
  EXPECT_EQ(timer->m_fLapTime, 0.0f);
}

// A text needs a "$" within the buffer and something after it. In the third row 40 letters, the 7
// and 22 more letters make 63 characters, and the rest of the 200 is cut off.
TEST_F(DriveMessages, ATextThatCannotBeSplitShowsBrokenStringTableAndALongOneIsCutToTheBuffer) {
  struct Row {
    std::u16string text;
    std::string shown;
  } rows[] = {
      {u"NO DOLLAR", DRIVING_BROKEN_STRING_TABLE},
      {u"NOTHING AFTER $", DRIVING_BROKEN_STRING_TABLE},
      {std::u16string(40, u'A') + u"$" + std::u16string(200, u'B'), std::string(40, 'A') + "7" + std::string(22, 'B')},
      {std::u16string(100, u'A') + u"$B", DRIVING_BROKEN_STRING_TABLE},  // the "$" lies beyond the buffer
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shown);
    level->m_pxStringTable = nullptr;
    delete table;
    UseTable(r.text);
    // Makes the overlay prepare its texts again. Otherwise it would go on with those from the
    // table just deleted.
    overlay->m_boFixedUpStrings = 0;
    overlay->m_nBlinkNumber = 0;
    Drive().m_pxCheckpointTimer->m_nLastReceivedTime = 7;
    Word().allBits = 0;
    Word().bCheckPoint = 1;
    overlay->Update();
    EXPECT_EQ(Text(extra), r.shown);
    EXPECT_LE(Text(extra).size(), (size_t)DRIVING_ADDITIONAL_TEXT_LENGTH - 1);
  }
}

// The missing table costs only the text: the old one stays, while the message bit is still cleared
// and the blinking still counts down from 4.
TEST_F(DriveMessages, WithoutAStringTableNoTextIsSetButTheBlinkingRuns) {
  main->SetString((unsigned short*)u"OLD");
  Word().bCheckPoint = 1;
  overlay->Update();
  EXPECT_EQ(Text(main), "OLD");
  EXPECT_EQ(overlay->m_nBlinkNumber, 4);
  EXPECT_FALSE(Word().bCheckPoint);
  // The first Update started the phase; two of these use up its 0.5 s and the third turns it off,
  // taking the count from 4 to 3.
  for (int i = 0; i < 3; ++i) overlay->Update();
  EXPECT_EQ(overlay->m_nBlinkNumber, 3);
  EXPECT_EQ(overlay->m_boBlinkOn, 0);
}

// --- The start countdown -----------------------------------------------------------------------------------

class DriveCountdown : public DriveMessages {
 protected:
  void SetUp() override {
    DriveMessages::SetUp();
    // The name matters: the overlay is not handed this node, and the announcement test expects it
    // as the target after the fix-up.
    target = AddBare(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), DRIVING_COUNTDOWN_TARGET);
    red = NewEffect("red");
    green = NewEffect("green");
    count = AddBare(new ("File", 0, 0x1001) COverlayDrivingStartCountdown(), "countdown");
    countInfo = new ("File", 0, 0x1001) CECDrivingCountdownOverlay();
    countInfo->drivingCountdownOverlayPSD.redLightEffect.nodePtr = red;
    countInfo->drivingCountdownOverlayPSD.greenLightEffect.nodePtr = green;
    count->entityClass = countInfo;
    // The language is a global that the tests change, so it is kept here and put back in TearDown
    // for the tests that follow.
    savedLanguage = bLanguage;
  }
  void TearDown() override {
    bLanguage = savedLanguage;
    DriveMessages::TearDown();
  }
  // Called after UseTable, so that the level already has its table at fix-up.
  void FixUp() { count->PostLoadFixup(level, fLastFixupPassNumber); }
  /// Runs the count from 3.5 s to -1.0 s in quarter seconds; the announcer samples played, in order.
  std::vector<std::string> RunCount(std::vector<std::string>* texts = nullptr) {
    Drive().m_boEnableCountdown = 1;
    std::vector<std::string> played;
    // Nineteen steps, and quarters are exact in a float, so -1.0 is really reached. Step i stands
    // for 3.5 - 0.25 x i: texts[3] belongs to 2.75 and texts[15] to -0.25.
    for (float c = 3.5f; c >= -1.0f; c -= 0.25f) {
      Drive().m_fStartCountdown = c;
      // Cleared at each step, so that a sample is noted with the count at which it was played.
      g_scriptCallLog.Clear();
      count->Update();
      // Both voices are looked for whatever the language, so a sample of the wrong voice would
      // show up in the result too.
      for (const char* name : {"s_race_announcer_3.wav", "s_race_announcer_2.wav", "s_race_announcer_1.wav",
                               "s_race_announcer_go.wav", "s_sfx_race_announcer_3.wav", "s_sfx_race_announcer_2.wav",
                               "s_sfx_race_announcer_1.wav", "s_sfx_race_announcer_go.wav"})
        if (Count("PlaySound(" + Hex(Crc(name)))) played.push_back(gametest::F("%g %s", c, name));
      if (texts) texts->push_back(Text(target));
    }
    return played;
  }
  CFWorldNodeStringOverlay* target = nullptr;
  CFWorldNodeEffect *red = nullptr, *green = nullptr;
  COverlayDrivingStartCountdown* count = nullptr;
  CECDrivingCountdownOverlay* countInfo = nullptr;
  EBLanguageID savedLanguage = BLANGUAGEID_UK;
};

// At exactly 3.0 nothing is announced; the first sample comes one step later, at 2.75. The same
// holds for 2.0, 1.0 and 0.0.
TEST_F(DriveCountdown, EachStageIsAnnouncedOnceBelowThreeInTheLanguagesVoice) {
  UseTable(u"+$");
  FixUp();
  EXPECT_EQ(count->m_pxTarget, target);
  // Time must be left on the clock, as the stages are silent without it.
  Drive().m_pxCheckpointTimer->m_fRemainingTime = 30.0f;
  struct Row {
    EBLanguageID language;
    const char* prefix;
  } rows[] = {{BLANGUAGEID_UK, "s_race_"}, {BLANGUAGEID_US, "s_race_"}, {(EBLanguageID)1, "s_sfx_race_"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.language);
    bLanguage = r.language;
    // The last run ended at the final stage; without this the next language would have no stage to
    // enter.
    count->m_eStage = DRIVING_COUNTDOWN_NO_STAGE;
    std::vector<std::string> texts;
    const std::string p = r.prefix;
    EXPECT_EQ(RunCount(&texts), (std::vector<std::string>{"2.75 " + p + "announcer_3.wav", "1.75 " + p + "announcer_2.wav",
                                                           "0.75 " + p + "announcer_1.wav", "-0.25 " + p + "announcer_go.wav"}));
    EXPECT_EQ(texts[3], "3");
    EXPECT_EQ(texts[7], "2");
    EXPECT_EQ(texts[11], "1");
    EXPECT_EQ(texts[15], "GO");
    EXPECT_EQ(Drive().m_boEnableCountdown, 0) << "off at -1.0";
  }
}

TEST_F(DriveCountdown, WithoutTimeLeftTheStagesAdvanceSilentlyAndWithoutATableTheLightsAndVoiceStillRun) {
  UseTable(u"+$");
  FixUp();
  Drive().m_pxCheckpointTimer->m_fRemainingTime = 0.0f;
  std::vector<std::string> texts;
  EXPECT_TRUE(RunCount(&texts).empty());
  EXPECT_EQ(texts[15], "3") << "the text stays";
  EXPECT_EQ(count->m_eStage, 0);
  // No table: the announcer and the lights without texts.
  level->m_pxStringTable = nullptr;
  count->m_boFixedUpStrings = 0;
  // The loop variable is a reference to the pointer, so the array itself is emptied of texts from
  // the first table.
  for (unsigned short*& text : count->m_nDrivingCountdownStrings) text = nullptr;
  Drive().m_pxCheckpointTimer->m_fRemainingTime = 30.0f;
  bLanguage = BLANGUAGEID_UK;
  EXPECT_EQ(RunCount().size(), 4u);
  Drive().m_boEnableCountdown = 1;
  Drive().m_fStartCountdown = 1.5f;
  count->Update();
  EXPECT_EQ(red->nodeFlags.visible, 1u);
  Drive().m_fStartCountdown = -0.5f;
  count->Update();
  EXPECT_EQ(green->nodeFlags.visible, 1u);
}

// The target starts out visible and with another text, so that both the hiding and the return to
// "3" can be seen.
TEST_F(DriveCountdown, WhileTheCountdownIsOffTheTargetIsHiddenWithTheThreeText) {
  UseTable(u"+$");
  FixUp();
  Drive().m_boEnableCountdown = 0;
  target->ShowNode(1);
  target->SetString((unsigned short*)u"GO");
  count->Update();
  EXPECT_EQ(target->nodeFlags.visible, 0u);
  EXPECT_EQ(Text(target), "3");
}

}  // namespace
