// Multi-body systems: building from written simulation data (bodies, the bounding body, joints and
// controllers), lookups, the data left as loaded, a heap too full at every point, deletion from a world;
// and the system in a world: its flags and modes, the own solver, the mass multiplier and the scale; the
// sample disc's systems; and a ragdoll that falls onto a plane and settles, the same on every run.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bActor/actorInstance.h"
#include "bCollision/cloth.h"
#include "bCollision/simulationSystem.h"
#include "bKernel/crc.h"
#include "bKernel/package.h"
#include "sceneFixture.h"
#include "simDataWriter.h"
#include "toolImage.h"

namespace {

using qftools::SimBody;
using qftools::SimData;
using qftools::SimGeometry;
using qftools::SimJoint;
using qftools::StringCRC;

/// A sphere geometry record of radius r.
SimGeometry SphereRecord(float r, float mass = 1) {
  // Parameters are stored as words, so each float goes through W; the radius sits at index 4.
  // Tests read it back from the built sphere: 0.25 here becomes a collision radius of 0.25 at
  // scale 1 and 0.5 at scale 2.
  SimGeometry g;
  g.mass = mass;
  g.data[3] = qftools::W(1.0f);
  g.data[4] = qftools::W(r);
  return g;
}

// The name is kept only as its CRC, which is what bcSystemGetBody looks up later. The geometry is
// an index into SimData::geometries, so a record with index 1 needs a second geometry pushed
// before the data is built.
SimBody At(float x, float y, float z, const char* name, int geometry = 0) {
  SimBody b;
  b.position[0] = x, b.position[1] = y, b.position[2] = z;
  b.crc = StringCRC(name);
  b.geometry = geometry;
  return b;
}

/// Root record and n spheres in a row along x, 1 apart, each joined to the one before by a ball joint.
SimData Row(int n) {
  // Body record 0 and joint record 0 belong to the root and give no body or joint in the system.
  // Row(3) therefore holds four body records and three joint records, but builds body[0..2] and
  // joint[0..1].
  SimData d;
  d.geometries = {SphereRecord(0.25f)};
  d.bodies.push_back(SimBody());
  d.joints.push_back(SimJoint());
  for (int i = 0; i < n; i++) {
    d.bodies.push_back(At((float)i, 2, 0, ("b" + std::to_string(i)).c_str()));
    if (i == 0) continue;
    SimJoint j;
    // Joints name body records, not system bodies, so ball i is record i + 1. For i = 1 the joint
    // ties records 1 and 2, the balls at x = 0 and x = 1; offsets of +0.5 and -0.5 put both
    // anchors at x = 0.5, so the row starts with no gap to close.
    j.body1 = i, j.body2 = i + 1;
    j.offset1[0] = 0.5f, j.offset2[0] = -0.5f;
    d.joints.push_back(j);
  }
  return d;
}

// Fixture that owns the systems, the world and the loaded data of a test. Systems made through
// Make and data made through Data are freed in TearDown; whatever a test creates with
// bcSystemCreate directly it must delete itself.
class Systems : public SceneTest {
 protected:
  void TearDown() override {
    // The order matters: a system still in a world is taken out of it on deletion, so the world
    // has to be alive at that point, and the data goes last because the systems were built from
    // it.
    for (_TBSimulationSystem* s : systems_) bcSystemDelete(s);
    if (sim_) bcSimulationDelete(sim_);
    sim_ = nullptr;
    for (_TBSimulationData* d : data_) bDeleteSimulationData(d);
    SceneTest::TearDown();
  }
  // Turns the written records into a binary image and fixes up a heap copy of it, so the vector
  // can go while the data lives on until TearDown. One result may serve several systems.
  _TBSimulationData* Data(const SimData& s) {
    const std::vector<uint8_t> image = qftools::BuildSimulationData(s);
    _TBSimulationData* d = bFixupSimulationData(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(d, nullptr);
    if (d) d->resInfo.packageId32 = 0;
    data_.push_back(d);
    return d;
  }
  // The mass multiplies the mass of every record and the scale applies to sizes and positions. A
  // refused system gives NULL and is not remembered, so tests that expect refusal can use the
  // result directly.
  _TBSimulationSystem* Make(_TBSimulationData* d, int flags = BSIMSYSTEMFLAG_BODIES, float mass = 1,
                            float scale = 1) {
    _TBSimulationSystem* s = bcSystemCreate(nullptr, d, flags, mass, nullptr, 0, nullptr, scale);
    if (s) systems_.push_back(s);
    return s;
  }
  // Must be called before a test deletes a system that came from Make, or TearDown would delete it
  // a second time. The system has to be in the list: erasing the end iterator is undefined.
  void Forget(_TBSimulationSystem* s) { systems_.erase(std::find(systems_.begin(), systems_.end(), s)); }
  // Replaces sim_ without deleting what it held, so a test that makes a world in each pass of a
  // loop deletes the old one and clears sim_ at the end of the pass.
  _TBSimulation* JointWorld() {
    sim_ = bcSimulationCreate(nullptr, 256, 0, nullptr, 0, 0, 64, nullptr, 0, 64);
    bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 240);
    sim_->minSpeed = 1e-10f;
    return sim_;
  }
  std::vector<_TBSimulationSystem*> systems_;
  std::vector<_TBSimulationData*> data_;
};

// --- Building ---

TEST_F(Systems, BodyRecordsGiveBodiesAfterTheRootAndTheBoundingRecord) {
  // The expected number of bodies is the records less the root and, if flagged, less the bounding
  // record: three records with a bounding body give 3 - 1 - 1 = 1, and two give 0.
  struct Case {
    int records;
    bool bounding;
    int bodies;
  } cases[] = {
      {1, false, 0},  // the root alone
      {2, false, 1},  // the first record is the root
      {3, true, 1},   // the bounding record, the root and one body
      {2, true, 0},
  };
  for (const Case& c : cases) {
    // The trace number packs both inputs: 31 means three records with a bounding body, 20 means
    // two without.
    SCOPED_TRACE(c.records * 10 + c.bounding);
    SimData d;
    d.flags = c.bounding ? BSIMDATAFLAG_BOUNDING : 0;
    d.geometries = {SphereRecord(0.5f)};
    for (int i = 0; i < c.records; i++) d.bodies.push_back(At((float)i, 0, 0, "x"));
    _TBSimulationSystem* s = Make(Data(d), BSIMSYSTEMFLAG_BODIES, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->noofBodies, c.bodies);
    EXPECT_EQ(s->noofJoints, 0);
    if (c.bounding) {
      // With a bounding record the main body is the bounding body even though the system was
      // created with the bodies flag alone; it has not been added to a world yet. Once added, the
      // main body follows the active mode.
      ASSERT_NE(s->boundingBody, nullptr);
      EXPECT_EQ(s->mainBody, s->boundingBody);
      EXPECT_FLOAT_EQ(s->boundingBody->collision->mass, 3.0f) << "the system's mass";
      EXPECT_EQ(s->boundingBody->system, s);
    } else {
      EXPECT_EQ(s->boundingBody, nullptr);
      // A root alone leaves a system that exists but has no body at all, so mainBody may be NULL
      // and callers have to allow for it.
      EXPECT_EQ(s->mainBody, c.bodies ? s->body[0] : nullptr);
    }
    for (int k = 0; k < s->noofBodies; k++) {
      EXPECT_EQ(s->body[k]->system, s);
      EXPECT_FLOAT_EQ(s->body[k]->collision->mass, 3.0f) << "the record's mass times the system's";
    }
  }
}

// Checks each kind of record in one system: that bodies keep the order of the data, that joints
// and controllers point at the built bodies and joints, and that special entries (world anchor,
// motor, negative index) are resolved.
TEST_F(Systems, TheSampleVehicleBuildsItsJointsAndControllers) {
  _TBSimulationData* data = Data(qftools::SampleVehicleData());
  _TBSimulationSystem* s = Make(data, BSIMSYSTEMFLAG_BODIES, 2);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->noofBodies, 3);
  ASSERT_EQ(s->noofJoints, 2);
  ASSERT_EQ(s->noofControllers, 4);
  _TBBody *chassis = bcSystemGetBody(s, StringCRC("chassis")), *wheel = bcSystemGetBody(s, StringCRC("wheel"));
  _TBBody* flat = bcSystemGetBody(s, StringCRC("flat"));
  EXPECT_EQ(chassis, s->body[0]);
  EXPECT_EQ(wheel, s->body[1]);
  EXPECT_EQ(bcSystemGetBody(s, StringCRC("nothing")), nullptr);
  // The bounding body keeps its own name but is not counted in noofBodies, which is why chassis is
  // body[0] although the bounding record comes before it.
  EXPECT_EQ(s->boundingBody->crc, StringCRC("bounds"));
  // The chassis is a composite of two spheres of mass 2 x 2; the plane is immovable with its material.
  EXPECT_EQ(chassis->collision->type, EBBODY_COMBINED);
  EXPECT_FLOAT_EQ(chassis->collision->mass, 8.0f);
  EXPECT_FALSE(flat->flags & BBODYFLAG_MOVABLE);
  EXPECT_TRUE(chassis->flags & BBODYFLAG_MOVABLE);
  EXPECT_EQ(flat->material, 3);
  // Only the low six bits are compared; 0x22 is bits 1 and 5, one for each of the two options
  // named in the message.
  EXPECT_EQ(chassis->cNode->excludeGroups & 0x3F, 0x22) << "onlyStaticColl and noCameraColl";

