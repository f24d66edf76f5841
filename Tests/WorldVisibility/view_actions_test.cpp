// The script actions on how the world is seen and entered: portals, the sectors rooms need, viewport
// cameras and areas, render callbacks and light colours, run on their blocks as a list would run them.
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightsource.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/Runtime.h"
#include "qexp_FaAddRenderCallback.h"
#include "qexp_FaEnableViewport.h"
#include "qexp_FaLoadRequiredSectors.h"
#include "qexp_FaMakePortalPassable.h"
#include "qexp_FaMakePortalTransparent.h"
#include "qexp_FaRemoveRenderCallback.h"
#include "qexp_FaSetActiveCamera.h"
#include "qexp_FaSetLightColour.h"
#include "qexp_FaSetSectorsRequiredForRoom.h"
#include "qexp_FaSetViewportArea.h"
#include "qexp_FaShowNode.h"
#include "visibility_support.h"

using namespace vistest;

namespace {

/// A visibility test whose mode stack runs the test world as its current mode.
class ViewActions : public VisibilityTest {
 protected:
  void SetUp() override {
    VisibilityTest::SetUp();
    // The actions receive only their block and no world, so the test world has to be reachable
    // through global state before any of them runs.
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    feModeStack->currentMode = world;
  }
  void TearDown() override {
    // The stack is emptied before it is deleted, since the world on it belongs to the base
    // fixture, whose TearDown comes last.
    feModeStack->stackDepth = 0;
    feModeStack->currentMode = nullptr;
    delete feModeStack;
    feModeStack = nullptr;
    VisibilityTest::TearDown();
  }
  // A reference that is already resolved, holding both the CRC and the pointer. A null node gives
  // the empty reference.
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node ? node->crc : 0;
    r.nodePtr = node;
    return r;
  }
  // A reference as a script holds it before its first use: the lower-cased name's CRC with no
  // pointer, so the action has to look the node up.
  static TFWorldNodeRef Named(const char* name) {
    TFWorldNodeRef r = {};
    r.nodeCrc = bkStringLwrCRC(name, 0);
    return r;
  }
  // The isSector mark tells this apart from a node reference; the CRC stays 0, so the pointer is
  // all the action has to go by.
  static TFWorldNodeRef SectorRef(CFWorldSector* s) {
    TFWorldNodeRef r = {};
    r.sectorPtr = s;
    r.isSector = 1;
    return r;
  }
};

}  // namespace

TEST_F(ViewActions, PortalsOpenAndCloseBothWaysAndAreFoundLate) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFFaMakePortalPassable passable;
  passable.portalName = Named("Door");
  passable.passable = 0;
  // The failed lookup must not spoil the block, because the same block is run again once the door
  // exists.
  FaMakePortalPassable(&passable);  // nothing named so yet
  CFWorldNodePortal* door = Portal("Door", hall, nullptr, 0, 10);
  FaMakePortalPassable(&passable);
  EXPECT_EQ(passable.portalName.nodePtr, door) << "the name is looked up once the portal exists";
  EXPECT_EQ(door->portalFlags.passableFromFront, 0u);
  EXPECT_EQ(door->portalFlags.passableFromRear, 0u);
  // Passability and transparency are separate: closing the way through leaves the view through the
  // portal open.
  EXPECT_EQ(door->portalFlags.transparentFromFront, 1u);

  CFFaMakePortalTransparent transparent;
  transparent.portalName = Ref(door);
  transparent.transparent = 0;
  FaMakePortalTransparent(&transparent);
  EXPECT_EQ(door->portalFlags.transparentFromFront, 0u);
  EXPECT_EQ(door->portalFlags.transparentFromRear, 0u);
  // A script value other than 0 or 1 still has to read back as 1 in both flags.
  transparent.transparent = 5;
  FaMakePortalTransparent(&transparent);
  EXPECT_EQ(door->portalFlags.transparentFromFront, 1u);
  EXPECT_EQ(door->portalFlags.transparentFromRear, 1u);

  // A node that is not a portal is left alone.
  passable.portalName = Ref(hall);
  // No expectation follows; the check is that the call returns when the reference resolves to a
  // room.
  FaMakePortalPassable(&passable);
}

