// The visibility pass: the portal walk from the camera's room, the nodes it lets through, the order of
// the draw entries, the render callbacks between them and the camera's room changes.
#include "bMaths/matrix.h"
#include "visibility_support.h"

using namespace vistest;

namespace {

int RoomViewOf(const TBDataElementWide& e) { return frDrawEntryRoomView(e.context2.ui); }

}  // namespace

TEST_F(VisibilityTest, TheWalkSeesThroughTheOpenPortalOnly) {
  // Hall (z < 10) | DoorAB | Gallery (10..30) | DoorBC | Vault.
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* gallery = Room("Gallery");
  CFWorldNodeRoom* vault = Room("Vault");
  CFWorldNodePortal* ab = Portal("DoorAB", hall, gallery, 0, 10);
  CFWorldNodePortal* bc = Portal("DoorBC", gallery, vault, 0, 30);
  bc->MakeTransparent(0);
  Thing("Lamp", hall, 2, 0, 5);
  Thing("Statue", gallery, 0, 0, 20);
  Thing("Chest", vault, 0, 0, 40);
  Thing("Behind", hall, 0, 0, -20);
  world->currentRoom = hall;
  Look(0, 0, 0);
  world->TestVisibility();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Lamp", "Statue"})) << "midground: nearest first";
  ASSERT_EQ(world->noofRoomViews, 2);
  EXPECT_EQ(world->roomViews[0].room, hall);
  EXPECT_EQ(world->roomViews[1].room, gallery);
  EXPECT_EQ(world->roomViews[1].firstPortal, ab);
  EXPECT_TRUE(gallery->roomFlags.foundVisible);
  EXPECT_FALSE(vault->roomFlags.foundVisible);
  EXPECT_EQ(RoomViewOf(world->visibleNodeList->array[1]), 1) << "the statue is drawn through the gallery's view";
  EXPECT_EQ(frDrawEntryPass(world->visibleNodeList->array[1].context2.ui), EFRENDERPASS_MIDGROUND);
  // The portal narrowed the gallery's rectangle and set its near depth.
  const TFRoomViewInfo& v = world->roomViews[1];
  EXPECT_GT(v.viewMin[0], -bViewInfo.halfWidth);
  EXPECT_LT(v.viewMax[0], bViewInfo.halfWidth);
  EXPECT_GT(v.viewMin[3], 0.0f);
  EXPECT_EQ(world->visibleSectorList->noofElements, 1);

  // Opened, the vault is seen through both.
  bc->MakeTransparent(1);
  world->TestVisibility();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Lamp", "Statue", "Chest"}));
  EXPECT_EQ(world->noofRoomViews, 3);

  // Drawing passes each node its room view.
  world->RenderNodes();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Lamp:M", "Statue:M", "Chest:M"}));

  // A node that ignores portals is drawn though its room is not reached; one with a maximum render
  // distance of 0 at any distance.
  bc->MakeTransparent(0);
  CFWorldNodeRoom* cellar = Room("Cellar");
  Drawn* ghost = Thing("Ghost", cellar, 0, 0, 25);
  Drawn* far = Thing("Far", hall, 0, 0, 9);
  far->sqrMaxRenderDistance = 0.0f;
  world->TestVisibility();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Lamp", "Far", "Statue"}));
  ghost->SetPollingFlags(FWORLDPOLLFLAG_IGNOREPORTALVISIBILITY, FWORLDPOLLFLAG_IGNOREPORTALVISIBILITY);
  far->sqrMaxRenderDistance = 4.0f;
  world->TestVisibility();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Lamp", "Statue", "Ghost"})) << "beyond its distance the far node goes";
  EXPECT_EQ(RoomViewOf(world->visibleNodeList->array[2]), 0);
}

TEST_F(VisibilityTest, TwoPortalsIntoOneRoomMakeOneView) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldSector* east = NewSector("East");
  CFWorldNodeRoom* gallery = Room("Gallery", east);
  Portal("Left", hall, gallery, -4, 10, 2);
  Portal("Right", hall, gallery, 4, 10, 2);
  Drawn* statue = Thing("Statue", gallery, 0, 0, 20);
  world->currentRoom = hall;
  world->TestVisibility();
  ASSERT_EQ(world->noofRoomViews, 2) << "the second path merged into the first view";
  const TFRoomViewInfo& v = world->roomViews[1];
  EXPECT_EQ(v.room, gallery);
  EXPECT_EQ(v.noofPortals, 2);
  EXPECT_LT(v.viewMin[0], 0.0f);
  EXPECT_GT(v.viewMax[0], 0.0f) << "the union of both rectangles";
  EXPECT_TRUE(v.flags.newSector) << "the portals join rooms of different sectors";
  EXPECT_EQ(gallery->noofViews, 1);
  // Between the two openings, the statue is culled by neither portal's frustum: the merged view
  // has two paths.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Statue"}));
  EXPECT_EQ(world->visibleSectorList->noofElements, 2);
  EXPECT_TRUE(statue->viewportVisibility & 1);
}

TEST_F(VisibilityTest, PortalTestsSeeSidesRectanglesAndDepth) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* gallery = Room("Gallery");
  CFWorldNodePortal* ab = Portal("DoorAB", hall, gallery, 0, 10);
  TFRoomViewInfo view = {};
  memcpy(view.transform, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(view.inverseTransform, bIdentityMatrix, sizeof(TBMatrix));
  const auto fresh = [&](float* lo, float* hi) {
    lo[0] = -bViewInfo.halfWidth, lo[1] = -bViewInfo.halfHeight, lo[2] = 0, lo[3] = 0;
    hi[0] = bViewInfo.halfWidth, hi[1] = bViewInfo.halfHeight, hi[2] = 1, hi[3] = 0;
  };
  CFFrustum f;
  float lo[4], hi[4];

  // Inside the incoming rectangle: the view becomes the portal's box.
  Look(0, 0, 0);
  f.Setup(camera);
  fresh(lo, hi);
  ASSERT_EQ(ab->UpdateStatus(lo, hi, &view, &f), 0);
  EXPECT_TRUE(ab->portalFlags.cameraInFront);
  const float boxLo = lo[0], boxHi = hi[0];
  EXPECT_NEAR(boxLo, -boxHi, 1e-3);
  // Overlapping: the intersection.
  float lo2[4] = {0, -bViewInfo.halfHeight, 0, 0}, hi2[4] = {bViewInfo.halfWidth, bViewInfo.halfHeight, 1, 0};
  ab->portalFlags.lookedThroughNoTransform = 0;
  ASSERT_EQ(ab->UpdateStatus(lo2, hi2, &view, &f), 0);
  EXPECT_FLOAT_EQ(lo2[0], 0.0f);
  EXPECT_NEAR(hi2[0], boxHi, 1e-3);
  // Beside it: not visible.
  float lo3[4] = {boxHi + 1, -10, 0, 0}, hi3[4] = {boxHi + 50, 10, 1, 0};
  ab->portalFlags.lookedThroughNoTransform = 0;
  EXPECT_NE(ab->UpdateStatus(lo3, hi3, &view, &f), 0);
  // Nearer than the path's near depth: not visible.
  float lo4[4], hi4[4];
  fresh(lo4, hi4);
  lo4[3] = 50.0f;
  ab->portalFlags.lookedThroughNoTransform = 0;
  EXPECT_NE(ab->UpdateStatus(lo4, hi4, &view, &f), 0);

  // Looking away (the portal wholly behind the camera): not visible, and a second test from a view
  // without a transform keeps the first result.
  camera->transform->orientation[1] = 1.0f, camera->transform->orientation[3] = 0.0f;  // turned about y
  Look(0, 0, 0);
  f.Setup(camera);
  fresh(lo, hi);
  ab->portalFlags.lookedThroughNoTransform = 0;
  EXPECT_NE(ab->UpdateStatus(lo, hi, &view, &f), 0);
  EXPECT_TRUE(ab->portalFlags.behindCamera);

  // On the plane, looking along the normal's side counts as behind the portal.
  camera->transform->orientation[1] = 0.0f, camera->transform->orientation[3] = 1.0f;
  Look(0, 0, 10);
  f.Setup(camera);
  fresh(lo, hi);
  ab->portalFlags.lookedThroughNoTransform = 0;
  ab->UpdateStatus(lo, hi, &view, &f);
  EXPECT_FALSE(ab->portalFlags.cameraInFront) << "dist 0 takes the direction's dot product (-1)";

  // Straddling the eye plane does not narrow the rectangle; wholly off one edge it is rejected.
  CFWorldNodePortal* side = Portal("Side", hall, gallery, 0, 0);
  side->plane = EFPLANEID_ZY;  // the x = 0 plane, spanning z -5..5 past the eye
  side->UpdateNormal();
  side->UpdateWorldCorners();
  Look(-1, 0, 0);
  f.Setup(camera);
  fresh(lo, hi);
  EXPECT_EQ(side->UpdateStatus(lo, hi, &view, &f), 0);
  EXPECT_FLOAT_EQ(lo[0], -bViewInfo.halfWidth);
  EXPECT_FLOAT_EQ(hi[0], bViewInfo.halfWidth);
  side->transform->position[0] = 500.0f;  // far to the right, still straddling the eye plane
  side->UpdateNormal();
  side->UpdateWorldCorners();
  Look(-1, 0, 0);
  fresh(lo, hi);
  side->portalFlags.lookedThroughNoTransform = 0;
  EXPECT_NE(side->UpdateStatus(lo, hi, &view, &f), 0);
}

TEST_F(VisibilityTest, EntriesSortByPriorityThenDistance) {
  TBDataArrayWide* list = world->visibleNodeList;
  list->noofElements = 0;
  const unsigned int all = FFLAGBIT(3) | FFLAGBIT(4) | FFLAGBIT(5) | FFLAGBIT(6);
  Drawn* nearNode = Thing("Near", nullptr, 0, 0, 1, all);
  Drawn* farNode = Thing("Far", nullptr, 0, 0, 10, all);
  Drawn* twin = Thing("Twin", nullptr, 0, 0, 10, FFLAGBIT(4));
  nearNode->sqrCurRenderDistance = 1, farNode->sqrCurRenderDistance = 100, twin->sqrCurRenderDistance = 100;
  AddNodeToVisibleList(list, nearNode, 0);
  AddNodeToVisibleList(list, farNode, 0);
  AddNodeToVisibleList(list, twin, 0);
  bDataArraySortMerge(list);
  world->RenderNodes();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Far:B", "Near:B", "Near:M", "Far:M", "Twin:M", "Far:F", "Near:F", "Far:X",
                                             "Near:X"}))
      << "background far to near, midground near to far, ties in the order added, foreground and extra far to near";
  // The list never grows past its capacity.
  list->noofElements = list->maxElements - 1;
  AddNodeToVisibleList(list, nearNode, 0);
  EXPECT_EQ(list->noofElements, list->maxElements);
}

TEST_F(VisibilityTest, RenderCallbacksBetweenTheEntries) {
  static CFMode_World* seen;
  const auto call = [](CFMode_World* w, void* context) {
    seen = w;
    Log().push_back((const char*)context);
  };
  const struct {
    const char* name;
    std::vector<int> priorities;  // of the entries (one node each, midground)
    int cbPriority;
    int flags;
    std::vector<std::string> want;
  } cases[] = {
      {"before, at the first entry of its priority or more", {0, 64}, 10, 0x01, {"E0", "cb", "E64"}},
      {"before, only with entries: none of 10", {0, 64}, 10, 0x05, {"E0", "E64"}},
      {"before, only with entries: some of 10", {0, 10, 64}, 10, 0x05, {"E0", "cb", "E10", "E64"}},
      {"after its priority's last entry", {0, 0, 64}, 0, 0x02, {"E0", "E0", "cb", "E64"}},
      {"after, no entry above it: after the last", {-10, 0}, 0, 0x02, {"E-10", "E0", "cb"}},
      {"after, only with entries: none of 0", {-10, 64}, 0, 0x06, {"E-10", "E64"}},
      {"no entries: every callback without 0x04", {}, 5, 0x01, {"cb"}},
      {"no entries: 0x04 is not called", {}, 5, 0x05, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    TBDataArrayWide* list = world->visibleNodeList;
    list->noofElements = 0;
    for (int p : c.priorities) {
      char name[16];
      snprintf(name, sizeof name, "E%d", p);
      char key[24];
      snprintf(key, sizeof key, "%s_%d", name, n++);
      Drawn* d = Thing(key, nullptr, 0, 0, 1);
      d->name = name;
      d->midgroundPriority = (signed char)p;
      AddNodeToVisibleList(list, d, -1);
    }
    const unsigned int h = world->AddRenderCallback((char)c.cbPriority, call, (void*)"cb", (char)c.flags, 0);
    ASSERT_NE(h, 0u);
    world->RenderNodes();
    std::vector<std::string> got;
    for (const std::string& s : Log()) got.push_back(s == "cb" ? s : s.substr(0, s.size() - 2));
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(world->RemoveRenderCallback(h), 1);
  }
  EXPECT_EQ(seen, world);
}

TEST_F(VisibilityTest, RenderCallbackTableAndHandles) {
  const auto none = [](CFMode_World*, void*) {};
  world->nextRenderCallbackHandle = 3;
  EXPECT_EQ(world->AddRenderCallback(0, none, nullptr, 0x01, 7), 7u);
  EXPECT_EQ(world->AddRenderCallback(0, none, nullptr, 0x01, 0), 8u) << "a given handle 7 makes the next 8";
  EXPECT_EQ(world->AddRenderCallback(0, none, nullptr, 0x02, 0), 9u);
  EXPECT_EQ(world->AddRenderCallback(0, none, nullptr, 0x01, 0), 10u);
  EXPECT_EQ(world->AddRenderCallback(-5, none, nullptr, 0x02, 0), 11u);
  // Equal priorities: before-only ones first, then the after ones.
  const unsigned int order[] = {11, 7, 8, 10, 9};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(world->renderCallbacks[i].handle, order[i]) << i;
  EXPECT_EQ(world->RemoveRenderCallback(8), 1);
  EXPECT_EQ(world->RemoveRenderCallback(8), 0);
  EXPECT_EQ(world->noofRenderCallbacks, 4);
  while (world->noofRenderCallbacks < world->maxRenderCallbacks) world->AddRenderCallback(1, none, nullptr, 1, 0);
  EXPECT_EQ(world->AddRenderCallback(1, none, nullptr, 1, 0), 0u) << "a full table";
}

TEST_F(VisibilityTest, TheCameraChangesRoomsThroughPortals) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* gallery = Room("Gallery");
  CFWorldNodeRoom* vault = Room("Vault");
  Portal("DoorAB", hall, gallery, 0, 10);
  CFWorldNodePortal* bc = Portal("DoorBC", gallery, vault, 0, 30);
  world->currentRoom = hall;
  world->lastCameraPos[0] = world->lastCameraPos[1] = world->lastCameraPos[2] = 0.0f;
  Look(0, 0, 35);
  world->TestCameraAgainstPortals();
  EXPECT_EQ(world->currentRoom, vault) << "two portals crossed in one update";
  EXPECT_FLOAT_EQ(world->lastCameraPos[2], 35.0f);

  // Back through an impassable portal: the room stays.
  bc->MakePassable(0);
  Look(0, 0, 20);
  world->TestCameraAgainstPortals();
  EXPECT_EQ(world->currentRoom, vault);

  // A teleporting portal carries the camera by its transform.
  bc->MakePassable(1);
  bc->portalFlags.hasTransform = 1;
  bmVanillaMatTranslate(bc->teleportTransform, 100.0f, 0.0f, 0.0f);
  bmVanillaMatTranslate(bc->teleportTransformInverse, -100.0f, 0.0f, 0.0f);
  world->lastCameraPos[2] = 35.0f;
  Look(0, 0, 25);
  world->TestCameraAgainstPortals();
  EXPECT_EQ(world->currentRoom, gallery);
  EXPECT_FLOAT_EQ(camera->transform->position[0], 100.0f);
  EXPECT_FLOAT_EQ(camera->transform->position[2], 25.0f);
}

TEST_F(VisibilityTest, ANodeIsDrawnThroughItsSecondRoom) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* gallery = Room("Gallery");
  CFWorldNodeRoom* cellar = Room("Cellar");
  Portal("Door", hall, gallery, 0, 10);
  // Its own room is not reached; its second room is.
  Drawn* arch = Thing("Arch", cellar, 0, 0, 20);
  arch->secondRoom = gallery;
  Drawn* lost = Thing("Lost", cellar, 0, 0, 21);
  world->currentRoom = hall;
  world->TestVisibility();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Arch"}));
  EXPECT_EQ(RoomViewOf(world->visibleNodeList->array[0]), 1) << "through the gallery's view";
  EXPECT_FALSE(lost->pollFlags.visibleThisFrame);
  // A room node is never culled itself.
  EXPECT_TRUE(cellar->pollFlags.visibleThisFrame);
}