  _TBJoint* axle = s->joint[0];
  _TBJoint* hang = s->joint[1];
  EXPECT_EQ(axle->type, EBJOINT_WHEEL);
  EXPECT_EQ(axle->body1, chassis);
  EXPECT_EQ(axle->body2, wheel);
  EXPECT_EQ(axle->order, 1);
  EXPECT_EQ(axle->crc, StringCRC("axle"));
  // Flag 0x1: anchored to the world at the stored point.
  EXPECT_EQ(hang->body1, nullptr);
  EXPECT_EQ(hang->body2, flat);
  // With no first body, bodyP[0] is a point in the world rather than an offset on a body, so it
  // reads back as the stored (0, 5, 0).
  ExpectVec(hang->bodyP[0], 0, 5, 0);
  EXPECT_TRUE(hang->breakFlags & BJOINTBREAK_MAXFORCE);

  _TBBodyController* steering = bcSystemGetController(s, StringCRC("steering"));
  _TBBodyController* gearbox = bcSystemGetController(s, StringCRC("gearbox"));
  _TBBodyController* brake = bcSystemGetController(s, StringCRC("brake"));
  ASSERT_NE(steering, nullptr);
  ASSERT_NE(gearbox, nullptr);
  ASSERT_NE(brake, nullptr);
  // noofControllers counts records, not controllers: here it is 4 with three pointers set. Any
  // loop over the controllers has to test for NULL.
  EXPECT_EQ(s->controller[3], nullptr) << "a motor leaves its slot empty";
  EXPECT_EQ(steering->data.steering.noofJoints, 1);
  EXPECT_EQ(steering->data.steering.joint[0], axle);
  EXPECT_EQ(wheel->wheelChassisBody, nullptr) << "a steered wheel has no chassis";
  EXPECT_EQ(steering->body, chassis);
  EXPECT_EQ(steering->flags, 3);
  const _TBControlGraph* torque = gearbox->data.gearbox.torqueGraph;
  ASSERT_NE(torque, nullptr);
  ASSERT_EQ(torque->noofValues, 13);
  // Pairs of key and value in rising key order. The values climb to 550 at 4500 and fall to 0 at
  // 10000, and the last pair holds 0 on to 100000; ymax below must equal that peak.
  const float keys[13][2] = {{-1, 0},      {0, 400},     {200, 400},   {1000, 450},  {2000, 475},
                             {3000, 500},  {4000, 525},  {4500, 550},  {5000, 525},  {6000, 450},
                             {7000, 300},  {10000, 0},   {100000, 0}};
  for (int i = 0; i < 13; i++) {
    EXPECT_EQ(torque->keys[i].key, keys[i][0]) << i;
    EXPECT_EQ(torque->keys[i].value, keys[i][1]) << i;
  }
  EXPECT_EQ(torque->scale, 1.0f);
  EXPECT_EQ(torque->ymax, 550.0f);
  EXPECT_EQ(gearbox->data.gearbox.body[0], wheel);
  EXPECT_EQ(brake->data.brake.body[0], chassis) << "a negative entry is taken as the first body";
  EXPECT_EQ(brake->data.brake.referenceBody, chassis);
}

TEST_F(Systems, LookupsReturnTheFirstOfEqualNames) {
  // Record 0 is the root, so records 2 and 3 are body[1] and body[2]. Both get the same CRC, and
  // the lookup must stop at body[1], the lower index.
  SimData d = Row(3);
  d.bodies[2].crc = d.bodies[3].crc = StringCRC("twin");
  _TBSimulationSystem* s = Make(Data(d));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bcSystemGetBody(s, StringCRC("twin")), s->body[1]);
  EXPECT_EQ(bcSystemGetBody(s, StringCRC("b0")), s->body[0]);
}

TEST_F(Systems, AllFixedMakesFixedJointsAndLeavesTheDataAsLoaded) {
  // Both systems share this one block of data. If building with all joints fixed wrote the new
  // type back into the records, the second system would come out fixed as well.
  _TBSimulationData* data = Data(qftools::SampleVehicleData());
  _TBSimulationSystem* fixed = Make(data, BSIMSYSTEMFLAG_BODIES | BSIMSYSTEMFLAG_ALLFIXED);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->joint[0]->type, EBJOINT_FIXED);
  EXPECT_EQ(fixed->joint[1]->type, EBJOINT_FIXED);
  // Read between the two builds, with joint records one ahead of the system's joints: record 1 is
  // joint[0] and record 2 is joint[1].
  EXPECT_EQ(data->joint.get()[1].type, EBJOINT_WHEEL);
  EXPECT_EQ(data->joint.get()[2].type, EBJOINT_LIMITEDBALLANDSOCKET);
  _TBSimulationSystem* plain = Make(data);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->joint[0]->type, EBJOINT_WHEEL);
  EXPECT_EQ(plain->joint[1]->type, EBJOINT_LIMITEDBALLANDSOCKET);
}

