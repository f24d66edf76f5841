// Checkpoints and the checkpoint manager: firing once per visit with a snapshot each time, plain and
// primary checkpoints, the restart point, disabled checkpoints, the snapshot record and the script
// action "CheckpointLevel".
#include <string.h>

#include "../GameActions/script_support.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameProgress.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CCheckpointManager.h"
#include "LevelObjects/CRefPointSpawn.h"
#include "LevelObjects/CTriggerBoxCheckpoint.h"
#include "qexp_TriggerBoxCheckpoint.h"

using gametest::Nd;

namespace {

// Counts the callbacks since SetUp; a test that wants the calls of one frame takes the difference.
int g_calls = 0;
void Listen(ETriggerState, EPSETriggerType, CFWorldNode*, CFWorldNode*, CTriggerBoxBase*) { ++g_calls; }

// Fixture that listens to the player's triggers through one callback record and drives the trigger
// box manager by hand, a frame at a time. Checkpoint builds the boxes, and Frame moves the player
// and tells from the save buffers which snapshots were written.
class Checkpoints : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    boxes = level->m_pxTriggerBoxManager;
    checkpoints = level->m_pxCheckpointManager;
    record.pxTargetNode = player;
    record.pxContext = player;
    record.pxCallback = Listen;
    record.exTriggerTypes.allFlags = 0x80000000u;
    // The manager is given the record's address, so the record is a member that lives as long as
    // the fixture, and TearDown unregisters the same address before the base class takes the level
    // down.
    boxes->RegisterTriggerCallback(&record);
    g_calls = 0;
  }
  void TearDown() override {
    boxes->UnRegisterTriggerCallback(&record);
    ScriptTest::TearDown();
  }
  /// An active checkpoint at x with a spawn point of its own; forced primary when asked.
  CTriggerBoxCheckpoint* Checkpoint(const char* name, float x, bool primary) {
    CTriggerBoxCheckpoint* box = AddBare(new ("File", 0, 0x1001) CTriggerBoxCheckpoint(), name);
    // The extents are relative to the box's place: one at x = 300 covers 250 to 350 and so does
    // not overlap one at x = 0.
    box->xMin = box->yMin = box->zMin = -50.0f;
    box->xMax = box->yMax = box->zMax = 50.0f;
    Place(box, x, 0.0f, 0.0f);
    CIECTriggerBoxCheckpoint* settings = new ("File", 0, 0x1001) CIECTriggerBoxCheckpoint();
    settings->initiallyActive = 1;
    settings->forceAsPrimaryCheckpoint = primary ? 1 : 0;
    // The spawn point is found by name: "cp" gets "cpspawn", whose crc goes into the settings and
    // is resolved to the node by the fixup pass below. Names must therefore differ within a test.
    const std::string spawnName = std::string(name) + "spawn";
    CRefPointSpawn* spawn = AddBare(new ("File", 0, 0x1001) CRefPointSpawn(), spawnName.c_str());
    settings->respawnPoint.nodeCrc = gametest::N(spawnName.c_str());
    box->entityClass = settings;
    box->nodeFlags.enabled = 1;
    box->PostLoadFixup(level, fFirstFixupPassNumber);
    EXPECT_EQ(box->m_pxSpawnPosition, spawn);
    return box;
  }
  /// One frame with the player at x; whether a working snapshot (and a primary one) was taken.
  struct Saved {
    bool working, primary;
  };
  Saved Frame(float x) {
    // The first word of each buffer is cleared, so a nonzero word after the update means that a
    // snapshot was written in this frame. This also spoils the start of any earlier snapshot,
    // which a test calling Frame can no longer rely on.
    memset(g_savedTemporaryData, 0, 4);
    memset(g_savedData, 0, 4);
    Place(player, x, 0.0f, 0.0f);
    boxes->Update();
    int w, p;
    memcpy(&w, g_savedTemporaryData, 4);
    memcpy(&p, g_savedData, 4);
    return {w != 0, p != 0};
  }
  CTriggerBoxManager* boxes = nullptr;
  CCheckpointManager* checkpoints = nullptr;
  CTriggerCallBackData record;
};

}  // namespace

TEST_F(Checkpoints, StandingInsideFiresOnceAndEachNewVisitFiresAgain) {
  CTriggerBoxCheckpoint* c = Checkpoint("cp", 0.0f, false);
  const struct Row {
    float x;
    // Moving from 0 to 10 and -10 stays inside the box, so nothing new is saved; 500 is outside,
    // and only the return to 0 after it counts as a new visit.
    bool fires;
  } rows[] = {{0.0f, true}, {10.0f, false}, {-10.0f, false}, {500.0f, false}, {0.0f, true}, {0.0f, false}};
  int frame = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(frame++);
    const int calls = g_calls;
    const Saved s = Frame(r.x);
    EXPECT_EQ(s.working, r.fires);
    EXPECT_FALSE(s.primary) << "a plain checkpoint leaves the primary snapshot alone";
    // The limit of 100 merely separates the rows' positions: 0, 10 and -10 are inside the box, 500
    // is outside.
    EXPECT_EQ(g_calls - calls, r.x < 100.0f ? 1 : 0) << "inside it always reports";
  }
  EXPECT_EQ(checkpoints->m_pxCurrentCheckpoint, c);
  EXPECT_EQ(c->nodeFlags.actionListEnabled, 1u) << "its actions start when it fires";
}

