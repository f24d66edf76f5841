// A world whose script drives itself: built by the writers with two rooms joined by a closed portal, a
// spline through the portal and a cart whose action list carries it along the spline every frame (into
// the second room) and opens the portal after a delay. It loads through the world's own update and then runs frame by frame, the same in
// both forms of the script. The sample disc's scripted world does the same with figures on it.
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "load_support.h"
#include "sampleWorldWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterNodes.h"

using namespace worldtest;

namespace {

uint32_t Crc(const char* name) { return bkStringLwrCRC(name, 0); }

/// An entry that runs after delay frames, then (with repeat) again every frame.
qftools::WsActionEntry Every(const char* action, int delayFrames, bool repeat) {
  qftools::WsActionEntry e(action);
  e.useDelayInFrames = 1;
  e.delay = delayFrames;
  e.useRepeatDelayInFrames = 1;
  e.repeatDelay = 0;
  e.repeatUntilFinished = repeat ? 1 : 0;
  return e;
}

qftools::WsWorld CartWorld() {
  qftools::WsWorld w;
  qftools::WsSector main;
  main.name = "World";
  qftools::WsNode hall, gallery, door, track, cart;
  hall.keyword = gallery.keyword = "room";
  hall.name = "Hall";
  gallery.name = "Gallery";
  qftools::RoomRecordDesc hallRoom, galleryRoom;
  hallRoom.portals = galleryRoom.portals = {Crc("Door")};
  qftools::WriteRoomRecord(hall.kindData, hallRoom);
  qftools::WriteRoomRecord(gallery.kindData, galleryRoom);
  door.keyword = "portal";
  door.name = "Door";
  door.record.placement.position[2] = 15.0f;
  qftools::PortalRecordDesc closed;
  closed.transparentFromFront = closed.transparentFromRear = 0;
  closed.roomInFrontCRC = Crc("Hall");
  closed.roomBehindCRC = Crc("Gallery");
  qftools::WritePortalRecord(door.kindData, closed);
  track.keyword = "spline";
  track.name = "Track";
  track.record.isStatic = 0;
  track.record.timerActive = 1;
  qftools::WriteSplineRecord(track.kindData, qftools::WsStraightSpline({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}}));
  cart.keyword = "refpoint";
  cart.name = "Cart";
  cart.record.isStatic = 0;
  cart.record.portalTests = 1;
  cart.record.actionListEnabled = 1;
  // One unit along the track for every sixtieth of a second on the track's timer.
  qftools::WsActionList actions = {
      Every("faFollowSpline", 0, true)
          .Set("spline", {(double)Crc("Track")})
          .Set("node", {(double)Crc("Cart")})
          .Set("evalMode", {0})
          .Set("loopMode", {1})
          .Set("trackingSpeed", {3600}),
      Every("faMakePortalTransparent", 10, false).Set("portalName", {(double)Crc("Door")}).Set("transparent", {1}),
  };
  cart.record.actionCount = (int)actions.size();
  qftools::WriteActionList(cart.record.actions, actions);
  hall.children = {cart};
  main.nodes = {hall, gallery, door, track};
  w.sectors = {main};
  return w;
}

/// The cart's world with a gate across the track in the gallery (a trigger plane at z 20, its front the
/// side beyond it), a hidden lamp, and a condition that, when the cart comes through the gate from its
/// back, shows the lamp and adds 3 to its counter.
qftools::WsWorld GateWorld() {
  qftools::WsWorld w = CartWorld();
  qftools::WsNode gate, lamp, onGate;
  gate.keyword = "trigger_plane";
  gate.name = "Gate";
  gate.record.placement.position[2] = 20.0f;
  qftools::WriteTriggerPlaneRecord(gate.kindData, 4.0f, 4.0f, 1);  // across x and y
  lamp.keyword = "refpoint";
  lamp.name = "Lamp";
  lamp.record.visible = 0;
  onGate.keyword = "condition";
  onGate.name = "OnGate";
  qftools::ConditionRecordDesc condition;
  qftools::WsOperand crossed = qftools::WsCondition("ffCrossedTriggerPlane");
  crossed.values["node"].numbers = {(double)Crc("Cart")};
  crossed.values["plane"].numbers = {(double)Crc("Gate")};
  crossed.values["crossing"].numbers = {1};  // from the back: coming out in front
  crossed.values["infinite"].numbers = {0};
  crossed.values["temp"].numbers = {-1};     // no side seen yet
  condition.expression.operands = {crossed};
  condition.thenActions = {
      qftools::WsActionEntry("faShowNode").Set("nodeName", {(double)Crc("Lamp")}).Set("visible", {1}),
      qftools::WsActionEntry("faIncrementNodeCounter").Set("node", {(double)Crc("Lamp")}).Set("increment", {3}),
  };
  qftools::WriteConditionRecord(onGate.kindData, condition);
  for (const qftools::WsNode& n : {gate, lamp, onGate}) w.sectors[0].nodes.push_back(n);
  return w;
}

