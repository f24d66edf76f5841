// A world with one sector for the overlay tests, a CFSystem giving the screen size, the property pool,
// and overlays that record when they are drawn.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "qftest.h"
#include "../WorldRuntime/world_support.h"
#include "feCore/CFSystem.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"

namespace overlaytest {

/// An overlay that appends its name to the draw log when rendered.
class DrawnOverlay : public CFWorldNodeOverlay {
 public:
  DrawnOverlay(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void Render() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("overlays");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    frClearEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
    feInitPropertyHandler(256);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    SetResolution(640, 480);
    savedDelta_ = CFSystem::deltaTSeconds;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
  }
  void TearDown() override {
    CFWorldNodeOverlaySet::renderOverlays = 1;
    CFSystem::deltaTSeconds = savedDelta_;
    // The sector destroys its nodes, which give their tweens back to the pool.
    delete sector;
    delete world;
    delete feSystem;
    feSystem = nullptr;
    feShutdownPropertyHandler();
    frShutdownEntityClassTables();
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }
  /// Names the node, links it at the top of the sector (or under parent) and puts it in the tree.
  template <class T>
  T* Add(T* node, const char* name, CFWorldNode* parent = nullptr) {
    node->crc = bkStringLwrCRC(name, 0);
    if (parent)
      sector->AttachChildNode(node, parent);
    else
      sector->AttachSiblingNode(node, nullptr);
    if (!world->bsTreeRoot)
      world->bsTreeRoot = node;
    else
      world->bsTreeRoot->fAddBSTreeNode(node);
    return node;
  }
  CFWorldNode* AddNode(const char* name, CFWorldNode* parent) {
    return Add(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST), name, parent);
  }
  static void SetResolution(int x, int y) {
    feSystem->xRes = x;
    feSystem->yRes = y;
    feSystem->halfXRes = x / 2.0f;
    feSystem->halfYRes = y / 2.0f;
  }
  /// An overlay set at the top of the sector, with a transform.
  CFWorldNodeOverlaySet* NewSet(const char* name = "set") {
    CFWorldNodeOverlaySet* set = Add(new ("File", 0, 0x1001) CFWorldNodeOverlaySet(), name);
    set->InitNode();
    return set;
  }
  /// A drawn overlay of the given priority under parent, rectangle size (w, h) centred on its position.
  DrawnOverlay* NewOverlay(const char* name, CFWorldNode* parent, int priority = 80, float w = 20.0f, float h = 10.0f) {
    DrawnOverlay* o = Add(new ("File", 0, 0x1001) DrawnOverlay(&drawn, name), name, parent);
    o->InitNode();
    o->nodeFlags.visible = 1;
    o->renderPriority = (signed char)priority;
    o->size[0] = w, o->size[1] = h;
    o->pivot[0] = o->pivot[1] = 0.5f;
    o->InitPropertiesFromTransform();
    return o;
  }
  void Fixup(CFWorldNodeOverlaySet* set) {
    set->nodeFlags.visible = 1;
    set->PostLoadFixup(world, 0);
  }
  /// The ring's members' names after the container, in order.
  static std::vector<std::string> Ring(CFWorldNodeOverlaySet* set) {
    std::vector<std::string> out;
    for (CFWorldNodeOverlay* o = set->rootOverlay->nextOverlay; o != set->rootOverlay; o = o->nextOverlay)
      out.push_back(std::to_string(o->renderPriority));
    return out;
  }

  std::vector<std::string> drawn;
  std::string dir_;
  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  std::vector<unsigned char> script;
  float savedDelta_ = 0.0f;
};

}  // namespace overlaytest
