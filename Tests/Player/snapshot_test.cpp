// The characters' snapshot records: the character's with and without its graphic record, the main
// character's rows for each game type, each read back into a twin byte for byte, and a table of
// records cut short, each refused with a logged error and read no further.
#include <string.h>

#include "Cameras/CSplineCamera.h"
#include "Game/UtilSaveStream.h"
#include "player_support.h"

namespace {

using playertest::PlayerTest;

// The snapshot travels through globals: g_ppSaveDataPos points at a cursor that the node moves on
// as it writes or reads, and g_pSaveDataRecordEnd tells a reading node where the record stops.
// Write and Read set these up around UserFunction1 and UserFunction2 and clear them again. The
// tests write a record from a Filled character, read it into a twin with other values, then
// compare the twin's fields and its own record with the source's.
class PlayerSnapshot : public PlayerTest {
 protected:
  /// The record the node writes.
  static std::vector<char> Write(CFWorldNode* node) {
    std::vector<char> buf(4096, 0);
    char* cursor = buf.data();
    // The global holds the address of a local cursor, so it has to be set back to null before the
    // function returns.
    g_ppSaveDataPos = &cursor;
    node->UserFunction1(nullptr);
    g_ppSaveDataPos = nullptr;
    // Only the bytes the cursor passed are kept, so the vector's size is the record's length,
    // which the tests compare.
    buf.resize(cursor - buf.data());
    return buf;
  }
  /// Reads the record (ending where it ends) into the node; the bytes read.
  static long Read(CFWorldNode* node, const std::vector<char>& record) {
    std::vector<char> buf(record);
    // The 64 filler bytes keep an overrun inside the vector: the cursor then ends beyond
    // record.size(), which the callers' checks on the returned count notice.
    buf.resize(record.size() + 64, 0x5A);  // what follows the record is not the node's
    char* cursor = buf.data();
    g_ppSaveDataPos = &cursor;
    // The end is that of the record, not of the longer buffer, so a node given a shortened record
    // can tell that bytes are lacking.
    g_pSaveDataRecordEnd = buf.data() + record.size();
    node->UserFunction2(nullptr);
    g_pSaveDataRecordEnd = nullptr;
    g_ppSaveDataPos = nullptr;
    return cursor - buf.data();
  }
  /// A main character of the game type, with values in every saved row.
  CPropMainCharacter* Filled(EPSEGameType type) {
    CPropMainCharacter* c = NewMainCharacter();
    c->m_eCurrentGameType = type;
    c->m_boDefeated = 1;
    // This differs from the 0xFFFFFFFF a new main character holds, so a twin shows whether its
    // move flags were read.
    c->m_nMoveFlags = 0xA5000000u;
    // The flying twin gets the same 120 and -8 in its m_xFlyTrans, so that its position after the
    // read matches these bytes when it is written again.
    c->transform->position[0] = 120.0f, c->transform->position[1] = -8.0f;
    c->m_fFlyBackwards = 0.5f, c->m_fFlyTilt = -0.25f;
    c->m_bHeadlight = 0, c->m_nHeadlightType = 2;
    c->m_boEnableShooting = 1;
    c->m_fWidthPercentage = 80.0f, c->m_fHeightPercentage = 60.0f;
    c->m_fLastSplinePosTime[0] = 3.0f, c->m_fLastSplinePosTime[1] = 4.0f;
    // The two places become (10, 20, 30) and (20, 30, 40), and the two directions below point
    // along z and along x. A reader that mixes up the entries therefore changes the bytes the twin
    // writes.
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 3; ++k) c->m_vLastSplinePos[i][k] = 10.0f * (float)(i + k + 1), c->m_vLastSplineOri[i][k] = 0.0f;
    c->m_vLastSplineOri[0][2] = 1.0f, c->m_vLastSplineOri[1][0] = 1.0f;
    // A new timer is on lap 1, so lap 3 in a twin can only come from the record. The timer must
    // already exist here.
    c->m_xStates.xDrive.m_pxCheckpointTimer->m_nLapNumber = 3;
    return c;
  }
  // The source points at one camera and the twin at the other, so what is restored shows up in a
  // separate object. As fixture members they outlive the test body, while characters still hold
  // pointers to them.
  CSplineCamera camera, twinCamera;
};

