// The engine's script actions on how the world is seen and entered: portals, rooms and the sectors they
// need, the cameras and areas of the viewports, render callbacks and the colour of a light.
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightsource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/Runtime.h"
#include "FunctionActionSupport.h"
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

namespace {

/// The script's viewport number names one of the world's viewports; a script byte can hold more.
bool fIsViewport(unsigned int viewportNumber) { return viewportNumber < FWORLD_NOOF_VIEWPORTS; }

// Checks the type tag before the downcast, because static_cast does no check of its own. A null
// node or one of another type gives null, so the portal actions quietly do nothing when the name
// leads to no portal.
CFWorldNodePortal* fPortal(CFWorldNode* node) {
  return node && node->type == EFWORLDNODETYPE_PORTAL ? static_cast<CFWorldNodePortal*>(node) : nullptr;
}

/// The node when it is a room, else the room it lies in (null for none).
CFWorldNodeRoom* fRoomOf(CFWorldNode* node) {
  if (!node) return nullptr;
  // A room node answers for itself and its own room pointer is not followed. For any other node
  // the result is the room it is placed in.
  return node->type == EFWORLDNODETYPE_ROOM ? static_cast<CFWorldNodeRoom*>(node) : node->room;
}

// The order a script gives a render callback, and the world's flags for it.
constexpr int kProcessOrderBefore = 0;
// An order other than these two leaves the callback's flags at 0 in FaAddRenderCallback.
constexpr int kProcessOrderAfter = 1;

}  // namespace

// --- Portals and rooms -----------------------------------------------------------------------------------

void FaMakePortalPassable(CFFunctionActionParms* parms) {
  // The block arrives as its base type and the cast is unchecked, so this function may only be
  // called with a block of exactly this action's type. The same holds for the other actions below.
  CFFaMakePortalPassable* block = static_cast<CFFaMakePortalPassable*>(parms);
  if (CFWorldNodePortal* portal = fPortal(fLazyNode(block->portalName))) portal->MakePassable(block->passable);
}

void FaMakePortalTransparent(CFFunctionActionParms* parms) {
  CFFaMakePortalTransparent* block = static_cast<CFFaMakePortalTransparent*>(parms);
  if (CFWorldNodePortal* portal = fPortal(fLazyNode(block->portalName))) portal->MakeTransparent(block->transparent);
}

// The script may name the room itself or a node lying in it, since fRoomOf resolves both. With no
// room found, the required sectors stay as they were.
void FaSetSectorsRequiredForRoom(CFFunctionActionParms* parms) {
  CFFaSetSectorsRequiredForRoom* block = static_cast<CFFaSetSectorsRequiredForRoom*>(parms);
  CFWorldNodeRoom* room = fRoomOf(block->room.Node());
  if (!room) return;
  CFWorldSector* sectors[4];
  int count = 0;
  // References that resolve to no sector are skipped and the rest close up. For example first,
  // none, third gives the first and third sectors with a count of 2. If none resolves, the room is
  // handed a count of 0.
  for (const TFWorldNodeRef& ref : block->sectors)
    if (CFWorldSector* sector = ref.Sector()) sectors[count++] = sector;
  room->SetRequiredSectors(sectors, count);
}

// Stricter than FaSetSectorsRequiredForRoom: the node must itself be a room, and a node that
// merely lies in one is ignored.
void FaLoadRequiredSectors(CFFunctionActionParms* parms) {
  CFFaLoadRequiredSectors* block = static_cast<CFFaLoadRequiredSectors*>(parms);
  CFMode_World* world = fCurrentWorld();
  CFWorldNode* node = block->room.Node();
  if (world && node && node->type == EFWORLDNODETYPE_ROOM) world->LoadRequiredSectors(static_cast<CFWorldNodeRoom*>(node));
}

// --- Viewports -----------------------------------------------------------------------------------------

void FaSetActiveCamera(CFFunctionActionParms* parms) {
  CFFaSetActiveCamera* block = static_cast<CFFaSetActiveCamera*>(parms);
  CFMode_World* world = fCurrentWorld();
  CFWorldNode* node = fLazyNode(block->cameraNode);
  // The type test must come before the cast below, and the viewport number is checked before the
  // world uses it.
  if (!world || !node || node->type != EFWORLDNODETYPE_CAMERA || !fIsViewport(block->viewportNumber)) return;
  world->SetViewportCamera(static_cast<CFWorldNodeCamera*>(node), block->viewportNumber);
}