TEST_F(ViewActions, RequiredSectorsKeepTheSetOnesInOrder) {
  CFWorldSector* east = NewSector("East");
  CFWorldSector* west = NewSector("West");
  CFWorldNodeRoom* hall = Room("Hall");
  hall->noofSectorsNeeded = 0;
  CFFaSetSectorsRequiredForRoom block;
  block.room = Ref(hall);
  // Only the third slot is filled, so the sector has to move down to index 0 rather than leave
  // gaps before it.
  block.sector_3 = SectorRef(east);
  FaSetSectorsRequiredForRoom(&block);
  ASSERT_EQ(hall->noofSectorsNeeded, 1) << "only sector_3 is set";
  EXPECT_EQ(hall->sectorsNeeded[0], east);

  // Slot 1 is west, slot 2 is a node and is skipped, and slot 3 is still east from before, which
  // gives the list west, east.
  block.sector_1 = SectorRef(west);
  block.sector_2 = Ref(hall);  // a node, not a sector
  FaSetSectorsRequiredForRoom(&block);
  ASSERT_EQ(hall->noofSectorsNeeded, 2);
  EXPECT_EQ(hall->sectorsNeeded[0], west);
  EXPECT_EQ(hall->sectorsNeeded[1], east);

  // Named by a node inside it, the room is the node's.
  Drawn* chair = Add(new ("File", 0, 0x1001) Drawn("Chair"), "Chair", main, nullptr, 0, 0, 0);
  chair->room = hall;
  block.room = Ref(chair);
  // Slot 2 still holds the hall node, so east alone counts. The drop from two entries to one shows
  // that the list is rebuilt by each run, not added to.
  block.sector_1 = {};
  FaSetSectorsRequiredForRoom(&block);
  ASSERT_EQ(hall->noofSectorsNeeded, 1);
  EXPECT_EQ(hall->sectorsNeeded[0], east);
  chair->room = nullptr;
  // West differs from the east already stored, so the hall's list would visibly change if the
  // action still reached it through the chair.
  block.sector_3 = SectorRef(west);
  FaSetSectorsRequiredForRoom(&block);  // in no room: nothing
  EXPECT_EQ(hall->sectorsNeeded[0], east);

  CFFaLoadRequiredSectors load;
  load.room = Ref(chair);
  FaLoadRequiredSectors(&load);  // not a room: nothing
  load.room = Ref(hall);
  FaLoadRequiredSectors(&load);
}

TEST_F(ViewActions, ViewportsFollowTheScriptAndIgnoreNumbersPastTheFourth) {
  world->SetDisplayContext(world->GetDisplayContext());
  CFFaEnableViewport enable;
  enable.viewportNumber = 2;
  enable.enable = 1;
  FaEnableViewport(&enable);
  // Each viewport has one bit in the mask: number 2 is 1 << 2 = 0x4, and adding number 0 makes it
  // 0x5.
  EXPECT_EQ(world->activeViewports, 0x4u);
  EXPECT_NE(world->viewportInfo[2].dispContext, nullptr);
  enable.viewportNumber = 0;
  FaEnableViewport(&enable);
  EXPECT_EQ(world->activeViewports, 0x5u);
  enable.viewportNumber = 2;
  enable.enable = 0;
  FaEnableViewport(&enable);
  EXPECT_EQ(world->activeViewports, 0x1u) << "viewport 2 off clears 0x4";
  // A script byte can name viewports the world does not have: neither a shift past the mask nor a
  // write past the table.
  for (unsigned char n : {4, 31, 32, 255}) {
    // 4 is the first number past the table, 31 the top bit of a 32-bit mask, 32 a shift that C++
    // leaves undefined for that width, and 255 the largest byte. Some processors take a shift
    // count modulo 32, so switching off 32 could clear viewport 0, which is why that one is left
    // on.
    SCOPED_TRACE(n);
    enable.viewportNumber = n;
    enable.enable = 1;
    FaEnableViewport(&enable);
    enable.enable = 0;
    FaEnableViewport(&enable);
    EXPECT_EQ(world->activeViewports, 0x1u);
  }

  CFFaSetViewportArea area;
  const struct {
    const char* name;
    unsigned char viewport;
    float x, y, w, h;
    int ex, ey, ew, eh;
  } cases[] = {
      {"the whole grid covers the whole display", 1, -320, -240, 640, 480, 0, 0, 640, 512},
      {"the right half", 3, 0, -240, 320, 480, 320, 0, 320, 512},
      {"fractions truncate toward zero", 1, -300, -100, 100, 100, 20, 149, 100, 106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    area.viewportNumber = c.viewport;
    area.xPosition = c.x, area.yPosition = c.y, area.width = c.w, area.height = c.h;
    FaSetViewportArea(&area);
    EXPECT_NE(world->activeViewports & (1u << c.viewport), 0u) << "the area enables the viewport";
    CFDisplayContext* context = world->viewportInfo[c.viewport].dispContext;
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->viewportX, c.ex);
    EXPECT_EQ(context->viewportY, c.ey);
    EXPECT_EQ(context->viewportW, c.ew);
    EXPECT_EQ(context->viewportH, c.eh);
    EXPECT_EQ(context->flags.viewport, 1u);
  }
  // Compared with the mask as the cases left it, so an area for a viewport past the fourth must
  // not enable anything.
  const unsigned int before = world->activeViewports;
  area.viewportNumber = 4;
  FaSetViewportArea(&area);
  EXPECT_EQ(world->activeViewports, before);

  // The camera of a viewport; a number past the fourth and a node that is no camera change nothing.
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeCamera* eye = Add(new ("File", 0, 0x1001) CFWorldNodeCamera(), "Eye", main, nullptr, 0, 0, 0);
  CFFaSetActiveCamera active;
  active.cameraNode = Named("Eye");
  active.viewportNumber = 1;
  FaSetActiveCamera(&active);
  EXPECT_EQ(world->viewportInfo[1].camera, eye);
  // The camera reference is good here and only the number is wrong; the next call has a good
  // number and a node of the wrong type. Each refusal is thus tried by itself.
  active.viewportNumber = 200;
  FaSetActiveCamera(&active);
  active.cameraNode = Ref(hall);
  active.viewportNumber = 3;
  FaSetActiveCamera(&active);
  EXPECT_EQ(world->viewportInfo[3].camera, nullptr);
  // Takes the camera off viewport 1 again, so the viewport does not keep pointing at it during
  // teardown.
  world->SetViewportCamera(nullptr, 1);
}

