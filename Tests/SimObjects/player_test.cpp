// The player nodes under scripted pad input: the first-person pitch kept from the script beyond 88.2
// degrees and never past 90, jumps allowed for 7 frames after the last ground contact, and the roller
// ball's dead zone.
#include <gtest/gtest.h>

#include "bInput/input.h"
#include "bMaths/quat.h"
#include "feCore/CFCamera.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodePlayer1stPerson.h"
#include "frRuntime/CFWorldNodePlayer3rdPerson.h"
#include "frRuntime/CFWorldNodeRollerBall.h"
#include "qexp_DefaultVantorPlayer1stPerson.h"
#include "qexp_DefaultVantorPlayer3rdPerson.h"
#include "simobject_support.h"

namespace {

using namespace simtest;

// Gives the players a pad whose input the tests write directly. An entity class names the pad node
// by its CRC, the node holds a controller, and the controller reads this fixture's channel array
// through channelPtrs. A test sets a channel or stick value, calls Update and looks at the player.
class PlayerTest : public SimObjectTest {
 protected:
  void SetUp() override {
    SimObjectTest::SetUp();
    pad = Add(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
    pad->controller = new ("File", 0, 0x1001) CFController();
    for (int i = 0; i < kChannels; ++i) {
      memset(&channel[i], 0, sizeof channel[i]);
      // With a full scale of 100, a value of -100 is a stick pushed all the way.
      channel[i].maxValue = 100;
      channelPtrs[i] = &channel[i];
    }
    pad->controller->channels = channelPtrs;
    pad->controller->fNoofInputs = kChannels;
    // The stick's axes are indices into the channel table: channel 0 is its X and channel 1 its Y.
    pad->controller->rightStick.xAxis = 0;
    pad->controller->rightStick.yAxis = 1;
  }
  void TearDown() override {
    // The channels are the test's own.
    pad->controller->channels = nullptr;
    pad->controller->fNoofInputs = 0;
    SimObjectTest::TearDown();
  }
  // Without simulated the walker has no body, which is enough for the pitch. With it a box body is
  // made, and the test must have called Simulation() first so that there is one to join.
  CFWorldNodePlayer1stPerson* Walker(bool simulated) {
    CFWorldNodePlayer1stPerson* p = Add(new ("File", 0, 0x1001) CFWorldNodePlayer1stPerson(), "walker");
    p->InitNode();
    auto* ec = new ("File", 0, 0x1001) CIECDefaultVantorPlayer1stPerson();
    ec->controller.nodeCrc = pad->crc;
    // Channel 2 keeps the jump button apart from the right stick on channels 0 and 1.
    ec->jumpChannel = 2;
    ec->turnSpeed = 90;
    p->entityClass = ec;
    if (simulated) {
      p->transform->position[1] = p->nextTransform->position[1] = 0.6f;
      p->simObjectType = EFSIMOBJECT_BODY;
      p->simObjectEntityClass = Box(1, 1, 1);
      p->CreateBody();
      p->FixupBody();
    }
    return p;
  }
  static const int kChannels = 8;
  CFWorldNodeController* pad = nullptr;
  _TBIInputChannel channel[kChannels];
  _TBIInputChannel* channelPtrs[kChannels];
};

TEST_F(PlayerTest, ThePitchIsTakenFromTheScriptBelow88Point2DegreesAndNeverPasses90) {
  CFWorldNodePlayer1stPerson* p = Walker(false);
  // 1.5 radians is about 85.9 degrees, still under the 88.2 at which reading stops, so Update
  // takes both angles from the transform.
  bmVanillaEulerToQuatYXZ(p->transform->orientation, 1.5f, 0.25f, 0.0f);
  p->Update();
  EXPECT_NEAR(p->xAng, 1.5f, 1e-4f) << "re-read from the transform";
  EXPECT_NEAR(p->yAng, 0.25f, 1e-4f);
  p->xAng = 1.5393804f;  // 88.2 degrees
  // The transform now says 0.2, so a pitch read from it again would show at once; xAng has to keep
  // its own value.
  bmVanillaEulerToQuatYXZ(p->transform->orientation, 0.2f, 0.25f, 0.0f);
  p->Update();
  EXPECT_FLOAT_EQ(p->xAng, 1.5393804f) << "kept: not re-read from 88.2 degrees on";
  channel[1].value = -100;  // the right stick pushed fully
  // From 88.2 to 90 degrees only 1.8 remain, and 100 frames of full stick are far more than
  // enough. The limit is checked after every frame, so a single frame beyond it fails too.
  for (int i = 0; i < 100; ++i) {
    p->Update();
    ASSERT_LE(p->xAng, 1.5707964f);
  }
  EXPECT_FLOAT_EQ(p->xAng, 1.5707964f);
}

TEST_F(PlayerTest, AJumpIsPossibleFor7FramesAfterTheLastGroundContact) {
  CFWorldNodeSimulation* sim = Simulation();
  CECSimBodyPlane* floorClass = Plane();
  floorClass->moving = 0;
  Object("floor", floorClass, 0, 0, 0)->FixupBody();
  CFWorldNodePlayer1stPerson* p = Walker(true);
  struct Case {
    // Counts the updates since the last contact, with the one that presses the button included.
    // For 7 there are six plain updates and the seventh presses, which still jumps; for 8 the
    // seven plain ones have used the allowance up.
    int framesOff;
    bool jumps;
  } cases[] = {{1, true}, {7, true}, {8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesOff);
    const float start[4] = {0, 0.6f, 0, 1};
    // The walker is shared by the cases, so each one puts it back at the start with no speed.
    bBodySetPosition(p->body, start, EBBODYPOSREF_ORIGIN, 1);
    const float still[4] = {0, 0, 0, 1};
    bcBodySetVelocity(p->body, still, EBBODYSPACEREF_WORLD);
    // Half a second of simulation lets the walker settle and gives it a ground contact.
    Steps(sim, 30);
    ASSERT_NE(p->body->groundContact, nullptr);
    // With the button up, this update only refills onFloor to its full count.
    channel[2].edge = 0;
    p->Update();
    ASSERT_EQ(p->onFloor, FPLAYER_ONFLOOR_FRAMES);
    // Off the ground: lifted clear, no contact from now on.
    const float up[4] = {0, 40, 0, 1};
    bBodySetPosition(p->body, up, EBBODYPOSREF_ORIGIN, 1);
    // No simulation step follows the move, so the contacts with the floor are removed by hand;
    // otherwise the walker would still count as standing on it.
    bcSimulationRemoveBodyContacts(sim, p->body);
    for (int f = 1; f < c.framesOff; ++f) p->Update();
    EXPECT_FALSE(p->inJumpState);
    channel[2].edge = 2;
    p->Update();
    channel[2].edge = 0;
    EXPECT_EQ(p->inJumpState != 0, c.jumps);
    // The walker does not land between the cases, so the jump state is cleared here for the next
    // one.
    p->inJumpState = 0;
  }
}

TEST_F(PlayerTest, TheRollerBallPushesOnlyBeyondADeflectionOf0Point1) {
  Simulation();
  CFWorldNodeRollerBall* ball = Add(new ("File", 0, 0x1001) CFWorldNodeRollerBall(), "ball");
  ball->InitNode();
  // There is no floor in this test, so the ball hangs free and nothing but Update acts on it.
  ball->transform->position[1] = ball->nextTransform->position[1] = 10;
  auto* ec = new ("File", 0, 0x1001) CIECFuseRollerBall();
  ec->controller.nodeCrc = pad->crc;
  ec->thrust = 50;
  ball->entityClass = ec;
  ball->simObjectType = EFSIMOBJECT_BODY;
  ball->simObjectEntityClass = new ("File", 0, 0x1001) CIECSimBodySphere();
  ball->CreateBody();
  ball->FixupBody();
  ASSERT_NE(ball->simulationNode, nullptr);
  CFCamera* camera = new ("File", 0, 0x1001) CFCamera("CFCamera", 0);
  CFTransform view(0);
  camera->transform = &view;
  CFCamera* saved = fCurrentCamera;
  fCurrentCamera = camera;
  // A value of exactly 0.1 still lies in the dead zone and 0.11 is outside it. The 0 after a push
  // shows that no thrust is carried over.
  struct Case {
    float value;
    bool pushed;
  } cases[] = {{0.1f, false}, {0.11f, true}, {0.0f, false}, {1.0f, true}};
  for (const Case& c : cases) {
    // The force is cleared first, so what is read below was added by this one Update.
    memset(ball->body->force, 0, sizeof(TBVector));
    pad->controller->leftStick.value = c.value;
    ball->Update();
    // Only the horizontal part counts, and squared, so the direction of the push does not matter.
    const float f2 = ball->body->force[0] * ball->body->force[0] + ball->body->force[2] * ball->body->force[2];
    EXPECT_EQ(f2 > 0.0f, c.pushed) << c.value;
  }
  fCurrentCamera = saved;
  // The transform is a local, so the camera gives it up before it is deleted.
  camera->transform = nullptr;
  delete camera;
}

}  // namespace

namespace {

// The three weights add up to 1 and change linearly between idle at 0, walk at 0.5 and run at 1. A
// speed of 0.75 lies halfway from walk to run: (0.75 - 0.5) / 0.5 = 0.5 each, and no idle.
TEST(Player3rdPersonBlends, TheStickSpeedSharesOutIdleWalkAndRun) {
  struct Case {
    float s, idle, walk, run;
  } cases[] = {{0.75f, 0, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f, 0}, {0, 1, 0, 0}, {0.5f, 0, 1, 0}, {1, 0, 0, 1}};
  for (const Case& c : cases) {
    float idle, walk, run;
    frPlayer3rdPersonBlends(c.s, &idle, &walk, &run);
    EXPECT_FLOAT_EQ(idle, c.idle) << c.s;
    EXPECT_FLOAT_EQ(walk, c.walk) << c.s;
    EXPECT_FLOAT_EQ(run, c.run) << c.s;
  }
}

class Player3rdPersonTest : public PlayerTest {};

TEST_F(Player3rdPersonTest, TheButtonOfChannel7JumpsFromTheGroundOnly) {
  CFWorldNodeSimulation* sim = Simulation();
  CECSimBodyPlane* floorClass = Plane();
  floorClass->moving = 0;
  Object("floor", floorClass, 0, 0, 0)->FixupBody();
  CFWorldNodePlayer3rdPerson* p = Add(new ("File", 0, 0x1001) CFWorldNodePlayer3rdPerson(), "hero");
  p->InitNode();
  p->transform->position[1] = p->nextTransform->position[1] = 1.1f;
  auto* ec = new ("File", 0, 0x1001) CIECDefaultVantorPlayer3rdPerson();
  ec->controller.nodeCrc = pad->crc;
  p->entityClass = ec;
  p->simObjectType = EFSIMOBJECT_BODY;
  p->simObjectEntityClass = Box(1, 2, 1);
  p->CreateBody();
  p->FixupBody();
  // The animation tree stands in for the actor's: the update runs once it exists.
  int tree = 0;
  // This is the address of an int, so it may only be tested for null and must not be followed.
  p->move = reinterpret_cast<_TBAnimTreeNode*>(&tree);
  Steps(sim, 30);
  // PostSimulation runs once per display frame, so the frame counter is moved on before the call
  // that brings the ground contact to the character.
  NextFrame();
  p->PostSimulation();
  ASSERT_NE(p->character->groundContactBody, nullptr);
  struct Case {
    const char* name;
    // These three are written straight into the pad and the character. A jump needs the press and
    // the ground, and no jump already under way.
    bool pressed, onGround, jumping;
    bool jumps;
  } cases[] = {
      {"not pressed", false, true, false, false},
      {"pressed on the ground", true, true, false, true},
      {"pressed while jumping", true, true, true, false},
      {"pressed in the air", true, false, false, false},
  };
  // Kept here because the cases overwrite the character's pointer, with null for the one in the
  // air.
  _TBBody* ground = p->character->groundContactBody;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float still[4] = {0, 0, 0, 1};
    // The speed is reset and no simulation step runs, so the vertical velocity read below is the
    // jump's alone.
    bcBodySetVelocity(p->body, still, EBBODYSPACEREF_WORLD);
    p->character->groundContactBody = c.onGround ? ground : nullptr;
    p->character->characterFlags.jumping = c.jumping ? 1 : 0;
    channel[7].edge = c.pressed ? 2 : 0;
    p->Update();
    EXPECT_FLOAT_EQ(p->body->velocity[1], c.jumps ? 500.0f : 0.0f);
    if (c.jumps) {
      EXPECT_TRUE(p->character->characterFlags.jumping);
    }
  }
  channel[7].edge = 0;
  // The false tree is taken away again before the tear-down gets to the node.
  p->move = nullptr;
}

TEST_F(Player3rdPersonTest, ItIsACharacterFromTheStartAndItsBodyTakesTheCharacterCallback) {
  CFWorldNodePlayer3rdPerson* p = Add(new ("File", 0, 0x1001) CFWorldNodePlayer3rdPerson(), "hero");
  // The character exists as soon as the node does, before InitNode and before there is a body.
  ASSERT_NE(p->character, nullptr);
  EXPECT_TRUE(p->character->characterFlags.preventBouncing);
  EXPECT_TRUE(p->character->characterFlags.adjustForMovingPlatforms);
  EXPECT_TRUE(p->character->characterFlags.ignoreVerticalInput);
  p->InitNode();
  p->simObjectType = EFSIMOBJECT_BODY;
  p->simObjectEntityClass = Box(1, 2, 1);
  p->CreateBody();
  ASSERT_NE(p->body, nullptr);
  EXPECT_EQ(p->body->contactCallback, Character_ContactCallback);
}

}  // namespace
