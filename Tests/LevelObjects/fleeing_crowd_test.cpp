// The fleeing crowd: the block pool's size and its one block kept back, scare points (the 101st, timed
// ones running out, persistent ones removed), the flee-waypoint choice, and a crowd's states: wandering
// into a scare, fleeing to a hide point, a waypoint without characters as a destination only.
#include <string.h>

#include <vector>

#include "../Props/prop_support.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "LevelObjects/CFleeingCrowdWaypoint.h"
#include "LevelObjects/FleeingCrowdMemoryBlocks.h"
#include "bMaths/scalar.h"

namespace {

// Fixture with one manager, which owns the block pool, and the waypoints a test registers with it.
// Characters are taken from that pool, so TearDown unregisters each waypoint and releases its
// characters before the manager goes; the pool cannot be destroyed while blocks are out.
class Crowd : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    // The tests' arithmetic rests on this step: a flee speed of 1000 moves a crowd 100 a frame,
    // and a scare point of 0.15 seconds lasts two updates.
    CFSystem::deltaTSeconds = 0.1f;
    manager = AddBare(new ("File", 0, 0x1001) CFleeingCrowdManager(), "FleeingCrowdManager");
    level->m_pxFleeingCrowdManager = manager;
    // A fixed seed makes the random choices the same in each run.
    bmVanillaSRand(1);
  }
  void TearDown() override {
    for (CFleeingCrowdWaypoint* w : waypoints) {  // as the sector's unloading does
      manager->UnRegisterWaypoint(w);
      w->RemoveCharacterData();
    }
    level->m_pxFleeingCrowdManager = nullptr;
    PropTest::TearDown();  // the manager, last, frees the pool
    EXPECT_EQ(gs_pbBlockMemory, nullptr);
  }
  /// A waypoint at x with a crowd of n in the state, loaded (listed, its characters placed).
  CFleeingCrowdWaypoint* Waypoint(const char* name, float x, int n, EPSEFleeingCrowdState state,
                                  bool hide = false, bool end = false) {
    CFleeingCrowdWaypoint* w = AddBare(new ("File", 0, 0x1001) CFleeingCrowdWaypoint(), name);
    CIECFleeingCrowdWaypoint* c = new ("File", 0, 0x1001) CIECFleeingCrowdWaypoint();
    _TFEFleeingCrowdWaypointPSD& s = c->fleeingCrowdWaypointPSD;
    // The count is held in a byte, so n must stay within 0 to 255. With 0 the waypoint gets no
    // crowd info at all.
    s.noofCharacters = (unsigned char)n;
    s.initialCrowdState = state;
    s.crowdRadius = 100.0f;
    s.crowdWanderSpeed = 200.0f;
    s.crowdFleeSpeed = 1000.0f;
    s.isHidePoint = hide, s.isEndPoint = end;
    w->entityClass = c;
    Place(w, x, 0.0f, 0.0f);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) w->PostLoadFixup(level, pass);
    EXPECT_EQ(manager->RegisterWaypoint(w), 1);
    w->CreateCharacterData();
    // TearDown cleans up only what is listed here, so a waypoint made without this helper would
    // keep its blocks.
    waypoints.push_back(w);
    return w;
  }
  CFleeingCrowdManager* manager = nullptr;
  std::vector<CFleeingCrowdWaypoint*> waypoints;
};

TEST_F(Crowd, TheManagersPoolHandsOutAllButOneBlockAndTakesThemBack) {
  ASSERT_NE(gs_pbBlockMemory, nullptr) << "made by the manager";
  EXPECT_EQ(gs_un32NumBlocks, 1200u);
  EXPECT_EQ(gs_un32BlockSize, 112u);
  // 112 - 16 + 1 = 97, one byte more than the 96 a block can hold.
  EXPECT_EQ(GetBlockFunc(112 - 16 + 1), nullptr) << "larger than a block less its header";
  std::vector<void*> blocks;
  while (void* b = GetBlockFunc(96)) {
    blocks.push_back(b);
    // Ends the loop should the pool never run dry; normally the null after 1199 blocks does.
    if (blocks.size() > 1200) break;
  }
  EXPECT_EQ(blocks.size(), 1199u);
  EXPECT_EQ(gs_un32BlocksUsed, 1199u);
  for (size_t i = 1; i < blocks.size(); ++i) EXPECT_NE(blocks[i], blocks[i - 1]);
  memset(blocks[5], 0xAB, 96);  // a caller may fill its whole block
  EXPECT_EQ(DestroyMemoryBlocks(), 0) << "blocks still out";
  ReleaseBlock(blocks[5]);
  // A request of 8 bytes still uses up a whole block, so the next request finds nothing.
  void* again = GetBlockFunc(8);
  EXPECT_EQ(again, blocks[5]) << "the block just released comes back first";
  EXPECT_EQ(GetBlockFunc(8), nullptr);
  blocks[5] = again;
  for (void* b : blocks) ReleaseBlock(b);
  EXPECT_EQ(gs_un32BlocksUsed, 0u);
  // The manager's destructor frees it (checked in TearDown).
}