TEST_F(Systems, AnUnknownDataKindIsRefusedBeforeAnythingIsAllocated) {
  _TBSimulationData* data = Data(Row(2));
  // The kind is changed after the fixup, so the refusal comes from bcSystemCreate and not from
  // loading. Kinds 0, 1 and 2 are used by the other tests here.
  data->type = 3;
  // Measured after the data is on the heap, so any difference below can only come from the call
  // under test.
  const int free = bkHeapFreeSpace();
  EXPECT_EQ(bcSystemCreate(nullptr, data, 0, 1, nullptr, 0, nullptr, 1), nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), free);
  _TBSimulationSystem record;
  // Starting from zeroes makes any write to the flags visible after the refusal.
  memset(&record, 0, sizeof(record));
  EXPECT_EQ(bcSystemCreate(&record, data, 0, 1, nullptr, 0, nullptr, 1), nullptr);
  EXPECT_EQ(record.flags, 0u) << "caller storage is left as it was";
}

// A joint record of no joint kind refuses the system; a fast spring is kept as a record of its own.
TEST_F(Systems, JointKindsOfTheData) {
  struct Case {
    int type;
    bool built;
  } cases[] = {{EBJOINT_FASTSPRING, true}, {EBJOINT_NOOFTYPES, false}, {-5, false}, {EBJOINT_FIXED, true}};
  JointWorld();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SimData d = Row(2);
    // In Row(2) joint record 1 is the only real joint; record 0 is the root's. The refused kinds
    // lie on both sides of the valid range: a negative one and EBJOINT_NOOFTYPES itself.
    d.joints[1].type = c.type;
    d.joints[1].maxForce = 50;
    _TBSimulationData* data = Data(d);
    const int free = bkHeapFreeSpace();
    // Created without Make because each pass deletes its system while the world stays for the next
    // case.
    _TBSimulationSystem* s = bcSystemCreate(nullptr, data, BSIMSYSTEMFLAG_BODIES, 1, nullptr, 0, nullptr, 2);
    EXPECT_EQ(s != nullptr, c.built);
    if (!s) {
      EXPECT_EQ(bkHeapFreeSpace(), free);
      continue;
    }
    ASSERT_TRUE(bcSystemSetupFastConstraintSolver(s, 0));
    bcSimulationAddSystem(sim_, s);
    // Fast springs are counted apart from joints. For the others the world counts what
    // bJointGetNoof reports for the joint, so the expected number comes from there and is not
    // written as 1.
    if (c.type == EBJOINT_FASTSPRING) EXPECT_EQ(sim_->springs, 1);
    else EXPECT_EQ(sim_->joints, bJointGetNoof(s->joint[0]));
    // From here the system is blended, moved, turned by a quarter about y and stepped. Nothing is
    // checked on the way; the aim is that the code walking the joints copes with both kinds of
    // record, and the counts after deletion show that nothing stayed behind.
    bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_BLENDBODY, nullptr);
    const float p[4] = {3, 3, 3, 1}, q[4] = {0, 0.7071068f, 0, 0.7071068f};
    bcSystemSetPosition(s, p, EBSIMSYSTEMPOSREF_SYSTEMROOT, 1, 0);
    bcSystemSetOrientation(s, q, EBSIMSYSTEMPOSREF_ORIGIN, 0);
    bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
    bcSystemDelete(s);
    // The world is shared by all the cases, so a spring, joint or body left over here would also
    // upset the counts of the next case.
    EXPECT_EQ(sim_->springs + sim_->joints, 0);
    EXPECT_EQ(sim_->noofBodies, 0);
  }
}

// A heap too small at every point of building: a whole system, or NULL with everything undone.
TEST_F(Systems, AFullHeapGivesNullWithEverythingUndone) {
  // Both blocks are loaded before the heap is filled, because Data itself allocates.
  _TBSimulationData* vehicle = Data(qftools::SampleVehicleData());
  _TBSimulationData* ragdoll = Data(qftools::SampleRagdollData());
  for (_TBSimulationData* data : {vehicle, ragdoll}) {
    int made = 0, refused = 0;
    // The room left grows by 96 bytes a pass, so the allocation that fails moves step by step
    // through the building. The loop ends after three successes; the 200000 only bounds it if
    // building never succeeds.
    for (int room = 0; room < 200000 && made < 3; room += 96) {
      SCOPED_TRACE(room);
      // Takes all the free space except room bytes. The free space is read again afterwards, since
      // that reading and not room is what both outcomes must come back to.
      void* hog = bkHeapAlloc((unsigned int)(bkHeapFreeSpace() - room), __FILE__, __LINE__, 0);
      ASSERT_NE(hog, nullptr);
      const int free = bkHeapFreeSpace();
      _TBSimulationSystem* s = bcSystemCreate(nullptr, data, BSIMSYSTEMFLAG_BODIES, 1, nullptr, 0, nullptr, 2);
      if (s) {
        // A success is undone at once, so one comparison below covers both the clean-up of a
        // failed build and a normal delete.
        made++;
        bcSystemDelete(s);
      } else {
        refused++;
      }
      EXPECT_EQ(bkHeapFreeSpace(), free);
      bkHeapFree(hog);
    }
    // Both counters must have moved: without a refusal no failure point was met, and without a
    // success the refusals might have had another cause than the heap.
    EXPECT_GT(made, 0);
    EXPECT_GT(refused, 0);
  }
}

TEST_F(Systems, CallerStorageIsMarkedDeleted) {
  // The record lives on the stack, so the system is not made through Make: TearDown would run
  // after the record is gone.
  _TBSimulationSystem record;
  memset(&record, 0, sizeof(record));
  _TBSimulationSystem* s = bcSystemCreate(&record, Data(Row(2)), BSIMSYSTEMFLAG_BODIES, 1, nullptr, 0, nullptr, 1);
  ASSERT_EQ(s, &record);
  EXPECT_TRUE(s->flags & BSIMSYSTEMFLAG_CALLERSTORAGE);
  bcSystemDelete(s);
  // The record can still be read after the delete because its memory belongs to the caller; the
  // flag and the cleared body pointer tell that it no longer holds a system.
  EXPECT_TRUE(record.flags & BSIMSYSTEMFLAG_DELETED);
  EXPECT_EQ(record.body, nullptr);
}

// --- In a world ---

TEST_F(Systems, DeletingASystemInAWorldTakesItOutFirst) {
  JointWorld();
  _TBBody* ground = Plane();
  _TBSimulationSystem* s = Make(Data(Row(3)));
  ASSERT_NE(s, nullptr);
  bcSimulationAddSystem(sim_, s);
  EXPECT_EQ(s->simulation, sim_);
  EXPECT_EQ(sim_->noofSystems, 1);
  // Three balls and the ground, and the two joints between the balls.
  EXPECT_EQ(sim_->noofBodies, 4);
  EXPECT_EQ(sim_->joints, 2);
  EXPECT_EQ(s->mainBody, s->body[0]);
  // A joint of the world's own to a body of the system goes with it.
  _TBJoint* tie = bcJointCreate(nullptr, ground, s->body[2], nullptr, nullptr, BJOINTFLAG_ENABLED,
                                EBJOINT_BALLANDSOCKET, nullptr, nullptr);
  // The joint now ties a body of the system to the ground, which is not part of it. When the
  // system leaves, this joint has to leave the world too, or the world would keep a joint to a
  // deleted body.
  bcSimulationAddJoint(sim_, tie, 0);
  int deleted = 0;
  // The callback is a plain function pointer, so the lambda cannot capture; a static pointer
  // reaches the local counter without a capture.
  static int* counter;
  counter = &deleted;
  s->deleteCallback = [](_TBSimulationSystem* sys) {
    // The callback runs after the system has left its world, so a hook must not expect to find the
    // world through the system.
    EXPECT_EQ(sys->simulation, nullptr);
    (*counter)++;
  };
  Forget(s);
  bcSystemDelete(s);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(sim_->noofSystems, 0);
  // Only the ground is left.
  EXPECT_EQ(sim_->noofBodies, 1);
  EXPECT_EQ(sim_->joints, 0);
  // The list is a ring with a head record; a head that points at itself is the empty list.
  EXPECT_EQ(sim_->systemList->next, sim_->systemList);
  EXPECT_EQ(tie->simulation, nullptr);
  // The world let go of the joint but did not delete it, so it is still the test's to free.
  bcJointDelete(tie);
}

