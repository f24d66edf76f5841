// The navigation mesh's bounds (rectangle and triangle zones, the player's tracking) and the advanced
// group's staggered activation, with its script action.
#include <cstring>

#include "LevelObjects/CPropPickup.h"
#include "qexp_AdvancedGroup.h"
#include "Effects/CEffectManager.h"
#include "LevelObjects/CAdvancedGroup.h"
#include "LevelObjects/CPickup.h"
#include "LevelObjects/CNavMeshBase.h"
#include "spline_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace splinetest;

/// A mesh of the zones given (each 3 or 4 corners, (x, z) pairs in the mesh's frame) built in memory.
class TestMesh {
 public:
  // Takes each zone as a flat corner list, so eight floats make a rectangle and six a triangle;
  // more than eight would run past xz. Corners are linked in a second pass because they point into
  // the Zone itself, and a push_back that grows the vector would move the zones and leave earlier
  // pointers stale. Copying a finished TestMesh would leave its corners pointing into the source
  // for the same reason.
  explicit TestMesh(std::initializer_list<std::vector<float>> zoneCorners) {
    for (const std::vector<float>& c : zoneCorners) {
      Zone z = {};
      z.n = (int)c.size() / 2;
      for (int i = 0; i < z.n; ++i) z.xz[i][0] = c[2 * i], z.xz[i][1] = c[2 * i + 1];
      zones.push_back(z);
    }
    for (Zone& z : zones) {
      std::memset(&z.zone, 0, sizeof z.zone);
      // Only n corners are set, so a triangle's fourth corner stays null from the memset.
      for (int i = 0; i < z.n; ++i) z.zone.corners[i] = z.xz[i];
    }
  }
  struct Zone {
    _TFNavMeshZone zone;  // no edges follow
    float xz[4][2];
    int n;
  };
  std::vector<Zone> zones;
};

// Remembers every mesh it makes, so that TearDown can detach the zones a test lent to them.
class NavMeshGroup : public SplineTest {
 protected:
  CNavMeshBase* NewMesh(const char* name) {
    CNavMeshBase* mesh = AddBare(new ("File", 0, 0x1001) CNavMeshBase(), name);
    meshes.push_back(mesh);
    return mesh;
  }
  void TearDown() override {
    // The zones belong to a TestMesh local to the test body, which is already destroyed here. The
    // pointers have to go before the base teardown handles the meshes.
    for (CNavMeshBase* m : meshes) m->zones = nullptr, m->noofZones = 0;  // the test's own
    SplineTest::TearDown();
  }
  std::vector<CNavMeshBase*> meshes;
};

