// The game's world ray and volume queries: hits over every loaded, enabled and visible sector filed
// nearest first up to the maximum, ties in the order found, the ignore body and group filters, the
// game object behind a body (none without a context), and static volume tests.
#include <gtest/gtest.h>

#include <vector>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Props/PropBodyContext.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldSector.h"
#include "qfsimworld.h"
#include "qftest.h"

namespace {

// Each test builds its level by hand instead of parsing a script: three enabled, visible sectors
// go straight into the level's array, Simulation() puts a simulation node into one of them and
// Ball() adds a static sphere of radius 1 to it. Ray() then traces along z from the origin and
// leaves its hits in the shared results array. The balls' centres lie on that line, so a hit is
// expected at the centre's z less 1. The next query overwrites the results, so each check reads
// them right after its own call.
class WorldQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heap comes up before the first allocation and goes down last in TearDown, after the
    // level and its sectors.
    qftest::StartHeap(8u * 1024u * 1024u);
    g_globalData = CGlobalData();
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    // Nothing is parsed here, so the status is set by hand; the queries answer 0 while it says
    // parsing.
    level->parseStatus = EFPARSESTATUS_SUCCESS;
    for (const char* name : {"one", "two", "three"}) {
      CFWorldSector* s = new ("File", 0, 0x1001) CFWorldSector(name, nullptr, level);
      s->sectorFlags.enabled = 1;
      s->sectorFlags.visible = 1;
      sectors.push_back(s);
    }
    // The pointer is taken after the last push_back, because a growing vector moves its storage.
    level->sectors = sectors.data();
    level->noofSectors = (int)sectors.size();
  }
  void TearDown() override {
    // The array belongs to the test's vector, so the level lets go of it before the sectors are
    // deleted and before its own release.
    level->sectors = nullptr;
    level->noofSectors = 0;
    for (CFWorldSector* s : sectors) delete s;
    level->Release();
    g_globalData = CGlobalData();
    bShutdownHeap();
  }
  /// A new simulation node in the sector, visible, with a world.
  CFWorldNodeSimulation* Simulation(int sector) {
    CFWorldNodeSimulation* s = new ("File", 0, 0x1001) CFWorldNodeSimulation();
    s->nodeFlags.visible = 1;
    sectors[sector]->AttachSiblingNode(s, nullptr);
    EXPECT_TRUE(qftest::MakeSimulation(s->Simulation()));
    s->feSimulationNode = s;
    return s;
  }
  _TBBody* Ball(CFWorldNodeSimulation* s, float z, float y = 0) {
    return qftest::AddStaticSphere(s->Simulation(), 0, y, z, 1);
  }
  // The direction is the whole path of 100 units, not a unit vector, and hits come back as
  // distances along it: a ball at 40 gives 39, not 0.39. A mask of 0 filters nothing.
  unsigned int Ray(unsigned int max, _TBBody* ignore = nullptr, unsigned int mask = 0, unsigned int exclude = 0) {
    const float start[4] = {0, 0, 0, 1}, dir[4] = {0, 0, 100, 1};
    return level->TraceRayIntoWorld(start, dir, results, max, ignore, 0, mask, exclude);
  }
  CGameMode_World* level = nullptr;
  std::vector<CFWorldSector*> sectors;
  // Eight is the largest maximum a test may pass.
  CSweptVolumeCollisioninfo results[8];
};

}  // namespace