class ScriptedWorld : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    savedDelta = CFSystem::deltaTSeconds;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
  }
  void TearDown() override {
    CFSystem::deltaTSeconds = savedDelta;
    LoadTest::TearDown();
  }
  CFWorldNode* Find(const char* name) { return world->FindNodeByCrc(Crc(name), nullptr, 1); }
  float savedDelta = 0.0f;
};

}  // namespace

TEST_F(ScriptedWorld, TheCartRidesTheTrackAndThePortalOpensOnCue) {
  std::vector<float> ride[2];
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    NewWorld(CartWorld(), binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    CFWorldNode* cart = Find("Cart");
    CFWorldNodeSpline* track = dynamic_cast<CFWorldNodeSpline*>(Find("Track"));
    CFWorldNodePortal* door = dynamic_cast<CFWorldNodePortal*>(Find("Door"));
    ASSERT_TRUE(cart && track && door && cart->nextTransform);
    ASSERT_EQ(cart->room, dynamic_cast<CFWorldNodeRoom*>(Find("Hall")));
    EXPECT_EQ(door->portalFlags.transparentFromFront, 0u);
    const float startTimer = track->nodeTimer;

    float last = -1.0f;
    for (int frame = 0; frame < 45; ++frame) {
      world->Update();
      const float x = cart->nextTransform->position[2];
      ride[binary].push_back(x);
      EXPECT_GE(x, last) << "frame " << frame;
      last = x;
      // The cart is where the track's timer says, give or take the frame the two update in.
      const float along = (track->nodeTimer - startTimer) * 60.0f;
      if (along < 29.0f) {
        EXPECT_NEAR(x, along, 1.01f) << "frame " << frame;
      }
      if (frame == 5) {
        EXPECT_EQ(door->portalFlags.transparentFromFront, 0u) << "not yet";
      }
    }
    EXPECT_NEAR(last, 30.0f, 1e-4f) << "held at the end of the track";
    EXPECT_EQ(cart->room, dynamic_cast<CFWorldNodeRoom*>(Find("Gallery"))) << "through the door into the gallery";
    EXPECT_EQ(door->portalFlags.transparentFromFront, 1u);
    EXPECT_EQ(door->portalFlags.transparentFromRear, 1u);
  }
  EXPECT_EQ(ride[0], ride[1]) << "both forms of the script ride the same";
}

TEST_F(ScriptedWorld, TheCartThroughTheGateFiresTheConditionOnce) {
  std::vector<int> shownAt;
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    NewWorld(GateWorld(), binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    CFWorldNode* cart = Find("Cart");
    CFWorldNode* lamp = Find("Lamp");
    ASSERT_TRUE(cart && lamp && cart->transform && Find("OnGate") && Find("Gate"));
    EXPECT_EQ(lamp->nodeFlags.visible, 0u);
    int shown = -1;
    for (int frame = 0; frame < 45; ++frame) {
      const float before = cart->transform->position[2];
      world->Update();
      if (shown < 0 && lamp->nodeFlags.visible) {
        shown = frame;
        // The condition fires in the frame it first sees the cart beyond the gate (the node's placement
        // may reach it a frame before the conditions run).
        EXPECT_NEAR(before, 20.0f, 1.01f);
        EXPECT_GT(cart->transform->position[2], 20.0f);
      }
      if (shown < 0) {
        EXPECT_EQ(lamp->nodeCounter, 0) << "frame " << frame;
      }
    }
    ASSERT_GE(shown, 0) << "the lamp came on";
    EXPECT_GT(shown, 10) << "not before the cart reached the gate";
    EXPECT_EQ(lamp->nodeFlags.visible, 1u);
    EXPECT_EQ(lamp->nodeCounter, 3) << "fired once, though the cart stays past the gate";
    shownAt.push_back(shown);
  }
  EXPECT_EQ(shownAt[0], shownAt[1]) << "both forms of the script fire on the same frame";
}

TEST_F(ScriptedWorld, TheSampleDiscsScriptedWorldShowsTheMarkerAndSetsItsCounterOnCrossing) {
  NewWorld(qftools::SampleScriptedWorld(), true);
  Load();
  ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
  EXPECT_EQ(world->noofSectors, 3);
  CFWorldNode* marker = Find("Marker");
  CFWorldNodeProp* walker = dynamic_cast<CFWorldNodeProp*>(Find("Walker"));
  ASSERT_TRUE(marker && walker && walker->actorResource && walker->actorResource->actorFlags.isAnimActor);
  CFAnimatingActorResource* actor = static_cast<CFAnimatingActorResource*>(walker->actorResource);
  EXPECT_EQ(actor->defaultAnimCRC, bkStringCRC("walk", 0));
  EXPECT_EQ(marker->nodeFlags.visible, 0u);
  int shown = -1;
  for (int frame = 0; frame < 45 && shown < 0; ++frame) {
    world->Update();
    if (marker->nodeFlags.visible) shown = frame;
  }
  ASSERT_GT(shown, 10) << "shown once the cart reached the gate";
  EXPECT_EQ(marker->nodeCounter, 7);
  // The wave the then-list starts needs the loaded actor: the executable's frames show it.
}