// Shows that the stored position and the places of the bodies are separate: SET changes the first
// alone, while SYSTEMROOT moves the bodies.
TEST_F(Systems, SetOnlyStoresThePosition) {
  _TBSimulationSystem* s = Make(Data(Row(2)));
  const float p[4] = {5, 6, 7, 1};
  EXPECT_EQ(bcSystemSetPosition(s, p, EBSIMSYSTEMPOSREF_SET, 1, 0), 1);
  ExpectVec(s->position, 5, 6, 7);
  ExpectVec(s->body[0]->position, 0, 2, 0);
  ExpectVec(s->body[1]->position, 1, 2, 0);
  // The root moves every body by the same step.
  const float q[4] = {10, 2, 0, 1};
  // The step is taken from where the root body is, not from the position stored above. The first
  // ball goes from x = 0 to 10, a step of (10, 0, 0), and the second from 1 to 11; measured from
  // the stored (5, 6, 7) the step would have been (5, -4, -7).
  EXPECT_EQ(bcSystemSetPosition(s, q, EBSIMSYSTEMPOSREF_SYSTEMROOT, 1, 0), 1);
  ExpectVec(s->body[0]->position, 10, 2, 0);
  ExpectVec(s->body[1]->position, 11, 2, 0);
  // A hook may refuse.
  s->moveCallback = [](_TBSimulationSystem*, const float*, int) { return 0; };
  // A hook that returns 0 makes the call return 0 and leaves every body where it was.
  EXPECT_EQ(bcSystemSetPosition(s, p, EBSIMSYSTEMPOSREF_SYSTEMROOT, 1, 0), 0);
  ExpectVec(s->body[0]->position, 10, 2, 0);
}

TEST_F(Systems, TurningCarriesTheBodiesAboutTheOrigin) {
  _TBSimulationSystem* s = Make(Data(Row(2)));
  ASSERT_NE(s, nullptr);
  const float q[4] = {0, 0.70710678f, 0, 0.70710678f};  // a quarter turn about y: +x onto +z
  EXPECT_EQ(bcSystemSetOrientation(s, q, EBSIMSYSTEMPOSREF_ORIGIN, 0), 1);
  // The first ball lies on the y axis and so keeps its place; the second goes from (1, 2, 0) to
  // (0, 2, 1).
  ExpectVec(s->body[0]->position, 0, 2, 0);
  ExpectVec(s->body[1]->position, 0, 2, 1);
  float o[4];
  bcSystemGetOrientation(s, o, EBSIMSYSTEMPOSREF_SYSTEMROOT);
  // Read back from the bodies, the orientation is only near to what was set, while the copy stored
  // in the system below is the same to the bit.
  for (int k = 0; k < 4; k++) EXPECT_NEAR(o[k], q[k], 1e-4f) << k;
  EXPECT_EQ(memcmp(s->orientation, q, sizeof q), 0);
  // SET only stores.
  const float back[4] = {0, 0, 0, 1};
  EXPECT_EQ(bcSystemSetOrientation(s, back, EBSIMSYSTEMPOSREF_SET, 0), 1);
  ExpectVec(s->body[1]->position, 0, 2, 1);
  EXPECT_EQ(s->orientation[3], 1.0f);
}

TEST_F(Systems, TheModeBitsAlwaysKeepOneModeThatTheSystemHas) {
  SimData bounded = Row(2);
  bounded.flags = BSIMDATAFLAG_BOUNDING;
  // A bounding record goes in front of the root and moves all the records up by one.
  bounded.bodies.insert(bounded.bodies.begin(), At(0, 2, 0, "bounds"));
  // Every joint index follows the shift: the joint between the balls goes from records 1 and 2 to
  // records 2 and 3.
  for (SimJoint& j : bounded.joints) j.body1 += 1, j.body2 += 1;
  struct Case {
    bool bounding;
    // Bit 0x100 is the bounding body mode and 0x200 the bodies mode. Take the bits outside the
    // mask and add the masked values, then apply the rules: start 0x300, mask 0x100, values 0
    // leaves 0x200. Start 0x200 with values 0x100 would give 0x300, but without a bounding body
    // the result stays 0x200.
    unsigned int start, mask, values, expected;
  } cases[] = {
      {true, 0x300, 0x300, 0, 0x300},      // neither mode left: the mask drops the mode bits
      {true, 0x200, 0x300, 0x100, 0x100},  // bounding body only
      {true, 0x300, 0x100, 0, 0x200},
      {false, 0x200, 0x100, 0x100, 0x200},  // no bounding body: its mode stays clear
      {false, 0x200, 0x300, 0, 0x200},
  };
  _TBSimulationData* withBounds = Data(bounded);
  _TBSimulationData* without = Data(Row(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values + c.mask * 16);
    _TBSimulationSystem* s = Make(c.bounding ? withBounds : without, (int)c.start);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags & 0x300, c.start);
    bcSystemSetFlags(s, c.mask, c.values);
    EXPECT_EQ(s->flags & 0x300, c.expected);
  }
}

TEST_F(Systems, SwitchingModesInAWorldPutsTheBoundingBodyInPlaceOfTheBodies) {
  SimData bounded = Row(2);
  bounded.flags = BSIMDATAFLAG_BOUNDING;
  bounded.geometries.push_back(SphereRecord(1.5f));
  // Sits midway between the balls at x = 0 and x = 1 and uses geometry 1, the sphere of radius 1.5
  // pushed above, so it encloses both.
  bounded.bodies.insert(bounded.bodies.begin(), At(0.5f, 2, 0, "bounds", 1));
  for (SimJoint& j : bounded.joints) j.body1 += 1, j.body2 += 1;
  JointWorld();
  _TBSimulationSystem* s = Make(Data(bounded), BSIMSYSTEMFLAG_BODIES);
  ASSERT_NE(s, nullptr);
  bcSimulationAddSystem(sim_, s);
  // Only the bodies of the active mode are in the world; the bounding body exists but belongs to
  // no simulation.
  EXPECT_EQ(sim_->noofBodies, 2);
  EXPECT_EQ(s->boundingBody->simulation, nullptr);
  // The mask covers both mode bits, so this sets one and clears the other in a single call. The
  // system stays listed once while its bodies and their joint are exchanged for the bounding body.
  bcSystemSetFlags(s, 0x300, BSIMSYSTEMFLAG_BOUNDINGBODY);
  EXPECT_EQ(s->flags & 0x300, BSIMSYSTEMFLAG_BOUNDINGBODY);
  EXPECT_EQ(sim_->noofBodies, 1);
  EXPECT_EQ(s->boundingBody->simulation, sim_);
  EXPECT_EQ(s->body[0]->simulation, nullptr);
  EXPECT_EQ(s->mainBody, s->boundingBody);
  EXPECT_EQ(sim_->joints, 0);
  EXPECT_EQ(sim_->noofSystems, 1);
  bcSystemSetFlags(s, 0x300, BSIMSYSTEMFLAG_BODIES);
  EXPECT_EQ(sim_->noofBodies, 2);
  EXPECT_EQ(s->boundingBody->simulation, nullptr);
  EXPECT_EQ(s->mainBody, s->body[0]);
  // Switching back returns the joint as well as the bodies.
  EXPECT_EQ(sim_->joints, 1);
}

