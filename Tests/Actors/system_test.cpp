// A multi-body system bound to an actor instance: each body follows the nodes its record names, the
// root offsets come from the actor's first frame, and the instance is put back where it stood with the
// bodies carried there.
#include <math.h>

#include "actorfix.h"
#include "bActor/actorInstance.h"
#include "bCollision/simulationSystem.h"
#include "simDataWriter.h"

namespace {

using namespace actorfix;

class SystemOnActor : public ActorTest {};

TEST_F(SystemOnActor, BodiesBindToTheirNodesAndTheSystemStandsWhereTheActorStood) {
  // A skeleton of the ragdoll's parts; in the first frame the pelvis node stands 1 above the origin.
  const qftools::SimData ragdoll = qftools::SampleRagdollData();
  const char* names[] = {"pelvis",     "chest",   "head",    "upperarm_l", "upperarm_r", "lowerarm_l",
                         "lowerarm_r", "thigh_l", "thigh_r", "shin_l",     "shin_r"};
  const int parents[] = {-1, 0, 1, 1, 1, 3, 4, 0, 0, 7, 8};
  ActorDesc desc;
  for (int i = 0; i < 11; i++) desc.nodes.push_back(Node(names[i], parents[i]));
  ActorSegmentDesc pose;
  pose.name = "pose";
  pose.endFrame = 10;
  ActorAnim pelvis;
  pelvis.position = {Key(0, 0, 1, 0), Key(10, 0, 1, 0)};
  pose.anims = {pelvis};
  desc.segments = {pose};
  _TBActor* actor = Load(desc);
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* instance = baInitActorInstance(nullptr, actor, 4, 0);
  ASSERT_NE(instance, nullptr);
  instance->position[0] = 5, instance->position[2] = -2;

  const std::vector<uint8_t> image = qftools::BuildSimulationData(ragdoll);
  auto* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
  memcpy(block, image.data(), image.size());
  _TBSimulationData* data = bFixupSimulationData(block, (int)image.size());
  ASSERT_NE(data, nullptr);
  _TBSimulationSystem* s = bcSystemCreate(nullptr, data, BSIMSYSTEMFLAG_BODIES, 70, instance, 0, nullptr, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->actorInstance, instance);
  for (int k = 0; k < s->noofBodies; k++) {
    SCOPED_TRACE(names[k]);
    const _TBBodyActorData* a = s->body[k]->actorData;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->actorInstance, instance);
    ASSERT_NE(a->node1, nullptr);
    EXPECT_EQ(a->node1->crc, bkStringCRC(names[k], 0));
    if (parents[k] >= 0) {
      ASSERT_NE(a->node2, nullptr);
      EXPECT_EQ(a->node2->crc, bkStringCRC(names[parents[k]], 0));
    }
  }
  // The root node's place in the creation pose, and the first body's offset from it.
  EXPECT_NEAR(s->actorToRoot[1], 1.0f, 1e-4f);
  EXPECT_NEAR(s->rootToBody0[1], 0.15f, 1e-4f);
  // The instance is back where it stood, the bodies carried with it.
  EXPECT_EQ(instance->position[0], 5.0f);
  EXPECT_EQ(instance->position[2], -2.0f);
  EXPECT_NEAR(s->body[0]->position[0], 5.0f, 1e-4f);
  EXPECT_NEAR(s->body[0]->position[1], 1.15f, 1e-4f);
  EXPECT_NEAR(s->body[0]->position[2], -2.0f, 1e-4f);
  float origin[4];
  bcSystemGetPosition(s, origin, EBSIMSYSTEMPOSREF_ORIGIN);
  EXPECT_NEAR(origin[0], 5.0f, 1e-4f);
  EXPECT_NEAR(origin[1], 0.0f, 1e-4f);
  EXPECT_NEAR(origin[2], -2.0f, 1e-4f);
  bcSystemDelete(s);
  bDeleteSimulationData(data);
  baFreeActorInstance(instance);
}

}  // namespace