TEST_F(WorldQuery, ARayGivesTheNearestHitsOverAllSectorsUpToTheMaximum) {
  CFWorldNodeSimulation* far = Simulation(0);
  _TBBody* farBall = Ball(far, 80);
  CFWorldNodeSimulation* near = Simulation(1);
  _TBBody* nearBall = Ball(near, 40);
  _TBBody* farther = Ball(Simulation(2), 90);
  // Sector 0 is searched first and offers 79, then sector 1 offers 39, which must take the only
  // place.
  EXPECT_EQ(Ray(1), 1u);
  EXPECT_EQ(results[0].pxBody, nearBall) << "the nearer one of a later sector replaces the first found";
  EXPECT_EQ(results[0].pxSimulation, near);
  EXPECT_NEAR(results[0].fDistanceTillCollision, 39.0f, 1e-3);
  EXPECT_NEAR(results[0].xCollisionInfo.impact[2], 39.0f, 1e-3);
  EXPECT_EQ(results[0].xCollisionInfo.impact[3], 1.0f);
  EXPECT_EQ(results[0].xCollisionInfo.normal[3], 1.0f);
  // A ray is reported as a swept point, with its start as the volume and its direction as given,
  // not normalised.
  EXPECT_EQ(results[0].eVolumeType, EBBODY_POINT);
  EXPECT_EQ(results[0].xVolumeData.point.position[2], 0.0f);
  EXPECT_EQ(results[0].vVolumeDirection[2], 100.0f);
  EXPECT_EQ(results[0].pxSimObject, nullptr) << "a body without a context has no game object";
  EXPECT_EQ(Ray(8), 3u);
  EXPECT_EQ(results[0].pxBody, nearBall);
  EXPECT_EQ(results[1].pxBody, farBall);
  EXPECT_EQ(results[2].pxBody, farther);
  // The hits lie at 39, 79 and 89, so with two places the one at 89 drops out.
  EXPECT_EQ(Ray(2), 2u);
  EXPECT_EQ(results[1].pxBody, farBall) << "a full array loses its farthest";
}

TEST_F(WorldQuery, EqualTimesKeepTheOrderFound) {
  _TBBody* first = Ball(Simulation(0), 40);
  _TBBody* second = Ball(Simulation(1), 40);
  EXPECT_EQ(Ray(4), 2u);
  EXPECT_EQ(results[0].pxBody, first);
  EXPECT_EQ(results[1].pxBody, second);
  EXPECT_EQ(Ray(1), 1u);
  EXPECT_EQ(results[0].pxBody, first) << "a tie does not replace";
}

TEST_F(WorldQuery, TheIgnoreBodyHiddenSectorsAndFilteredGroupsAddNothing) {
  CFWorldNodeSimulation* s = Simulation(0);
  _TBBody* a = Ball(s, 40);
  _TBBody* b = Ball(s, 60);
  // Ignoring a body leaves out that body alone: b, in the same simulation, is still hit.
  EXPECT_EQ(Ray(4, a), 1u);
  EXPECT_EQ(results[0].pxBody, b);
  // Groups under the mask must meet the groups the mask leaves after the excluded ones.
  bcCollisionNodeSetCollisionGroups(b->cNode, 0x300, 0x100, 0, 0, 0, 0);
  EXPECT_EQ(Ray(4, nullptr, 0x300, 0x100), 1u) << "b's only group under the mask is excluded";
  EXPECT_EQ(results[0].pxBody, a);
  // Excluding 0x200 leaves 0x300 & ~0x200 = 0x100, a group b carries, so both balls count again.
  EXPECT_EQ(Ray(4, nullptr, 0x300, 0x200), 2u);
  // A sector that is loaded but not visible, or not enabled, gives nothing; nor does a hidden node.
  Ball(Simulation(1), 20);
  // Each flag is cleared with the other one set, so either must be enough by itself to drop the
  // ball at 20.
  sectors[1]->sectorFlags.visible = 0;
  EXPECT_EQ(Ray(4), 2u);
  sectors[1]->sectorFlags.visible = 1;
  sectors[1]->sectorFlags.enabled = 0;
  EXPECT_EQ(Ray(4), 2u);
  sectors[1]->sectorFlags.enabled = 1;
  EXPECT_EQ(Ray(4), 3u);
  s->nodeFlags.visible = 0;
  EXPECT_EQ(Ray(4), 1u) << "rays pass over simulation nodes that are not visible";
}

