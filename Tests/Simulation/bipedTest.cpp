// Ragdoll bipeds: set-up from simulation data (joint friction, flags, the resting ring, inertia kept
// within a factor of ten of the neighbours, nine joints at most), the joint pass's rotation damping, and
// getting up.
#include <string.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bActor/actorInstance.h"
#include "bCollision/biped.h"
#include "bCollision/joint.h"
#include "bKernel/crc.h"
#include "sceneFixture.h"
#include "simDataWriter.h"

namespace {

using qftools::SimBody;
using qftools::SimData;
using qftools::SimGeometry;
using qftools::SimJoint;

// Only slots 3 and 4 are written, with 1 and the radius; the other slots keep the defaults of
// SimGeometry.
SimGeometry SphereRecord(float r, float mass) {
  SimGeometry g;
  g.mass = mass;
  g.data[3] = qftools::W(1.0f);
  g.data[4] = qftools::W(r);
  return g;
}

/// A biped of n spheres in a row along x, 1 apart, each joined to the one before by a ball joint; the
/// first has geometry 0, the others geometry 1.
SimData Chain(int n, const std::vector<SimGeometry>& geoms) {
  // Needs two entries in geoms as soon as n exceeds 1, because every sphere after the first refers
  // to geometry 1.
  SimData d;
  d.type = 1;
  d.geometries = geoms;
  // A default body and a default joint take index 0 of their lists, so the real records start at 1
  // and sphere i is body record i + 1.
  d.bodies.push_back(SimBody());
  d.joints.push_back(SimJoint());
  for (int i = 0; i < n; i++) {
    SimBody b;
    b.position[0] = (float)i, b.position[1] = 2;
    b.crc = qftools::StringCRC(("b" + std::to_string(i)).c_str());
    b.geometry = i == 0 ? 0 : 1;
    d.bodies.push_back(b);
    if (i == 0) continue;
    SimJoint j;
    // Indices count the placeholder: for i = 1 this joins records 1 and 2, which are the spheres
    // b0 and b1.
    j.body1 = i, j.body2 = i + 1;
    // Both anchors land on the midpoint between the spheres: for the first joint, 0 + 0.5 and 1 -
    // 0.5 both give x = 0.5.
    j.offset1[0] = 0.5f, j.offset2[0] = -0.5f;
    d.joints.push_back(j);
  }
  return d;
}

class Bipeds : public SceneTest {
 protected:
  void TearDown() override {
    // Systems go before the simulation data they were created from, and both before the base
    // fixture is torn down.
    for (_TBSimulationSystem* s : systems_) bcSystemDelete(s);
    for (_TBSimulationData* d : data_) bDeleteSimulationData(d);
    SceneTest::TearDown();
  }
  _TBBiped* Make(const SimData& sd) {
    const std::vector<uint8_t> image = qftools::BuildSimulationData(sd);
    // The image vector dies when this method returns, while the fixed-up data lives on until
    // TearDown, so the fix-up works on a heap copy.
    _TBSimulationData* d = bFixupSimulationData(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    d->resInfo.packageId32 = 0;
    data_.push_back(d);
    _TBSimulationSystem* s = bcSystemCreate(nullptr, d, BSIMSYSTEMFLAG_BODIES, 1, nullptr, 0, nullptr, 1);
    if (s) systems_.push_back(s);
    // The cast relies on the system being the first member of the biped. A failed creation comes
    // back as null, so callers assert on the result before using it.
    return reinterpret_cast<_TBBiped*>(s);
  }
  // The sum of the diagonal does not change with the orientation of the axes and scales with the
  // inertia, so one number per body is enough to compare.
  static float Trace(const _TBBody* b) {
    const TBMatrix& I = b->collision->momentOfInertia;
    return I[0][0] + I[1][1] + I[2][2];
  }
  std::vector<_TBSimulationSystem*> systems_;
  std::vector<_TBSimulationData*> data_;
};

TEST_F(Bipeds, SetUpGivesFrictionFlagsAndARestingRing) {
  _TBBiped* b = Make(Chain(3, {SphereRecord(0.25f, 1), SphereRecord(0.25f, 1)}));
  ASSERT_NE(b, nullptr);
  _TBSimulationSystem& s = b->system;
  EXPECT_EQ(s.type, EBSIMSYSTEM_BIPED);
  EXPECT_TRUE(s.flags & BSIMSYSTEMFLAG_OWNSOLVER);
  ASSERT_NE(s.constraint, nullptr);
  ASSERT_EQ(s.noofJoints, 2);
  for (int k = 0; k < s.noofJoints; k++) {
    EXPECT_FLOAT_EQ(s.joint[k]->angularFriction, 45.0f) << k;
    EXPECT_TRUE(s.joint[k]->flags & BJOINTFLAG_SOLVEDELSEWHERE) << k;
    EXPECT_FALSE(s.joint[k]->flags & BJOINTFLAG_WORLDAXES) << k;
  }
  // The links close on themselves: body 0 leads to 1, 1 to 2, and 2 back to 0 through the modulo.
  for (int i = 0; i < 3; i++) EXPECT_EQ(s.body[i]->disabledNext, s.body[(i + 1) % 3]) << i;
  EXPECT_EQ(b->state, EBBIPEDSTATE_NORMAL);
  EXPECT_EQ(b->action, nullptr);
}

TEST_F(Bipeds, NeighboursInertiaIsKeptWithinAFactorOfTen) {
  // Solid spheres of radius 1: 3 * 2/5 * m is the trace, so masses 250/3 and 5/6 give 100 and 1.
  struct Case {
    // The trace is 1.2 times the mass here. In the first two cases the ratio is 100, so the
    // smaller inertia is raised from 1 to 10 and the larger stays, whichever body comes first. In
    // the third, 6 against 1.2 is a ratio of 5, so neither changes.
    float first, second, wantFirst, wantSecond;
  } cases[] = {{250.0f / 3, 5.0f / 6, 100, 10}, {5.0f / 6, 250.0f / 3, 10, 100}, {5, 1, 6, 1.2f}};
  for (const Case& c : cases) {
    _TBBiped* b = Make(Chain(2, {SphereRecord(1, c.first), SphereRecord(1, c.second)}));
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(Trace(b->system.body[0]), c.wantFirst, 1e-3f) << c.first;
    EXPECT_NEAR(Trace(b->system.body[1]), c.wantSecond, 1e-3f) << c.second;
  }
}

TEST_F(Bipeds, JointPassesStopAtTheNinthJoint) {
  // Eleven bodies and ten joints: the tenth is left to the world.
  _TBBiped* b = Make(Chain(11, {SphereRecord(0.25f, 1), SphereRecord(0.25f, 1)}));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->system.noofJoints, 10);
  for (int k = 0; k < 9; k++) EXPECT_TRUE(b->system.joint[k]->flags & BJOINTFLAG_SOLVEDELSEWHERE) << k;
  _TBJoint* tenth = b->system.joint[9];
  EXPECT_FALSE(tenth->flags & BJOINTFLAG_SOLVEDELSEWHERE);
  // Bytes of 0x7f make a huge but finite float, not a NaN, so the equality check below can hold if
  // the pass leaves the joint alone.
  memset(tenth->worldP, 0x7f, sizeof tenth->worldP);
  const float before = tenth->worldP[0][0];
  bBipedUpdateJoints(&b->system, 0.01f);
  EXPECT_EQ(tenth->worldP[0][0], before);
  // The first joint must have been written, which shows that the pass did run and that the
  // unchanged tenth joint is no accident.
  EXPECT_NEAR(b->system.joint[0]->worldP[0][0], 0.5f, 1e-5f);
}

TEST_F(Bipeds, RotationDampingStopsTheRelativeSpinAtFullFriction) {
  _TBBiped* b = Make(Chain(2, {SphereRecord(0.5f, 1), SphereRecord(0.5f, 1)}));
  ASSERT_NE(b, nullptr);
  _TBBody* a = b->system.body[0];
  _TBBody* c = b->system.body[1];
  // No world step runs in this test, so the world-space inertia is brought up to date by hand
  // before the joint pass is called directly.
  for (_TBBody* x : {a, c}) bBodyUpdateWorldSpaceMomentOfInertia(x);
  c->angularVelocity[1] = 4;
  b->system.joint[0]->angularFriction = 100;  // friction x timestep = 1
  bBipedUpdateJoints(&b->system, 0.01f);
  EXPECT_NEAR(c->angularVelocity[1] - a->angularVelocity[1], 0, 1e-4f);
  // The sum shows that spin is passed on and not just removed: 4 and 0 become 2 and 2.
  EXPECT_NEAR(c->angularVelocity[1] + a->angularVelocity[1], 4, 1e-4f) << "equal bodies share the spin";
}

TEST_F(Bipeds, AJointWritesTheNodeItsActorsFlagsPick) {
  // The second body's own node unless the actor resource's flag 0x1 picks its second node; the
  // instance's own flags have no say.
  _TBBiped* b = Make(Chain(2, {SphereRecord(0.25f, 1), SphereRecord(0.25f, 1)}));
  ASSERT_NE(b, nullptr);
  _TBJoint* j = b->system.joint[0];
  _TBBody* second = b->system.body[1];
  float q[4];
  // A turn away from the identity gives a quaternion whose w is about 0.955, so a written node
  // cannot be mistaken for a zeroed one.
  bmVanillaEulerToQuatXYZ(q, 0, 0.6f, 0);
  bcBodySetOrientation(second, q, EBBODYPOSREF_CENTREOFROTATION);
  struct Case {
    unsigned int actorFlags;
    unsigned short instanceFlags;
    int written;  // 0 node1, 1 node2
  } cases[] = {{0, 0, 0}, {0, BACTORINSTFLAG_INVVALID, 0}, {0x1, 0, 1}, {0x1, BACTORINSTFLAG_INVVALID, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.actorFlags << " " << c.instanceFlags);
    _TBActor actor{};
    actor.flags = c.actorFlags;
    _TBActorInstance inst;
    memset(&inst, 0, sizeof inst);
    inst.actor = &actor;
    inst.flags = c.instanceFlags;
    _TBActorNodeInstance nodes[2];
    memset(nodes, 0, sizeof nodes);
    ASSERT_TRUE(bcBodySetActorData(second, &inst, 0, &nodes[0], &nodes[1]));
    bBipedJointUpdateActorNodes(j, &inst);
    const _TBActorNodeInstance& w = nodes[c.written];
    const _TBActorNodeInstance& other = nodes[1 - c.written];
    EXPECT_TRUE(w.flags & 0x80);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(w.animState.orientation[k], q[k], 1e-5f) << k;
    EXPECT_FALSE(other.flags & 0x80);
    EXPECT_EQ(other.animState.orientation[3], 0.0f) << "left alone";
    // The instance and nodes are locals of this iteration, so the body is detached before they go
    // out of scope and its pointers dangle.
    bcBodySetActorData(second, nullptr, 0, nullptr, nullptr);
  }
}

class GetUp : public Bipeds {
 protected:
  // Prepares a biped that meets every condition for getting up: blend state, an actor, a flat
  // torso, and a height of 0.5 under the limit of 1. Tests then change just what they need. The
  // action, actor, queue and segments belong to the fixture; the biped only points at them.
  void SetUp() override {
    Bipeds::SetUp();
    biped_ = Make(Chain(2, {SphereRecord(0.25f, 1), SphereRecord(0.25f, 1)}));
    ASSERT_NE(biped_, nullptr);
    memset(&actor_, 0, sizeof actor_);
    memset(queue_, 0, sizeof queue_);
    actor_.animQueue = queue_;
    actor_.queueSize = 4;
    // The memset left an all-zero quaternion, which is no rotation; w = 1 makes it the identity.
    actor_.orientation[3] = 1;
    memset(&action_, 0, sizeof action_);
    action_.maxHeight = 1;
    action_.maxTilt = 0.3f;
    action_.faceUpSegment = &faceUp_;
    action_.faceDownSegment = &faceDown_;
    action_.animDelta = 7;
    biped_->action = &action_;
    biped_->state = EBBIPEDSTATE_GETUPBLEND;
    biped_->system.actorInstance = &actor_;
    Torso(1.5707963f, 0.5f);
  }
  void TearDown() override {
    // The actor instance is a fixture member, so it is detached before the base class deletes the
    // system.
    biped_->system.actorInstance = nullptr;
    Bipeds::TearDown();
  }
  /// The torso turned about x by pitch then about y by yaw, at height y.
  void Torso(float pitch, float yawTurn, float y = 0.5f) {
    float qp[4], qy[4], q[4];
    bmVanillaEulerToQuatXYZ(qp, pitch, 0, 0);
    bmVanillaEulerToQuatXYZ(qy, 0, yawTurn, 0);
    // The orientation is built from scratch on each call, so repeated calls replace the earlier
    // pose and do not add to it.
    bmVanillaQuatMultiply(q, qp, qy);
    _TBBody* t = biped_->system.body[0];
    bcBodySetOrientation(t, q, EBBODYPOSREF_CENTREOFROTATION);
    t->position[1] = y;
  }
  // Returns the first active entry, or null when nothing was queued; this relies on SetUp having
  // zeroed the queue.
  _TBQueuedAnim* Queued() {
    for (_TBQueuedAnim& q : queue_)
      if (q.active) return &q;
    return nullptr;
  }
  _TBBiped* biped_ = nullptr;
  _TBActorInstance actor_;
  _TBQueuedAnim queue_[4];
  _TBBipedGetUpAction action_;
  _TBActorAnimSegment faceUp_{}, faceDown_{};
};

TEST_F(GetUp, AFlatTorsoFacingUpGetsUpWithItsSegmentAndYaw) {
  const TBMatrix& m = biped_->system.body[0]->orientationMatrix;
  ASSERT_GT(m[2][1], 0.99f) << "z axis up";
  // With the z axis up, row 1 lies level and gives the heading. If it pointed along -z, atan2(-1,
  // 0) would be -pi/2, and the added quarter turn makes that a yaw of 0.
  const float yaw = atan2f(m[1][2], m[1][0]) + 1.5707963f;
  bBipedGetUpTimeoutCheck(&biped_->system, 0.01f);
  EXPECT_EQ(biped_->state, EBBIPEDSTATE_GETUP);
  float want[4];
  // Only the yaw is expected in the actor's orientation; the torso's pitch must not carry over.
  bmVanillaEulerToQuatXYZ(want, 0, yaw, 0);
  for (int k = 0; k < 4; k++) EXPECT_NEAR(actor_.orientation[k], want[k], 1e-5f) << k;
  _TBQueuedAnim* q = Queued();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->animSeg1, &faceUp_);
  // The queued entry carries the biped as its context, the same pointer that the callback takes as
  // its last argument below.
  EXPECT_EQ(q->context, biped_);
  EXPECT_EQ(biped_->system.animType, EBSIMSYSTEMANIMTYPE_ANIMATION);
  // The segment completes: back to normal; other reasons leave the state alone.
  EXPECT_EQ(bBipedGotUpCallback(BANIMQUEUEREASON_LOOPED, &actor_, &faceUp_, biped_), 0);
  EXPECT_EQ(biped_->state, EBBIPEDSTATE_GETUP);
  EXPECT_EQ(bBipedGotUpCallback(BANIMQUEUEREASON_ENTRYCOMPLETE, &actor_, &faceUp_, biped_), 1);
  EXPECT_EQ(biped_->state, EBBIPEDSTATE_NORMAL);
}

