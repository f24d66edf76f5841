// Rooms and portals: their records, the fade with distance, the fade quads of copies, the crossing
// tests of movers and the required sectors.
#include "bMaths/matrix.h"
#include "feCore/CFCamera.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/FunctionAction.h"
#include "kind_support.h"
#include "load_support.h"

using qftools::PortalRecordDesc;
using qftools::RoomRecordDesc;
using qftools::WorldScript;
using namespace worldtest;

namespace {

class RoomTest : public KindTest {
 protected:
  // Makes the room, adds it to the world and parses it. The status is left unchecked, because some
  // tests expect the parse to fail.
  CFWorldNodeRoom* ParseRoom(const RoomRecordDesc& d, const char* name, bool binary = false) {
    WorldScript data;
    qftools::WriteRoomRecord(data, d);
    CFWorldNodeRoom* room = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), name);
    ParseKind(room, data, binary);
    return room;
  }
  // The last argument is the node record in front of the portal's own data; the teleport test uses
  // it to place a portal elsewhere.
  CFWorldNodePortal* ParsePortal(const PortalRecordDesc& d, const char* name, bool binary = false,
                                 const qftools::NodeRecordDesc& record = {}) {
    WorldScript data;
    qftools::WritePortalRecord(data, d);
    CFWorldNodePortal* portal = Add(new ("File", 0, 0x1001) CFWorldNodePortal(), name);
    ParseKind(portal, data, binary, record);
    return portal;
  }
};

// Records name other nodes by this key. It is taken of the lower-case name, so World and world are
// the same.
uint32_t Crc(const char* name) { return bkStringLwrCRC(name, 0); }

}  // namespace

TEST_F(RoomTest, RoomRecordInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    RoomRecordDesc d;
    // Each component gets a different value, so a mix-up of the order would show.
    d.ambient[0] = 10, d.ambient[1] = 20, d.ambient[2] = 30;
    d.localAmbient = 1;
    d.fog[2] = 99;
    d.fogNear = 5, d.fogFar = 50, d.fogFade = 2;
    d.localFog = 1;
    d.clear[3] = 127;
    // The portal does not exist yet. The record holds only its key, and the pointer is filled in
    // by PostLoadFixup.
    d.portals = {Crc("door")};
    d.sectors = {Crc("World")};
    CFWorldNodeRoom* room = ParseRoom(d, binary ? "hallb" : "hall", binary);
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_PARSING);
    EXPECT_EQ(room->ambientLightColour[1], 20);
    EXPECT_TRUE(room->roomFlags.localAmbient);
    // The record gives fog distances and local fog, but these alone do not switch the fog on.
    EXPECT_FALSE(room->roomFlags.fogEnabled);
    EXPECT_TRUE(room->roomFlags.localFog);
    EXPECT_EQ(room->fogColour[2], 99);
    EXPECT_FLOAT_EQ(room->fogFarDist, 50.0f);
    EXPECT_EQ(room->clearColour[3], 127);
    EXPECT_EQ(room->noofPortals, 1);
    EXPECT_FALSE(room->pollFlags.testVisibility) << "a room is never culled itself";
    EXPECT_TRUE(room->pollFlags.visibleThisFrame);
    EXPECT_EQ(room->enterActions, nullptr);

    PortalRecordDesc p;
    p.roomInFrontCRC = Crc(binary ? "hallb" : "hall");
    CFWorldNodePortal* door = ParsePortal(p, "door", binary);
    // Room and portal name each other, so the links can be made only when both have been parsed
    // and added.
    room->PostLoadFixup(world, 0);
    door->PostLoadFixup(world, 0);
    EXPECT_EQ(room->portal[0], door);
    // The slot stays in the list with a null pointer, so code that walks the needed sectors has to
    // expect one.
    EXPECT_EQ(room->sectorsNeeded[0], nullptr) << "a name that is no sector of the world leaves no link";
    EXPECT_EQ(door->roomInFront, room);
    EXPECT_EQ(door->roomBehind, nullptr);
    EXPECT_TRUE(world->worldFlags.usingPortalVisibility);
    EXPECT_TRUE(world->worldFlags.testPortalCrossing);
    door->Delete();
    room->Delete();
  }
}

