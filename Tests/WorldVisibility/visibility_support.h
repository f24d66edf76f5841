// A world drawn through a camera with the display open: rooms, portals and drawn test nodes built in
// code, and a log of what the drawing pass and the render callbacks did.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bActor/actor.h"
#include "bActor/actorLight.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/kernel.h"
#include "bMaths/dataArray.h"
#include "feCore/CFCamera.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/WorldVisibility.h"
#include "host/plhost.h"
#include "qftest.h"

namespace vistest {

/// What was drawn or called, in order.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

/// A drawn node that logs each render call with its pass and room view.
class Drawn : public CFWorldNodeAdvanced {
 public:
  explicit Drawn(const char* n) : CFWorldNodeAdvanced(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST), name(n) {}
  void Render_Background(TFRoomViewInfo* v) override { Note("B", v); }
  void Render_Midground(TFRoomViewInfo* v) override { Note("M", v); }
  void Render_Foreground(TFRoomViewInfo* v) override { Note("F", v); }
  void Render_Extra(TFRoomViewInfo* v) override { Note("X", v); }
  void Note(const char* pass, TFRoomViewInfo* v) {
    Log().push_back(name + ":" + pass);
    lastView = v;
  }
  std::string name;
  TFRoomViewInfo* lastView = nullptr;
};

class VisibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("visibility");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    frClearEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
    Log().clear();
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    world->visibleNodeList = bmDataArrayCreateWide(world->maxVisibleNodes, 0);
    world->visibleSectorList = bmDataArrayCreateWide(16, 0);
    world->parseStatus = EFPARSESTATUS_SUCCESS;
    main = NewSector("World");
    world->worldSector = world->currentSector = main;
    camera = new ("File", 0, 0x100D) CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP);
    CFTransform* t = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    camera->SetTransform(t);
    t->Release(EFREFTYPE_HARD);
    Look(0, 0, 0);
  }
  void TearDown() override {
    fCurrentCamera = nullptr;
    delete camera;
    delete world;  // with its sectors and their nodes
    frShutdownEntityClassTables();
    delete feSystem;
    feSystem = nullptr;
    if (feEnvVars) delete feEnvVars;
    feEnvVars = nullptr;
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }

  CFWorldSector* NewSector(const char* name) {
    CFWorldSector* s = new ("File", 0, 0x1001) CFWorldSector(name, nullptr, world);
    s->sectorFlags.visible = s->sectorFlags.enabled = 1;
    sectors_.push_back(s);
    bkHeapFree(sectorArray_);
    sectorArray_ = (CFWorldSector**)bkHeapAlloc((unsigned int)(sectors_.size() * sizeof(CFWorldSector*)), "File", 0, 0x2001);
    for (size_t i = 0; i < sectors_.size(); ++i) sectorArray_[i] = sectors_[i];
    world->sectors = sectorArray_;
    world->noofSectors = (int)sectors_.size();
    return s;
  }
  /// Names the node, links it in the sector (under parent when given), places it and enters it in the tree.
  template <class T>
  T* Add(T* node, const char* name, CFWorldSector* s, CFWorldNode* parent, float x, float y, float z) {
    node->crc = bkStringLwrCRC(name, 0);
    if (parent)
      s->AttachChildNode(node, parent);
    else
      s->AttachSiblingNode(node, nullptr);
    if (!world->bsTreeRoot)
      world->bsTreeRoot = node;
    else
      world->bsTreeRoot->fAddBSTreeNode(node);
    node->nodeFlags.isStatic = 1;
    node->InitNode();
    node->transform->position[0] = x, node->transform->position[1] = y, node->transform->position[2] = z;
    node->nodeFlags.visible = node->nodeFlags.enabled = 1;
    return node;
  }
  CFWorldNodeRoom* Room(const char* name, CFWorldSector* s = nullptr) {
    return Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), name, s ? s : main, nullptr, 0, 0, 0);
  }
  /// A 10 x 10 portal in the XY plane at (x, 0, z) from front (the -z side) to behind.
  CFWorldNodePortal* Portal(const char* name, CFWorldNodeRoom* front, CFWorldNodeRoom* behind, float x, float z,
                            float half = 5.0f) {
    CFWorldNodePortal* p = Add(new ("File", 0, 0x1001) CFWorldNodePortal(), name, front ? front->sector : main, nullptr, x, 0, z);
    p->plane = EFPLANEID_XY;
    for (int a = 0; a < EFPORTALAREATYPES; ++a) p->uMin[a] = p->vMin[a] = -half, p->uMax[a] = p->vMax[a] = half;
    p->portalFlags.transparentFromFront = p->portalFlags.transparentFromRear = 1;
    p->portalFlags.passableFromFront = p->portalFlags.passableFromRear = 1;
    p->portalFlags.canSeePortalsBehind = p->portalFlags.canSeePortalsInFront = 1;
    p->roomInFront = front;
    p->roomBehind = behind;
    p->UpdateNormal();
    p->UpdateWorldCorners();
    for (CFWorldNodeRoom* r : {front, behind})
      if (r) r->portal[r->noofPortals++] = p;
    world->worldFlags.usingPortalVisibility = world->worldFlags.testPortalCrossing = 1;
    return p;
  }
  /// A node drawn in the midground (or the passes given), in a room or none.
  Drawn* Thing(const char* name, CFWorldNodeRoom* room, float x, float y, float z, unsigned int passes = FFLAGBIT(4),
               CFWorldSector* s = nullptr) {
    Drawn* d = Add(new ("File", 0, 0x1001) Drawn(name), name, s ? s : (room ? room->sector : main), room, x, y, z);
    d->boundingRadius = 1.0f;
    for (int i = 0; i < 3; ++i) d->bounds.min[i] = -1.0f, d->bounds.max[i] = 1.0f;
    d->SetPollingFlags(passes, FFLAGBIT(3) | FFLAGBIT(4) | FFLAGBIT(5) | FFLAGBIT(6));
    return d;
  }
  /// The camera at (x, y, z) looking along +z (identity orientation), set up as the current view.
  void Look(float x, float y, float z) {
    camera->transform->position[0] = x, camera->transform->position[1] = y, camera->transform->position[2] = z;
    camera->SetupView(nullptr);
    fCurrentCamera = camera;
  }
  /// The names of the nodes of the frame's draw entries, in order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (int i = 0; i < world->visibleNodeList->noofElements; ++i) {
      const CFWorldNode* n = (const CFWorldNode*)(const void*)world->visibleNodeList->array[i].context.ptr;
      const Drawn* d = dynamic_cast<const Drawn*>(n);
      if (d) names.push_back(d->name);
    }
    return names;
  }

  CFMode_World* world = nullptr;
  CFWorldSector* main = nullptr;
  CFCamera* camera = nullptr;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::vector<CFWorldSector*> sectors_;
  CFWorldSector** sectorArray_ = nullptr;
};

}  // namespace vistest