void FaEnableViewport(CFFunctionActionParms* parms) {
  CFFaEnableViewport* block = static_cast<CFFaEnableViewport*>(parms);
  CFMode_World* world = fCurrentWorld();
  // The range check also keeps the shift count below in range.
  if (!world || !fIsViewport(block->viewportNumber)) return;
  // Enabling goes through the world's own method, while disabling only clears the viewport's bit.
  // For viewport 2 the mask is ~4, so the other viewports keep their state.
  if (block->enable)
    world->EnableViewport(block->viewportNumber);
  else
    world->activeViewports &= ~(1u << block->viewportNumber);
}

void FaSetViewportArea(CFFunctionActionParms* parms) {
  CFFaSetViewportArea* block = static_cast<CFFaSetViewportArea*>(parms);
  CFMode_World* world = fCurrentWorld();
  if (!world || !feSystem || !fIsViewport(block->viewportNumber)) return;
  // The area is given on a 640 x 480 grid about the centre of the screen.
  const float xRes = (float)feSystem->xRes, yRes = (float)feSystem->yRes;
  // The origin moves from the centre to the top left before scaling. At 1280 pixels across, an
  // xPosition of -320 gives 0 and an xPosition of 0 gives 640.
  const int x = (int)(xRes * (block->xPosition + 320.0f) / 640.0f);
  const int y = (int)(yRes * (block->yPosition + 240.0f) / 480.0f);
  // A size needs no offset, only the scale: a width of 320 on a 1280 pixel screen gives 640. The
  // cast drops any fraction.
  const int w = (int)(xRes * block->width / 640.0f);
  const int h = (int)(yRes * block->height / 480.0f);
  // The viewport is enabled before its display context is fetched. If there is still no context,
  // it stays enabled and the area is dropped.
  world->EnableViewport(block->viewportNumber);
  CFDisplayContext* context = world->viewportInfo[block->viewportNumber].dispContext;
  if (!context) return;
  context->SetViewport(x, y, w, h, EFCHANGETYPE_INSTANT, 60.0f);
  context->flags.viewport = 1;
}

// --- Render callbacks --------------------------------------------------------------------------------------

void FaAddRenderCallback(CFFunctionActionParms* parms) {
  CFFaAddRenderCallback* block = static_cast<CFFaAddRenderCallback*>(parms);
  CFMode_World* world = fCurrentWorld();
  if (!world) return;
  // The action list travels as the callback's context pointer, and ActionListRenderCallback turns
  // it back into a list and runs it. The name is the key by which FaRemoveRenderCallback takes the
  // callback out again.
  char flags = 0;
  if ((int)block->order == kProcessOrderBefore) flags = FWORLDRENDERCALLBACK_BEFORE;
  if ((int)block->order == kProcessOrderAfter) flags = FWORLDRENDERCALLBACK_AFTER;
  world->AddRenderCallback((char)block->priority, ActionListRenderCallback, block->actionList, flags, block->name);
}

void FaRemoveRenderCallback(CFFunctionActionParms* parms) {
  CFFaRemoveRenderCallback* block = static_cast<CFFaRemoveRenderCallback*>(parms);
  if (CFMode_World* world = fCurrentWorld()) world->RemoveRenderCallback(block->name);
}

// --- Lights --------------------------------------------------------------------------------------------------

void FaSetLightColour(CFFunctionActionParms* parms) {
  CFFaSetLightColour* block = static_cast<CFFaSetLightColour*>(parms);
  CFWorldNode* node = block->light.Node();
  if (!node || node->type != EFWORLDNODETYPE_LIGHT) return;
  CFWorldNodeLight* light = static_cast<CFWorldNodeLight*>(node);
  // The node's own colour is set first and then passed on to the display light, if there is one.
  // Without one, the colour is still kept in the node.
  light->r = block->colour.r;
  light->g = block->colour.g;
  light->b = block->colour.b;
  if (light->light) baSetLightColour(light->light, light->r, light->g, light->b);
}