TEST_F(RoomTest, OversizedRoomRecordsFailTheLoad) {
  for (bool binary : {false, true}) {
    RoomRecordDesc portals;
    for (int i = 0; i < 17; ++i) portals.portals.push_back(0x1000u + (uint32_t)i);
    RoomRecordDesc sectors;
    for (int i = 0; i < 9; ++i) sectors.sectors.push_back(0x2000u + (uint32_t)i);
    RoomRecordDesc negative;
    // A negative count would pass a check of the upper limit alone.
    negative.portalCount = -1;
    for (const RoomRecordDesc* d : {&portals, &sectors, &negative}) {
      testing::internal::CaptureStderr();
      CFWorldNodeRoom* room = ParseRoom(*d, "big", binary);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      // Even a failed load must leave counts that fit the room's arrays, since the room still goes
      // through Delete.
      EXPECT_LE(room->noofPortals, FROOM_MAX_PORTALS);
      EXPECT_LE(room->noofSectorsNeeded, FROOM_MAX_SECTORS_NEEDED);
      room->Delete();
    }
  }
}

TEST_F(RoomTest, PortalRecordFlagsAndDistances) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    PortalRecordDesc d;
    d.transparentFromRear = 0;
    d.passableFromFront = 0;
    // The record states this as a negative and the portal keeps it as a positive, so a 1 here must
    // leave canSeePortalsBehind off. The other direction is not set and stays on.
    d.cantSeeBehind = 1;
    d.eitherSideCantSee = 1;
    d.fadeStart = 5;  // and no maximum: the maximum becomes the fade start
    d.fadeColour[0] = 200, d.fadeColour[1] = 100, d.fadeColour[2] = 50;
    CFWorldNodePortal* p = ParsePortal(d, "gate", binary);
    EXPECT_TRUE(p->portalFlags.transparentFromFront);
    EXPECT_FALSE(p->portalFlags.transparentFromRear);
    EXPECT_FALSE(p->portalFlags.passableFromFront);
    EXPECT_TRUE(p->portalFlags.passableFromRear);
    EXPECT_FALSE(p->portalFlags.canSeePortalsBehind);
    EXPECT_TRUE(p->portalFlags.canSeePortalsInFront);
    EXPECT_TRUE(p->portalFlags.eitherSideCantSee);
    EXPECT_TRUE(p->portalFlags.setClipRectangle);
    EXPECT_TRUE(p->portalFlags.validNormal);
    EXPECT_TRUE(p->portalFlags.fadesToColour);
    EXPECT_TRUE(p->portalFlags.hasMaxViewDistance);
    EXPECT_FLOAT_EQ(p->maxVisibleDistance, 5.0f);
    // The fade follows the camera, so a portal with a view distance has to be updated.
    EXPECT_TRUE(p->pollFlags.update);
    ASSERT_NE(p->renderVerts, nullptr);
    EXPECT_EQ(p->renderVerts[0].rgba[0], 200);
    EXPECT_EQ(p->renderVerts[2].rgba[2], 50);
    // The quad begins fully transparent. Only Update raises the alpha, from the distance to the
    // camera.
    EXPECT_EQ(p->renderVerts[1].rgba[3], 0);
    // The XY plane's normal is -z; corners 0, 1, 2, 3 are (uMin, vMin), (uMin, vMax), (uMax, vMax), (uMax, vMin).
    EXPECT_FLOAT_EQ(p->normal[2], -1.0f);
    // Corner 1 is (uMin, vMax), here (-1, 1), as the visibility rectangle reaches from -1 to 1.
    // Vertex 2 of the strip is corner 3, which is (1, -1). In this order the two triangles of the
    // strip cover the whole rectangle.
    EXPECT_FLOAT_EQ(p->worldCorners[1][0], -1.0f);
    EXPECT_FLOAT_EQ(p->worldCorners[1][1], 1.0f);
    EXPECT_FLOAT_EQ(p->renderVerts[2].x, 1.0f) << "the strip runs 0, 1, 3, 2";
    EXPECT_FLOAT_EQ(p->renderVerts[2].y, -1.0f);
    p->Delete();
  }
}