TEST_F(WorldQuery, TheGameObjectIsTheContextsPropWhenItsFlagIsClear) {
  CFWorldNodeSimulation* s = Simulation(0);
  _TBBody* ball = Ball(s, 40);
  ball->material = 7;
  int anything = 0;
  // The pointer is only compared, so the address of an int will do for a prop.
  CPropBase* prop = reinterpret_cast<CPropBase*>(&anything);
  TPropBodyContext context = {prop, 0};
  ball->context = &context;
  EXPECT_EQ(Ray(1), 1u);
  EXPECT_EQ(results[0].pxSimObject, prop);
  EXPECT_EQ(results[0].un32Material, 7u);
  context.nFlag = 1;
  EXPECT_EQ(Ray(1), 1u);
  EXPECT_EQ(results[0].pxSimObject, nullptr);
  // The context is a local and the body outlives it until TearDown, so the link is cut here.
  ball->context = nullptr;
}

TEST_F(WorldQuery, VolumesSweepOrStandStillAndEveryQueryNeedsItsArrayAndAParsedWorld) {
  CFWorldNodeSimulation* s = Simulation(0);
  _TBBody* ball = Ball(s, 40);
  s->nodeFlags.visible = 0;  // volumes take every simulation node
  USweptVolumeData probe;
  memset(&probe, 0, sizeof probe);
  probe.sphere.position[3] = 1.0f;
  probe.sphere.radius = 1.0f;
  const float along[4] = {0, 0, 100, 1};
  EXPECT_EQ(level->TraceVolumeIntoWorld(EBBODY_SPHERE, &probe, along, results, 4, 1, nullptr, 0, 0, 0), 1u);
  EXPECT_EQ(results[0].pxBody, ball);
  // Two radii come off the distance between the centres: 40 - 1 - 1 = 38.
  EXPECT_NEAR(results[0].fDistanceTillCollision, 38.0f, 1e-2);
  EXPECT_EQ(results[0].eVolumeType, EBBODY_SPHERE);
  EXPECT_EQ(results[0].xVolumeData.sphere.radius, 1.0f);
  // A direction of squared length below 0.1 is an overlap test where the shape stands.
  const float still[4] = {0.1f, 0, 0.1f, 1};
  EXPECT_EQ(level->TraceVolumeIntoWorld(EBBODY_SPHERE, &probe, still, results, 4, 1, nullptr, 0, 0, 0), 0u);
  // At the origin the probe ends at 1 and the ball begins at 39. From 39.5 the centres are 0.5
  // apart, so the shapes overlap and the distance is 0.
  probe.sphere.position[2] = 39.5f;
  EXPECT_EQ(level->TraceVolumeIntoWorld(EBBODY_SPHERE, &probe, still, results, 4, 1, nullptr, 0, 0, 0), 1u);
  EXPECT_NEAR(results[0].fDistanceTillCollision, 0.0f, 1e-6);
  // Refused: no array, a maximum of 0, a kind the query does not take, a world not parsed.
  EXPECT_EQ(level->TraceVolumeIntoWorld(EBBODY_SPHERE, &probe, still, nullptr, 4, 1, nullptr, 0, 0, 0), 0u);
  // The probe still overlaps the ball in these calls, so a count of 0 can only come from the
  // refusal.
  EXPECT_EQ(level->TraceVolumeIntoWorld(EBBODY_SPHERE, &probe, still, results, 0, 1, nullptr, 0, 0, 0), 0u);
  EXPECT_EQ(level->TraceVolumeIntoWorld(EBBODY_MESH, &probe, still, results, 4, 1, nullptr, 0, 0, 0), 0u);
  EXPECT_EQ(level->TraceVolumeIntoWorld(EBBODY_SPHERE_SHELL, &probe, still, results, 4, 1, nullptr, 0, 0, 0), 0u);
  // Rays skip hidden nodes, so the node is shown again; otherwise the zeros below would prove
  // nothing.
  s->nodeFlags.visible = 1;
  EXPECT_EQ(Ray(0), 0u);
  const float start[4] = {0, 0, 0, 1};
  EXPECT_EQ(level->TraceRayIntoWorld(start, along, nullptr, 4, nullptr, 0, 0, 0), 0u);
  level->parseStatus = EFPARSESTATUS_PARSING;
  EXPECT_EQ(Ray(4), 0u) << "not before the script has parsed";
  level->parseStatus = EFPARSESTATUS_DUBIOUS;
  EXPECT_EQ(Ray(4), 1u);
}
