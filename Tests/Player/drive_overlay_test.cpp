// The driving levels' general-message overlay set: which raised message it shows first, its blinking,
// the time gained and the lap time put into the table's "$" texts (bounded, and "Broken String Table"
// for a text that cannot be split), and what it does without a level string table.
#include <string.h>

#include <string>
#include <vector>

#include "EntityClasses/DrivingOverlayClassStandIns.h"
#include "Player/COverlayDrivingGeneralMessage.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/stringTable.h"
#include "drive_support.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "stringTableWriter.h"

namespace {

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
    main->ShowNode(1), extra->ShowNode(1);
    overlay->PostLoadFixup(level, fLastFixupPassNumber);
    CFSystem::deltaTSeconds = 0.25f;
  }
  void TearDown() override {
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
        {"DRIVING_LOSER", u"OUT OF TIME"}};
    for (const auto& e : entries) {
      qftools::StringEntryDesc d;
      d.id = e.first;
      d.text = e.second;
      desc.entries.push_back(d);
    }
    const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size() + 1, "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("drivingtext", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    ASSERT_NE(table->stringTablePtr, nullptr);
    level->m_pxStringTable = table;
  }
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
  EXPECT_TRUE(Word().bWrongWay);
}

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
    overlay->m_nBlinkNumber = 0;
    Word().allBits = r.raised;
    overlay->Update();
    EXPECT_EQ(Text(main), r.shown);
    EXPECT_EQ(Word().allBits, r.left);
  }
}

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
  EXPECT_EQ(Text(extra), "TIME 12 SECONDS");
  EXPECT_EQ(timer->m_fLapTime, 0.0f);
}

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

TEST_F(DriveMessages, WithoutAStringTableNoTextIsSetButTheBlinkingRuns) {
  main->SetString((unsigned short*)u"OLD");
  Word().bCheckPoint = 1;
  overlay->Update();
  EXPECT_EQ(Text(main), "OLD");
  EXPECT_EQ(overlay->m_nBlinkNumber, 4);
  EXPECT_FALSE(Word().bCheckPoint);
  for (int i = 0; i < 3; ++i) overlay->Update();
  EXPECT_EQ(overlay->m_nBlinkNumber, 3);
  EXPECT_EQ(overlay->m_boBlinkOn, 0);
}

}  // namespace