TEST_F(Systems, PhysicsWithItsOwnSolverTakesTheJointsOutOfTheWorld) {
  JointWorld();
  _TBSimulationSystem* s = Make(Data(qftools::SampleRagdollData()), BSIMSYSTEMFLAG_BODIES | BSIMSYSTEMFLAG_OWNSOLVER);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->noofJoints, 10);
  // The own solver has to be set up before the animation type is switched; this call also marks
  // every joint as soft.
  ASSERT_TRUE(bcSystemSetupFastConstraintSolver(s, 0));
  for (int k = 0; k < s->noofJoints; k++) EXPECT_TRUE(s->joint[k]->flags & BJOINTFLAG_SOFT) << k;
  // The own-solver flag alone does not take the joints out of the world. That depends on the
  // animation type: blended, the world holds and solves them; under physics the system does.
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_BLENDJOINTS, nullptr);
  bcSimulationAddSystem(sim_, s);
  EXPECT_EQ(sim_->joints, 10) << "blended, the joints are the world's";
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
  EXPECT_EQ(sim_->joints, 0);
  for (int k = 0; k < s->noofJoints; k++) {
    EXPECT_EQ(s->joint[k]->simulation, nullptr) << k;
    EXPECT_TRUE(s->joint[k]->flags & BJOINTFLAG_SOLVEDELSEWHERE) << k;
  }
  // With the joints kept in the world they are back in its list, still solved elsewhere.
  bcSystemSetFlags(s, BSIMSYSTEMFLAG_JOINTSINWORLD, BSIMSYSTEMFLAG_JOINTSINWORLD);
  // Setting the flag takes effect at once, without another change of animation type.
  EXPECT_EQ(sim_->joints, 10);
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
  for (int k = 0; k < s->noofJoints; k++) EXPECT_TRUE(s->joint[k]->flags & BJOINTFLAG_SOLVEDELSEWHERE) << k;
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_BLENDBODY, nullptr);
  // Once blended the mark must be gone, or neither the world nor the system would solve the
  // joints.
  for (int k = 0; k < s->noofJoints; k++) EXPECT_FALSE(s->joint[k]->flags & BJOINTFLAG_SOLVEDELSEWHERE) << k;
}

// A system's own solver keeps a chain hung from the world together through the step, its joints out of
// the world's list or kept in it, while the world's upkeep passes them over.
TEST_F(Systems, AnOwnSolverHoldsAHangingChainTogether) {
  // Two passes: joints out of the world's list, then kept in it.
  for (unsigned int keep : {0u, BSIMSYSTEMFLAG_JOINTSINWORLD}) {
    SCOPED_TRACE(keep);
    JointWorld();
    // The chain must not be put to sleep in the middle of the measurement.
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
    SimData d = Row(5);
    SimJoint top;
    // With this flag offset1 is a point in the world. The first ball is at (0, 2, 0), and its
    // offset of -0.5 meets the world point (-0.5, 2, 0), so the chain starts out whole.
    top.flags = BSIMJOINTFLAG_WORLD;
    top.body2 = 1;
    top.offset1[0] = -0.5f, top.offset1[1] = 2;  // the world point beside the first ball
    top.offset2[0] = -0.5f;
    // Goes in after the root's joint record, which has to stay at index 0.
    d.joints.insert(d.joints.begin() + 1, top);
    _TBSimulationSystem* s = Make(Data(d), (int)(BSIMSYSTEMFLAG_BODIES | BSIMSYSTEMFLAG_OWNSOLVER | keep));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(bcSystemSetupFastConstraintSolver(s, 0));
    bcSimulationAddSystem(sim_, s);
    bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
    // Four joints between the five balls and the one to the world.
    EXPECT_EQ(sim_->joints, keep ? 5 : 0);
    // The largest distance between the two anchors of any joint over 120 steps, two seconds. A
    // perfect solver would keep it at 0.
    float worst = 0;
    for (int i = 0; i < 120; i++) {
      bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
      for (int k = 0; k < s->noofJoints; k++) {
        float a[4], b[4];
        bJointGetWorldPosition(s->joint[k], a, 0, 0);
        bJointGetWorldPosition(s->joint[k], b, 1, 0);
        worst = fmaxf(worst, sqrtf((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                   (a[2] - b[2]) * (a[2] - b[2])));
      }
    }
    // The last ball starts at height 2. Without this check a chain that never moved would pass the
    // gap test.
    EXPECT_LT(s->body[4]->position[1], 1.5f) << "the chain swings down";
    EXPECT_LT(worst, 0.1f);
    // Each pass has a world of its own, so the system is deleted while that world still exists and
    // not left to TearDown.
    Forget(s);
    bcSystemDelete(s);
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
}

TEST_F(Systems, TheMassMultiplierFollowsEachBodyAcrossSwitches) {
  _TBSimulationSystem* s = Make(Data(Row(2)));
  ASSERT_NE(s, nullptr);
  _TBActorInstance inst;
  // A minimal actor: two nodes with identity matrices, the second a child of the first. It is
  // enough for the bodies to be driven by animation and gives the second body a branch of its own.
  _TBActorNodeInstance nodes[2];
  memset(&inst, 0, sizeof(inst));
  memset(nodes, 0, sizeof(nodes));
  for (_TBActorNodeInstance& n : nodes) memcpy(n.nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(inst.objectToWorld, bIdentityMatrix, sizeof(TBMatrix));
  nodes[1].parent = &nodes[0];
  for (int k = 0; k < 2; k++) ASSERT_TRUE(bcBodySetActorData(s->body[k], &inst, 0, &nodes[k], &nodes[k]));
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_ANIMATION, nullptr);
  ASSERT_TRUE(bSystemBodyIsAnimationDriven(s->body[0]));
  // Applies at once to animated bodies: a mass of 1 becomes 2. The multiplier is remembered, since
  // the later switch back to animation doubles the masses again without another call.
  bcSystemSetAnimBodyMassMultiplier(s, 2);
  EXPECT_FLOAT_EQ(s->body[0]->collision->mass, 2);
  EXPECT_FLOAT_EQ(s->body[1]->collision->mass, 2);
  // The branch under the second body alone goes to physics: its mass halves, the first keeps its own.
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, s->body[1]);
  // Switching a branch leaves the type of the system as it was; only the bodies in the branch
  // change. Ask the body, not the system, whether it is animated.
  EXPECT_EQ(s->animType, EBSIMSYSTEMANIMTYPE_ANIMATION);
  EXPECT_FALSE(bSystemBodyIsAnimationDriven(s->body[1]));
  EXPECT_FLOAT_EQ(s->body[1]->collision->mass, 1);
  EXPECT_FLOAT_EQ(s->body[0]->collision->mass, 2);
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
  EXPECT_FLOAT_EQ(s->body[0]->collision->mass, 1);
  EXPECT_FLOAT_EQ(s->body[1]->collision->mass, 1);
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_ANIMATION, nullptr);
  EXPECT_FLOAT_EQ(s->body[0]->collision->mass, 2);
  EXPECT_FLOAT_EQ(s->body[1]->collision->mass, 2);
  EXPECT_TRUE(s->body[0]->flags & 0x10000000u);
  // An unknown type is stored and changes nothing else.
  bcSystemSetAnimType(s, 9, nullptr);
  EXPECT_EQ(s->animType, 9);
  EXPECT_TRUE(bSystemBodyIsAnimationDriven(s->body[0]));
  // The actor and its nodes are on the stack and the system lives until TearDown, so the bodies
  // must let go of them before the test returns.
  for (int k = 0; k < 2; k++) bcBodySetActorData(s->body[k], nullptr, 0, nullptr, nullptr);
}

