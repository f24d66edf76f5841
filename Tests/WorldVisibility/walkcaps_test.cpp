// The walk's fixed tables: views per room, views per frame and sectors per frame are never exceeded.
#include "visibility_support.h"

using namespace vistest;

TEST_F(VisibilityTest, TheWalkStaysWithinItsTables) {
  // A corridor of 40 rooms in 20 sectors, each portal seen through the previous ones.
  std::vector<CFWorldNodeRoom*> rooms;
  std::vector<CFWorldSector*> sectors = {main};
  for (int i = 1; i < 20; ++i) {
    char name[16];
    snprintf(name, sizeof name, "S%d", i);
    sectors.push_back(NewSector(name));
  }
  for (int i = 0; i < 40; ++i) {
    char name[16];
    snprintf(name, sizeof name, "R%d", i);
    rooms.push_back(Room(name, sectors[i / 2]));
  }
  for (int i = 0; i + 1 < 40; ++i) {
    char name[16];
    snprintf(name, sizeof name, "P%d", i);
    Portal(name, rooms[i], rooms[i + 1], 0, 10.0f + 2.0f * (float)i, 4.0f);
  }
  world->currentRoom = rooms[0];
  Look(0, 0, 0);
  world->TestVisibility();
  EXPECT_LE(world->noofRoomViews, FWORLD_MAX_ROOM_VIEWS);
  EXPECT_GT(world->noofRoomViews, 16);
  EXPECT_LE(world->visibleSectorList->noofElements, 16);
  for (CFWorldNodeRoom* r : rooms) EXPECT_LE(r->noofViews, FROOM_MAX_VIEWS);
}