TEST_F(NavMeshGroup, ARectangleZoneAnswersInsideOnItsEdgesAndPointsBackFromOutside) {
  CNavMeshBase* mesh = NewMesh("mesh");
  TestMesh m({{0, 0, 0, 10, 20, 10, 20, 0}});  // min (0, 0), max x 20 (corner 2), max z 10 (corner 1)
  // Setting the last zone by hand lets the query run without a search or a fix-up.
  mesh->m_pxLastZoneFound = &m.zones[0].zone;
  struct Row {
    const char* what;
    float x, z;
    int inside;
    float dx, dz;  // the direction written (9: not written)
  } rows[] = {
      {"middle", 5, 5, 1, 9, 9},
      {"on the low x edge", 0, 5, 1, 9, 9},
      {"on the far corner", 20, 10, 1, 9, 9},
      {"x below, z above", -1, 11, 0, 1.0f, -1.0f},
      {"x above only", 21, 5, 0, -1.0f, 9},
      {"z below only", 5, -0.5f, 0, 9, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The 9s are markers: a component still 9 afterwards was never written. Each axis is judged
    // alone, so (-1, 11) gets +1 on x and -1 on z, while (21, 5) gets only x.
    float point[2] = {r.x, r.z}, direction[2] = {9, 9};
    EXPECT_EQ(mesh->IsLocalPointInLastZone(point, direction), r.inside);
    EXPECT_EQ(direction[0], r.dx);
    EXPECT_EQ(direction[1], r.dz);
  }
}

TEST_F(NavMeshGroup, TriangleZonesTestTheHypotenuseAndAnOddTriangleTheWholeShape) {
  CNavMeshBase* mesh = NewMesh("mesh");
  // A right angle at (0, 0) (corner 1), the hypotenuse from (10, 0) to (0, 10); and a triangle with no
  // axis-aligned right angle.
  TestMesh m({{10, 0, 0, 0, 0, 10}, {0, 0, 10, 2, 3, 9}});
  float h1[2], h2[2], r[2], mid[2];
  // The return value 1 reports that a right angle was found. The corner holding it goes to r, the
  // other two to h1 and h2, and the centroid to mid: (10 + 0 + 0) / 3 on each axis.
  EXPECT_EQ(mesh->FindTrianglePoints(m.zones[0].zone.corners, h1, h2, r, mid), 1);
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_EQ(r[1], 0.0f);
  EXPECT_EQ(h1[0], 10.0f) << "the others in corner order";
  EXPECT_EQ(h2[1], 10.0f);
  EXPECT_FLOAT_EQ(mid[0], 10.0f / 3.0f);
  // In zone 0 the hypotenuse is x + z = 10, so (4.9, 4.9) with 9.8 is inside and (6, 6) with 12 is
  // outside. In zone 1 the far side is x + z = 12: (4, 4) lies within it, (9, 8) beyond it, and
  // (-1, 1) is off the left side.
  struct Row {
    int zone;
    float x, z;
    int inside;
  } rows[] = {{0, 2, 2, 1}, {0, 6, 6, 0}, {0, 4.9f, 4.9f, 1}, {1, 4, 4, 1}, {1, 9, 8, 0}, {1, -1, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.zone << ": " << row.x << ", " << row.z);
    mesh->m_pxLastZoneFound = &m.zones[(size_t)row.zone].zone;
    float point[2] = {row.x, row.z}, direction[2] = {0, 0};
    EXPECT_EQ(mesh->IsLocalPointInLastZone(point, direction), row.inside);
    // From (10/3, 10/3) to (0, 0) both components are equal and negative, which normalises to
    // -0.7071 each. The odd triangle's direction is not checked.
    if (row.zone == 0 && !row.inside) {
      // From the centroid towards the right angle.
      EXPECT_FLOAT_EQ(direction[0], -0.70710677f);
      EXPECT_FLOAT_EQ(direction[1], -0.70710677f);
    }
  }
}

TEST_F(NavMeshGroup, ThePlayerOutsideTheMeshsRectangleIsOffItWithoutASearch) {
  CNavMeshBase* mesh = NewMesh("mesh");
  // The bounds below are relative to this position, so the world rectangle runs from 50 to 150 in
  // x and from 150 to 250 in z.
  Place(mesh, 100.0f, 0.0f, 200.0f);
  mesh->bounds.min[0] = -50.0f, mesh->bounds.min[2] = -50.0f;
  mesh->bounds.max[0] = 50.0f, mesh->bounds.max[2] = 50.0f;
  mesh->meshHeight = mesh->meshDepth = 100.0f;
  TestMesh m({{-50, -50, -50, 50, 50, 50, 50, -50}});
  m.zones[0].zone.mesh = mesh;
  mesh->zones = &m.zones[0].zone;
  mesh->noofZones = 1;
  // The fix-up must follow the placement and the bounds, since it works out the world rectangle
  // from both. In the results index 1 is z, not y.
  FixUp(mesh);
  EXPECT_EQ(mesh->m_vMinBounds[0], 50.0f);
  EXPECT_EQ(mesh->m_vMaxBounds[1], 250.0f);
  // This zone is not in the mesh's list, so finding it still in place after Update shows that no
  // search replaced it.
  _TFNavMeshZone sentinel = {};
  mesh->m_pxLastZoneFound = mesh->m_pxNearestSectorToPlayer = &sentinel;
  // Starts as in bounds, so the 0 expected below has to come from Update.
  mesh->m_boPlayerInBounds = 1;
  Place(player, 151.0f, 0.0f, 200.0f);  // past the max x
  mesh->Update();
  EXPECT_EQ(mesh->m_boPlayerInBounds, 0);
  EXPECT_EQ(mesh->m_pxLastZoneFound, &sentinel) << "no zone search";
  // In the mesh's frame this is (20, 10), well inside the only zone. Clearing the nearest sector
  // first means the zone found there was put there by this Update.
  Place(player, 120.0f, 0.0f, 210.0f);
  mesh->m_pxNearestSectorToPlayer = nullptr;
  mesh->Update();
  EXPECT_EQ(mesh->m_boPlayerInBounds, 1);
  EXPECT_EQ(mesh->m_pxNearestSectorToPlayer, &m.zones[0].zone);
  // An enemy's probe with a look-ahead past the edge: the way back and a fresh push-back vector.
  float at[4] = {140.0f, 0.0f, 200.0f, 1.0f}, ahead[4] = {20.0f, 0.0f, 0.0f, 0.0f};
  // A stale value on the other axis; it must read 0 afterwards, which shows the vector is
  // rewritten whole and not just on the axis that failed.
  mesh->m_vPushBackVector[1] = 5.0f;
  // The position itself, x = 140, is within the limit of 150. Adding the look-ahead gives 160, so
  // the probe fails and pushes back along -x.
  EXPECT_EQ(mesh->CheckWithinBounds(at, nullptr, 1, ahead), 0);
  EXPECT_EQ(mesh->m_vPushBackVector[0], -1.0f);
  EXPECT_EQ(mesh->m_vPushBackVector[1], 0.0f);
}

// Gives the group a full list of three plain nodes held in the fixture's own array. Tests may
// replace or empty slots before starting the stagger.
class StaggeredGroup : public NavMeshGroup {
 protected:
  void SetUp() override {
    NavMeshGroup::SetUp();
    group = AddBare(new ("File", 0, 0x1001) CAdvancedGroup(), "group");
    group->entityClass = new ("File", 0, 0x1001) CIECAdvancedGroup();
    group->nodePtrs = members;
    group->maxGroupItems = 3;
    // lastUsedItem is an index and firstFreeItem the slot after it, so 2 and 3 describe three
    // members with no room left.
    group->lastUsedItem = 2;
    group->firstFreeItem = 3;
    for (int i = 0; i < 3; ++i) {
      members[i] = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST),
                           ("member " + std::to_string(i)).c_str());
      members[i]->InitNode();
    }
  }
  void TearDown() override {
    // The array is part of this fixture and not heap memory, so the group must let go of it before
    // the base teardown.
    group->nodePtrs = nullptr;  // the test's own
    NavMeshGroup::TearDown();
  }
  CAdvancedGroup* group = nullptr;
  CFWorldNode* members[3] = {};
};