TEST_F(Systems, ScalingBackToOneHalvesTheBodiesAndKeepsTheScaledFlag) {
  _TBSimulationSystem* s = Make(Data(Row(2)), BSIMSYSTEMFLAG_BODIES, 1, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->scale, 2.0f);
  EXPECT_TRUE(s->flags & BSIMSYSTEMFLAG_SCALED);
  // The record's radius of 0.25 times the scale of 2.
  EXPECT_FLOAT_EQ(s->body[0]->collision->data.sphere->radius, 0.5f);
  ExpectVec(s->body[1]->position, 2, 4, 0);  // about the system's position
  // The scale is absolute, not a factor on the present one: 1 after 2 halves the radius to 0.25
  // and brings the second ball from (2, 4, 0) back to (1, 2, 0).
  bSimulationSystemSetScale(s, 1.0f);
  EXPECT_EQ(s->scale, 1.0f);
  // The flag tells that the system has been scaled, not that its scale differs from 1.
  EXPECT_TRUE(s->flags & BSIMSYSTEMFLAG_SCALED);
  EXPECT_FLOAT_EQ(s->body[0]->collision->data.sphere->radius, 0.25f);
  ExpectVec(s->body[1]->position, 1, 2, 0);
  bSimulationSystemSetScale(s, 0.0f);  // too small: nothing
  EXPECT_EQ(s->scale, 1.0f);
}

TEST_F(Systems, ATorsoCapsuleTakesTheCompositesPlaceAndTheJointsKeepTheirAnchors) {
  JointWorld();
  _TBSimulationSystem* s = Make(Data(qftools::SampleVehicleData()), BSIMSYSTEMFLAG_BODIES, 2);
  ASSERT_NE(s, nullptr);
  bcSimulationAddSystem(sim_, s);
  _TBBody* chassis = s->body[0];
  // The space and the exclude groups are noted first, since the new shape has to take them over
  // from the composite.
  _TBCollisionNode* parent = chassis->cNode->spaceParent;
  const int exclude = chassis->cNode->excludeGroups;
  float before[4], after[4];
  // Taken in world space: the shape and its offset change with the swap, but the axle must stay
  // where it was.
  bJointGetWorldPosition(s->joint[0], before, 0, 0);
  const float offset[4] = {0, 0.5f, 0, 1};
  bcSystemReplaceTorso(s, 0.4f, 1.0f, offset);
  ASSERT_EQ(chassis->collision->type, EBBODY_CAPSULE);
  // The mass is that of the composite, not one worked out from the size of the capsule.
  EXPECT_FLOAT_EQ(chassis->collision->mass, 8.0f);
  EXPECT_EQ(chassis->cNode->spaceParent, parent);
  EXPECT_EQ(chassis->cNode->excludeGroups, exclude);
  bJointGetWorldPosition(s->joint[0], after, 0, 0);
  ExpectVec(after, before[0], before[1], before[2]);
  // No composite left: the call changes nothing more.
  bcSystemReplaceTorso(s, 0.1f, 0.1f, nullptr);
  // The second call asked for a radius of 0.1; the first capsule's 0.4 shows that it was ignored.
  EXPECT_FLOAT_EQ(chassis->collision->data.capsule->radius, 0.4f);
}

TEST_F(Systems, DisablingLinksTheBodiesPutToSleepInARing) {
  _TBSimulationSystem* s = Make(Data(Row(3)));
  bcSystemDisable(s, 0, 1);
  for (int k = 0; k < 3; k++) EXPECT_TRUE(s->body[k]->state & BBODYSTATE_DISABLED) << k;
  // The links run 0, 1, 2 and back to 0.
  EXPECT_EQ(s->body[0]->disabledNext, s->body[1]);
  EXPECT_EQ(s->body[2]->disabledNext, s->body[0]);
  // All asleep already: nothing is linked again.
  s->body[0]->disabledNext = nullptr;
  // The link was cleared by hand just above, so a second linking would show up as a pointer here.
  // The ring stays broken, and bcSystemEnable must still wake all three balls.
  bcSystemDisable(s, 0, 1);
  EXPECT_EQ(s->body[0]->disabledNext, nullptr);
  bcSystemEnable(s, 1);
  for (int k = 0; k < 3; k++) EXPECT_FALSE(s->body[k]->state & BBODYSTATE_DISABLED) << k;
}

// Joints that a system's own solver holds are out of the world's list, yet the group pass still puts
// the bodies they join to sleep together: a still ball of a chain whose far end swings stays awake, and
// once the whole chain rests it sleeps in one ring that wakes as one. Both kinds with an own solver.
TEST_F(Systems, AChainOnItsOwnSolverSleepsAsOneGroup) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    JointWorld();
    const float none[4] = {0, 0, 0, 1};
    // Without gravity the chain moves only through the push given below, and it can come to rest
    // in mid-air.
    bcSimulationSetGravity(sim_, none);
    SimData d = Row(3);
    d.type = type;
    _TBSimulationSystem* s = Make(Data(d), (int)(BSIMSYSTEMFLAG_BODIES | BSIMSYSTEMFLAG_OWNSOLVER));
    ASSERT_NE(s, nullptr);
    // The solver may already exist after creation, depending on the kind, so it is set up only
    // where it is missing.
    if (!s->constraint) {
      ASSERT_TRUE(bcSystemSetupFastConstraintSolver(s, 0));
    }
    bcSimulationAddSystem(sim_, s);
    bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
    ASSERT_EQ(sim_->joints, 0) << "the joints are the system's alone";
    // A push sideways to the last ball alone; the first is still at the start and would be the
    // first to fall asleep if it were judged by itself.
    s->body[2]->velocity[2] = 1;
    bool together = true;
    for (int i = 0; i < 30; i++) {
      bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
      // The negations turn the masked state bits into plain truth values, so the comparison asks
      // whether both balls are asleep or both awake. One step in which they differ leaves the
      // result false for good.
      for (int k = 1; k < 3; k++)
        together = together && !(s->body[0]->state & BBODYSTATE_DISABLED) == !(s->body[k]->state & BBODYSTATE_DISABLED);
    }
    EXPECT_TRUE(together) << "no ball sleeps while another swings";
    EXPECT_FALSE(s->body[0]->state & BBODYSTATE_DISABLED);
    // All motion is stopped by hand, so the second half tests only how the chain falls asleep and
    // not how long it swings.
    for (int k = 0; k < 3; k++) {
      for (int c = 0; c < 3; c++) s->body[k]->velocity[c] = s->body[k]->angularVelocity[c] = 0;
    }
    // At most ten seconds, ending with the step in which the first ball sleeps. The others are
    // checked straight after that step, so they must have gone with it.
    for (int i = 0; i < 600 && !(s->body[0]->state & BBODYSTATE_DISABLED); i++) {
      bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
      for (int k = 1; k < 3; k++)
        together = together && !(s->body[0]->state & BBODYSTATE_DISABLED) == !(s->body[k]->state & BBODYSTATE_DISABLED);
    }
    for (int k = 0; k < 3; k++) EXPECT_TRUE(s->body[k]->state & BBODYSTATE_DISABLED) << k;
    EXPECT_TRUE(together) << "they fall asleep in one pass";
    // Only the middle ball is woken; the ring of sleeping bodies has to carry that to both
    // neighbours.
    bcBodyEnable(s->body[1], 0);
    for (int k = 0; k < 3; k++) EXPECT_FALSE(s->body[k]->state & BBODYSTATE_DISABLED) << "woken together " << k;
    Forget(s);
    bcSystemDelete(s);
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
}