TEST_F(Crowd, TheHundredAndFirstScarePointIsRefused) {
  const float p[3] = {0, 0, 0};
  for (int i = 0; i < 100; ++i) EXPECT_EQ(manager->AddScarePoint(p, 10.0f, 5.0f), 1);
  EXPECT_EQ(manager->AddScarePoint(p, 10.0f, 5.0f), 0);
  // Timed and persistent points share the same 100 places.
  EXPECT_EQ(manager->AddPersistantScarePoint(&p, 10.0f), 0);
  EXPECT_EQ(manager->m_un32NoofScarePoints, 100u);
}

TEST_F(Crowd, TimedScarePointsRunOutAndPersistentOnesStay) {
  const float a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, c[3] = {3, 0, 0};
  manager->AddScarePoint(a, 10.0f, 0.0f);    // gone at the next update
  manager->AddPersistantScarePoint(&b, 10.0f);
  manager->AddScarePoint(c, 10.0f, -0.5f);   // negative: persistent by its duration, kept
  // 0.15 - 0.1 leaves 0.05 after the first update, so three points remain. The second takes it to
  // -0.05, and it must then be removed, not mistaken for a point that was given a negative
  // duration to persist.
  manager->AddScarePoint(a, 10.0f, 0.15f);  // two frames of 0.1
  manager->Update();
  ASSERT_EQ(manager->m_un32NoofScarePoints, 3u);
  manager->Update();
  EXPECT_EQ(manager->m_un32NoofScarePoints, 2u);
}

TEST_F(Crowd, RemovingAPersistentPointMovesTheLastIntoItsPlace) {
  // The second point lies 1000 away along z, so it cannot make the position tested at the end
  // scary.
  float a[3] = {1, 0, 0}, b[3] = {2, 0, 1000}, c[3] = {3, 0, 0};
  manager->AddPersistantScarePoint(&a, 1.0f);
  manager->AddPersistantScarePoint(&b, 2.0f);
  manager->AddPersistantScarePoint(&c, 3.0f);
  EXPECT_EQ(manager->RemovePersistantScarePoint(&c), 1) << "the last";
  EXPECT_EQ(manager->m_un32NoofScarePoints, 2u);
  manager->AddPersistantScarePoint(&c, 3.0f);
  EXPECT_EQ(manager->RemovePersistantScarePoint(&a), 1) << "the first";
  EXPECT_EQ(manager->m_un32NoofScarePoints, 2u);
  // With a, b, c listed, removing a moves c into place 0 and leaves b in place 1; the order of the
  // points is not kept.
  EXPECT_EQ(manager->m_axScarePoints[0].pvPosition, &c);
  EXPECT_EQ(manager->m_axScarePoints[1].pvPosition, &b);
  EXPECT_EQ(manager->RemovePersistantScarePoint(&a), 0);
  // A persistent point follows its position.
  const float there[3] = {3, 0, 0};
  EXPECT_EQ(manager->IsPositionScary(there, 1.0f), 1);
  // The manager holds the address and not a copy, so moving the array moves the point. The array
  // must outlive its use by the manager.
  c[0] = 500.0f;
  EXPECT_EQ(manager->IsPositionScary(there, 1.0f), 0);
}

TEST_F(Crowd, TheFleeWaypointIsTheFirstSafeOneUnlessALaterIsNearerAndFurtherFromDanger) {
  CFleeingCrowdWaypoint* a = Waypoint("a", 1000.0f, 0, EPSEFLEEING_CROWD_STATE_IDLE);
  CFleeingCrowdWaypoint* b = Waypoint("b", 400.0f, 0, EPSEFLEEING_CROWD_STATE_IDLE);  // listed first
  const float from[3] = {0, 0, 0};
  EXPECT_EQ(manager->QueryNearestFleeWaypoint(from, 100.0f, nullptr), b) << "no scare points: the list's first";
  // The last argument is a waypoint to leave out, here the one that would have been chosen.
  EXPECT_EQ(manager->QueryNearestFleeWaypoint(from, 100.0f, b), a);
  // The danger is 50 from b, within the query radius of 100, and 550 from a, so only b is ruled
  // out.
  const float danger[3] = {450.0f, 0, 0};
  manager->AddScarePoint(danger, 10.0f, 5.0f);
  EXPECT_EQ(manager->QueryNearestFleeWaypoint(from, 100.0f, nullptr), a) << "b is scary";
  EXPECT_EQ(manager->QueryNearestFleeWaypoint(from, 100.0f, a), nullptr) << "all scary or ignored";
  const float far[3] = {-5000.0f, 0, 0};
  // Setting the count to zero empties the list at once, without waiting for the first danger to
  // run out.
  manager->m_un32NoofScarePoints = 0;
  manager->AddScarePoint(far, 10.0f, 5.0f);
  // b is 400 from the start and 5400 from the danger, a 1000 and 6000. The later a is further from
  // danger but not nearer, and it would need both to replace b.
  EXPECT_EQ(manager->QueryNearestFleeWaypoint(from, 100.0f, nullptr), b) << "nearer but nearer to danger: kept";
}