TEST_F(StaggeredGroup, MembersComeOnAGapApartAndTheStepEndsTheNextFrame) {
  EXPECT_EQ(group->pollFlags.update, 1u);
  group->StartStaggeredActivate(0.5f, 1);
  std::vector<int> onAt;  // the frame each member came on
  int endedAt = -1;
  for (int frame = 1; frame <= 90; ++frame) {
    group->Update();
    // A member is recorded only once all those before it have been, so the list also proves the
    // order.
    for (int i = 0; i < 3; ++i)
      if (members[i]->nodeFlags.visible && (int)onAt.size() == i) onAt.push_back(frame);
    if (!group->m_bStaggeredActivate && endedAt < 0) endedAt = frame;
  }
  EXPECT_EQ(onAt, (std::vector<int>{25, 50, 75})) << "0.5, 1.0 and 1.5 s at 50 frames a second";
  // The first member waits a full gap too: 0.5 s is 25 frames, which puts the last at 75. The run
  // is closed by the following Update, which finds no member left.
  EXPECT_EQ(endedAt, 76);
  for (CFWorldNode* m : members) EXPECT_EQ(m->nodeFlags.enabled, 1u);
}

TEST_F(StaggeredGroup, AnEmptyGroupNeverRunsTheStep) {
  // With -1 as the last used index there are no members. The flag stays set and the next item
  // stays 0 after ten updates, so an empty group neither advances nor ends its run.
  group->lastUsedItem = -1;
  group->StartStaggeredActivate(0.0f, 1);
  for (int i = 0; i < 10; ++i) group->Update();
  EXPECT_EQ(group->m_bStaggeredActivate, 1);
  EXPECT_EQ(group->m_nStaggeredActivateNextItem, 0);
}

TEST_F(StaggeredGroup, TheActionSwitchesOffOneByOnePickupsIncludedAndIgnoresOtherGroups) {
  // A pickup member: switched off like any other, with no appear effect.
  CFWorldNode* pickup = new ("File", 0, 0x1001) CPropPickup();
  Add(pickup, "pickup", {EFENTITYCLASSID_PROP_PICKUP});
  members[1] = pickup;
  // All three start visible and enabled, so each change seen below is the stagger's work.
  for (CFWorldNode* m : members) m->nodeFlags.visible = m->nodeFlags.enabled = 1;
  CFWorldNodeGroup* plain = AddBare(new ("File", 0, 0x1001) CFWorldNodeGroup(), "plain");
  g_scriptCallLog.Clear();
  // A plain group is the wrong kind for this action, and the call must simply pass. The same
  // action on the advanced group follows.
  RunAction(E("Staggered Activate").Set("group", {gametest::Nd("plain")}).Set("active", {0}).Set("timeBetweenSecs", {0.0}));
  RunAction(E("Staggered Activate").Set("group", {gametest::Nd("group")}).Set("active", {0}).Set("timeBetweenSecs", {0.0}));
  EXPECT_EQ(group->m_bStaggeredActivate, 1);
  EXPECT_EQ(group->m_bStaggeredActivateMakeVisible, 0);
  for (int frame = 0; frame < 3; ++frame) {
    group->Update();
    // With no gap one member goes per frame: after frame 0 only member 0 is hidden, after frame 1
    // members 0 and 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(members[i]->nodeFlags.visible, i > frame ? 1u : 0u) << frame << " " << i;
  }
  for (CFWorldNode* m : members) EXPECT_EQ(m->nodeFlags.enabled, 0u);
  EXPECT_TRUE(Calls().empty()) << "no appear for a pickup going out";
  (void)plain;
}

TEST_F(StaggeredGroup, SwitchingOnAPickupLetsItAppearAndOthersGetTheGenericEffect) {
  CFWorldNode* pickup = new ("File", 0, 0x1001) CPropPickup();
  Add(pickup, "pickup", {EFENTITYCLASSID_PROP_PICKUP});
  members[1] = pickup;
  members[2] = nullptr;  // an empty slot is passed over
  // The pickup's own appearing shows its node; a pickup with no node of its own shows nothing.
  dynamic_cast<CPickup*>(pickup)->m_pxNode = pickup;
  // Hidden first, so that its visible flag at the end can only come from the stagger.
  pickup->ShowNode(0);
  g_scriptCallLog.Clear();
  group->StartStaggeredActivate(0.0f, 1);
  // Three slots, the empty one included, and one more frame to end the run.
  for (int frame = 0; frame < 4; ++frame) group->Update();
  EXPECT_TRUE(Calls().empty()) << "no generic appear effect for the pickup";
  EXPECT_EQ(pickup->nodeFlags.visible, 1u) << "the pickup brings itself in";
  EXPECT_EQ(pickup->nodeFlags.enabled, 1u);
  EXPECT_EQ(members[0]->nodeFlags.visible, 1u);
  EXPECT_EQ(group->m_bStaggeredActivate, 0);
}

}  // namespace
