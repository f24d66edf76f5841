// The snapshot records of the spline manager, its triggers, the spline platform and the advanced group:
// each read into a node and written again gives the same bytes; records cut short, naming a spline the
// level lacks, or with a state, mode or member out of range are refused with a logged error.
#include <cstring>

#include "LevelObjects/CAdvancedGroup.h"
#include "LevelObjects/CPropSplinePlatform.h"
#include "spline_support.h"

namespace {

using namespace splinetest;

class Records : public SplineTest {
 protected:
  /// The reader's result and what it logged.
  static std::pair<int, std::string> Refusal(CFWorldNode* node, const std::vector<char>& record) {
    testing::internal::CaptureStderr();
    const int result = ReadRecord(node, record);
    return {result, testing::internal::GetCapturedStderr()};
  }
  static void PutWord(std::vector<char>& r, size_t at, unsigned int v) {
    for (int i = 0; i < 4; ++i) r[at + (size_t)i] = (char)(v >> (24 - 8 * i));
  }
};

TEST_F(Records, ASplineManagersRecordRoundTripsAndAnUnknownSplineKeepsTheCurrentOne) {
  CSplineManager* m = NewManager("manager", {{0, 0, 0}, {500, 0, 0}});
  FixUp(m);
  m->SetSpeed(250.0f);
  for (int i = 0; i < 7; ++i) m->Update();
  const std::vector<char> record = Record(m);
  EXPECT_EQ(record.size(), 82u) << "the tracking orientation keeps three shorts";
  CSplineManager* copy = NewManager("copy", {{0, 0, 0}, {500, 0, 0}});
  FixUp(copy);
  PutWord(const_cast<std::vector<char>&>(record), 0, copy->crc);  // the copy travels its own spline
  EXPECT_EQ(ReadRecord(copy, record), 1);
  EXPECT_EQ(copy->m_fTValue, m->m_fTValue);
  EXPECT_EQ(copy->m_fSpeed, 250.0f);
  EXPECT_EQ(Record(copy), record);
  // A spline the level does not have: the current spline stays, and the reader says so.
  std::vector<char> unknown = record;
  PutWord(unknown, 0, 0xDEADBEEFu);
  const auto [result, log] = Refusal(copy, unknown);
  EXPECT_EQ(result, 1);
  EXPECT_NE(log.find("deadbeef"), std::string::npos) << log;
  EXPECT_EQ(copy->GetCurrentSpline(), copy);
  // A tracking state out of range, or a record cut short: refused, nothing changed.
  std::vector<char> state = record;
  PutWord(state, 24, 7u);
  copy->m_fTValue = 3.0f;
  EXPECT_EQ(Refusal(copy, state).first, 0);
  EXPECT_EQ(copy->m_fTValue, 3.0f);
  for (size_t cut : {(size_t)0, (size_t)40, record.size() - 1}) {
    SCOPED_TRACE(cut);
    const auto [r, l] = Refusal(copy, std::vector<char>(record.begin(), record.begin() + (long)cut));
    EXPECT_EQ(r, 0);
    EXPECT_NE(l.find("cut short"), std::string::npos) << l;
  }
}

TEST_F(Records, ATriggersRecordIsItsFlags) {
  CSplineManager* m = NewManager("manager", {{0, 0, 0}, {500, 0, 0}});
  CRefPointSplineTrigger* t = NewTrigger("trigger", m, 50, 0, 0);
  const std::vector<char> record = Record(t);
  EXPECT_EQ(record.size(), 4u);
  t->nodeFlags.enabled = 0;
  EXPECT_EQ(ReadRecord(t, record), 1);
  EXPECT_EQ(t->nodeFlags.enabled, 1u);
  EXPECT_EQ(Refusal(t, {0, 0}).first, 0);
}

TEST_F(Records, ASplinePlatformsRecordRoundTripsAndBadOnesAreRefused) {
  CSplineBase* path = NewSpline("path", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
  CPropSplinePlatform* p = Platform<CPropSplinePlatform, CECSplinePlatform>("platform");
  CECSplinePlatform& ec = *Class<CECSplinePlatform>(p);
  ec.spline.nodeCrc = path->crc;
  ec.splineMode = EPSEEVALSPLINELOOPMODE_YOYO;
  ec.specifySplineTime = 1, ec.splineTime = 3.0f, ec.accelerationPercent = 20.0f;
  FixUp(p);
  for (int i = 0; i < 40; ++i) Step(p);
  const std::vector<char> record = Record(p);
  CPropSplinePlatform* copy = Platform<CPropSplinePlatform, CECSplinePlatform>("copy");
  Class<CECSplinePlatform>(copy)->spline.nodeCrc = path->crc;
  FixUp(copy);
  EXPECT_EQ(ReadRecord(copy, record), 1);
  EXPECT_EQ(copy->m_fDistance, p->m_fDistance);
  EXPECT_EQ(copy->m_pxSpline, path);
  EXPECT_EQ(Record(copy), record);
  Move(copy);
  EXPECT_FLOAT_EQ(copy->transform->position[0], p->m_fDistance) << "placed at its saved distance";
  const size_t own = record.size() - 88;  // where the spline platform's own items start
  struct Row {
    const char* what;
    size_t at;
    unsigned int value;
    const char* logged;
  } rows[] = {
      {"a spline the level lacks", own, 0x12345678u, "not a spline of the level"},
      {"a loop mode out of range", own + 80, 3u, "out of range"},
      {"an orientation type out of range", own + 84, 9u, "out of range"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<char> bad = record;
    PutWord(bad, r.at, r.value);
    const auto [result, log] = Refusal(copy, bad);
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.find(r.logged), std::string::npos) << log;
    EXPECT_EQ(copy->m_pxSpline, path);
    EXPECT_EQ(copy->m_eSplineMode, EPSEEVALSPLINELOOPMODE_YOYO);
  }
  const auto [result, log] = Refusal(copy, std::vector<char>(record.begin(), record.end() - 4));
  EXPECT_EQ(result, 0);
  EXPECT_NE(log.find("cut short"), std::string::npos) << log;
}

TEST_F(Records, AnAdvancedGroupsRecordGoesOnFromWhereItStood) {
  CAdvancedGroup* g = AddBare(new ("File", 0, 0x1001) CAdvancedGroup(), "group");
  CFWorldNode* slots[2] = {};
  g->nodePtrs = slots;
  g->maxGroupItems = 2, g->lastUsedItem = 1, g->firstFreeItem = 2;
  g->StartStaggeredActivate(0.25f, 1);
  g->m_nStaggeredActivateNextItem = 1;
  g->m_fStaggeredActivateCountdownSecs = 0.125f;
  const std::vector<char> record = Record(g);
  EXPECT_EQ(record.size(), 24u);
  CAdvancedGroup* copy = AddBare(new ("File", 0, 0x1001) CAdvancedGroup(), "copy");
  copy->nodePtrs = slots;
  copy->maxGroupItems = 2, copy->lastUsedItem = 1, copy->firstFreeItem = 2;
  EXPECT_EQ(ReadRecord(copy, record), 1);
  EXPECT_EQ(Record(copy), record);
  EXPECT_EQ(copy->m_bStaggeredActivate, 1);
  EXPECT_EQ(copy->nodeFlags.enabled, 1u);
  std::vector<char> bad = record;
  PutWord(bad, 12, 5u);  // the next member, beyond the two slots
  EXPECT_EQ(Refusal(copy, bad).first, 0);
  EXPECT_EQ(Refusal(copy, std::vector<char>(record.begin(), record.end() - 1)).first, 0);
  g->nodePtrs = copy->nodePtrs = nullptr;  // the test's own
}

}  // namespace
