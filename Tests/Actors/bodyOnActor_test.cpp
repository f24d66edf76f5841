// A body driven by an actor through the world's step: the world advances the actor's animation and the
// body follows its node's matrix, placed and turned by the instance, with the velocity of the move.
#include <math.h>

#include "actorfix.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bCollision/simulation.h"
#include "bMaths/maths.h"

namespace {

using namespace actorfix;

class BodyOnActor : public ActorTest {};

/// A root and a "hand" below it that a segment of 30 frames carries from (0, 1, 0) to (3, 1, 0) in
/// the actor's space.
ActorDesc Waving() {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  d.nodes.push_back(Node("hand", 0));
  ActorSegmentDesc s;
  s.name = "wave";
  s.startFrame = 0;
  s.endFrame = 30;
  ActorAnim root, hand;
  root.position = {Key(0, 0, 0, 0)};
  hand.position = {Key(0, 0, 1, 0), Key(30, 3, 1, 0)};
  s.anims = {root, hand};
  d.segments = {s};
  return d;
}

TEST_F(BodyOnActor, AnActorDrivenBodyFollowsItsNodeThroughTheStep) {
  _TBActor* actor = Load(Waving());
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* inst = baInitActorInstance(nullptr, actor, 4, 0);
  ASSERT_NE(inst, nullptr);
  // The instance stands at (5, 0, -2), turned a quarter about y.
  inst->position[0] = 5, inst->position[2] = -2;
  bmVanillaEulerToQuatXYZ(inst->orientation, 0, 1.5707963f, 0);
  baSetActorInstanceFrame(inst, actor, 0);
  baPrepActorInstance(inst, 1);
  _TBActorNodeInstance* hand = baFindNodeByCRC(inst->rootNodeInstance, bkStringCRC("hand", 0));
  ASSERT_NE(hand, nullptr);
  TBMatrix turn;
  bmVanillaQuatToMatrix(turn, inst->orientation);
  // Where a point of the actor's space stands in the world.
  auto world = [&](float x, float y, float z, float* out) {
    const float local[4] = {x, y, z, 1};
    bmGCMatMultiply33Vector2(out, turn, local);
    for (int k = 0; k < 3; k++) out[k] += inst->position[k];
  };

  _TBSimulation* sim = bcSimulationCreate(nullptr, 64, 0, nullptr, 0, 0, 16, nullptr, 0, 16);
  ASSERT_NE(sim, nullptr);
  bcSimulationSetMethod(sim, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 60);
  _TBCollisionSphere ball = {{0, 0, 0, 1}, 0.2f};
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &ball, 1, nullptr, BGEOMFLAG_COPYDATA);
  _TBBody* body = bcBodyCreate(nullptr, g, nullptr, nullptr, nullptr, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY | BBODYFLAG_OWNSGEOMETRY, 0,
                              nullptr);
  ASSERT_NE(body, nullptr);
  bcSimulationAddBody(sim, body);
  ASSERT_TRUE(bcBodySetActorData(body, inst, BBODYACTOR_PHYSICS | BBODYACTOR_ANIMATED, hand, nullptr));
  ASSERT_EQ(baQueueAnimNormal(inst, actor->animSegments[0], 1024, -1, 0, nullptr, nullptr, 1), 1);

  float p[4], start[4], mid[4], end[4], along[4];
  bcSimulationStep(sim, 1.0f / 60, -1, 8, 0);
  bcBodyGetPosition(body, start, EBBODYPOSREF_ORIGIN);
  for (int step = 1; step < 15; step++) bcSimulationStep(sim, 1.0f / 60, -1, 8, 0);
  bcBodyGetPosition(body, mid, EBBODYPOSREF_ORIGIN);
  // Half way: on the hand's path in the world, moving along the instance's turned x axis at 6 a
  // second (3 in half a second).
  world(0, 1, 0, p);
  world(1, 0, 0, along);
  for (int k = 0; k < 3; k++) along[k] -= inst->position[k];
  const float s = (mid[0] - p[0]) * along[0] + (mid[2] - p[2]) * along[2];
  EXPECT_GT(s, 1.0f);
  EXPECT_LT(s, 2.0f);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(mid[k], p[k] + s * along[k], 1e-3f) << k;
  for (int k = 0; k < 3; k++) EXPECT_NEAR(body->velocity[k], 6 * along[k], 0.05f) << k;
  EXPECT_GT(fabsf(mid[2] - start[2]), 0.9f) << "the turned instance carries the hand along z";
  for (int step = 15; step < 40; step++) bcSimulationStep(sim, 1.0f / 60, -1, 8, 0);
  // The segment has played out: the body is at the hand's last place.
  bcBodyGetPosition(body, end, EBBODYPOSREF_ORIGIN);
  world(3, 1, 0, p);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(end[k], p[k], 1e-3f) << k;
  // The node's own matrix is what it follows.
  float node[4];
  const float t[4] = {hand->nodeToLocalWorld[3][0], hand->nodeToLocalWorld[3][1], hand->nodeToLocalWorld[3][2], 1};
  bmGCMatMultiplyVector2(node, inst->objectToWorld, t);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(end[k], node[k], 1e-4f) << k;
  // It is turned as the node is: the instance's quarter turn.
  float dot = 0;
  for (int k = 0; k < 4; k++) dot += body->orientation[k] * inst->orientation[k];
  EXPECT_NEAR(fabsf(dot), 1.0f, 1e-3f);

  bcSimulationRemoveBody(sim, body);
  bcBodyDelete(body, 1);
  bcSimulationDelete(sim);
  baFreeActorInstance(inst);
}

}  // namespace
