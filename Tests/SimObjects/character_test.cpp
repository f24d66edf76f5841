// The character controller on a box resting on a plane: jumps, the end of a jump, the ground kept for
// 20 frames, moves that keep or drop the ground, and switching the controller off while the body is
// in contact (its callbacks must not be left pointing into the freed state).
#include <gtest/gtest.h>

#include "simobject_support.h"

namespace {

using namespace simtest;

// A contact callback is a plain function without a user pointer, so the count has to live outside
// the fixture. SetUp() clears it, because it would otherwise carry over from one test to the next.
int chainedCalls = 0;
int Chained(_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationContact*, int) {
  ++chainedCalls;
  return 1;
}

class CharacterTest : public SimObjectTest {
 protected:
  void SetUp() override {
    SimObjectTest::SetUp();
    sim = Simulation();
    CECSimBodyPlane* floor = Plane();
    floor->moving = 0;
    ground = Object("ground", floor, 0, 0, 0);
    ground->FixupBody();
    chainedCalls = 0;
  }
  /// A unit box resting on the ground, a character when asked.
  CFWorldNodeSimulationObject* RestingBox(bool character = true, unsigned int flags = 0) {
    CECSimBodyBox* ec = Box(1, 1, 1);
    ec->bodyFlags.allBits = flags;
    // A resting unit box has its centre at 0.5, so it starts 0.1 above the ground and drops into
    // contact. SetCharacter() comes before the steps, so the character's callback is in place when
    // the first contact appears.
    CFWorldNodeSimulationObject* o = Object("box", ec, 0, 0.6f, 0);
    o->FixupBody();
    if (character) o->SetCharacter(1, 0, 0, 0);
    Steps(sim, 90);
    return o;
  }
  // Asks for the contacts the simulation holds at this moment, so it also shows contacts dropped
  // by a call, without another step.
  bool TouchesGround(CFWorldNodeSimulationObject* o) {
    return bSimIsBodyInContactWithBody(sim, o->body, ground->body) != nullptr;
  }
  CFWorldNodeSimulation* sim = nullptr;
  CFWorldNodeSimulationObject* ground = nullptr;
};

TEST_F(CharacterTest, OnlyAnUpwardVelocityAbove1StartsAJump) {
  CFWorldNodeSimulationObject* o = RestingBox();
  ASSERT_TRUE(TouchesGround(o));
  // The limit itself does not count as a jump: 1.0 leaves the box on the ground and 1.01 starts
  // one.
  const float still[4] = {0, 1.0f, 0, 1};
  o->Character_SetVelocity(still, 0, 0);
  EXPECT_FALSE(o->character->characterFlags.jumping);
  EXPECT_TRUE(TouchesGround(o)) << "contacts kept";
  const float jump[4] = {0, 1.01f, 0, 1};
  o->Character_SetVelocity(jump, 0, 1);
  EXPECT_TRUE(o->character->characterFlags.jumping);
  // No step has run since the call, so the contacts were removed by Character_SetVelocity() itself
  // and not by the box moving away.
  EXPECT_FALSE(TouchesGround(o)) << "the body's contacts are dropped";
  EXPECT_EQ(o->body->groundContact, nullptr);
  EXPECT_FLOAT_EQ(o->character->baseVelocity[1], 1.01f) << "kept as the new base velocity";
}

TEST_F(CharacterTest, AJumpEndsOnTheFloorButNotOnAWall) {
  // Falling onto the floor ends the jump.
  CECSimBodyBox* ec = Box(1, 1, 1);
  CFWorldNodeSimulationObject* faller = Object("faller", ec, 0, 2, 0);
  faller->FixupBody();
  faller->SetCharacter(1, 0, 0, 0);
  // The flag is set by hand, so the fall alone is tested: from 2 down to the resting height of
  // 0.5, where the contact with the floor must clear it.
  faller->character->characterFlags.jumping = 1;
  Steps(sim, 60);
  ASSERT_TRUE(TouchesGround(faller));
  EXPECT_FALSE(faller->character->characterFlags.jumping);

  // Sliding into a wall (a plane facing +x, no gravity on the box) does not.
  CECSimBodyPlane* wallClass = Plane();
  wallClass->moving = 0;
  // This turns the plane's normal from +y to +x, so its contacts push sideways and must not count
  // as a landing.
  wallClass->x = 1, wallClass->y = 0;
  CFWorldNodeSimulationObject* wall = Object("wall", wallClass, 0, 0, 0);
  wall->FixupBody();
  CECSimBodyBox* flyer = Box(1, 1, 1);
  // Without gravity the box stays near height 20, away from the floor, whose contact would end the
  // jump and spoil the case. Its face is 2.5 units from the wall at the start and closes in at 6
  // units a second.
  flyer->bodyFlags.noGravity = 1;
  CFWorldNodeSimulationObject* o = Object("flyer", flyer, 3, 20, 0);
  o->FixupBody();
  o->SetCharacter(1, 0, 0, 0);
  o->character->characterFlags.jumping = 1;
  const float toWall[4] = {-6, 0, 0, 1};
  bcBodySetVelocity(o->body, toWall, EBBODYSPACEREF_WORLD);
  bool touched = false;
  for (int i = 0; i < 60; ++i) {
    Steps(sim, 1);
    // The result is kept once true, because the box may have left the wall again by the last step.
    touched = touched || bSimIsBodyInContactWithBody(sim, o->body, wall->body);
  }
  ASSERT_TRUE(touched);
  EXPECT_TRUE(o->character->characterFlags.jumping);
}

TEST_F(CharacterTest, StandingStillLocksToTheGroundAndSteeringUnlocksAndMoves) {
  CFWorldNodeSimulationObject* o = RestingBox();
  NextFrame();
  o->PostSimulation();
  ASSERT_EQ(o->character->groundContactBody, ground->body);
  EXPECT_TRUE(o->character->characterFlags.lockedToGround) << "at rest on one contact";
  const float start = o->body->position[0];
  const float walk[4] = {2, 0, 0, 1};
  // The input is set once and acts through PostUpdate() in each frame. The loop keeps the order of
  // a real frame: PostUpdate() steers, the simulation steps, and PostSimulation() in a new frame
  // reads the ground and the lock.
  o->Character_SetInputVelocity(walk, 0);
  for (int frame = 0; frame < 30; ++frame) {
    o->PostUpdate();
    Steps(sim, 1);
    NextFrame();
    o->PostSimulation();
    EXPECT_FALSE(o->character->characterFlags.lockedToGround) << frame;
  }
  // At 2 units a second, 30 steps cover about 1 unit, so asking for 0.5 leaves room for the box to
  // pick up speed.
  EXPECT_GT(o->body->position[0], start + 0.5f) << "steered, it walks off the spot where it stood";
  EXPECT_EQ(o->character->groundContactBody, ground->body) << "on the ground all the while";
}

TEST_F(CharacterTest, TheGroundOutlivesTheLastContactBy20Frames) {
  CFWorldNodeSimulationObject* o = RestingBox();
  NextFrame();
  o->PostSimulation();
  ASSERT_EQ(o->character->groundContactBody, ground->body);
  EXPECT_EQ(o->character->currentGroundContactLife, 20);
  // Lifted clear: no contact from now on.
  const float up[4] = {0, 50, 0, 1};
  bBodySetPosition(o->body, up, EBBODYPOSREF_ORIGIN, 1);
  // Moving the body does not by itself clear the contacts it already has, so they are removed
  // explicitly. The loop then runs no steps, and only PostSimulation() uses up the life: after 19
  // frames the ground is still there, on the 20th it is gone.
  bcSimulationRemoveBodyContacts(sim, o->body);
  ASSERT_EQ(o->body->groundContact, nullptr);
  for (int frame = 1; frame < 20; ++frame) {
    NextFrame();
    o->PostSimulation();
    ASSERT_EQ(o->character->groundContactBody, ground->body) << frame;
  }
  NextFrame();
  o->PostSimulation();
  EXPECT_EQ(o->character->groundContactBody, nullptr) << "dropped on the 20th frame";
}

TEST_F(CharacterTest, AMoveOfUpTo10UnitsKeepsTheGroundALargerOneDropsIt) {
  struct Case {
    // The distance is passed squared, so 100 is exactly 10 units and still keeps the ground, while
    // 100.5 is just over. The last row moves only 1 unit, but the teleported flag drops the ground
    // whatever the distance.
    float distanceSquared;
    bool teleported;
    bool kept;
  } cases[] = {{100.0f, false, true}, {100.5f, false, false}, {1.0f, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distanceSquared);
    CFWorldNodeSimulationObject* o = RestingBox();
    NextFrame();
    o->PostSimulation();
    ASSERT_NE(o->character->lastGroundContactBody, nullptr);
    ASSERT_NE(o->body->groundContact, nullptr);
    // The node is given the body's own pose, so nothing really moves and the outcome depends on
    // the passed distance and the flag alone.
    memcpy(o->nextTransform->position, o->body->position, sizeof(TBVector));
    o->nextTransform->flags.teleported = c.teleported;
    o->UpdatePositionInSimulation(1, 0, c.distanceSquared);
    EXPECT_EQ(o->character->lastGroundContactBody != nullptr, c.kept);
    o->nextTransform->flags.teleported = 0;
    // The next row drops a new box on the same spot, so this one has to go first.
    o->Delete();
  }
}

TEST_F(CharacterTest, SwitchedOffInContactTheCallbacksNoLongerReachTheFreedState) {
  CECSimBodyBox* ec = Box(1, 1, 1);
  CFWorldNodeSimulationObject* o = Object("box", ec, 0, 0.6f, 0);
  o->FixupBody();
  // Set directly on the body before it becomes a character, so SetCharacter() has a callback to
  // store and chain behind its own.
  o->body->contactCallback = Chained;
  o->SetCharacter(1, 0, 0, 0);
  EXPECT_EQ(o->body->contactCallback, Character_ContactCallback);
  Steps(sim, 60);
  ASSERT_TRUE(TouchesGround(o));
  const int before = chainedCalls;
  EXPECT_GT(before, 0) << "the chained callback is asked first";

  o->SetCharacter(0, 0, 0, 0);
  EXPECT_EQ(o->character, nullptr);
  EXPECT_FALSE(o->simObjectFlags.character);
  EXPECT_EQ(o->body->contactCallback, Chained) << "the chained callback is given back";
  // This box is the only character in the simulation, so the list must be empty once it is
  // switched off.
  EXPECT_EQ(sim->bodyRemoveCallbackList, nullptr) << "the removal callback is unregistered";
  // Contacts and a removal with the state gone: the sanitizer catches any use of the freed block.
  Steps(sim, 30);
  EXPECT_GT(chainedCalls, before);
  o->DeleteBody();
  EXPECT_EQ(o->body, nullptr);
}

TEST_F(CharacterTest, TheRemovalCallbackForgetsAGroundThatLeavesTheWorld) {
  CFWorldNodeSimulationObject* o = RestingBox();
  NextFrame();
  o->PostSimulation();
  ASSERT_EQ(o->character->groundContactBody, ground->body);
  // The ground leaves while the box still stands on it. The character must forget it at once, with
  // its life set to 0, and not hold a pointer to a deleted body for the remaining frames.
  ground->DeleteBody();
  EXPECT_EQ(o->character->groundContactBody, nullptr);
  EXPECT_EQ(o->character->lastGroundContactBody, nullptr);
  EXPECT_EQ(o->character->currentGroundContactLife, 0);
  // The character's own body leaving takes the callback out of the world.
  o->DeleteBody();
  EXPECT_EQ(sim->bodyRemoveCallbackList, nullptr);
}

TEST_F(CharacterTest, AContactCallbackSetOnACharacterIsChained) {
  CFWorldNodeSimulationObject* o = RestingBox();
  // On a character the setter stores the callback in the character's state, and the body keeps
  // Character_ContactCallback, which passes contacts on.
  o->SetContactCallback(Chained);
  EXPECT_EQ(o->body->contactCallback, Character_ContactCallback);
  EXPECT_EQ(o->character->contactCallback, Chained);
  // Chaining the character's own callback to itself would make it call itself without end, so the
  // setter stores null instead.
  o->SetContactCallback(Character_ContactCallback);
  EXPECT_EQ(o->character->contactCallback, nullptr);
}

}  // namespace