TEST_F(PlayerSnapshot, ACharacterWritesItsGraphicRecordOnlyWithoutATypeOfItsOwn) {
  CPropCharacter* plain = new ("File", 0, 0x1001) CPropCharacter();
  plain->InitNode();
  made.push_back(plain);
  plain->m_boDefeated = 1;
  CPropMainCharacter* main = NewMainCharacter();
  const std::vector<char> record = Write(plain);
  EXPECT_GT(record.size(), 4u) << "the defeated flag and the graphic record";
  // The flag takes four bytes with the highest first, so a flag of 1 shows in the fourth byte.
  EXPECT_EQ(record[3], 1);
  main->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  EXPECT_EQ(Write(main).size(), 8u) << "the main character's type: the flag, then its own move flags";
  CPropCharacter* twin = new ("File", 0, 0x1001) CPropCharacter();
  twin->InitNode();
  made.push_back(twin);
  EXPECT_EQ(Read(twin, record), (long)record.size());
  EXPECT_EQ(twin->m_boDefeated, 1);
  // Writing the twin again compares the graphic record as a whole, without the test having to know
  // its layout.
  EXPECT_EQ(Write(twin), record);
}

// A twin is compared by writing it again, so each saved row is covered even where no field is
// checked by name. Flying and 2.5D add 8 + 12 + 16 + 32 + 4 = 72 bytes to the flags and the
// graphic record, and a spline camera adds 4 more.
TEST_F(PlayerSnapshot, EachGameTypeWritesItsRowsAndReadsThemBackByteForByte) {
  const long graphic = (long)Write(NewMainCharacter()).size();  // type not set: flag and move flags
  ASSERT_EQ(graphic, 8);
  const std::vector<char> driving = Write(Filled(EPSEGAMETYPE_DRIVING));
  // A driving record is the 8 bytes of flags plus the graphic record, so the graphic record's
  // length is measured here rather than fixed in the table.
  const long graphicRecord = (long)driving.size() - 8;
  ASSERT_GT(graphicRecord, 0);
  struct {
    const char* what;
    EPSEGameType type;
    bool camera;
    long size;
  } const rows[] = {
      {"no game type", EPSEGAMETYPE_NONE, false, 8},
      {"platform", EPSEGAMETYPE_PLATFORM, false, 8},
      {"not yet set up", MAIN_CHARACTER_GAME_TYPE_NOT_SET, false, 8},
      {"driving", EPSEGAMETYPE_DRIVING, false, 8 + graphicRecord},
      {"flying", EPSEGAMETYPE_FLYING, false, 8 + graphicRecord + 8 + 12 + 16 + 32 + 4},
      {"flying with its spline camera", EPSEGAMETYPE_FLYING, true, 8 + graphicRecord + 8 + 12 + 16 + 32 + 4 + 4},
      {"2.5D", EPSEGAMETYPE_2_5D_PLATFORM, false, 8 + graphicRecord + 8 + 12 + 16 + 32 + 4},
  };
  for (const auto& r : rows) {
    CPropMainCharacter* c = Filled(r.type);
    c->m_pxSplineCamera = r.camera ? &camera : nullptr;
    const std::vector<char> record = Write(c);
    EXPECT_EQ((long)record.size(), r.size) << r.what;
    CPropMainCharacter* twin = NewMainCharacter();
    twin->m_eCurrentGameType = r.type;
    CDrivingCheckpointTimer& twinTimer = *twin->m_xStates.xDrive.m_pxCheckpointTimer;
    twin->m_pxSplineCamera = r.camera ? &twinCamera : nullptr;
    // The twin starts with a camera turn, a running message and a wall contact, all of which a
    // flight read has to clear. twinCamera is shared by the rows, so its turn is set anew in each.
    twinCamera.m_qAngularChange[1] = 0.5f;
    twin->m_afMessageTimeLeft[3] = 2.0f;
    twin->m_boInContactWithWall = 1;
    // A flyer read back goes to its flying place: without a spline, its own offset in the window.
    if (r.type == EPSEGAMETYPE_FLYING) twin->m_xFlyTrans.position[0] = 120.0f, twin->m_xFlyTrans.position[1] = -8.0f;
    EXPECT_EQ(Read(twin, record), (long)record.size()) << r.what;
    EXPECT_EQ(twin->m_boDefeated, 1) << r.what;
    EXPECT_EQ(twin->m_nMoveFlags, 0xA5000000u) << r.what;
    EXPECT_EQ(Write(twin), record) << r.what;
    // Only these two types carry the lap number and reset the messages and the contact. For the
    // others the twin keeps lap 1, the 2.0 and the contact it was given.
    const bool flight = r.type == EPSEGAMETYPE_FLYING || r.type == EPSEGAMETYPE_2_5D_PLATFORM;
    EXPECT_EQ(twinTimer.m_nLapNumber, flight ? 3 : 1) << r.what << ": a new race timer is on lap 1";
    EXPECT_EQ(twin->m_afMessageTimeLeft[3], flight ? 0.0f : 2.0f) << r.what << ": messages cleared";
    EXPECT_EQ(twin->m_boInContactWithWall, flight ? 0 : 1) << r.what;
    if (r.camera) {
      EXPECT_EQ(twinCamera.m_qAngularChange[1], 0.0f) << "the camera's record read: its turn starts again";
    }
    twinTimer.m_nLapNumber = 0;
  }
  // Before the driving set-up there is no lap timer: its lap is written as 0 and read into nothing.
  CPropMainCharacter* untimed = Filled(EPSEGAMETYPE_FLYING);
  delete untimed->m_xStates.xDrive.m_pxCheckpointTimer;
  untimed->m_xStates.xDrive.m_pxCheckpointTimer = nullptr;
  const std::vector<char> record = Write(untimed);
  // Filled had put lap 3 in the timer, so a 0 in the lap's lowest byte shows that the missing
  // timer was noticed.
  EXPECT_EQ(record[record.size() - 1], 0);
  CPropMainCharacter* twin = NewMainCharacter();
  twin->m_eCurrentGameType = EPSEGAMETYPE_FLYING;
  EXPECT_EQ(Read(twin, record), (long)record.size());
}