TEST_F(Checkpoints, APlainCheckpointLeavesThePrimaryAndTheHealthAlone) {
  CTriggerBoxCheckpoint* first = Checkpoint("first", 0.0f, true);
  CTriggerBoxCheckpoint* plain = Checkpoint("plain", 300.0f, false);
  const float full = player->m_xControlProfile.m_fStartingHealth;
  // Lowered so that a refill shows; at full health the check below would hold without one.
  player->m_fHealth = full * 0.25f;
  Saved s = Frame(0.0f);
  EXPECT_TRUE(s.working && s.primary);
  EXPECT_EQ(player->m_fHealth, full) << "the first visit of a primary refills the health";
  EXPECT_EQ(first->m_boCheckpointOpen, 1);
  player->m_fHealth = full * 0.25f;
  s = Frame(300.0f);
  EXPECT_TRUE(s.working);
  EXPECT_FALSE(s.primary);
  EXPECT_EQ(checkpoints->m_pxCurrentCheckpoint, plain);
  EXPECT_EQ(checkpoints->m_pxPreviousCheckpoint, first);
  EXPECT_EQ(checkpoints->m_pxPrimaryCheckpoint, first);
  EXPECT_EQ(player->m_fHealth, full * 0.25f);
  // The restart from the primary snapshot goes back to the primary's spawn point.
  EXPECT_EQ((CFWorldNode*)checkpoints->GetActiveCheckpoint(0), (CFWorldNode*)plain->m_pxSpawnPosition);
  // The order of these calls matters. Asking with 1 also makes the primary checkpoint the current
  // one, as the next line checks, so the question with 0 has to come first, while the plain
  // checkpoint is still current.
  EXPECT_EQ(checkpoints->GetActiveCheckpoint(1), first->m_pxSpawnPosition);
  EXPECT_EQ(checkpoints->m_pxCurrentCheckpoint, first);
  // A primary reached again refreshes both snapshots but refills nothing.
  s = Frame(0.0f);
  // The visit to x = 300 took the player out of the first box, which is why it can fire again
  // here.
  EXPECT_TRUE(s.working && s.primary);
  EXPECT_EQ(player->m_fHealth, full * 0.25f);
  EXPECT_EQ(checkpoints->m_pxPrimaryCheckpoint, first);
}

TEST_F(Checkpoints, TheWorldsStartingCheckpointCountsAsPrimaryAndNoCheckpointMeansNoSpawn) {
  EXPECT_EQ(checkpoints->GetActiveCheckpoint(1), nullptr);
  CTriggerBoxCheckpoint* start = Checkpoint("start", 0.0f, false);
  CECWorldSector* settings = new ("File", 0, 0x1001) CECWorldSector();
  // The checkpoint is built without the forced-primary setting, so it can become primary only by
  // being the world's starting checkpoint.
  settings->startingCheckpoint.nodePtr = start;
  level->worldSector = sector;
  sector->entityClass = settings;
  checkpoints->SetActiveCheckpoint(start, 0);
  EXPECT_EQ(checkpoints->m_pxPrimaryCheckpoint, start);
  EXPECT_EQ(start->m_boCheckpointOpen, 1);
  // Undone before TearDown, so the level is not taken down with this test's world sector still
  // set.
  level->worldSector = nullptr;
}

TEST_F(Checkpoints, ADisabledCheckpointFiresAndSavesButRunsNoActions) {
  CTriggerBoxCheckpoint* c = Checkpoint("cp", 0.0f, false);
  // Cleared only now, because the helper enables each box it builds.
  c->nodeFlags.enabled = 0;
  EXPECT_TRUE(Frame(0.0f).working);
  EXPECT_EQ(checkpoints->m_pxCurrentCheckpoint, c);
  EXPECT_EQ(c->nodeFlags.actionListEnabled, 0u);
}

