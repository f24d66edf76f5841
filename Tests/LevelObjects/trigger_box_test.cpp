// Trigger boxes and their manager: reports per frame, the death box's countdown held by the record,
// masks, activation, and the refusals of null boxes and records.
#include <string>
#include <vector>

#include "../GameActions/script_support.h"
#include "LevelObjects/CTriggerBoxDeathbox.h"
#include "LevelObjects/CTriggerBoxManager.h"
#include "LevelObjects/CTriggerBoxOperator.h"
#include "qexp_TriggerBoxDeathbox.h"

namespace {

struct Report {
  ETriggerState state;
  EPSETriggerType type;
  CTriggerBoxBase* box;
};
std::vector<Report> g_reports;

void Listen(ETriggerState state, EPSETriggerType type, CFWorldNode*, CFWorldNode*, CTriggerBoxBase* box) {
  g_reports.push_back({state, type, box});
}

class TriggerBoxes : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    manager = level->m_pxTriggerBoxManager;
    g_reports.clear();
    target = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST), "target");
    target->InitNode();
    record.pxTargetNode = target;
    record.pxContext = target;
    record.pxCallback = Listen;
    record.exTriggerTypes.allFlags = 0xE0000000u;
  }
  void TearDown() override {
    manager->UnRegisterTriggerCallback(&record);
    ScriptTest::TearDown();
  }
  /// A box of the kind centred at x, 100 wide, registered when active.
  template <class T>
  T* Box(const char* name, EPSETriggerType type, float x, bool active = true) {
    T* box = AddBare(new ("File", 0, 0x1001) T(), name);
    box->InitNode();
    box->xMin = -50.0f, box->yMin = -50.0f, box->zMin = -50.0f;
    box->xMax = 50.0f, box->yMax = 50.0f, box->zMax = 50.0f;
    Place(box, x, 0.0f, 0.0f);
    box->m_eTriggerType = type;
    if (active) box->Activate(1);
    return box;
  }
  /// One frame with the target at x: the reports it gave.
  std::vector<Report> Frame(float x) {
    Place(target, x, 0.0f, 0.0f);
    g_reports.clear();
    manager->Update();
    return g_reports;
  }
  CTriggerBoxManager* manager = nullptr;
  CFWorldNode* target = nullptr;
  CTriggerCallBackData record;
};

}  // namespace

TEST_F(TriggerBoxes, ADeathBoxCountsDownAcrossFramesAndLeavingResetsIt) {
  CTriggerBoxDeathbox* box = Box<CTriggerBoxDeathbox>("death", EPSETRIGGER_TYPE_DEATHBOX, 0.0f);
  manager->RegisterTriggerCallback(&record);
  CFSystem::deltaTSeconds = 0.5f;
  const struct Row {
    float timeToDie, x;
    int reports;
    ETriggerState state;
  } rows[] = {
      {0.0f, 0.0f, 1, ETRIGGERSTATE_INBOX_PERFORMACTION},  // no time to die: at once
      {0.0f, 500.0f, 0, ETRIGGERSTATE_NOTINBOX},
      {1.0f, 0.0f, 1, ETRIGGERSTATE_INBOX_WAITING},  // 1.0 -> 0.5
      {1.0f, 0.0f, 1, ETRIGGERSTATE_INBOX_WAITING},  // 0.5 -> 0.0
      {1.0f, 0.0f, 1, ETRIGGERSTATE_INBOX_PERFORMACTION},
      {1.0f, 0.0f, 1, ETRIGGERSTATE_INBOX_PERFORMACTION},
      {1.0f, 500.0f, 0, ETRIGGERSTATE_NOTINBOX},  // one frame outside re-arms the record
      {1.0f, 0.0f, 1, ETRIGGERSTATE_INBOX_WAITING},
  };
  int frame = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(frame++);
    box->m_fDeathTime = r.timeToDie;
    const std::vector<Report> got = Frame(r.x);
    ASSERT_EQ((int)got.size(), r.reports);
    if (r.reports) {
      EXPECT_EQ(got[0].state, r.state);
      EXPECT_EQ(got[0].type, EPSETRIGGER_TYPE_DEATHBOX);
      EXPECT_EQ(got[0].box, box);
    } else {
      EXPECT_EQ(record.boTimerActive, 0);
      EXPECT_EQ(record.fTimer, 0.0f);
    }
  }
}

TEST_F(TriggerBoxes, TheCountdownBelongsToTheRecordNotTheBox) {
  // The operator box (timer 0.0) reported last frame and the target stays in it: the death box it now
  // also stands in is not re-armed and reports at once.
  Box<CTriggerBoxOperator>("operator", EPSETRIGGER_TYPE_OPERATOR, 0.0f);
  CTriggerBoxDeathbox* death = Box<CTriggerBoxDeathbox>("death", EPSETRIGGER_TYPE_DEATHBOX, 80.0f);
  death->m_fDeathTime = 1.0f;
  manager->RegisterTriggerCallback(&record);
  CFSystem::deltaTSeconds = 0.5f;
  ASSERT_EQ(Frame(-20.0f).size(), 1u);
  const std::vector<Report> both = Frame(40.0f);
  ASSERT_EQ(both.size(), 2u) << "every box of the record's kinds reports, each with its own call";
  EXPECT_EQ(both[0].type, EPSETRIGGER_TYPE_OPERATOR);
  EXPECT_EQ(both[1].type, EPSETRIGGER_TYPE_DEATHBOX);
  EXPECT_EQ(both[1].state, ETRIGGERSTATE_INBOX_PERFORMACTION);
}

