// The sample disc's ragdoll through the world's step: bound to an actor whose nodes carry its bodies'
// names, it falls over onto the sample disc's collision mesh, comes to rest lying on its back, gets up
// through the actor's own animation queue, and the actor plays the get-up segment to its end; the
// actor instance is carried by the bodies as they fall and the figure stands up where the ragdoll lay;
// two runs give the same bits.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bCollision/biped.h"
#include "bCollision/collMesh.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationData.h"
#include "bCollision/simulationContact.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/package.h"
#include "bMaths/maths.h"
#include "../../Corvid/Common/Src/bCollision/simulationPhases.h"
#include "collMeshWriter.h"
#include "qftest.h"
#include "simDataWriter.h"
#include "toolImage.h"

namespace {

using qftools::ActorDesc;
using qftools::ActorKey;
using qftools::ActorNodeDesc;
using qftools::ActorSegmentDesc;

/// The ragdoll's bodies as actor nodes: name, parent node, standing place in the world.
struct Limb {
  const char* name;
  int parent;
  float x, y, z;
};
const Limb kLimbs[] = {
    {"pelvis", -1, 0, 1.15f, 0},     {"chest", 0, 0, 1.6f, 0},         {"head", 1, 0, 2.0f, 0},
    {"upperarm_l", 1, -0.32f, 1.6f, 0}, {"upperarm_r", 1, 0.32f, 1.6f, 0}, {"lowerarm_l", 3, -0.32f, 1.2f, 0},
    {"lowerarm_r", 4, 0.32f, 1.2f, 0},  {"thigh_l", 0, -0.1f, 0.75f, 0},   {"thigh_r", 0, 0.1f, 0.75f, 0},
    {"shin_l", 7, -0.1f, 0.3f, 0},      {"shin_r", 8, 0.1f, 0.3f, 0},
};
constexpr int kLimbCount = (int)(sizeof kLimbs / sizeof kLimbs[0]);
constexpr int kGetUpFrames = 30;

/// A figure of the ragdoll's nodes: "stand" holds the standing pose; "getup_back" and "getup_front"
/// raise the pelvis from the ground to standing height over kGetUpFrames frames. Segments are ranges of
/// the actor's one timeline, so they lie apart on it.
ActorDesc Figure() {
  ActorDesc d;
  for (const Limb& l : kLimbs) {
    ActorNodeDesc n;
    n.name = l.name;
    n.parent = l.parent;
    d.nodes.push_back(n);
  }
  auto pose = [](ActorSegmentDesc* s, float pelvisFrom) {
    for (int i = 0; i < kLimbCount; i++) {
      const Limb& l = kLimbs[i];
      qftools::ActorAnim a;
      ActorKey k;
      k.time = (uint16_t)s->startFrame;
      if (l.parent < 0) {
        k.v[0] = l.x, k.v[1] = pelvisFrom, k.v[2] = l.z;
        a.position.push_back(k);
        k.time = (uint16_t)s->endFrame, k.v[1] = l.y;
        a.position.push_back(k);
      } else {
        const Limb& p = kLimbs[l.parent];
        k.v[0] = l.x - p.x, k.v[1] = l.y - p.y, k.v[2] = l.z - p.z;
        a.position.push_back(k);
      }
      s->anims.push_back(a);
    }
  };
  ActorSegmentDesc stand;
  stand.name = "stand";
  stand.type = "idle";
  stand.endFrame = 10;
  pose(&stand, kLimbs[0].y);
  d.segments.push_back(stand);
  int start = 20;
  for (const char* name : {"getup_back", "getup_front"}) {
    ActorSegmentDesc up;
    up.name = name;
    up.type = "getup";
    up.startFrame = start;
    up.endFrame = start + kGetUpFrames;
    start += kGetUpFrames + 10;
    pose(&up, 0.3f);
    d.segments.push_back(up);
  }
  return d;
}

/// The sample disc's ground mesh from its source, as a box tree.
std::vector<uint8_t> SampleGround() {
  std::vector<uint8_t> text;
  std::vector<qftools::CollMeshTriangle> tris;
  qftools::CollMeshOptions o;
  std::string error;
  if (!qftools::ReadFileBytes(std::string(QF_SOURCE_DIR) + "/Data/packages/sample/ground.cmes.txt", &text) ||
      !qftools::ReadCollisionMeshSource(std::string(text.begin(), text.end()), &tris, &o, &error)) {
    ADD_FAILURE() << "the sample ground: " << error;
    return {};
  }
  return qftools::BuildCollisionMesh(tris, o, &error);
}

/// What a run records: the torso's world matrix when it came to rest, every step's bodies, when the
/// get-up started and ended, what the queue held, and where the figure's instance stood.
struct Fall {
  std::vector<float> trace;
  TBMatrix restMatrix;
  float restHeight = 0;
  int restStep = -1, gotUpStep = -1;
  float lowest = 1e9f;  // the lowest point of any body while it falls
  float restBottom = 1e9f, restTop = -1e9f;  // the lowest and highest points of the bodies at rest
  bool allAtRest = false;
  _TBActorAnimSegment* queued = nullptr;
  int queuedDelta = 0;
  float actorOrientation[4] = {0, 0, 0, 0};
  int framesSeen = 0;
  // The torso following the get-up segment, as its height above the figure's place.
  float lowestPoseHeight = 1e9f, lastPoseHeight = 0;
  // Falling, the figure takes the torso's orientation and stands where it puts the torso at the
  // pelvis's standing height along the figure's up axis: the largest miss, and whether the orientation
  // was ever another.
  float fallMiss = 0;
  bool fallTurnsWithTorso = true;
  float fallTravel = 0;  // how far the figure's place moved from where it started
  float restMiss = 1e9f;  // the same miss when the torso went to sleep
  float restFigure[4] = {0, 0, 0, 0}, restTorso[4] = {0, 0, 0, 0};
  float standFigure[4] = {0, 0, 0, 0}, standTorso[4] = {0, 0, 0, 0};
  float standDrawnAt[4] = {0, 0, 0, 0};  // the translation of the figure's object-to-world matrix
};

/// How far the torso is from the figure's place raised by the pelvis's standing height along the
/// figure's up axis.
float MissFromStanding(const _TBActorInstance* figure, const _TBBody* torso) {
  TBMatrix m;
  bmVanillaQuatToMatrix(m, figure->orientation);
  float miss = 0;
  for (int k = 0; k < 3; k++)
    miss = fmaxf(miss, fabsf(torso->position[k] - figure->position[k] - kLimbs[0].y * m[1][k]));
  return miss;
}
Fall* gFall = nullptr;

/// The torso's disable callback: notes how the ragdoll lies as it goes to sleep, then lets the biped get
/// up as its own callback would.
void TorsoAtRest(_TBSimulation* sim, _TBBody* torso) {
  if (gFall) {
    memcpy(gFall->restMatrix, torso->orientationMatrix, sizeof(TBMatrix));
    gFall->restHeight = torso->position[1];
    bool all = true;
    const _TBSimulationSystem* s = torso->system;
    for (int k = 0; k < s->noofBodies; k++) {
      const _TBBody* b = s->body[k];
      // Asleep already, or found resting and put to sleep in the same pass after the torso.
      all = all && (b->state & (BBODYSTATE_DISABLED | BBODYSTATE_DISABLECANDIDATE));
      gFall->restBottom = fminf(gFall->restBottom, b->worldBoundingBox.min[1]);
      gFall->restTop = fmaxf(gFall->restTop, b->worldBoundingBox.max[1]);
    }
    gFall->allAtRest = all;
    memcpy(gFall->restFigure, s->actorInstance->position, sizeof gFall->restFigure);
    memcpy(gFall->restTorso, torso->position, sizeof gFall->restTorso);
    gFall->restMiss = MissFromStanding(s->actorInstance, torso);
  }
  bBipedReadyToGetUp(sim, torso);
}

class RagdollGetUp : public ::testing::Test {
 protected:
  // The kernel with the display open, headless: preparing an actor instance culls it against the view.
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("ragdoll");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    free_ = bkHeapFreeSpace();
    const std::vector<uint8_t> simd = qftools::BuildSimulationData(qftools::SampleRagdollData());
    data_ = bFixupSimulationData(discfix::HeapCopy(simd), (int)simd.size());
    ASSERT_NE(data_, nullptr);
    data_->resInfo.packageId32 = 0;
    const std::vector<uint8_t> actr = qftools::BuildActor(Figure());
    void* block = bkHeapAllocEx((unsigned)actr.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, actr.data(), actr.size());
    actor_ = bFixupActorImage(block, (int)actr.size(), bkPackageID(0), "figure");
    ASSERT_NE(actor_, nullptr);
    const std::vector<uint8_t> cmes = SampleGround();
    ASSERT_FALSE(cmes.empty());
    mesh_ = bFixupCollisionMesh(discfix::HeapCopy(cmes), (int)cmes.size());
    ASSERT_NE(mesh_, nullptr);
    mesh_->resInfo.packageId.word = 0;
  }
  void TearDown() override {
    gFall = nullptr;
    if (mesh_) bDeleteCollisionMesh(mesh_);
    if (actor_) bDeleteActor(actor_);
    if (data_) bDeleteSimulationData(data_);
    EXPECT_EQ(bkHeapFreeSpace(), free_) << "blocks left allocated";
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }

  /// The ragdoll pushed over onto the ground mesh in a world of the create flags and sub-step rate,
  /// stepped at 60 frames a second until it has got up (or for 12 seconds).
  void Drop(Fall* run, unsigned int createFlags, float subStepsPerSecond) {
    gFall = run;
    _TBSimulation* sim = bcSimulationCreate(nullptr, 256, createFlags, nullptr, 0, 0, 64, nullptr, 0, 64);
    ASSERT_NE(sim, nullptr);
    bcSimulationSetMethod(sim, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / subStepsPerSecond);
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_MESH, mesh_, 0, nullptr, 0);
    _TBBody* ground = bcBodyCreate(nullptr, g, nullptr, nullptr, nullptr,
                                   BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION, 0, nullptr);
    ASSERT_NE(ground, nullptr);
    bcSimulationAddBody(sim, ground);

    _TBActorInstance* figure = baInitActorInstance(nullptr, actor_, 4, 0);
    ASSERT_NE(figure, nullptr);
    _TBSimulationSystem* s = bcSystemCreate(nullptr, data_, BSIMSYSTEMFLAG_BODIES, 70, figure, 0, nullptr, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->type, EBSIMSYSTEM_BIPED);
    _TBBiped* biped = reinterpret_cast<_TBBiped*>(s);
    for (int k = 0; k < s->noofBodies; k++) {
      ASSERT_NE(s->body[k]->actorData, nullptr) << k;
      EXPECT_NE(s->body[k]->actorData->node1, nullptr) << "bound to its node " << k;
    }
    // Over the open ground, clear of the ramp and the step; pushed backwards and a little sideways.
    const float at[4] = {6.0f, 1.35f, -2.0f, 1};
    bcSystemSetPosition(s, at, EBSIMSYSTEMPOSREF_SYSTEMROOT, 1, 0);
    const float push[4] = {0.4f, 0, 1.6f, 1};
    bcSystemSetVelocity(s, push, 1, 0);
    bcSimulationAddSystem(sim, s);
    bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);

    _TBActorAnimSegment* back = baFindAnimSegmentByCRC(actor_, bkStringCRC("getup_back", 0));
    _TBActorAnimSegment* front = baFindAnimSegmentByCRC(actor_, bkStringCRC("getup_front", 0));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    _TBBipedGetUpAction action;
    memset(&action, 0, sizeof action);
    action.maxHeight = 0.5f;
    action.maxTilt = 0.5f;
    action.faceUpSegment = back;
    action.faceDownSegment = front;
    action.animDelta = 1024;
    biped->action = &action;
    // Knocked over: the timer holds the check off while it falls; at rest the torso's callback fires.
    biped->state = EBBIPEDSTATE_GETUPBLEND;
    biped->timer = 30;
    s->body[0]->disableCallback = TorsoAtRest;

    float startFigure[4];
    memcpy(startFigure, figure->position, sizeof startFigure);
    for (int step = 0; step < 720 && run->gotUpStep < 0; step++) {
      bcSimulationStep(sim, 1.0f / 60, -1, 8, 0);
      if (biped->state != EBBIPEDSTATE_GETUP && run->restStep < 0) {
        run->fallMiss = fmaxf(run->fallMiss, MissFromStanding(figure, s->body[0]));
        run->fallTurnsWithTorso =
            run->fallTurnsWithTorso && memcmp(figure->orientation, s->body[0]->orientation, sizeof(TBQuaternion)) == 0;
        const float dx = figure->position[0] - startFigure[0], dz = figure->position[2] - startFigure[2];
        run->fallTravel = fmaxf(run->fallTravel, sqrtf(dx * dx + dz * dz));
      }
      for (int k = 0; k < s->noofBodies; k++) {
        const _TBBody* b = s->body[k];
        run->trace.insert(run->trace.end(), b->position, b->position + 4);
        run->trace.insert(run->trace.end(), b->orientation, b->orientation + 4);
        if (biped->state != EBBIPEDSTATE_GETUP && run->restStep < 0)
          run->lowest = fminf(run->lowest, b->worldBoundingBox.min[1]);
      }
      if (biped->state == EBBIPEDSTATE_GETUP) {
        if (run->restStep < 0) {
          run->restStep = step;
          for (int q = 0; q < figure->queueSize; q++)
            if (figure->animQueue[q].active) {
              run->queued = figure->animQueue[q].animSeg1;
              run->queuedDelta = figure->animQueue[q].deltaFrame1;
            }
          memcpy(run->actorOrientation, figure->orientation, sizeof run->actorOrientation);
        }
        // The step that starts the get-up leaves the bodies lying; from the next they follow the segment.
        const float height = s->body[0]->position[1] - figure->position[1];
        if (run->framesSeen > 0) run->lowestPoseHeight = fminf(run->lowestPoseHeight, height);
        run->lastPoseHeight = height;
        run->framesSeen++;
        memcpy(run->standTorso, s->body[0]->position, sizeof run->standTorso);
      } else if (run->restStep >= 0) {
        run->gotUpStep = step;
        memcpy(run->standFigure, figure->position, sizeof run->standFigure);
        for (int k = 0; k < 3; k++) run->standDrawnAt[k] = figure->objectToWorld[3][k];
      }
    }
    biped->action = nullptr;
    bcSystemDelete(s);
    bcSimulationDelete(sim);
    baFreeActorInstance(figure);
    gFall = nullptr;
  }

  _TBSimulationData* data_ = nullptr;
  _TBActor* actor_ = nullptr;
  _TBCollisionMesh* mesh_ = nullptr;
  std::string dir_;
  int free_ = 0;
};

