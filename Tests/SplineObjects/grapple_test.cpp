// The grapple-target search: reach, overhead, ties, flags, facing and grip side; and a target's
// snapshot record with and without a prop hung under it.
#include <cmath>

#include "LevelObjects/CGrappleTargetManager.h"
#include "LevelObjects/CRefPointGrappleTarget.h"
#include "bMaths/quat.h"
#include "spline_support.h"

namespace {

using namespace splinetest;

// Runs the grapple-target search against targets placed by hand around one fixed viewpoint. The
// fixture publishes a manager through the global data, and targets built afterwards end up in that
// manager's list, which the search goes through. One test checks a single target at a time,
// another lets several compete, and the last leaves the search aside to write a target's snapshot
// record and read it back. Flags changed after a target is fixed up still count, so the tests set
// them freely between calls.
static const float kReach = 525.0f;

class Grapple : public SplineTest {
 protected:
  void SetUp() override {
    SplineTest::SetUp();
    manager = new ("File", 0, 0x1001) CGrappleTargetManager();
    g_globalData.m_pxGrappleTargetManager = manager;
    // The character at the origin facing +Z: its forward vector turned half a turn is the facing.
    from = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    bmVanillaQuatYRotation(from->orientation, 3.1415927f);
  }
  // The global pointer is cleared before the manager is deleted, so it never points at freed
  // memory. The transform is reference counted and goes back through Release, not delete.
  void TearDown() override {
    g_globalData.m_pxGrappleTargetManager = nullptr;
    delete manager;
    from->Release(EFREFTYPE_HARD);
    SplineTest::TearDown();
  }
  /// A target at the point whose forward vector is turned by yaw radians from +Z, enabled and fixed up.
  CRefPointGrappleTarget* Target(const char* name, float x, float y, float z, float yaw = 0.0f) {
    CRefPointGrappleTarget* t = AddBare(new ("File", 0, 0x1001) CRefPointGrappleTarget(), name);
    Place(t, x, y, z);
    bmVanillaQuatYRotation(t->transform->orientation, yaw);
    t->nodeFlags.enabled = 1;
    FixUp(t);
    return t;
  }
  // A result above zero means a target was found; -1 means none was, and then neither output is
  // written.
  float Search(CRefPointGrappleTarget** found, int* side) { return manager->GetNearestGrappleTarget(found, from, kReach, side); }
  CGrappleTargetManager* manager = nullptr;
  CFTransform* from = nullptr;
};

TEST_F(Grapple, TheFacingIsTheForwardVectorTurnedHalfATurn) {
  float f[4];
  bmVanillaQuatToForwardVector(f, from->orientation);
  EXPECT_NEAR(f[2], -1.0f, 1e-6f) << "so that the target ahead lies at +Z";
}

// Each row is searched with its own target alone in the list. The side is compared only for chosen
// rows. The overhead row at z 50 lies inside 52.5, a tenth of the 525 reach. The two slanted rows
// have yaws as large as their bearings: atan(220/200) is 0.833 radians, about 47.7 degrees, and
// atan(180/200) is 0.733, about 42. Both lie well within reach, so only the 45 degree limit on the
// facing separates them.
TEST_F(Grapple, TargetsAreChosenByReachFacingAndGrip) {
  const float q = 3.1415927f / 4.0f;
  struct Row {
    const char* what;
    float x, y, z, yaw;
    int enabled, visible;
    bool chosen;
    int side;
  } rows[] = {
      {"straight ahead, facing away", 0, 0, 300, 0, 1, 1, true, 0},
      {"straight ahead, facing back", 0, 0, 300, 3.1415927f, 1, 1, true, 1},
      {"ahead, turned across", 0, 0, 300, 2.0f * q, 1, 1, false, 0},
      {"ahead, turned less than 45 degrees", 0, 0, 300, 0.9f * q, 1, 1, true, 0},
      {"exactly the reach ahead", 0, 0, kReach, 0, 1, 1, true, 0},
      {"beyond the reach", 0, 0, kReach + 1.0f, 0, 1, 1, false, 0},
      {"straight above", 0, 300, 0, 0, 1, 1, false, 0},
      {"above, horizontally within a tenth of the reach", 0, 300, 50.0f, 0, 1, 1, false, 0},
      {"behind", 0, 0, -100, 0, 1, 1, false, 0},
      {"past 45 degrees of the facing, turned to grip", 220, 0, 200, -0.833f, 1, 1, false, 0},
      {"within 45 degrees of the facing, turned to grip", 180, 0, 200, -0.733f, 1, 1, true, 0},
      {"hidden but enabled", 0, 0, 300, 0, 1, 0, true, 0},
      {"visible but disabled", 0, 0, 300, 0, 0, 1, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CRefPointGrappleTarget* t = Target(r.what, r.x, r.y, r.z, r.yaw);
    t->nodeFlags.enabled = r.enabled;
    t->nodeFlags.visible = r.visible;
    CRefPointGrappleTarget* found = nullptr;
    // 7 is neither grip side, so a search that wrote the side without finding a target would show.
    int side = 7;
    const float d = Search(&found, &side);
    EXPECT_EQ(found == t, r.chosen);
    if (r.chosen) {
      EXPECT_EQ(side, r.side);
      EXPECT_GT(d, 0.0f);
    } else {
      EXPECT_EQ(d, -1.0f);
      EXPECT_EQ(found, nullptr) << "the caller's output left as it was";
      EXPECT_EQ(side, 7);
    }
    // Without this, a target from an earlier row would stay in the list and could be found in
    // place of a later row's.
    t->Delete();  // leaves the list
    EXPECT_EQ(manager->m_xGrappleTargets.GetNumEntries(), 0);
  }
}

// The first two targets mirror each other across the facing, both about 304 away, so only the
// order of registration can decide. The third is registered last but is only 200 away, which shows
// that distance comes before order.
TEST_F(Grapple, TiesGoToTheFirstRegisteredAndANearerOneWins) {
  CRefPointGrappleTarget* first = Target("first", -50, 0, 300);
  CRefPointGrappleTarget* second = Target("second", 50, 0, 300);
  CRefPointGrappleTarget* found = nullptr;
  EXPECT_GT(Search(&found, nullptr), 0.0f) << "a null grip side is allowed";
  EXPECT_EQ(found, first);
  CRefPointGrappleTarget* nearer = Target("nearer", 0, 0, 200);
  EXPECT_GT(Search(&found, nullptr), 0.0f);
  EXPECT_EQ(found, nearer);
  (void)second;
}

TEST_F(Grapple, TheRecordKeepsTheTargetsFlagsAndThoseOfAPropUnderIt) {
  CRefPointGrappleTarget* bare = Target("bare", 0, 0, 100);
  bare->nodeFlags.visible = 0;
  std::vector<char> record = Record(bare);
  EXPECT_EQ(record.size(), 4u) << "one word without a child";
  // Both flags are turned to the opposite of what was recorded, so a read that restored nothing
  // would fail the checks below.
  bare->nodeFlags.visible = 1, bare->nodeFlags.enabled = 0;
  EXPECT_EQ(ReadRecord(bare, record), 1);
  EXPECT_EQ(bare->nodeFlags.visible, 0u);
  EXPECT_EQ(bare->nodeFlags.enabled, 1u);
  EXPECT_EQ(ReadRecord(bare, {}), 0) << "cut short";

  CRefPointGrappleTarget* hook = Target("hook", 0, 0, 100);
  CPropBase* crate = AddBare(new ("File", 0, 0x1001) CPropBase(), "crate", hook);
  crate->nodeFlags.visible = 0, crate->nodeFlags.enabled = 1;
  record = Record(hook);
  EXPECT_EQ(record.size(), 12u) << "two words and the prop's fade flag";
  crate->ShowNode(1);
  EXPECT_EQ(ReadRecord(hook, record), 1);
  EXPECT_EQ(crate->nodeFlags.visible, 0u) << "hidden again";
  EXPECT_EQ(Record(hook), record);
  // Cutting 12 bytes to 8 drops the last word only; the read must still report failure although
  // the earlier words are whole.
  record.resize(8);
  EXPECT_EQ(ReadRecord(hook, record), 0) << "the prop's part cut off";
}

}  // namespace