TEST_F(RoomTest, FadeLevelsWithCameraDistance) {
  PortalRecordDesc d;
  d.maxDistance = 20;
  d.fadeStart = 10;
  d.fadeColour[0] = 127;
  CFWorldNodePortal* p = ParsePortal(d, "far");
  CFCamera camera("CFCamera", 0);
  CFTransform* t = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  camera.SetTransform(t);
  // The camera holds its own reference after SetTransform, so the one from the creation is given
  // up here and the transform goes with the camera.
  t->Release(EFREFTYPE_HARD);
  fCurrentCamera = &camera;
  // The four render bits of the poll flags. Masking with all of them also catches a bit left on
  // from the step before.
  const unsigned int kRender = FFLAGBIT(3) | FFLAGBIT(4) | FFLAGBIT(5) | FFLAGBIT(6);
  // The steps run in order on one portal, so they also test the way back. Between 10 and 20 the
  // level rises from 0 to 127: at 15 it is 0.5 * 127 = 63.5, cut to 63. From 20 on the portal
  // counts as too far.
  const struct {
    float distance;
    int level;
    bool tooFar;
    unsigned int render;
  } steps[] = {
      {15, 63, false, FFLAGBIT(5)},   // fading: the translucent quad in the foreground
      {25, 127, true, FFLAGBIT(4)},   // beyond: the opaque quad in the midground
      {20, 127, true, FFLAGBIT(4)},
      {5, 0, false, 0},               // near: no quad
      {10, 0, false, 0},
      {30, 127, true, FFLAGBIT(4)},   // far again: the opaque quad again
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.distance);
    // The portal stands at the origin, so the camera's z is its distance.
    camera.transform->position[2] = s.distance;
    p->Update();
    EXPECT_EQ(p->FadeLevel(), s.level);
    EXPECT_EQ((bool)p->portalFlags.tooFarFromCamera, s.tooFar);
    EXPECT_EQ(p->pollFlags.allFlags & kRender, s.render);
    // At level 0 no quad is drawn, so its alpha does not matter and is not checked.
    if (s.level) {
      EXPECT_EQ(p->renderVerts[3].rgba[3], s.level);
    }
  }
  // The camera is a local of this test, so the global pointer must not outlive it.
  fCurrentCamera = nullptr;

  // A copy has its own quad; the source's quad and level stay.
  CFWorldNode* copy = p->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_copy", 0, 0);
  CFWorldNodePortal* c = dynamic_cast<CFWorldNodePortal*>(copy);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->renderVerts, nullptr);
  EXPECT_NE(c->renderVerts, p->renderVerts);
  // The source stands at 127 after the last step, but the copy starts transparent and works out
  // its own level. The colour, 127 in red, is taken over.
  EXPECT_EQ(c->renderVerts[0].rgba[3], 0);
  EXPECT_EQ(c->renderVerts[0].rgba[0], 127);
  EXPECT_EQ(p->renderVerts[0].rgba[3], 127);
  EXPECT_EQ(p->FadeLevel(), 127);
  copy->Delete();
  p->Delete();

  // Without a maximum distance the portal stops updating.
  CFWorldNodePortal* plain = ParsePortal(PortalRecordDesc(), "plain");
  EXPECT_FALSE(plain->pollFlags.update);
  // Switched on by hand to show that Update itself turns it off again when there is no distance to
  // follow.
  plain->pollFlags.update = 1;
  plain->Update();
  EXPECT_FALSE(plain->pollFlags.update);
  plain->Delete();
}

TEST_F(RoomTest, MoversCrossTheCollisionRectangle) {
  // Portal at z = 0 in the XY plane: the front (roomInFront) is the -z side.
  CFWorldNodeRoom* front = ParseRoom(RoomRecordDesc(), "front");
  CFWorldNodeRoom* back = ParseRoom(RoomRecordDesc(), "back");
  PortalRecordDesc d;
  d.roomInFrontCRC = Crc("front");
  d.roomBehindCRC = Crc("back");
  // The collision rectangle reaches from -2 to 2 and is larger than the visibility rectangle.
  // Movers are tested against this one.
  d.collision[0] = -2, d.collision[1] = -2, d.collision[2] = 2, d.collision[3] = 2;
  CFWorldNodePortal* p = ParsePortal(d, "door");
  p->PostLoadFixup(world, 0);
  // The rooms' records list no portals, so the lists are filled by hand.
  front->noofPortals = back->noofPortals = 1;
  front->portal[0] = back->portal[0] = p;
  // Behind is z = 1 and in front is z = -1. The line from behind to outside meets the plane at x =
  // 2.5, just past the rectangle's edge at 2.
  float behind[4] = {0, 0, 1, 1}, inFront[4] = {0, 0, -1, 1}, outside[4] = {5, 0, -1, 1}, onPlane[4] = {0, 0, 0, 1};
  const struct {
    const char* name;
    float* start;
    float* end;
    CFWorldNodeRoom* from;
    CFWorldNodeRoom* want;
  } cases[] = {
      {"behind to front enters the front room", behind, inFront, back, front},
      {"front to behind enters the room behind", inFront, behind, front, back},
      {"the wrong way for the room is no crossing", inFront, behind, back, nullptr},
      {"outside the rectangle is no crossing", behind, outside, back, nullptr},
      {"ending on the plane counts as crossing", behind, onPlane, back, front},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFWorldNodePortal* through = nullptr;
    // The room the mover is in decides which direction counts, so the same line gives a room from
    // one side and null from the other.
    EXPECT_EQ(c.from->TestPortals(c.start, c.end, &through), c.want);
    if (c.want) {
      EXPECT_EQ(through, p);
    }
  }
  p->MakePassable(0);
  // The last argument may be null when the caller does not need to know the portal.
  EXPECT_EQ(back->TestPortals(behind, inFront, nullptr), nullptr) << "an impassable portal keeps the mover";
  p->MakeTransparent(0);
  EXPECT_FALSE(p->portalFlags.transparentFromFront || p->portalFlags.transparentFromRear);
  // The line test looks only at the rectangle: it still hits after the portal was made impassable
  // and opaque.
  EXPECT_EQ(p->CollideLine(behind, inFront, 0, EFPORTALAREA_VISIBILITY), 1) << "the visibility rectangle is 2 x 2";
  EXPECT_EQ(p->CollideLine(inFront, behind, 0, EFPORTALAREA_VISIBILITY), 1) << "two-sided";
  p->Delete();
  front->Delete();
  back->Delete();
}