TEST_F(Systems, AnAttachedSystemRidesOnItsBody) {
  JointWorld();
  sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  bcSimulationSetGravity(sim_, bIdentityVector);
  // The system rides 1 above this body, so its first ball belongs at height 10 + 1 = 11 and at
  // whatever x the carrier has reached, about 0.5 after half a second at speed 1.
  _TBBody* carrier = BoxBody(0, 10, 0);
  _TBSimulationSystem* s = Make(Data(Row(2)));
  bcSimulationAddSystem(sim_, s);
  const float offset[4] = {0, 1, 0, 1};
  bcSystemAttachToBody(s, carrier, offset, nullptr);
  const float v[4] = {1, 0, 0, 1};
  bcBodySetVelocity(carrier, v, EBBODYSPACEREF_WORLD);
  for (int i = 0; i < 30; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  ExpectVec(s->body[0]->position, carrier->position[0], 11, 0, 0.05f);
}

// A rope of five balls hung straight down from a world point stays hanging still through the step,
// its bobbing on the joints damped by the air drag the systems phase applies.
TEST_F(Systems, ARopeHangsStill) {
  JointWorld();
  sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  SimData d;
  d.type = 2;
  d.geometries = {SphereRecord(0.25f)};
  d.bodies.push_back(SimBody());
  d.joints.push_back(SimJoint());
  SimJoint top;
  top.flags = BSIMJOINTFLAG_WORLD;
  top.body2 = 1;
  // The first ball is at height 5 and its own anchor 0.5 above it, so both anchors are at 5.5 and
  // the rope starts without a gap.
  top.offset1[1] = 5.5f;  // the world point above the first ball
  top.offset2[1] = 0.5f;
  d.joints.push_back(top);
  for (int i = 0; i < 5; i++) {
    d.bodies.push_back(At(0, 5.0f - (float)i, 0, ("r" + std::to_string(i)).c_str()));
    if (i == 0) continue;
    SimJoint j;
    j.body1 = i, j.body2 = i + 1;
    // Anchors below the upper ball and above the lower one: between heights 5 and 4 both are at
    // 4.5.
    j.offset1[1] = -0.5f, j.offset2[1] = 0.5f;
    d.joints.push_back(j);
  }
  _TBSimulationSystem* s = Make(Data(d));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, EBSIMSYSTEM_ROPE);
  // Holds only for a system of the rope kind, whose record begins with the system record.
  _TBRope* rope = reinterpret_cast<_TBRope*>(s);
  EXPECT_EQ(rope->flags, 2);
  // Air thick enough to damp the rope's bobbing on its joints.
  sim_->globalFluidViscosity = 1;
  rope->dragCoefficient = 2;
  bcSimulationAddSystem(sim_, s);
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
  // The joints take up the rope's weight within their give, then it hangs without moving.
  for (int i = 0; i < 180; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  // The reference is taken after three seconds of settling, so the sag of the joints does not
  // count as drift.
  float start[5][4];
  for (int k = 0; k < 5; k++) memcpy(start[k], s->body[k]->position, sizeof start[k]);
  // The last ball was placed at height 5 - 4 = 1; the margin leaves room for the sag.
  EXPECT_NEAR(start[4][1], 1.0f, 0.3f);
  // The largest change along any one axis of any ball during the next two seconds, not a distance.
  float drift = 0;
  for (int i = 0; i < 120; i++) {
    bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
    for (int k = 0; k < 5; k++)
      for (int c = 0; c < 3; c++) drift = fmaxf(drift, fabsf(s->body[k]->position[c] - start[k][c]));
  }
  EXPECT_LT(drift, 0.005f);
  EXPECT_LT(fabsf(s->body[4]->position[0]), 1e-4f) << "straight down";
  Forget(s);
  bcSystemDelete(s);
}

// --- The sample disc and the ragdoll ---

/// The ragdoll dropped from 1 above a plane for 8 seconds; the final place of every body.
std::vector<float> DropRagdoll(_TBSimulation* sim, _TBSimulationData* data, float* lowest, float* fastest) {
  // Created directly, as this function is outside the fixture, and deleted before it returns. If
  // creation fails, the empty result is caught by the caller's size check.
  _TBSimulationSystem* s = bcSystemCreate(nullptr, data, BSIMSYSTEMFLAG_BODIES, 70, nullptr, 0, nullptr, 1);
  EXPECT_NE(s, nullptr);
  if (!s) return {};
  const float lift[4] = {0.3f, 2.15f, 0, 1};
  bcSystemSetPosition(s, lift, EBSIMSYSTEMPOSREF_SYSTEMROOT, 1, 0);
  // A push to one side so that it falls over rather than straight down.
  const float push[4] = {1.5f, 0, 0.5f, 1};
  bcSystemSetVelocity(s, push, 1, 0);
  bcSimulationAddSystem(sim, s);
  *lowest = 1e9f;
  for (int i = 0; i < 480; i++) {
    bcSimulationStep(sim, 1.0f / 60, -1, 8, 0);
    // Taken in every step, so a body that dips through the plane and comes back up is still
    // noticed.
    for (int k = 0; k < s->noofBodies; k++) *lowest = fminf(*lowest, s->body[k]->position[1]);
  }
  *fastest = 0;
  std::vector<float> place;
  for (int k = 0; k < s->noofBodies; k++) {
    const _TBBody* b = s->body[k];
    // A ragdoll's bodies go to sleep together, with nothing left moving on them.
    EXPECT_TRUE(b->state & BBODYSTATE_DISABLED) << "the whole ragdoll sleeps " << k;
    // A sleeping body has to have a velocity of exactly zero; a remainder would set it moving
    // again on waking.
    if (b->state & BBODYSTATE_DISABLED) {
      for (int c = 0; c < 3; c++) EXPECT_EQ(b->velocity[c], 0.0f) << k;
    }
    // Sleeping bodies are left out, so this stays 0 when the whole ragdoll sleeps.
    if (!(b->state & BBODYSTATE_DISABLED))
      *fastest = fmaxf(*fastest, sqrtf(b->velocity[0] * b->velocity[0] + b->velocity[1] * b->velocity[1] +
                                       b->velocity[2] * b->velocity[2]));
    // Eight floats a body, four of position and four of orientation; the height of body k is
    // therefore at k * 8 + 1.
    place.insert(place.end(), b->position, b->position + 4);
    place.insert(place.end(), b->orientation, b->orientation + 4);
  }
  bcSystemDelete(s);
  return place;
}

TEST_F(Systems, ARagdollFallsOntoAPlaneAndSettlesTheSameOnEveryRun) {
  _TBSimulationData* data = Data(qftools::SampleRagdollData());
  std::vector<float> runs[2];
  // Each run gets a new world and plane but the same data, so the comparison also covers any
  // change the first run might have made to the data.
  for (std::vector<float>& run : runs) {
    JointWorld();
    Plane();
    float lowest = 0, fastest = 0;
    run = DropRagdoll(sim_, data, &lowest, &fastest);
    // Eleven bodies of eight floats, 88 in all. It has to stop the test here, because the indexing
    // below relies on it.
    ASSERT_EQ(run.size(), 11u * 8);
    EXPECT_GT(lowest, 0.0f) << "no body sinks through the plane";
    EXPECT_LT(fastest, 0.05f) << "at rest";
    float top = 0;
    for (size_t k = 0; k < 11; k++) top = fmaxf(top, run[k * 8 + 1]);
    EXPECT_LT(top, 0.6f) << "lying on the plane";
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
  // Compared bit by bit and without tolerance: a change in the order in which bodies or joints are
  // solved can be enough to break it.
  EXPECT_EQ(memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
}

// A fixture of its own, because this data comes off the disc through the package loader and not
// from the writer in memory.
class SampleSystems : public discfix::DiscTest {};

TEST_F(SampleSystems, TheSampleDiscsRagdollAndVehicleLoadAndBuild) {
  std::vector<uint8_t> pkg;
  // The package is the one made by the build, so it has to exist before the tests run; it is put
  // on the test's disc and then opened by name without its ending.
  ASSERT_TRUE(qftools::ReadFileBytes(std::string(QF_BINARY_DIR) + "/disc/PACKAGES_GCN/sample.gcp", &pkg));
  Put("sample.gcp", pkg);
  _TBPackageIndex* p = bkOpenPackage("sample");
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* name;
    int type, bodies, joints, controllers;
  } cases[] = {{"ragdoll", EBSIMSYSTEM_BIPED, 11, 10, 0}, {"buggy", EBSIMSYSTEM_SYSTEM, 5, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded again for each case, since the end of the previous one deleted the package's
    // resources. At least two must come in: the ragdoll and the buggy.
    ASSERT_GE(bLoadPackageResources(p, 1u << EBRESTYPE_SIMULATIONDATA, 0, 0), 2);
    _TBSimulationData* d = (_TBSimulationData*)bkFindResourceByCRC(EBRESTYPE_SIMULATIONDATA,
                                                                    bkStringCRC(c.name, 0), p->id, 0, 1);
    ASSERT_NE(d, nullptr);
    _TBSimulationSystem* s = bcSystemCreate(nullptr, d, BSIMSYSTEMFLAG_BODIES, 50, nullptr, 0, nullptr, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, c.type);
    EXPECT_EQ(s->noofBodies, c.bodies);
    EXPECT_EQ(s->noofJoints, c.joints);
    int controllers = 0;
    // Counts the controllers that were built and not the slots, as a slot may be empty.
    for (int k = 0; k < s->noofControllers; k++) controllers += s->controller[k] != nullptr;
    EXPECT_EQ(controllers, c.controllers);
    // The system goes before the resources it was built from.
    bcSystemDelete(s);
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
  }
  bkClosePackage(p);
}

// The sample disc's ragdoll is the writer's.
TEST(SimulationDataSource, TheDataFolderRagdollMatchesTheWritersRagdoll) {
  std::vector<uint8_t> text;
  ASSERT_TRUE(
      qftools::ReadFileBytes(std::string(QF_SOURCE_DIR) + "/Data/packages/sample/ragdoll.simd.txt", &text));
  SimData d;
  std::string error;
  ASSERT_TRUE(qftools::ReadSimulationDataSource(std::string(text.begin(), text.end()), &d, &error)) << error;
  const SimData w = qftools::SampleRagdollData();
  // The sizes stop the test when they differ, because the loops below index both sides by the
  // count of one.
  ASSERT_EQ(d.geometries.size(), w.geometries.size());
  ASSERT_EQ(d.bodies.size(), w.bodies.size());
  ASSERT_EQ(d.joints.size(), w.joints.size());
  EXPECT_EQ(d.type, w.type);
  EXPECT_EQ(d.crc, w.crc);
  for (size_t i = 0; i < d.geometries.size(); i++) {
    EXPECT_EQ(d.geometries[i].type, w.geometries[i].type) << i;
    EXPECT_EQ(d.geometries[i].mass, w.geometries[i].mass) << i;
    // The parameters are compared as raw words, so floats among them must match to the bit.
    EXPECT_EQ(memcmp(d.geometries[i].data, w.geometries[i].data, sizeof d.geometries[i].data), 0) << i;
  }
  for (size_t i = 0; i < d.bodies.size(); i++) {
    EXPECT_EQ(d.bodies[i].geometry, w.bodies[i].geometry) << i;
    EXPECT_EQ(d.bodies[i].crc, w.bodies[i].crc) << i;
    EXPECT_EQ(d.bodies[i].childCrc, w.bodies[i].childCrc) << i;
    EXPECT_EQ(d.bodies[i].parentCrc, w.bodies[i].parentCrc) << i;
    for (int k = 0; k < 4; k++) EXPECT_EQ(d.bodies[i].position[k], w.bodies[i].position[k]) << i;
  }
  for (size_t i = 0; i < d.joints.size(); i++) {
    EXPECT_EQ(d.joints[i].body1, w.joints[i].body1) << i;
    EXPECT_EQ(d.joints[i].body2, w.joints[i].body2) << i;
    EXPECT_EQ(d.joints[i].jointDepth, w.joints[i].jointDepth) << i;
    EXPECT_EQ(d.joints[i].crc, w.joints[i].crc) << i;
    for (int k = 0; k < 3; k++) {
      // The joint offsets alone are given a tolerance; the positions of the bodies above must be
      // equal.
      EXPECT_NEAR(d.joints[i].offset1[k], w.joints[i].offset1[k], 1e-6f) << i;
      EXPECT_NEAR(d.joints[i].offset2[k], w.joints[i].offset2[k], 1e-6f) << i;
    }
  }
}

// Malformed sources are refused with the line and what is wrong.
TEST(SimulationDataSource, MalformedLinesAreRefusedWithTheirLine) {
  // Each text breaks one rule. Lines count from 1, as the unknown key after a good first line
  // shows. The limits are tested just beyond or well beyond: 21 joint parameters where 20 are
  // allowed, and an exclude value of 300 where 255 is the highest.
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"type 0\nwheel 3\n", "line 2: unknown key wheel"},
      {"geom 14 1.0 0 -1 0 0 0 0.5\n", "line 1: geom: \":\" before"},
      {"geom 14 1.0 0 -1 0 0 0 : 1.0 x\n", "line 1: bad parameter word x"},
      {"body a 0 1 2 3 colour 4\n", "line 1: body: unknown option colour"},
      {"body a 0 1 2 3 exclude 1 2 300 0 0 0\n", "line 1: body exclude: '300' is outside 0 to 255"},
      {"joint j 0 1 2 0 : 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n", "more than 20"},
      {"controller c 5 1 7\n", "line 1: controller: \":\""},
      {"type\n", "line 1: type: missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SimData d;
    std::string error;
    EXPECT_FALSE(qftools::ReadSimulationDataSource(c.text, &d, &error));
    // Only a part of the message is looked for, so the wording around it may change without
    // breaking the test.
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace
