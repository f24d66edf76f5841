// Lighting rigs: the selection of lights with its fades, the room and distance rules, the binding to
// the light pool, the ambient colour of a place, and the viewports' display contexts.
#include "bDisplay/lightMatrix.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightingContext.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "lightMatrixWriter.h"
#include "visibility_support.h"

using namespace vistest;

namespace {

// Fixture for the lighting rig tests. Its lights carry group mask 1, the mask most selections
// below ask for, so a test drops a light from the selection by changing the light's mask.
class LightingTest : public VisibilityTest {
 protected:
  // Places a point light in the room's sector, or in main when no room is given. The default
  // radius of 100 keeps lights near the origin within reach, so a test of the distance rule passes
  // its own radius.
  CFWorldNodeLight* Light(const char* name, CFWorldNodeRoom* room, float x, float y, float z, float radius = 100.0f) {
    CFWorldNodeLight* l = Add(new ("File", 0, 0x1001) CFWorldNodeLight(), name, room ? room->sector : main, room, x, y, z);
    l->lightGroups = 1;
    l->lightType = BLIGHTTYPE_POINT;
    l->boundingRadius = radius;
    return l;
  }
  // Returns 0 for a light the rig does not hold, so a result of 0 means absent here, and any other
  // value means the light still has an entry.
  static int FadeOf(const TFLightingRig* rig, const CFWorldNodeLight* l) {
    for (int i = 0; i < rig->noofLights; ++i)
      if (rig->lights[i].lightPtr == l) return rig->lights[i].fade;
    return 0;
  }
};

}  // namespace

TEST_F(LightingTest, LightsFadeInAndOutOfARig) {
  Drawn* target = Thing("Target", nullptr, 0, 0, 0);
  target->boundingRadius = 1.0f;
  TFLightingRig* rig = world->CreateLightingRig(4, 10);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->firstPass, 1);
  CFWorldNodeLight* first = Light("First", nullptr, 5, 0, 0);
  EXPECT_EQ(world->GetMostInfluentialLights(target, rig, 1, nullptr), 1);
  EXPECT_EQ(FadeOf(rig, first), 256) << "the first selection enters at full strength";
  EXPECT_EQ(rig->firstPass, 0);
  EXPECT_EQ(rig->transform, target->transform);

  CFWorldNodeLight* late = Light("Late", nullptr, 0, 5, 0);
  world->GetMostInfluentialLights(target, rig, 1, nullptr);
  EXPECT_EQ(FadeOf(rig, late), 11) << "after the first pass a light fades in";
  int selections = 0;
  // The light rises by 10 a selection from 11: the 24th brings it to 251 and the 25th is held at
  // 256. The limit of 100 ends the loop if the fade ever stops rising.
  while (FadeOf(rig, late) < 256 && selections < 100) {
    world->GetMostInfluentialLights(target, rig, 1, nullptr);
    ++selections;
  }
  EXPECT_EQ(selections, 25);
  EXPECT_EQ(FadeOf(rig, first), 256) << "a wanted light stays at full strength";

  // No longer wanted (another light group): it loses 10 a selection and leaves at 0.
  late->lightGroups = 2;
  // Mask 2 shares no bit with the requested mask 1, so the light stops being a candidate, but its
  // entry stays while it fades: 256 becomes 246.
  world->GetMostInfluentialLights(target, rig, 1, nullptr);
  EXPECT_EQ(FadeOf(rig, late), 246);
  EXPECT_EQ(rig->lights[1].lightPtr, late) << "a fading light keeps its place";
  // From 246, 24 selections leave 6 and the 25th takes the light out, so 30 are enough with a few
  // to spare.
  for (int i = 0; i < 30; ++i) world->GetMostInfluentialLights(target, rig, 1, nullptr);
  EXPECT_EQ(rig->noofLights, 1);
  EXPECT_EQ(FadeOf(rig, late), 0);

  // Clearing also sets firstPass again, so the next selection enters its lights at full strength
  // instead of fading them in.
  world->ClearLightingRig(rig);
  EXPECT_EQ(rig->noofLights, 0);
  EXPECT_EQ(rig->firstPass, 1);
  // Without a sector or transform the rig is empty.
  world->GetMostInfluentialLights(target, rig, 1, nullptr);
  // Made without Add, which gives the other nodes their place in the world, and so deleted by the
  // test itself. The rig was filled again just before, so the empty result comes from this node
  // and not from the clear.
  Drawn* nowhere = new ("File", 0, 0x1001) Drawn("Nowhere");
  EXPECT_EQ(world->GetMostInfluentialLights(nowhere, rig, 1, nullptr), 0);
  EXPECT_EQ(rig->noofLights, 0);
  delete nowhere;
  bkHeapFree(rig);
}

TEST_F(LightingTest, CandidatesByKeyDistanceAndRoom) {
  Drawn* target = Thing("Target", nullptr, 0, 0, 0);
  target->boundingRadius = 3.0f;
  CFWorldNodeLight* nearPoint = Light("Near", nullptr, 2, 0, 0);
  // At 1000 units this light is far beyond its radius of 100; it is selected because directional
  // lights skip the distance rule.
  CFWorldNodeLight* sun = Light("Sun", nullptr, 0, 1000, 0);
  sun->lightType = BLIGHTTYPE_DIRECTIONAL;
  CFWorldNodeLight* edge = Light("Edge", nullptr, 5, 0, 0, 4.0f);  // d^2 25 = 4^2 + 3^2
  // Three slots for three lights, so the one left out is missing because of its distance and not
  // for want of space.
  TFLightingRig* rig = world->CreateLightingRig(3, 10);
  world->GetMostInfluentialLights(target, rig, 1, nullptr);
  ASSERT_EQ(rig->noofLights, 2) << "a light exactly at its reach is rejected for a node's rig";
  EXPECT_EQ(rig->lights[0].lightPtr, sun) << "a directional light without range sorts first";
  EXPECT_EQ(rig->lights[1].lightPtr, nearPoint);
  // The global rig takes lights at any distance.
  world->globalLightingRig = world->CreateLightingRig(3, 10);
  Look(0, 0, 0);
  // With no node given, the selection serves the world's own rig. The edge light that the node's
  // rig has just refused is accepted here.
  world->GetMostInfluentialLights(nullptr, world->globalLightingRig, 1, nullptr);
  EXPECT_NE(FadeOf(world->globalLightingRig, edge), 0);
  // A spot light with the target ahead of it along its direction is rejected.
  edge->lightType = BLIGHTTYPE_SPOT;
  // From the light at x = 5 to the origin the offset is -5 along x. Against direction +1 the
  // product is -5 and the light is kept; flipped to -1 the product is 5 and it is rejected.
  edge->direction[0] = 1.0f, edge->direction[2] = 0.0f;  // pointing away from the target
  world->ClearLightingRig(world->globalLightingRig);
  world->GetMostInfluentialLights(nullptr, world->globalLightingRig, 1, nullptr);
  EXPECT_NE(FadeOf(world->globalLightingRig, edge), 0);
  edge->direction[0] = -1.0f;
  // The clear is needed before selecting again: a light already in the rig would only drop from
  // 256 to 246, and the check for 0 would fail.
  world->ClearLightingRig(world->globalLightingRig);
  world->GetMostInfluentialLights(nullptr, world->globalLightingRig, 1, nullptr);
  EXPECT_EQ(FadeOf(world->globalLightingRig, edge), 0);
  bkHeapFree(rig);

  // Rooms: a light next door reaches the target's room only when it lists it.
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* gallery = Room("Gallery");
  Portal("Door", hall, gallery, 0, 10);
  Drawn* inHall = Thing("InHall", hall, 0, 0, 0);
  inHall->boundingRadius = 1.0f;
  CFWorldNodeLight* next = Light("NextDoor", gallery, 0, 0, 12);
  // Group 4 keeps the group 1 lights made above out of this selection, so the count speaks for
  // this light alone.
  next->lightGroups = 4;
  TFLightingRig* roomRig = world->CreateLightingRig(2, 10);
  world->GetMostInfluentialLights(inHall, roomRig, 4, nullptr);
  EXPECT_EQ(roomRig->noofLights, 0);
  // The light is 12 units away with a reach of 100, and a portal joins the two rooms, yet neither
  // is enough: the hall must be in the light's own list, with noofRooms counting it.
  next->affectedRooms[0] = hall;
  next->noofRooms = 1;
  world->GetMostInfluentialLights(inHall, roomRig, 4, nullptr);
  EXPECT_EQ(roomRig->noofLights, 1);
  bkHeapFree(roomRig);
}

TEST_F(LightingTest, ASelectionKeepsTheNearestThirtyTwo) {
  Drawn* target = Thing("Target", nullptr, 0, 0, 0);
  target->boundingRadius = 1.0f;
  std::vector<CFWorldNodeLight*> lights;
  for (int i = 0; i < 40; ++i) {
    char name[16];
    snprintf(name, sizeof name, "L%d", i);
    // L0 stands at 40 units and L39 at 1. A selection that kept the first 32 in the order added
    // would have L31, 9 units away, as its nearest, and the checks below would fail.
    lights.push_back(Light(name, nullptr, 40.0f - (float)i, 0, 0));  // the last added is nearest
  }
  TFLightingRig* rig = world->CreateLightingRig(8, 10);
  EXPECT_EQ(world->GetMostInfluentialLights(target, rig, 1, nullptr), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rig->lights[i].lightPtr, lights[39 - i]) << i;

  // Binding: one pooled source per entry, never more than the pool.
  world->SetLightingContext(world->GetLightingContext());
  ASSERT_NE(world->lightingContext, nullptr);
  // The pool is filled by hand with one source per slot; SetLightingRig then sets these sources up
  // from the rig's entries.
  for (int i = 0; i < 8; ++i) world->lightPool[i] = world->lightingContext->AddLight(nullptr, 0, 1);
  TFLightingRig* big = world->CreateLightingRig(12, 10);
  EXPECT_EQ(world->GetMostInfluentialLights(target, big, 1, nullptr), 12);
  // The limit is below the rig's 12 entries, so binding has to stop at the pool's eight sources.
  world->maxActiveLights = 8;
  world->worldFlags.usingWorldLighting = 1;
  world->SetLightingRig(big);
  EXPECT_FALSE(world->worldFlags.usingWorldLighting);
  int lit = 0;
  // The active list is circular and activeList is its head, not a light, so the walk starts after
  // the head and ends on coming back to it.
  for (CFLightsource* l = world->lightingContext->activeList.contextNext; l != &world->lightingContext->activeList;
       l = l->contextNext)
    ++lit;
  EXPECT_EQ(lit, 8) << "the first eight entries are bound and switched on";
  // The rig binds with a cheat distance of twice the target's radius (2): the lights 1 and 2 units away
  // are point lights, those farther reach the target as directional lights.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(world->lightPool[i]->type, i < 2 ? BLIGHTTYPE_POINT : BLIGHTTYPE_DIRECTIONAL) << "set from its light " << i;
  // The rig is taken off the world before its memory is freed.
  world->SetLightingRig(nullptr);
  bkHeapFree(rig);
  bkHeapFree(big);
}

TEST_F(LightingTest, AmbientColourOfAPlace) {
  main->ambientLightColour[0] = 10, main->ambientLightColour[1] = 20, main->ambientLightColour[2] = 30;
  CFWorldNodeRoom* hall = Room("Hall");
  Drawn* thing = Thing("Thing", hall, 0, 0, 0);
  TFColour c = {1, 1, 1, 99};
  world->GetAmbientLight(thing, &c, nullptr);
  EXPECT_EQ(c.r, 10);
  EXPECT_EQ(c.a, 99) << "only r, g and b are written";
  // Until this flag is set the room's own colour is ignored and the sector's is used, which gave
  // the 10 above.
  hall->roomFlags.localAmbient = 1;
  hall->ambientLightColour[0] = 70;
  world->GetAmbientLight(thing, &c, nullptr);
  EXPECT_EQ(c.r, 70);
  CFWorldNodeLightMatrix matrix;
  matrix.InitNode();
  matrix.xMin = matrix.yMin = matrix.zMin = -5.0f;
  matrix.xMax = matrix.yMax = matrix.zMax = 5.0f;
  // Every sample holds the same colour, so the result does not depend on where in the matrix the
  // node stands. The bytes are 100, 50 and 27; halved and rounded down they give 50, 25 and 13.
  const std::vector<uint8_t> image = qftools::BuildDenseLightMatrix(2, 2, 2, false, [](int, int, int) { return 0x64321Bu; });
  void* block = bkHeapCalloc((unsigned int)image.size(), 0, "File", 0, 0x2001);
  memcpy(block, image.data(), image.size());
  matrix.lightMatrix = bFixupLightMatrixImage(block, (int)image.size());
  ASSERT_NE(matrix.lightMatrix, nullptr);
  hall->lightMatrix = &matrix;
  world->GetAmbientLight(thing, &c, nullptr);
  EXPECT_EQ(c.r, 50) << "half the light matrix's colour";
  EXPECT_EQ(c.g, 25);
  EXPECT_EQ(c.b, 13);
  // With x at 50 and xMax at 5 the matrix no longer applies, and the colour falls back to the
  // room's own 70.
  thing->transform->position[0] = 50.0f;  // outside the matrix
  world->GetAmbientLight(thing, &c, nullptr);
  EXPECT_EQ(c.r, 70);
  // The matrix is a local object, so the room must let go of it before the test returns, and the
  // matrix must drop its image before the block is freed.
  hall->lightMatrix = nullptr;
  matrix.lightMatrix = nullptr;
  bkHeapFree(block);
}

TEST_F(LightingTest, ViewportsTakeDisplayContexts) {
  world->SetDisplayContext(world->GetDisplayContext());
  ASSERT_NE(world->displayContext, nullptr);
  world->EnableViewport(0);
  EXPECT_EQ(world->viewportInfo[0].dispContext, world->displayContext) << "viewport 0 shares the mode's";
  world->EnableViewport(1);
  EXPECT_NE(world->viewportInfo[1].dispContext, nullptr);
  EXPECT_NE(world->viewportInfo[1].dispContext, world->displayContext);
  // Indices 4 and -1 are out of range. Their messages are captured only to keep them out of the
  // test output; the check is that the mask stays 3, bits 0 and 1.
  testing::internal::CaptureStderr();
  world->EnableViewport(4);
  world->EnableViewport(-1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(world->activeViewports, 3u);

  // Each viewport culls with the world's camera; each sets its own bit of a node's visibility.
  Drawn* seen = Thing("Seen", nullptr, 0, 0, 20);
  seen->viewportFlags = 0x3;
  world->Render();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Seen:M", "Seen:M"}));
  EXPECT_EQ(seen->viewportVisibility & 3, 3);
  // A node kept out of viewport 1 is drawn once.
  Log().clear();
  seen->viewportFlags = 0x1;
  world->Render();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Seen:M"}));
}

TEST_F(LightingTest, TwoViewportsCullWithTheirOwnCamerasAndRooms) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* vault = Room("Vault");
  CFWorldNodePortal* door = Portal("Door", hall, vault, 0, 30);
  // The closed door is what hides InVault from the first camera, since InVault lies straight ahead
  // of it, beyond the door at z = 30.
  door->MakeTransparent(0);
  Drawn* inHall = Thing("InHall", hall, 0, 0, 10);
  Drawn* inVault = Thing("InVault", vault, 0, 0, 60);
  CFWorldNodeCamera* a = Add(new ("File", 0, 0x1001) CFWorldNodeCamera(), "EyeA", main, hall, 0, 0, 0);
  CFWorldNodeCamera* b = Add(new ("File", 0, 0x1001) CFWorldNodeCamera(), "EyeB", main, vault, 0, 0, 40);
  for (CFWorldNodeCamera* c : {a, b}) {
    // These nodes are not loaded from a script, so the set-up and fix-up steps are called by hand
    // before the cameras are given to viewports.
    c->InitialiseFromStructure(nullptr);
    c->PostLoadFixup(world, 0);
  }
  world->SetDisplayContext(world->GetDisplayContext());
  world->SetViewportCamera(a, 0);
  EXPECT_EQ(world->currentRoom, hall) << "viewport 0's camera node gives the current room";
  world->SetViewportCamera(b, 1);
  testing::internal::CaptureStderr();
  world->SetViewportCamera(b, 7);
  testing::internal::GetCapturedStderr();
  world->EnableViewport(0);
  world->EnableViewport(1);
  world->Render();
  EXPECT_EQ(Log(), (std::vector<std::string>{"InHall:M", "InVault:M"}));
  // Bit 0 belongs to viewport 0 and bit 1 to viewport 1, so 1 and 2 show that each node was seen
  // by one camera only.
  EXPECT_EQ(inHall->viewportVisibility & 3, 1);
  EXPECT_EQ(inVault->viewportVisibility & 3, 2);
  EXPECT_EQ(world->currentRoom, hall) << "restored after the viewports";
  // Unlike the room, the current camera is not put back, so code that runs after Render finds the
  // camera of viewport 1.
  EXPECT_EQ(fCurrentCamera, b->camera) << "the last viewport's camera stays current";
}