TEST_F(RoomTest, RequiredSectorsOfTheCurrentRoomRunItsEnterActionsAgain) {
  CFWorldNodeRoom* room = ParseRoom(RoomRecordDesc(), "hall");
  // The action is a plain function pointer made from a lambda without captures, so it can reach
  // only a static counter. A static keeps its value when the test is repeated, hence the reset.
  static int runs;
  runs = 0;
  static TFSimpleActionRegistryEntry counted = {[](CFFunctionActionParms*) { ++runs; }, 1u, nullptr, "counted"};
  room->enterActions = new ("File", 0, 0x1001) CFActionListEntry();
  room->enterActions->simpleAction = &counted;
  CFWorldSector* east = NewSector("East");
  CFWorldSector* wanted[] = {sector, east};
  // The sectors are replaced in any case, but the enter actions run again only while the world is
  // in this room.
  room->SetRequiredSectors(wanted, 2);
  EXPECT_EQ(runs, 0) << "not the current room";
  world->currentRoom = room;
  room->SetRequiredSectors(wanted, 2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(room->noofSectorsNeeded, 2);
  EXPECT_EQ(room->sectorsNeeded[1], east);
  EXPECT_EQ(world->currentRoom, room);
  // Ten entries are more than the room holds. The count is cut to the limit instead of writing
  // past the array.
  CFWorldSector* many[10] = {};
  testing::internal::CaptureStderr();
  room->SetRequiredSectors(many, 10);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(room->noofSectorsNeeded, FROOM_MAX_SECTORS_NEEDED);
  // Cleared before the delete, so the world does not keep a pointer to a deleted room.
  world->currentRoom = nullptr;
  room->Delete();
}

TEST_F(LoadTest, TheWorldBlocksLightingRigIsClampedToThePool) {
  for (int asked : {3, 12}) {
    qftools::WsWorld w = SmallWorld();
    w.world.lightingRig = asked;
    NewWorld(w, false);
    testing::internal::CaptureStderr();
    Load();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(world->globalLightingRig, nullptr);
    // A rig of 3 is kept as asked, and 12 is cut to 8.
    EXPECT_EQ(world->globalLightingRig->maxLights, asked < 8 ? asked : 8);
    EXPECT_EQ(world->globalLightingRig->fadeSpeed, 10);
    // The message must appear for 12 and must not appear for 3, which the comparison of the two
    // conditions checks in one go.
    EXPECT_EQ(log.find("lighting rig of 12 lights; 8 used") != std::string::npos, asked == 12) << log;
  }
}

TEST_F(RoomTest, TeleportingPortalsNeedTheirTarget) {
  qftools::NodeRecordDesc here, there;
  there.placement.position[0] = 100.0f;
  PortalRecordDesc target;
  // The target has to be in the world before the gate's fixup, which looks it up by its key.
  CFWorldNodePortal* far = ParsePortal(target, "there", false, there);
  PortalRecordDesc d;
  d.hasTransform = 1;
  d.targetCRC = Crc("there");
  CFWorldNodePortal* gate = ParsePortal(d, "gate", false, here);
  gate->PostLoadFixup(world, 0);
  ASSERT_EQ(gate->targetPortal, far);
  EXPECT_TRUE(gate->portalFlags.hasTransform);
  float p[4] = {1, 2, 3, 1};
  // The vector is changed in place. The two portals differ only by 100 in x, so (1, 2, 3) becomes
  // (101, 2, 3).
  bmGCMatMultiplyVector(gate->teleportTransform, p);
  EXPECT_FLOAT_EQ(p[0], 101.0f) << "a point near this portal lands at the matching point near the target";
  // Takes the result of the first transform back to x = 1, which shows that the two matrices undo
  // each other.
  bmGCMatMultiplyVector(gate->teleportTransformInverse, p);
  EXPECT_NEAR(p[0], 1.0f, 1e-4);

  d.targetCRC = Crc("nowhere");
  CFWorldNodePortal* lost = ParsePortal(d, "lost", false, here);
  lost->PostLoadFixup(world, 0);
  EXPECT_EQ(lost->targetPortal, nullptr);
  EXPECT_FALSE(lost->portalFlags.hasTransform) << "without its target it is a plain portal";
  // The gate points at its target, so the target is deleted last.
  gate->Delete();
  lost->Delete();
  far->Delete();
}

TEST_F(RoomTest, AMovingNodeChangesRoomThroughAPortal) {
  CFWorldNodeRoom* front = ParseRoom(RoomRecordDesc(), "front");
  CFWorldNodeRoom* back = ParseRoom(RoomRecordDesc(), "back");
  PortalRecordDesc d;
  d.roomInFrontCRC = Crc("front");
  d.roomBehindCRC = Crc("back");
  CFWorldNodePortal* p = ParsePortal(d, "door");
  p->PostLoadFixup(world, 0);
  // Only the room the ball starts in needs to list the portal, because its portals are the ones
  // tested.
  back->noofPortals = 1;
  back->portal[0] = p;
  world->worldFlags.testPortalCrossing = 1;
  TestAdvancedNode* ball = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "ball", back);
  // Both flags are set before InitNode: the ball must be able to move and must ask for portal
  // tests.
  ball->nodeFlags.isStatic = 0;
  ball->nodeFlags.portalTests = 1;
  ball->InitNode();
  EXPECT_EQ(ball->room, back);
  // The move is laid out by hand: the current transform is behind the portal and the next one in
  // front. The end of the update tests the line between them.
  ball->transform->position[2] = 1.0f;
  ball->nextTransform->position[2] = -1.0f;
  ball->fDoEndUpdate();
  EXPECT_EQ(ball->room, front) << "re-attached under the room in front";
  EXPECT_EQ(ball->parent, front);
  EXPECT_FLOAT_EQ(ball->transform->position[2], -1.0f);
  // By now the ball hangs under the front room, so it is deleted before its parent.
  ball->Delete();
  p->Delete();
  front->Delete();
  back->Delete();
}
