// The bubble-menu tests' world: the overlay tests' world with game progress, a menu group of bubbles
// made in code with their entity classes, a controller whose channels the test sets, and a view in
// which the ring stands in front of the camera (view z = -world z).
#pragma once
#include <string>
#include <vector>

#include "../Overlays/overlay_support.h"
#include "FrontEnd/CGroupFrontEndMenu.h"
#include "FrontEnd/COverlayFrontEndBubbleLabel.h"
#include "FrontEnd/CPropFrontEndMenuBubble.h"
#include "FrontEnd/CGameMode_PauseMenu.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "qfscriptcalllog.h"
#include "bDisplay/view.h"
#include "bInput/input.h"
#include "feCore/CFController.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeController.h"
#include "qexp_GroupFrontEndMenu.h"
#include "qexp_PropFrontEndMenuBubble.h"

namespace menutest {

/// A node reference to the node, as a record names it (the class's fix-up finds it by name).
inline void SetRef(TFWorldNodeRef& ref, CFWorldNode* node) {
  ref.nodeCrc = node ? node->crc : 0;
  ref.nodePtr = node;
}

class MenuTest : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    SetRate(60);
    g_globalData.m_pxGameProgress = progress = new ("File", 0, 0x1001) CGameProgress();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) bViewInfo.worldToView[r][c] = r == c ? (r == 2 ? -1.0f : 1.0f) : 0.0f;
    controller = new ("File", 0, 0x1001) CFController();
    for (int i = 0; i < EPSEFRONT_END_CONTROLLER_ACTIONS_NOOF_ENTRIES; ++i) channelPtrs[i] = &channels[i];
    controller->channels = channelPtrs;
    controller->fNoofInputs = EPSEFRONT_END_CONTROLLER_ACTIONS_NOOF_ENTRIES;
    controllerNode = Add(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
    controllerNode->controller = controller;
  }
  void TearDown() override {
    controllerNode->controller = nullptr;
    controller->channels = nullptr;
    controller->fNoofInputs = 0;
    delete controller;
    delete sector;
    sector = nullptr;
    delete progress;
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    OverlayTest::TearDown();
  }
  static void SetRate(int hz) {
    CFSystem::deltaTSeconds = 1.0f / (float)hz;
    CFSystem::deltaT60ths = 60.0f / (float)hz;
  }
  /// A bubble (of class TBubble) with its own entity class and a transform.
  template <class TBubble = CPropFrontEndMenuBubble, class TClass = CECPropFrontEndMenuBubble>
  TBubble* NewBubble(const char* name, int type = EPSEMENU_OPTION_TYPE_NO_ACTION) {
    TBubble* b = Add(new ("File", 0, 0x1001) TBubble(), name);
    b->InitNode();
    TClass* c = new ("File", 0, 0x1001) TClass();
    c->InitEntityClass();
    c->menuOptionType = (EPSEMenuOptionType)type;
    c->outsideMesh.resourceCrc = 0;  // no shell: the tests make none
    c->AddRef();
    b->entityClass = c;
    return b;
  }
  static CECPropFrontEndMenuBubble* ClassOf(CPropFrontEndMenuBubble* b) {
    return static_cast<CECPropFrontEndMenuBubble*>(b->entityClass);
  }
  /// A menu whose items are the given nodes (null leaves an empty slot), with its own entity class.
  CGroupFrontEndMenu* NewMenu(const char* name, std::vector<CFWorldNode*> items, CECGroupFrontEndMenu** o_class = nullptr) {
    CGroupFrontEndMenu* m = Add(new ("File", 0, 0x1001) CGroupFrontEndMenu(), name);
    m->InitNode();
    m->maxGroupItems = (int)items.size();
    m->firstFreeItem = (int)items.size();
    m->lastUsedItem = (int)items.size() - 1;
    m->nodePtrs = (CFWorldNode**)bkHeapAlloc((unsigned)(sizeof(CFWorldNode*) * (items.size() ? items.size() : 1)),
                                             __FILE__, __LINE__, 0);
    for (size_t i = 0; i < items.size(); ++i) m->nodePtrs[i] = items[i];
    CECGroupFrontEndMenu* c = new ("File", 0, 0x1001) CECGroupFrontEndMenu();
    c->InitEntityClass();
    SetRef(c->controller, controllerNode);
    c->AddRef();
    m->entityClass = c;
    if (o_class) *o_class = c;
    return m;
  }
  /// The world's first and last fix-up passes over the given nodes.
  void Fixup(std::vector<CFWorldNode*> nodes) {
    for (int pass : {fFirstFixupPassNumber, fLastFixupPassNumber})
      for (CFWorldNode* n : nodes) n->PostLoadFixup(world, pass);
  }
  /// One press of a channel (an edge and a value) for the next input.
  void Press(int channel, int value = 32760) {
    ClearInput();
    channels[channel].edge = 2;
    channels[channel].value = value;
  }
  void ClearInput() {
    for (_TBIInputChannel& c : channels) c.edge = 0, c.value = 0;
  }
  /// The menu's frame: its input, then its update (and the bubbles').
  void Frame(CGroupFrontEndMenu* m, bool bubbles = false) {
    m->Input(0);
    m->Update();
    if (bubbles)
      for (int i = 0; i < m->NoofItems(); ++i) m->Bubble(i)->Update();
  }
  static bool Logged(const std::string& line) {
    for (const std::string& l : g_scriptCallLog.calls)
      if (l == line) return true;
    return false;
  }

  CGameProgress* progress = nullptr;
  CFController* controller = nullptr;
  CFWorldNodeController* controllerNode = nullptr;
  _TBIInputChannel channels[EPSEFRONT_END_CONTROLLER_ACTIONS_NOOF_ENTRIES] = {};
  _TBIInputChannel* channelPtrs[EPSEFRONT_END_CONTROLLER_ACTIONS_NOOF_ENTRIES] = {};
};

}  // namespace menutest