TEST_F(ViewActions, RenderCallbacksRunTheirListAndGoByName) {
  Drawn* lamp = Add(new ("File", 0, 0x1001) Drawn("Lamp"), "Lamp", main, nullptr, 0, 0, 0);
  // Starts hidden, so that the flag turning to 1 later can only come from the list being run.
  lamp->nodeFlags.visible = 0;
  // The row ties the block to FaShowNode. The block keeps its address, so it has to outlive the
  // callback run below.
  TFSimpleActionRegistryEntry row = {FaShowNode, 0, nullptr, "faShowNode"};
  CFFaShowNode* show = new ("File", 0, 0x1001) CFFaShowNode();
  show->simpleAction = &row;
  show->nodeName = Ref(lamp);
  show->visible = 1;
  CFFaAddRenderCallback add;
  frAppendActionListEntry(&add.actionList, show);
  add.name = 0x1234;
  add.priority = 3;
  add.order = (EPSEProcessOrder)1;
  FaAddRenderCallback(&add);
  ASSERT_EQ(world->noofRenderCallbacks, 1);
  // Refers to the slot in the world's table, not to a copy, so it is read before later additions
  // and removals can change that slot.
  const _TFWorldRenderCallbackEntry& e = world->renderCallbacks[0];
  EXPECT_EQ(e.handle, 0x1234u) << "the handle is the script's name";
  EXPECT_EQ(e.priority, 3);
  EXPECT_EQ(e.flags, FWORLDRENDERCALLBACK_AFTER);
  EXPECT_EQ(e.context, add.actionList);
  // Called directly with the stored context, so no frame has to be rendered to see the list run.
  e.callback(world, e.context);
  EXPECT_EQ(lamp->nodeFlags.visible, 1u) << "the callback runs the block's list";

  // The second callback reuses the same list under another name, with order 0 for before where the
  // first had 1 for after.
  add.name = 0x99;
  add.order = (EPSEProcessOrder)0;
  FaAddRenderCallback(&add);
  ASSERT_EQ(world->noofRenderCallbacks, 2);
  CFFaRemoveRenderCallback remove;
  remove.name = 0x1234;
  FaRemoveRenderCallback(&remove);
  ASSERT_EQ(world->noofRenderCallbacks, 1);
  // Removing the first entry closes the gap: the remaining callback moves from index 1 to index 0
  // with its flags intact.
  EXPECT_EQ(world->renderCallbacks[0].handle, 0x99u);
  EXPECT_EQ(world->renderCallbacks[0].flags, FWORLDRENDERCALLBACK_BEFORE);
  FaRemoveRenderCallback(&remove);  // gone already
  EXPECT_EQ(world->noofRenderCallbacks, 1);
  remove.name = 0x99;
  FaRemoveRenderCallback(&remove);
  EXPECT_EQ(world->noofRenderCallbacks, 0);
  // The list is freed last, because the callbacks hold it as their context and do not own a copy.
  add.FreeData();
}

TEST_F(ViewActions, LightColourSetsTheNodeAndItsSourceButNotAlpha) {
  CFWorldNodeLight* lamp = Add(new ("File", 0, 0x1001) CFWorldNodeLight(), "Lamp", main, nullptr, 0, 0, 0);
  CFFaSetLightColour block;
  block.light = Ref(lamp);
  block.colour = {10, 20, 30, 99};
  FaSetLightColour(&block);  // without a light source, the node only
  EXPECT_EQ(lamp->r, 10);
  EXPECT_EQ(lamp->g, 20);
  EXPECT_EQ(lamp->b, 30);

  CFLightsource* source = new ("File", 0, 0x1001) CFLightsource();
  // A starting colour unlike any expected component, so each of the three checks shows a real
  // write, the zero included.
  baSetLightColour(source, 1, 1, 1);
  lamp->light = source;
  block.colour = {100, 0, 127, 5};
  FaSetLightColour(&block);
  EXPECT_EQ(source->colour[0], 100);
  EXPECT_EQ(source->colour[1], 0);
  EXPECT_EQ(source->colour[2], 127);
  // The lamp lets go of the source before the test releases its reference, so the lamp is not left
  // with a pointer to it at teardown.
  lamp->light = nullptr;
  source->Release();

  block.light = {};
  FaSetLightColour(&block);  // no node: nothing
}