TEST_F(GetUp, FacingDownPlaysTheOtherSegment) {
  // The opposite pitch keeps the torso just as flat but points its z axis down, so only the choice
  // of segment differs from SetUp's pose.
  Torso(-1.5707963f, 0.5f);
  bBipedGetUpTimeoutCheck(&biped_->system, 0.01f);
  ASSERT_NE(Queued(), nullptr);
  EXPECT_EQ(Queued()->animSeg1, &faceDown_);
}

TEST_F(GetUp, NoGetUpWhenNotReady) {
  struct Case {
    const char* name;
    // Each row breaks one condition and keeps the others met, so a get-up in any row points to the
    // check that failed.
    float pitch, height, timer;
    bool actor;
    int state;
  } cases[] = {
      {"upright torso", 0, 0.5f, 0, true, EBBIPEDSTATE_GETUPBLEND},
      {"too high", -1.5707963f, 2, 0, true, EBBIPEDSTATE_GETUPBLEND},
      {"timer running", -1.5707963f, 0.5f, 1, true, EBBIPEDSTATE_GETUPBLEND},
      {"no actor", -1.5707963f, 0.5f, 0, false, EBBIPEDSTATE_GETUPBLEND},
      {"normal state", -1.5707963f, 0.5f, 0, true, EBBIPEDSTATE_NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Torso(c.pitch, 0, c.height);
    biped_->timer = c.timer;
    biped_->state = c.state;
    biped_->system.actorInstance = c.actor ? &actor_ : nullptr;
    // Fifty calls of 0.01 cover 0.5, which is less than the running timer's 1, so that case stays
    // blocked throughout.
    for (int i = 0; i < 50; i++) bBipedGetUpTimeoutCheck(&biped_->system, 0.01f);
    EXPECT_EQ(biped_->state, c.state);
    EXPECT_EQ(Queued(), nullptr);
  }
  // This reads the last row, the normal state with a timer of 0: counting down regardless would
  // have left it near -0.5.
  EXPECT_NEAR(biped_->timer, 0, 1e-6f);
}

}  // namespace
