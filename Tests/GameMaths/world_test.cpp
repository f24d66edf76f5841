// The maths helpers over actor nodes and world nodes: a node's world orientation set through its
// parents, the child of an entity class, and the altitude over what a sector's ray test finds.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "Game/UtilMaths.h"
#include "bActor/actorInstance.h"
#include "bCollision/colPrims.h"
#include "bKernel/heap.h"
#include "bMaths/maths.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "qfsimworld.h"
#include "qftest.h"

namespace {

class WorldMaths : public ::testing::Test {
 protected:
  void SetUp() override { qftest::StartHeap(2u * 1024u * 1024u); }
  void TearDown() override { bShutdownHeap(); }
};

void RotationMatrix(TBMatrix m, const float* axis, float angle) {
  float q[4];
  const float s = sinf(angle * 0.5f);
  q[0] = axis[0] * s;
  q[1] = axis[1] * s;
  q[2] = axis[2] * s;
  q[3] = cosf(angle * 0.5f);
  bmVanillaQuatToMatrix(m, q);
}

}  // namespace

TEST_F(WorldMaths, ANodesWorldOrientationBecomesTheOneAskedThroughTheActorAndItsParent) {
  _TBActorInstance instance{};
  _TBActorNodeInstance root{}, node{};
  const float yAxis[3] = {0, 1, 0}, zAxis[3] = {0, 0, 1};
  RotationMatrix(instance.objectToWorld, yAxis, 0.5f);
  instance.objectToWorld[3][0] = 40.0f;  // a translation changes nothing
  RotationMatrix(root.nodeToLocalWorld, zAxis, -0.8f);
  node.parent = &root;
  const float desired[4] = {sinf(0.15f), 0.0f, 0.0f, cosf(0.15f)};  // 0.3 about X
  SetNodesWorldOrientation(&instance, &node, desired);

  // The local rotation, then the parent's, then the actor's: the world rotation asked for.
  TBMatrix local, parentToWorld, world, expected;
  bmVanillaQuatToMatrix(local, node.animState.orientation);
  bmGCMatMultiply44(parentToWorld, instance.objectToWorld, root.nodeToLocalWorld);
  bmGCMatMultiply44(world, parentToWorld, local);
  bmVanillaQuatToMatrix(expected, desired);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(world[r][c], expected[r][c], 1e-5f) << r << "," << c;

  // A root node follows the actor alone.
  SetNodesWorldOrientation(&instance, &root, desired);
  bmVanillaQuatToMatrix(local, root.animState.orientation);
  bmGCMatMultiply44(world, instance.objectToWorld, local);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(world[r][c], expected[r][c], 1e-5f) << r << "," << c;
  SetNodesWorldOrientation(&instance, nullptr, desired);  // ignored
}

TEST_F(WorldMaths, TheChildOfAnEntityClassIsTheFirstDirectChildOfItInChildOrder) {
  CFWorldSector sector("sector", nullptr, nullptr);
  CFEntityClass* wanted = new ("File", 0, 0x1001) CFEntityClass();
  CFEntityClass* other = new ("File", 0, 0x1001) CFEntityClass();
  wanted->classEnum = 117;
  other->classEnum = 81;
  const EFWorldNodeType t = EFWORLDNODETYPE_NODE;
  const EFWorldNodeSubType s = EFWORLDNODESUBTYPE_FIRST;
  CFWorldNode parent(t, s), lone(t, s);
  EXPECT_EQ(FindChildNodeOfECType(&parent, 117), nullptr) << "no children";
  EXPECT_EQ(FindChildNodeOfECType(nullptr, 117), nullptr);
  {
    CFWorldNode noClass(t, s), otherClass(t, s), first(t, s), second(t, s), grandchild(t, s);
    otherClass.entityClass = other;
    first.entityClass = second.entityClass = grandchild.entityClass = wanted;
    for (CFWorldNode* n : {&noClass, &otherClass, &first, &second}) sector.AttachChildNode(n, &parent);
    sector.AttachChildNode(&grandchild, &lone);
    EXPECT_EQ(FindChildNodeOfECType(&parent, 117), &first);
    EXPECT_EQ(FindChildNodeOfECType(&parent, 81), &otherClass);
    EXPECT_EQ(FindChildNodeOfECType(&parent, 5), nullptr);
    // Only direct children count: a class found deeper down is not.
    sector.AttachChildNode(&lone, &noClass);
    EXPECT_EQ(FindChildNodeOfECType(&noClass, 117), nullptr);
    for (CFWorldNode* n : {&noClass, &otherClass, &first, &second, &grandchild}) n->entityClass = nullptr;
    lone.Detach();
    lone.parent = nullptr;
  }
  EXPECT_EQ(parent.children, nullptr);
  wanted->Release();
  other->Release();
}

TEST_F(WorldMaths, TheAltitudeIsTheHeightAboveTheFirstHitBelowOrNoneOverEmptySpace) {
  CFWorldSector sector("sector", nullptr, nullptr);
  const float position[4] = {2.0f, 30.0f, 0.0f, 1.0f};
  EXPECT_EQ(UtilAltitude(position, &sector, 0, 0, 100.0f, nullptr), UTIL_ALTITUDE_NONE) << "no simulation";
  EXPECT_EQ(UtilAltitude(position, nullptr, 0, 0, 100.0f, nullptr), UTIL_ALTITUDE_NONE) << "no sector";
  // A ball of radius 1 whose top lies at y 10, straight below the position.
  CFWorldNodeSimulation simulation;
  ASSERT_TRUE(qftest::MakeSimulation(simulation.Simulation()));
  qftest::AddStaticSphere(simulation.Simulation(), 2.0f, 9.0f, 0.0f, 1.0f);
  simulation.fAttachToSector(&sector);
  EXPECT_NEAR(UtilAltitude(position, &sector, 0, 0, 100.0f, nullptr), 20.0f, 1e-3f);
  EXPECT_NEAR(g_axAltitudeCollInfo[0].impact[1], 10.0f, 1e-3f);
  // A ray that ends above the ground finds nothing; a position below the top (within the 50 units
  // the ray starts above it) gives a negative altitude.
  EXPECT_EQ(UtilAltitude(position, &sector, 0, 0, 15.0f, nullptr), UTIL_ALTITUDE_NONE);
  const float buried[4] = {2.0f, 9.5f, 0.0f, 1.0f};
  EXPECT_NEAR(UtilAltitude(buried, &sector, 0, 0, 100.0f, nullptr), -0.5f, 1e-3f);
  // Over empty space.
  const float aside[4] = {50.0f, 30.0f, 0.0f, 1.0f};
  EXPECT_EQ(UtilAltitude(aside, &sector, 0, 0, 100.0f, nullptr), UTIL_ALTITUDE_NONE);
}