TEST_F(Crowd, ACrowdScaredWhileWanderingFleesThatFrameAndHides) {
  CFleeingCrowdWaypoint* home = Waypoint("home", 0.0f, 3, EPSEFLEEING_CROWD_STATE_WANDERING);
  CFleeingCrowdWaypoint* hide = Waypoint("hide", 2000.0f, 0, EPSEFLEEING_CROWD_STATE_IDLE, true);
  TCROWDINFO* crowd = home->m_pxCrowdInfo;
  ASSERT_NE(crowd, nullptr);
  EXPECT_EQ(crowd->boLoaded, 1);
  // The scare is 100 from home, within its radius of 50 plus the crowd's 100, while the hide point
  // is 2100 away and stays safe.
  const float scare[3] = {-100.0f, 0, 0};
  manager->AddScarePoint(scare, 50.0f, 10.0f);
  home->Update();
  EXPECT_EQ(crowd->eCrowdState, EPSEFLEEING_CROWD_STATE_FLEEING);
  EXPECT_EQ(home->m_pxLastWaypoint, hide);
  EXPECT_NEAR(crowd->vAverageCrowdPosition[0], 100.0f, 0.01f) << "moved at the flee speed in the same frame";
  home->PostUpdate();
  int drawn = 0;
  // The characters are spread over three batches, so the lists are added up and the test does not
  // depend on which batch each one fell into.
  for (TCHARACTERRENDER* r = manager->m_aapxRenderBatches[0][EPSEFLEEING_CROWD_STATE_FLEEING]; r; r = r->pxNext) ++drawn;
  for (TCHARACTERRENDER* r = manager->m_aapxRenderBatches[1][EPSEFLEEING_CROWD_STATE_FLEEING]; r; r = r->pxNext) ++drawn;
  for (TCHARACTERRENDER* r = manager->m_aapxRenderBatches[2][EPSEFLEEING_CROWD_STATE_FLEEING]; r; r = r->pxNext) ++drawn;
  EXPECT_EQ(drawn, 3);
  // From x = 100 the remaining 1900 takes 19 frames at 100 each; the bound of 40 stops a crowd
  // that never arrives. The scare point's 10 seconds are 100 updates, so it outlasts the flight.
  for (int i = 0; i < 40 && crowd->eCrowdState == EPSEFLEEING_CROWD_STATE_FLEEING; ++i) {
    manager->Update();
    home->Update();
  }
  EXPECT_EQ(crowd->eCrowdState, EPSEFLEEING_CROWD_STATE_HIDDEN);
  EXPECT_FLOAT_EQ(crowd->vAverageCrowdPosition[0], 2000.0f);
  // Hiding is not finishing: the crowd keeps its state at the hide point.
  EXPECT_EQ(crowd->boCrowdFinished, 0);
}

TEST_F(Crowd, ACrowdWithNowhereSafeFinishesAndAnEmptyWaypointIsOnlyADestination) {
  CFleeingCrowdWaypoint* home = Waypoint("home", 0.0f, 2, EPSEFLEEING_CROWD_STATE_IDLE);
  CFleeingCrowdWaypoint* empty = Waypoint("empty", 300.0f, 0, EPSEFLEEING_CROWD_STATE_IDLE);
  EXPECT_EQ(empty->m_pxCrowdInfo, nullptr);
  EXPECT_EQ(empty->pollFlags.update, 0u);
  // Taken after both waypoints are built, so the difference below is just home's two characters,
  // one block each.
  const unsigned used = gs_un32BlocksUsed;
  const float scare[3] = {0, 0, 0};
  manager->AddScarePoint(scare, 1000.0f, 10.0f);  // every waypoint scary
  home->Update();
  // The crowd info outlives its characters and can still be read once they are released.
  EXPECT_EQ(home->m_pxCrowdInfo->boCrowdFinished, 1);
  EXPECT_EQ(gs_un32BlocksUsed, used - 2) << "its characters released";
  EXPECT_EQ(home->pollFlags.update, 0u);
}

}  // namespace