// The reader takes the record group by group, and a cut inside one group leaves the groups before
// it applied. The three flags of a row tell how far the twin got, and the logged words name the
// group that was refused.
TEST_F(PlayerSnapshot, ARecordCutShortIsRefusedWithALoggedErrorAndReadNoFurther) {
  CPropMainCharacter* source = Filled(EPSEGAMETYPE_FLYING);
  source->m_pxSplineCamera = &camera;
  const std::vector<char> whole = Write(source);
  // The offset at which the graphic record ends and the flight rows begin, since a driving record
  // holds nothing after it.
  const long graphicEnd = 8 + ((long)Write(Filled(EPSEGAMETYPE_DRIVING)).size() - 8);
  struct {
    const char* what;
    // Counted from the start of the record. The lap number fills bytes 68 to 71 after graphicEnd,
    // so a cut at graphicEnd + 70 leaves two of its four bytes.
    long length;
    const char* logged;  // the refusal's words
    bool moveFlagsRead, flightRead, lapRead;
  } const rows[] = {
      {"nothing", 0, "defeated flag", false, false, false},
      {"inside the defeated flag", 3, "defeated flag", false, false, false},
      {"inside the move flags", 6, "move flags", false, false, false},
      {"inside the graphic record", graphicEnd - 2, "CPropBase", true, false, false},
      {"inside the flight rows", graphicEnd + 10, "flight rows", true, false, false},
      {"inside the spline times", graphicEnd + 24, "spline times", true, true, false},
      {"inside the spline places", graphicEnd + 60, "spline places", true, true, false},
      {"inside the lap number", graphicEnd + 70, "lap number", true, true, false},
      {"without the camera's record", (long)whole.size() - 4, "CSplineCamera", true, true, true},
  };
  for (const auto& r : rows) {
    ASSERT_LT(r.length, (long)whole.size()) << r.what;
    CPropMainCharacter* twin = NewMainCharacter();
    twin->m_eCurrentGameType = EPSEGAMETYPE_FLYING;
    CDrivingCheckpointTimer& twinTimer = *twin->m_xStates.xDrive.m_pxCheckpointTimer;
    twin->m_pxSplineCamera = &twinCamera;
    // Lap 0 is neither a new timer's 1 nor the record's 3, so an unread lap stays recognisable.
    twinTimer.m_nLapNumber = 0;
    // Captured around this one read only, so that the words found belong to this row's refusal.
    testing::internal::CaptureStderr();
    const long read = Read(twin, std::vector<char>(whole.begin(), whole.begin() + r.length));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(read, r.length) << r.what << ": nothing read past the record";
    EXPECT_NE(log.find("cut short"), std::string::npos) << r.what << "\n" << log;
    EXPECT_NE(log.find(r.logged), std::string::npos) << r.what << "\n" << log;
    EXPECT_EQ(twin->m_nMoveFlags, r.moveFlagsRead ? 0xA5000000u : 0xFFFFFFFFu) << r.what;
    EXPECT_EQ(twin->m_fFlyTilt, r.flightRead ? -0.25f : 0.0f) << r.what;
    EXPECT_EQ(twinTimer.m_nLapNumber, r.lapRead ? 3 : 0) << r.what;
  }
}

}  // namespace
