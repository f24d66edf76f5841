// The background character: the greeting at the 250-unit line and its re-arming, a route that does
// not resolve acting as none, patrolling from the route's start, the turn before a greeting, the
// interaction action with and without an object, and the locked state system.
#include <math.h>

#include "Game/UtilMaths.h"
#include "LevelObjects/CPropNPCExtra.h"
#include "qexp_NPCInteraction.h"
#include "spline_support.h"

namespace {

using namespace splinetest;

class NPCExtra : public SplineTest {
 protected:
  /// A character at the origin facing -z (its orientation the identity), with the patrol settings given, fixed up and its first
  /// state taken.
  CPropNPCExtra* NewNPC(EPSENPCPatrolTypes style, CFWorldNode* route) {
    CPropNPCExtra* npc = AddBare(new ("File", 0, 0x1001) CPropNPCExtra(), "npc");
    info = new ("File", 0, 0x1001) CIECNPCExtra();
    info->patrolStyle = style;
    info->patrolVelocity = 2.0f;
    if (route) info->patrolSpline.nodeCrc = route->crc, info->patrolSpline.nodePtr = route;
    npc->entityClass = info;
    Place(npc, 0.0f, 0.0f, 0.0f);
    npc->nodeFlags.enabled = 1;
    FixUp(npc);
    npc->PostUpdate();
    return npc;
  }
  void Frames(CPropNPCExtra* npc, int n) {
    for (int i = 0; i < n; ++i) npc->Update(), npc->PostUpdate();
  }
  static const Util_CState* State(CPropNPCExtra* npc) { return npc->m_xStateSystem.m_currentState; }
  /// The yaw the character faces (its forward axis).
  static float Heading(CPropNPCExtra* npc) { return QuatYAngle(npc->nextTransform->orientation); }
  /// The size of the turn between two headings, the short way.
  static float Turn(float a, float b) { return fabsf(remainderf(a - b, 6.2831853f)); }
  CIECNPCExtra* info = nullptr;
};

TEST_F(NPCExtra, GreetsAtExactly250UnitsAndReArmsOnceThePlayerLeaves) {
  CPropNPCExtra* npc = NewNPC(EPSENPC_PATROL_TYPES_NONE, nullptr);
  ASSERT_EQ(State(npc), &npc->m_xStates.xIdle) << "without a route it idles";
  Place(player, 0.0f, 0.0f, -250.01f);
  Frames(npc, 1);
  EXPECT_EQ(npc->m_boStoppedToGreet, 0) << "just beyond the line";
  Place(player, 0.0f, 0.0f, -250.0f);
  Frames(npc, 1);
  EXPECT_EQ(npc->m_boStoppedToGreet, 1);
  EXPECT_EQ(State(npc), &npc->m_xStates.xGreet);
  EXPECT_EQ(npc->m_xStates.xGreet.m_boTurnToGreet, 1);
  EXPECT_FLOAT_EQ(npc->m_xStates.xGreet.m_vGreetLocation[2], -250.0f);
  // The player ahead needs no turn: the greeting plays and, with nothing playing it, Idle follows.
  Frames(npc, 3);
  EXPECT_EQ(State(npc), &npc->m_xStates.xIdle);
  EXPECT_EQ(npc->ShouldNPCEnterIdle(), 1) << "while the greeted player stays near";
  Frames(npc, 5);
  EXPECT_EQ(State(npc), &npc->m_xStates.xIdle) << "no second greeting while the player stays";
  Place(player, 0.0f, 0.0f, -251.0f);
  Frames(npc, 1);
  EXPECT_EQ(npc->m_boStoppedToGreet, 0) << "leaving re-arms it";
  Place(player, 0.0f, 0.0f, -200.0f);
  Frames(npc, 1);
  EXPECT_EQ(State(npc), &npc->m_xStates.xGreet);
}

TEST_F(NPCExtra, TurnsToThePlayerAtTheFixedRateBeforeGreeting) {
  CPropNPCExtra* npc = NewNPC(EPSENPC_PATROL_TYPES_NONE, nullptr);
  const float start = Heading(npc);
  Place(player, 0.0f, 0.0f, 200.0f);  // behind it: half a turn
  Frames(npc, 2);
  ASSERT_EQ(State(npc), &npc->m_xStates.xGreet);
  // 0.1 radians a sixtieth, 1.2 sixtieths a frame.
  EXPECT_NEAR(Turn(Heading(npc), start), 0.12f, 0.002f);
  int frames = 0;
  while (npc->m_xStates.xGreet.m_boTurnToGreet && frames < 100) Frames(npc, 1), ++frames;
  EXPECT_NEAR(frames, 3.14159f / 0.12f, 2.0f);
  EXPECT_NEAR(Turn(Heading(npc), start), 3.14159f, 0.02f);
}

TEST_F(NPCExtra, ARouteThatDoesNotResolveActsAsNone) {
  const struct {
    const char* name;
    EPSENPCPatrolTypes style;
    bool route;
  } rows[] = {
      {"spline style, no node", EPSENPC_PATROL_TYPES_SPLINE, false},
      {"spline style, a node that is no spline manager", EPSENPC_PATROL_TYPES_SPLINE, true},
      {"random style", EPSENPC_PATROL_TYPES_RANDOM, false},
  };
  for (const auto& r : rows) {
    CFWorldNode* other = r.route ? Prop<CPropBase>("not a route") : nullptr;
    CPropNPCExtra* npc = NewNPC(r.style, other);
    EXPECT_EQ(npc->m_ePatrolType, EPSENPC_PATROL_TYPES_NONE) << r.name;
    EXPECT_EQ(npc->m_pxSplineManager, nullptr) << r.name;
    EXPECT_EQ(State(npc), &npc->m_xStates.xIdle) << r.name;
    const float idle = npc->m_xStates.xIdle.m_fIdleTime;
    EXPECT_GE(idle, 2.0f);
    EXPECT_LE(idle, 6.0f);
    Place(player, 0.0f, 0.0f, 5000.0f);
    Frames(npc, 400);
    EXPECT_EQ(State(npc), &npc->m_xStates.xIdle) << r.name << ": idles for ever";
    EXPECT_FLOAT_EQ(npc->m_xStates.xIdle.m_fIdleTime, idle) << r.name << ": no decisions without a route";
  }
}

TEST_F(NPCExtra, APatrollingCharacterStartsAtItsRouteAndWalksIt) {
  CSplineManager* route = NewManager("route", {{100.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 1000.0f}});
  FixUp(route);
  Place(player, 0.0f, 0.0f, 5000.0f);
  CPropNPCExtra* npc = NewNPC(EPSENPC_PATROL_TYPES_SPLINE, route);
  EXPECT_EQ(npc->m_ePatrolType, EPSENPC_PATROL_TYPES_SPLINE);
  EXPECT_EQ(State(npc), &npc->m_xStates.xSplinePatrol);
  EXPECT_FLOAT_EQ(route->m_fSpeed, 120.0f) << "the patrol velocity a sixtieth, as units a second";
  EXPECT_NEAR(npc->nextTransform->position[0], 100.0f, 0.01f) << "teleported to the route's start";
  EXPECT_NEAR(npc->nextTransform->position[2], 0.0f, 0.01f);
  ASSERT_NE(npc->character, nullptr) << "a physics character";
  // The route runs ahead and the character follows it through its velocity.
  for (int i = 0; i < 10; ++i) route->Update(), Frames(npc, 1);
  EXPECT_GT(npc->movingTransform->velocityPer60th[2], 0.0f);
  EXPECT_FLOAT_EQ(npc->character->originalInputVelocity[2], npc->movingTransform->velocityPer60th[2] * 60.0f);
  // A greeting stops the route; its end leads back to Idle, from which the route resumes.
  Place(player, 100.0f, 0.0f, 100.0f);
  Frames(npc, 2);
  EXPECT_EQ(State(npc), &npc->m_xStates.xGreet);
  EXPECT_EQ(route->nodeFlags.enabled, 0u) << "the route waits";
}

TEST_F(NPCExtra, TheInteractionActionTurnsToAnObjectOrPlaysAtOnce) {
  CPropNPCExtra* npc = NewNPC(EPSENPC_PATROL_TYPES_NONE, nullptr);
  Place(player, 0.0f, 0.0f, 5000.0f);
  CPropBase* barrel = Prop<CPropBase>("barrel");
  Place(barrel, 0.0f, 0.0f, 100.0f);  // behind it
  CFNPCInteraction block;
  block.npc.nodePtr = npc;
  block.npcAnim.attributeCRC = 0x1234u;
  block.objectAnim.attributeCRC = 0x5678u;

  block.object.nodePtr = nullptr;
  NPCInteraction(&block);
  Frames(npc, 1);
  ASSERT_EQ(State(npc), &npc->m_xStates.xInteract);
  EXPECT_EQ(npc->m_xStates.xInteract.m_boTurnToInteract, 0) << "no object: no turn";
  EXPECT_EQ(npc->m_xStates.xInteract.m_unNPCInteractAnimCRC, 0x1234u);
  const float heading = Heading(npc);
  Frames(npc, 2);
  EXPECT_EQ(State(npc), &npc->m_xStates.xIdle) << "the animation over, it idles";
  EXPECT_FLOAT_EQ(Heading(npc), heading);

  block.object.nodePtr = barrel;
  NPCInteraction(&block);
  Frames(npc, 1);
  ASSERT_EQ(State(npc), &npc->m_xStates.xInteract);
  EXPECT_EQ(npc->m_xStates.xInteract.m_boTurnToInteract, 1);
  EXPECT_EQ(npc->m_xStates.xInteract.m_pxInteractNode, barrel);
  Frames(npc, 5);
  EXPECT_EQ(State(npc), &npc->m_xStates.xInteract) << "still turning";
  EXPECT_NE(Heading(npc), heading);

  block.npc.nodePtr = barrel;  // not a background character
  NPCInteraction(&block);
}

TEST_F(NPCExtra, ALockedStateSystemRefusesEveryChange) {
  CPropNPCExtra* npc = NewNPC(EPSENPC_PATROL_TYPES_NONE, nullptr);
  npc->m_xStateSystem.m_boLockState = 1;
  Place(player, 0.0f, 0.0f, 10.0f);
  Frames(npc, 2);
  EXPECT_EQ(State(npc), &npc->m_xStates.xIdle);
  EXPECT_EQ(npc->m_boStoppedToGreet, 1) << "the greeting was asked for";
  EXPECT_EQ(npc->GetType(), EPROPBASE_NPC);
}

}  // namespace
