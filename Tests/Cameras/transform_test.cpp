// Transforms: references, matrices and inverses, SetMatrix's scale detection, look-at, and the
// moving, tracking and actor-node kinds.
#include <gtest/gtest.h>

#include <string.h>

#include "bActor/actor.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFActorNodeTransform.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTrackingTransform.h"
#include "feCore/CFTransform.h"
#include "qftest.h"
#include "cameras_support.h"

using cameratest::Near;
using cameratest::NearMatrix;

namespace {

// Checks transforms on a bare heap, without a display or an engine system. It goes from reference
// counts and matrices to the kinds that work out their placement from other objects when
// UpdateTracking or Evaluate is called. Those kinds hold references to the transforms they follow,
// so the tests count references before and after every change of source, target or actor. Heap
// transforms are deleted by their last Release, while those on the stack end with their scope.
class Transforms : public ::testing::Test {
 protected:
  void SetUp() override { qftest::StartHeap(); }
};

// Allocated on the heap because the last Release deletes the transform. The caller owns the first
// reference, which is a hard one.
CFTransform* NewTransform(unsigned int flags) { return new ("File", 0, 0x100D) CFTransform(flags); }

// A transform turned 30 degrees about y and 20 about x, at (10, -4, 7), optionally scaled.
void Place(CFTransform* t, bool scaled) {
  bmVanillaEulerToQuatYXZ(t->orientation, 0.35f, 0.52f, 0.0f);
  t->position[0] = 10.0f, t->position[1] = -4.0f, t->position[2] = 7.0f;
  // The fields are written directly and no flag is touched, so whether the turn and the scale
  // count depends on how the transform was made. Three different factors make a mix-up of axes
  // visible.
  if (scaled) t->scale[0] = 2.0f, t->scale[1] = 0.5f, t->scale[2] = 3.0f;
}

TEST_F(Transforms, NewTransformHoldsOneHardReferenceAndIsDirty) {
  CFTransform* t = NewTransform(0);
  EXPECT_EQ(t->refCount, 1);
  EXPECT_EQ(t->hardRefCount, 1);
  EXPECT_EQ(t->flags.allFlags, FTRANSFORMFLAG_DIRTYTRANSFORM);
  // refCount counts both kinds of reference, while hardRefCount counts the hard ones alone.
  EXPECT_EQ(t->AddRef(EFREFTYPE_SOFT), 2);
  EXPECT_EQ(t->hardRefCount, 1);
  EXPECT_EQ(t->AddRef(EFREFTYPE_HARD), 3);
  EXPECT_EQ(t->hardRefCount, 2);
  EXPECT_EQ(t->Release(EFREFTYPE_HARD), 2);
  EXPECT_EQ(t->hardRefCount, 1);
  EXPECT_EQ(t->Release(EFREFTYPE_SOFT), 1);
  // The last reference deletes, whatever kind it is said to be.
  const int before = bHeap.blocksAllocated;
  // The remaining reference was taken as hard, yet a soft release still brings the total to 0 and
  // frees the block.
  EXPECT_EQ(t->Release(EFREFTYPE_SOFT), 0);
  EXPECT_EQ(bHeap.blocksAllocated, before - 1);
}

TEST_F(Transforms, MatrixIgnoresOrientationAndScaleUntilTheirFlagsAreSet) {
  const float pos[3] = {1.0f, 2.0f, 3.0f};
  CFTransform t(pos, 0);
  Place(&t, true);
  // Place has overwritten the position given to the constructor, so it is put back; the turn and
  // scale stay in the fields to show that they are ignored.
  t.position[0] = 1.0f, t.position[1] = 2.0f, t.position[2] = 3.0f;
  TBMatrix m, want;
  t.GetMatrix(m);
  bmVanillaMatTranslate(want, 1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(NearMatrix(m, want));

  // The first argument gives the new bits and the second says which bits may change.
  t.SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
  t.GetMatrix(m);
  bmVanillaMatTransScale(want, t.position, t.scale);
  EXPECT_TRUE(NearMatrix(m, want));
  t.GetMatrixNoScale(m);
  bmVanillaMatTranslate(want, 1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(NearMatrix(m, want));

  // Both bits are in the mask but just one is in the value, so this single call turns orientation
  // on and scale off.
  t.SetFlags(FTRANSFORMFLAG_ORIENTATION, FTRANSFORMFLAG_ORIENTATION | FTRANSFORMFLAG_SCALE);
  t.GetMatrix(m);
  TBMatrix rot;
  bmVanillaQuatToMatrix(rot, t.orientation);
  bmVanillaMatTransOr(want, 1.0f, 2.0f, 3.0f, rot);
  EXPECT_TRUE(NearMatrix(m, want));
}

// Every flag combination: the inverse undoes the matrix, the no-scale forms agree with each other,
// and both halves of GetBothMatrices agree with the single calls.
TEST_F(Transforms, InversesUndoTheMatrixForEveryFlagCombination) {
  const unsigned int combos[] = {0, FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_ORIENTATION,
                                 FTRANSFORMFLAG_SCALE | FTRANSFORMFLAG_ORIENTATION};
  // Two independent flags give four cases, and each takes its own path to an inverse.
  for (unsigned int flags : combos) {
    SCOPED_TRACE(flags);
    CFTransform t(flags);
    // Turn and scale are filled in for each case, so a flag that is wrongly honoured or ignored in
    // one of the two matrices leaves a product that is not the identity.
    Place(&t, true);
    TBMatrix m, inv, product, both, bothInv;
    t.GetMatrix(m);
    t.GetInverseMatrix(inv);
    bmGCMatMultiply44(product, inv, m);
    EXPECT_TRUE(NearMatrix(product, bIdentityMatrix));
    t.GetMatrixNoScale(m);
    t.GetInverseMatrixNoScale(inv);
    bmGCMatMultiply44(product, inv, m);
    EXPECT_TRUE(NearMatrix(product, bIdentityMatrix));
    t.GetBothMatrices(both, bothInv);
    // Fetched again because m and inv now hold the forms without scale, while GetBothMatrices
    // includes it.
    t.GetMatrix(m);
    t.GetInverseMatrix(inv);
    EXPECT_TRUE(NearMatrix(both, m));
    EXPECT_TRUE(NearMatrix(bothInv, inv));
  }
}

TEST_F(Transforms, SetMatrixDetectsScaleFromTheFirstRow) {
  struct Case {
    const char* name;
    // Factor for the first row alone. A row of a pure rotation has length 1, so the squared length
    // becomes the square of this factor: 2, 1.0005 or 1.
    float rowScale;
    bool scaleFlagAfter;
  } cases[] = {
      {"length 2 sets the scale flag", sqrtf(2.0f), true},
      {"squared length 1.0005 keeps it clear", sqrtf(1.0005f), false},
      {"unit rows keep it clear", 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFTransform source(FTRANSFORMFLAG_ORIENTATION);
    Place(&source, false);
    TBMatrix m;
    source.GetMatrix(m);
    // The other two rows keep length 1, which is why scale[1] is expected to be 1 below.
    for (int j = 0; j < 3; ++j) m[0][j] *= c.rowScale;
    CFTransform t(FTRANSFORMFLAG_ORIENTATION);
    // A new transform starts out dirty, so the bit is cleared to show that SetMatrix sets it.
    t.flags.dirtyTransform = 0;
    t.SetMatrix(m);
    EXPECT_EQ(t.flags.scale != 0, c.scaleFlagAfter);
    EXPECT_EQ(t.flags.dirtyTransform, 1u);
    EXPECT_TRUE(Near(t.position, source.position, 3));
    if (c.scaleFlagAfter) {
      EXPECT_NEAR(t.scale[0], c.rowScale, 1e-4f);
      EXPECT_NEAR(t.scale[1], 1.0f, 1e-4f);
    }
    // The 1.0005 case is left out: its slight stretch counts as no scale, so the rebuilt matrix is
    // not expected to carry it.
    if (c.rowScale == 1.0f || c.scaleFlagAfter) {
      TBMatrix back;
      t.GetMatrix(back);
      EXPECT_TRUE(NearMatrix(back, m, 1e-3f));
    }
  }
}

TEST_F(Transforms, SetMatrixWithoutFlagsTakesOnlyThePosition) {
  CFTransform t(0);
  TBMatrix m;
  bmVanillaMatYRotation(m, 1.0f);
  // The translation sits in the fourth row. The turn of one radian above it must be ignored, as
  // neither flag is set.
  m[3][0] = 5.0f, m[3][1] = 6.0f, m[3][2] = 7.0f;
  t.SetMatrix(m);
  const float want[4] = {5.0f, 6.0f, 7.0f, 1.0f};
  EXPECT_TRUE(Near(t.position, want, 4));
  EXPECT_TRUE(Near(t.orientation, bIdentityQuaternion, 4));
}

TEST_F(Transforms, LookAtFacesTheTarget) {
  CFTransform t(FTRANSFORMFLAG_ORIENTATION);
  const float from[4] = {0.0f, 0.0f, 0.0f, 1.0f}, target[4] = {100.0f, 0.0f, 100.0f, 1.0f};
  t.SetLookAt(from, target, 0.0f);
  TBVector forward;
  bmVanillaQuatToForwardVector(forward, t.orientation);
  // The target lies 100 along x and 100 along z, so the unit direction has 0.7071 on both axes.
  const float want[3] = {0.70710678f, 0.0f, 0.70710678f};
  EXPECT_TRUE(Near(forward, want, 3));
  // The one-point form keeps the position.
  t.position[0] = 200.0f;
  t.SetLookAt(target, 0.0f);
  bmVanillaQuatToForwardVector(forward, t.orientation);
  // Seen from (200, 0, 0), the same target lies at (-100, 0, 100), so just the x sign flips.
  const float back[3] = {-0.70710678f, 0.0f, 0.70710678f};
  EXPECT_TRUE(Near(forward, back, 3));
  EXPECT_EQ(t.position[0], 200.0f);
}

TEST_F(Transforms, ReplicasCopyPlacementNotReferences) {
  CFMovingTransform* moving = new ("File", 0, 0x100D) CFMovingTransform(FTRANSFORMFLAG_ORIENTATION);
  // The constructor adds the moving flag to those passed in.
  EXPECT_EQ(moving->flags.moving, 1u);
  Place(moving, false);
  moving->velocityPer60th[0] = 3.0f;
  moving->motionOrientation[1] = 0.5f;
  // Raises the original's count to 2, so a copied count would show up in the replica, which must
  // start at 1.
  moving->AddRef(EFREFTYPE_SOFT);
  CFTransform* copy = moving->ReplicateTransform(nullptr);
  CFMovingTransform* movingCopy = dynamic_cast<CFMovingTransform*>(copy);
  ASSERT_NE(movingCopy, nullptr);
  EXPECT_EQ(copy->refCount, 1);
  EXPECT_EQ(copy->flags.allFlags, moving->flags.allFlags);
  EXPECT_TRUE(Near(copy->orientation, moving->orientation, 4));
  EXPECT_EQ(movingCopy->velocityPer60th[0], 3.0f);
  EXPECT_EQ(movingCopy->motionOrientation[1], 0.5f);
  copy->Release(EFREFTYPE_HARD);
  // Two releases, one for the soft reference added above and one for the reference from creation.
  moving->Release(EFREFTYPE_SOFT);
  moving->Release(EFREFTYPE_HARD);
}

TEST_F(Transforms, TrackingLooksFromSourceAtTarget) {
  CFTransform* source = NewTransform(FTRANSFORMFLAG_ORIENTATION);
  CFTransform* target = NewTransform(FTRANSFORMFLAG_ORIENTATION);
  source->position[0] = 10.0f;
  target->position[0] = 10.0f, target->position[2] = 50.0f;
  CFTrackingTransform* tracking =
      new ("File", 0, 0x100D) CFTrackingTransform(source, target, FTRANSFORMFLAG_ORIENTATION);
  // The test and the tracking transform each hold one.
  EXPECT_EQ(source->hardRefCount, 2);
  EXPECT_EQ(target->refCount, 2);
  tracking->UpdateTracking();
  EXPECT_TRUE(Near(tracking->position, source->position, 4));
  TBVector forward;
  bmVanillaQuatToForwardVector(forward, tracking->orientation);
  // Source and target share x = 10 and differ by 50 in z, so the view runs straight along the z
  // axis.
  EXPECT_TRUE(Near(forward, bZAxisVector, 3));

  // Replicas share source and target and the roll.
  tracking->rollRadians = 0.25f;
  CFTrackingTransform* replica = dynamic_cast<CFTrackingTransform*>(tracking->ReplicateTransform(nullptr));
  ASSERT_NE(replica, nullptr);
  EXPECT_EQ(replica->source, source);
  EXPECT_EQ(replica->target, target);
  EXPECT_EQ(replica->rollRadians, 0.25f);
  // The test, the tracking transform and its replica each hold the target.
  EXPECT_EQ(target->refCount, 3);
  replica->Release(EFREFTYPE_HARD);

  // Source equal to target: the target's placement is copied, the flags stay.
  target->scale[1] = 4.0f;
  target->SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
  tracking->SetSource(target);
  // SetSource gives up the old source, leaving the test's own reference.
  EXPECT_EQ(source->refCount, 1);
  tracking->UpdateTracking();
  EXPECT_TRUE(Near(tracking->position, target->position, 4));
  // The scale values come across even though the scale flag stays clear, so they have no effect on
  // this transform's matrix.
  EXPECT_EQ(tracking->scale[1], 4.0f);
  EXPECT_EQ(tracking->flags.scale, 0u);

  tracking->Release(EFREFTYPE_HARD);
  // Source and target were the same object here, so both references have to be given back.
  EXPECT_EQ(target->refCount, 1);
  source->Release(EFREFTYPE_HARD);
  target->Release(EFREFTYPE_HARD);
}

TEST_F(Transforms, TrackingWithoutTargetKeepsItsLastOrientation) {
  CFTransform* target = NewTransform(FTRANSFORMFLAG_ORIENTATION);
  target->position[0] = 100.0f;
  CFTrackingTransform tracking(nullptr, target, FTRANSFORMFLAG_ORIENTATION);
  tracking.UpdateTracking();
  TBQuaternion before;
  // Copied out, because the update below works on the same array.
  memcpy(before, tracking.orientation, sizeof before);
  tracking.SetTarget(nullptr);
  // SetTarget(nullptr) has already dropped the tracking reference, so this release is the last one
  // and deletes the target.
  target->Release(EFREFTYPE_HARD);
  tracking.position[2] = 30.0f;
  tracking.UpdateTracking();
  EXPECT_TRUE(Near(tracking.orientation, before, 4));
  // With no source either, the position set by hand is left alone too.
  EXPECT_EQ(tracking.position[2], 30.0f);
}

// An actor with a root and one child node "hand" at (0, 10, 0) in actor space.
struct Actor {
  Actor() {
    // Zeroing makes the links that are not set below null, so a walk through the nodes ends there.
    memset(&root, 0, sizeof root);
    memset(&hand, 0, sizeof hand);
    memcpy(root.nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
    root.crc = 1;
    // Siblings form a circular list, so a node without any is linked to itself.
    root.next = root.prev = &root;
    root.children = &hand;
    bmVanillaMatTranslate(hand.nodeToLocalWorld, 0.0f, 10.0f, 0.0f);
    hand.crc = 0x1234;
    hand.parent = &root;
    hand.next = hand.prev = &hand;
    instance.rootNodeInstance = &root;
    placement = new ("File", 0, 0x100D) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    placement->position[0] = 100.0f;
    bmVanillaQuatZRotation(placement->orientation, 1.5707964f);
    // Stored without taking a reference, so the count seen by the tests starts at 1.
    resource.transform = placement;
  }
  ~Actor() {
    // The instance and the placement are this fixture's; the resource holds no reference to them.
    resource.actorInstance = nullptr;
    // Members are destroyed after this body has run, so the resource must have let go of both
    // pointers by then, or its destructor would find objects it does not own.
    resource.transform = nullptr;
    placement->Release(EFREFTYPE_HARD);
  }
  _TBActorNodeInstance root, hand;
  _TBActorInstance instance;
  CFTransform* placement;
  CFActorResource resource{0u, 0u, 0, 0};
};

TEST_F(Transforms, ActorNodeFollowsTheNodeThroughTheActor) {
  Actor actor;
  // Attached here and not in the constructor, so that the last test can run with an actor that has
  // no instance.
  actor.resource.actorInstance = &actor.instance;
  CFActorNodeTransform* node = new ("File", 0, 0x100D) CFActorNodeTransform(&actor.resource, 0x1234, FTRANSFORMFLAG_ORIENTATION);
  // The node transform holds the actor's placement, not just the resource.
  EXPECT_EQ(actor.placement->hardRefCount, 2);
  node->Evaluate();
  // The node is found from its crc during Evaluate and then remembered.
  EXPECT_EQ(node->nodeInstance, &actor.hand);
  // The node's (0, 10, 0) turned by the actor's quarter turn about z, then moved by its position.
  TBVector want = {0.0f, 10.0f, 0.0f, 1.0f};
  // The quarter turn swings the offset of 10 from the y axis onto the x axis, before the actor's
  // 100 is added.
  bmVanillaQuatRotateVector(actor.placement->orientation, want);
  want[0] += 100.0f;
  EXPECT_TRUE(Near(node->position, want, 3, 1e-3f));
  // The hand has no turn of its own, so the result is the actor's orientation.
  EXPECT_TRUE(Near(node->orientation, actor.placement->orientation, 4));

  // A reload (new handle) with the node gone looks it up again, misses, and copies the actor.
  actor.hand.crc = 0x9999;
  // Gives the resource a new handle, which is what makes the next Evaluate drop the remembered
  // node and search again.
  actor.resource.valid.Refresh();
  node->Evaluate();
  EXPECT_EQ(node->nodeInstance, nullptr);
  EXPECT_TRUE(Near(node->position, actor.placement->position, 4));
  node->Release(EFREFTYPE_HARD);
  EXPECT_EQ(actor.placement->refCount, 1);
}

TEST_F(Transforms, ActorNodeWithoutInstanceOrActorCopiesOrStays) {
  Actor actor;
  CFActorNodeTransform node(&actor.resource, 0x1234, FTRANSFORMFLAG_ORIENTATION);
  node.Evaluate();
  // No instance is attached, so there is no node to search for and the actor's own placement is
  // used.
  EXPECT_TRUE(Near(node.position, actor.placement->position, 4));
  node.SetActorInfo(nullptr, 0);
  // Detaching from the actor gives back the reference to its placement.
  EXPECT_EQ(actor.placement->refCount, 1);
  node.position[0] = -5.0f;
  node.Evaluate();
  // With nothing to follow, Evaluate leaves the transform as it was last set.
  EXPECT_EQ(node.position[0], -5.0f);
}

}  // namespace