TEST_F(TriggerBoxes, ARecordIsCalledOnlyForTheKindsOfItsMask) {
  Box<CTriggerBoxDeathbox>("death", EPSETRIGGER_TYPE_DEATHBOX, 0.0f);
  Box<CTriggerBoxBase>("hint", EPSETRIGGER_TYPE_CAMERA_HINT, 0.0f);
  Box<CTriggerBoxOperator>("operator", EPSETRIGGER_TYPE_OPERATOR, 0.0f);
  manager->RegisterTriggerCallback(&record);
  const struct Row {
    unsigned int mask;
    std::vector<EPSETriggerType> kinds;
  } rows[] = {
      {0xE0000000u, {EPSETRIGGER_TYPE_DEATHBOX, EPSETRIGGER_TYPE_OPERATOR}},  // the main character's
      {0x10000000u, {EPSETRIGGER_TYPE_CAMERA_HINT}},                         // a chase camera's
      {0x40000000u, {EPSETRIGGER_TYPE_DEATHBOX}},                            // a patrolling enemy's
      {0x00000000u, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mask);
    record.exTriggerTypes.allFlags = r.mask;
    const std::vector<Report> got = Frame(0.0f);
    ASSERT_EQ(got.size(), r.kinds.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].type, r.kinds[i]);
  }
  // A record without a callback is skipped and its countdown cleared.
  record.exTriggerTypes.allFlags = 0xE0000000u;
  record.pxCallback = nullptr;
  record.boTimerActive = 1;
  EXPECT_TRUE(Frame(0.0f).empty());
  EXPECT_EQ(record.boTimerActive, 0);
}

TEST_F(TriggerBoxes, InactiveBoxesAreNeverTestedAndActivatingTwiceListsOnce) {
  CTriggerBoxDeathbox* box = Box<CTriggerBoxDeathbox>("death", EPSETRIGGER_TYPE_DEATHBOX, 0.0f, false);
  manager->RegisterTriggerCallback(&record);
  EXPECT_TRUE(Frame(0.0f).empty());
  EXPECT_EQ(manager->m_xTriggers.GetNumEntries(), 0);
  box->Activate(1);
  box->Activate(1);
  EXPECT_EQ(manager->m_xTriggers.GetNumEntries(), 1);
  EXPECT_EQ(Frame(0.0f).size(), 1u);
  box->Activate(0);
  EXPECT_EQ(manager->m_xTriggers.GetNumEntries(), 0);
  EXPECT_TRUE(Frame(0.0f).empty());
  // Marked active but not listed, and listed but marked inactive: neither reports.
  box->m_boActive = 1;
  EXPECT_TRUE(Frame(0.0f).empty());
  manager->RegisterTriggerWithManager(box);
  box->m_boActive = 0;
  EXPECT_TRUE(Frame(0.0f).empty());
  // The refusals.
  EXPECT_EQ(manager->RegisterTriggerWithManager(nullptr), 0);
  EXPECT_EQ(manager->UnRegisterTriggerWithManager(nullptr), 0);
  EXPECT_EQ(manager->RegisterTriggerCallback(nullptr), 0);
  EXPECT_EQ(manager->UnRegisterTriggerCallback(nullptr), 0);
  EXPECT_EQ(manager->UnRegisterTriggerWithManager(box), 1);
  // A box deleted while listed leaves the list.
  manager->RegisterTriggerWithManager(box);
  box->Delete();
  EXPECT_EQ(manager->m_xTriggers.GetNumEntries(), 0);
}

TEST_F(TriggerBoxes, TheFixupTakesTheKindTheActivityAndTheTimeToDie) {
  CTriggerBoxDeathbox* box = Box<CTriggerBoxDeathbox>("death", EPSETRIGGER_TYPE_CHECKPOINT, 0.0f, false);
  CIECTriggerBoxDeathbox* settings = new ("File", 0, 0x1001) CIECTriggerBoxDeathbox();
  settings->InitEntityClass();
  EXPECT_EQ(settings->type, EPSETRIGGER_TYPE_DEATHBOX) << "the death box's own default kind";
  settings->initiallyActive = 1;
  settings->timeToDie = 2.5f;
  box->entityClass = settings;
  box->PostLoadFixup(level, fFirstFixupPassNumber);
  EXPECT_EQ(box->m_eTriggerType, EPSETRIGGER_TYPE_DEATHBOX);
  EXPECT_EQ(box->m_boActive, 1);
  EXPECT_FLOAT_EQ(box->GetTimer(), 2.5f);
  EXPECT_EQ(manager->m_xTriggers.GetNumEntries(), 1);
  // A kind out of range leaves the box inactive, with a logged error.
  CTriggerBoxDeathbox* odd = Box<CTriggerBoxDeathbox>("odd", EPSETRIGGER_TYPE_DEATHBOX, 0.0f, false);
  CIECTriggerBoxDeathbox* bad = new ("File", 0, 0x1001) CIECTriggerBoxDeathbox();
  bad->InitEntityClass();
  bad->initiallyActive = 1;
  bad->type = (EPSETriggerType)9;
  odd->entityClass = bad;
  odd->PostLoadFixup(level, fFirstFixupPassNumber);
  EXPECT_EQ(odd->m_boActive, 0);
  EXPECT_EQ(manager->m_xTriggers.GetNumEntries(), 1);
}