// Either way of putting bodies to sleep, by groups or whole ragdolls at once; at the scenes' sub-step
// rate and a finer one.
TEST_F(RagdollGetUp, FallsOntoTheSampleGroundLiesFlatAndGetsUpThroughTheActorsQueue) {
  const struct {
    unsigned int createFlags;
    float subStepsPerSecond;
  } worlds[] = {{0, 150}, {BSIMCREATE_QUICKDISABLE, 150}, {0, 240}};
  for (const auto& w : worlds) {
    SCOPED_TRACE(testing::Message() << w.createFlags << " " << w.subStepsPerSecond);
    Fall runs[2];
    for (Fall& run : runs) {
      SCOPED_TRACE(&run - runs);
      Drop(&run, w.createFlags, w.subStepsPerSecond);
      // Landing feet first the contacts give way by less than a shin's thickness; none is passed through.
      EXPECT_GT(run.lowest, -0.12f) << "no body passes through the mesh";
      ASSERT_GE(run.restStep, 0) << "it comes to rest";
      EXPECT_TRUE(run.allAtRest) << "all of it rests when the torso goes to sleep";
      EXPECT_GT(run.restBottom, -0.03f) << "resting on the mesh";
      EXPECT_LT(run.restTop, 0.35f) << "lying down";
      EXPECT_LT(run.restHeight, 0.5f);
      // Lying on its back: the torso's z axis within the tilt of straight up.
      EXPECT_GE(run.restMatrix[2][1], cosf(0.5f)) << "flat, face up";
      EXPECT_EQ(run.queued, baFindAnimSegmentByCRC(actor_, bkStringCRC("getup_back", 0)));
      EXPECT_EQ(run.queuedDelta, 1024);
      float want[4];
      bmVanillaEulerToQuatXYZ(want, 0, atan2f(run.restMatrix[1][2], run.restMatrix[1][0]) + 1.5707963f, 0);
      for (int k = 0; k < 4; k++) EXPECT_NEAR(run.actorOrientation[k], want[k], 1e-5f) << k;
      // The actor plays the segment through to its end, which hands the biped back.
      ASSERT_GE(run.gotUpStep, 0) << "the get-up segment completes";
      EXPECT_GE(run.framesSeen, kGetUpFrames - 1);
      EXPECT_LE(run.framesSeen, kGetUpFrames + 2);
      // Animated, the bodies follow the segment: the pelvis rises from the ground to standing height.
      EXPECT_NEAR(run.lowestPoseHeight, 0.3f, 0.05f);
      EXPECT_NEAR(run.lastPoseHeight, kLimbs[0].y, 0.05f);
      // Falling, the bodies carry the figure's instance: it turns with the torso and keeps the torso at
      // the pelvis's height along its up axis (a partial step behind while they move, exactly at rest).
      EXPECT_TRUE(run.fallTurnsWithTorso);
      EXPECT_LT(run.fallMiss, 0.06f);
      EXPECT_LT(run.restMiss, 2e-3f);
      EXPECT_GT(run.fallTravel, 1.0f) << "the instance went with the ragdoll";
      // At rest the figure's place is on the ground at the lying ragdoll's soles, the pelvis's standing
      // height from the torso along the ground. Getting up, the figure stays there and ends standing
      // there: the pelvis above it and the figure drawn there.
      EXPECT_NEAR(run.restFigure[1], 0.0f, 0.05f) << "on the ground";
      const float dx = run.restFigure[0] - run.restTorso[0], dz = run.restFigure[2] - run.restTorso[2];
      EXPECT_NEAR(sqrtf(dx * dx + dz * dz), kLimbs[0].y, 0.1f);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(run.standFigure[k], run.restFigure[k], 1e-5f) << k;
      EXPECT_NEAR(run.standTorso[0], run.standFigure[0], 1e-3f);
      EXPECT_NEAR(run.standTorso[2], run.standFigure[2], 1e-3f);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(run.standDrawnAt[k], run.standFigure[k], 1e-5f) << k;
    }
    ASSERT_EQ(runs[0].trace.size(), runs[1].trace.size());
    EXPECT_EQ(memcmp(runs[0].trace.data(), runs[1].trace.data(), runs[0].trace.size() * sizeof(float)), 0);
    EXPECT_EQ(runs[0].restStep, runs[1].restStep);
  }
}

}  // namespace