TEST_F(Checkpoints, TheActionMakesTheCheckpointCurrentWithoutTheLatch) {
  CTriggerBoxCheckpoint* c = Checkpoint("cp", 0.0f, true);
  // The action runs without Frame, so the primary buffer's first word is cleared here by hand.
  memset(g_savedData, 0, 4);
  RunAction(qftools::WsActionEntry("CheckpointLevel").Set("checkpoint", {Nd("cp")}));
  EXPECT_EQ(checkpoints->m_pxCurrentCheckpoint, c);
  // Unlike a visit by the player, the action neither sets the latch nor starts the checkpoint's
  // actions.
  EXPECT_EQ(c->m_boIgnore, 0);
  EXPECT_EQ(c->nodeFlags.actionListEnabled, 0u);
  int primary;
  memcpy(&primary, g_savedData, 4);
  EXPECT_NE(primary, 0) << "a primary checkpoint saves the primary snapshot";
  // A name that matches no node leaves the current checkpoint as it was.
  RunAction(qftools::WsActionEntry("CheckpointLevel").Set("checkpoint", {Nd("nowhere")}));
  EXPECT_EQ(checkpoints->m_pxCurrentCheckpoint, c);
}

TEST_F(Checkpoints, TheSnapshotRecordRoundTripsAndACutRecordIsRefused) {
  CTriggerBoxCheckpoint* c = Checkpoint("cp", 0.0f, false);
  c->m_boIgnore = 1;
  c->nodeFlags.actionListEnabled = 1;
  char record1[16] = {}, record2[16] = {};
  char* cursor = record1;
  // The record functions reach the buffer through this pointer to the cursor and advance the
  // cursor itself, so setting cursor again rewinds them or sends them to another buffer. The
  // pointer goes back to null before the local cursor ends.
  g_ppSaveDataPos = &cursor;
  c->UserFunction1(nullptr);
  EXPECT_EQ(cursor - record1, 12) << "three words";
  const unsigned char expected[4] = {0, 0, 0, 1};
  EXPECT_EQ(memcmp(record1, expected, 4), 0) << "big-endian";
  // Read into another checkpoint, inactive and armed, then written again: the same bytes.
  CTriggerBoxCheckpoint* d = Checkpoint("other", 300.0f, false);
  // Each value that the restore should bring back is first set to its opposite, so that a field
  // left unread would show.
  d->Activate(0);
  d->nodeFlags.actionListEnabled = 0;
  const unsigned int flags = c->nodeFlags.allFlags;
  cursor = record1;
  d->UserFunction2(nullptr);
  EXPECT_EQ(d->m_boIgnore, 1);
  EXPECT_EQ(d->m_boActive, 1);
  EXPECT_EQ(d->nodeFlags.actionListEnabled, 1u);
  EXPECT_EQ(boxes->m_xTriggers.GetNumEntries(), 2) << "the restore registers the active box again";
  // Gives the second checkpoint all the node flags the first had when it was written, so that a
  // difference between the two records cannot come from flags outside the restore.
  d->nodeFlags.allFlags = flags;
  cursor = record2;
  d->UserFunction1(nullptr);
  EXPECT_EQ(memcmp(record1, record2, 12), 0);
  // A record of eight bytes is refused whole.
  d->m_boIgnore = 0;
  cursor = record1;
  // The end lies 8 bytes in, short of the 12 a record needs. The stored latch is 1 and the
  // checkpoint's was just set to 0, so even a partial read would show, as would a moved cursor.
  g_pSaveDataRecordEnd = record1 + 8;
  d->UserFunction2(nullptr);
  g_pSaveDataRecordEnd = nullptr;
  g_ppSaveDataPos = nullptr;
  EXPECT_EQ(d->m_boIgnore, 0);
  EXPECT_EQ(cursor, record1);
}

TEST_F(Checkpoints, TheLevelSnapshotNamesTheCurrentAndPrimaryCheckpoints) {
  const struct Row {
    bool reach;
    // The rows depend on their order: the first is saved before a checkpoint is reached and
    // expects two zeros; the second reaches the primary and then the plain one, so the two names
    // differ.
    unsigned int current, primary;
  } rows[] = {{false, 0u, 0u}, {true, gametest::N("plain"), gametest::N("first")}};
  CTriggerBoxCheckpoint* first = Checkpoint("first", 0.0f, true);
  CTriggerBoxCheckpoint* plain = Checkpoint("plain", 300.0f, false);
  for (const Row& r : rows) {
    if (r.reach) {
      checkpoints->SetActiveCheckpoint(first, 0);
      checkpoints->SetActiveCheckpoint(plain, 0);
    }
    char info[512] = {};
    char* cursor = info;
    progress->SaveCheckpointInfo(&cursor);
    // Saving moves its own cursor, so reading starts afresh at the front: the current checkpoint's
    // name first, then the primary's.
    char* read = info;
    int current = 0, primary = 0;
    UtilReadInt(&read, &current);
    UtilReadInt(&read, &primary);
    EXPECT_EQ((unsigned int)current, r.current);
    EXPECT_EQ((unsigned int)primary, r.primary);
  }
}
