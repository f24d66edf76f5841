// A small pause world built in code for the pause-menu tests: the pages' sectors, the list pages'
// sets with their item lists (string items, each with a bubble picture), the countdown's set and text,
// the text overlays of the simple pages, and the pause world's controller with its eleven channels.
// Built into an overlay-test world (its world and sector add the nodes), or, without one, as loose
// nodes the helper owns (no parent links: the items have no bubbles then).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "FrontEnd/CGameMode_PauseMenu.h"
#include "FrontEnd/CPauseMenuScreens.h"
#include "FrontEnd/CPauseOverlayMenu.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFController.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_PauseMenuGroup.h"
#include "qexp_PauseMenuScreenSector.h"
#include "qexp__321GoOverlay.h"

namespace pausetest {

#define PAUSETEST_NEW new ("File", 0, 0x1001)

/// A sound context that keeps the name CRC and volume of every sound it is asked to play; the mode
/// that holds it deletes it.
class RecordingSounds : public CFSoundContext {
 public:
  RecordingSounds() : CFSoundContext("RecordingSounds") {}
  int PlaySound(unsigned int soundCRC, int volume, unsigned int) override {
    played.push_back(soundCRC);
    volumes.push_back(volume);
    return 1;
  }
  /// How many times the named sound was played.
  int Count(const char* name) const {
    int n = 0;
    for (unsigned int c : played) n += c == bkStringCRC(name, 0);
    return n;
  }
  std::vector<unsigned int> played;
  std::vector<int> volumes;
};

/// The pause world's channels (START, navigation, accept, back ... clear).
const int kChannels = 11;

class PauseWorld {
 public:
  /// Builds everything into world/sector for the pause mode; pages may leave out their sector.
  PauseWorld(CGameMode_PauseMenu* pause, CFMode_World* world, CFWorldSector* sector,
             std::vector<std::string> missingSectors = {})
      : pause_(pause), world_(world), sector_(sector) {
    static const char* const kSectors[] = {
        "Variable Menu",      "Cutscene Menu",           "Options Menu",       "321Go Screen",   "Info Screen",
        "Question Menu",      "Message Menu",            "Objective Screen",   "Game Status Menu", "License Screens",
        "Audio Options Menu", "Video Options Menu",      "Controller Options Menu", "Bonus Item Menu",
        "Character Entry Menu"};
    for (const char* name : kSectors) {
      bool skip = false;
      for (const std::string& m : missingSectors) skip = skip || m == name;
      if (skip) continue;
      CFWorldSector* s = PAUSETEST_NEW CFWorldSector(name, nullptr, pause);
      s->sectorFlags.enabled = 0;
      sectors_.push_back(s);
    }
    pause->sectors = sectors_.data();
    pause->noofSectors = (int)sectors_.size();
    lists["Variable Menu Set"] = List("Variable Menu Set", 4);
    lists["Cutscene Menu Set"] = List("Cutscene Menu Set", 2);
    lists["Options Menu Set"] = List("Options Menu Set", 3);
    lists["Question Menu Set"] = List("Question Menu Set", 2);
    lists["Audio Options Menu Set"] = List("Audio Options Menu Set", 3);
    lists["Video Options Menu Set"] = List("Video Options Menu Set", 4);
    lists["Controller Options Menu Set"] = List("Controller Options Menu Set", 3);
    lists["Bonus Items Overlay Set"] = List("Bonus Items Overlay Set", 3);
    for (const char* name : {"Question String", "Message String", "Info String", "Info Ok", "Objective String",
                             "Objective Ok", "Game Status Level"})
      Text(name, nullptr);
    CFWorldNodeOverlaySet* go = Set("321Go Screen Overlay Set");
    CEC_321GoOverlay* info = PAUSETEST_NEW CIEC_321GoOverlay();
    info->stringOverlay.nodePtr = Text("321Go String", go);
    go->entityClass = info;
    controller = PAUSETEST_NEW CFController();
    for (int i = 0; i < kChannels; ++i) channelPtrs_[i] = &channels_[i];
    controller->channels = channelPtrs_;
    controller->fNoofInputs = kChannels;
    pause->m_pxController = controller;
  }
  ~PauseWorld() {
    pause_->m_pxController = nullptr;
    controller->channels = nullptr;
    controller->fNoofInputs = 0;
    delete controller;
    pause_->sectors = nullptr;
    pause_->noofSectors = 0;
    for (CFWorldSector* s : sectors_) delete s;
    for (CFWorldNode* n : loose_) delete n;
  }
  CFWorldSector* PageSector(const char* name) {
    for (CFWorldSector* s : sectors_)
      if (s->crc == bkStringLwrCRC(name, 0)) return s;
    return nullptr;
  }
  /// Presses a channel for one frame (value as given; the next Release clears every press).
  void Press(int channel, int value = 1) {
    channels_[channel].edge = 2;
    channels_[channel].value = value;
  }
  void Release() {
    for (_TBIInputChannel& c : channels_) c.edge = 0, c.value = 0;
  }
  CPauseOverlayMenu* Menu(const char* set) { return lists[set]; }
  CFWorldNodeStringOverlay* TextNode(const char* name) {
    return dynamic_cast<CFWorldNodeStringOverlay*>(pause_->FindNode(name));
  }

  CFController* controller = nullptr;
  std::map<std::string, CPauseOverlayMenu*> lists;

 private:
  template <class T>
  T* Add(T* node, const char* name, CFWorldNode* parent) {
    node->crc = bkStringLwrCRC(name, 0);
    pause_->RegisterNode(name, node);
    if (!sector_) {
      loose_.push_back(node);
      return node;
    }
    if (parent)
      sector_->AttachChildNode(node, parent);
    else
      sector_->AttachSiblingNode(node, nullptr);
    if (!world_->bsTreeRoot)
      world_->bsTreeRoot = node;
    else
      world_->bsTreeRoot->fAddBSTreeNode(node);
    return node;
  }
  CFWorldNodeOverlaySet* Set(const char* name) {
    CFWorldNodeOverlaySet* set = Add(PAUSETEST_NEW CFWorldNodeOverlaySet(), name, nullptr);
    set->InitNode();
    set->ShowNode(0);
    return set;
  }
  CFWorldNodeStringOverlay* Text(const char* name, CFWorldNode* parent) {
    CFWorldNodeStringOverlay* o = Add(PAUSETEST_NEW CFWorldNodeStringOverlay(), name, parent);
    o->InitNode();
    o->nodeFlags.visible = 1;
    o->nodeFlags.enabled = 1;
    o->InitPropertiesFromTransform();
    return o;
  }
  /// A set whose screen-sector class names a list of n string items, item i at y = -20 i, each with
  /// a bubble picture as its first child.
  CPauseOverlayMenu* List(const char* setName, int n) {
    CFWorldNodeOverlaySet* set = Set(setName);
    const std::string listName = std::string(setName) + " List";
    CPauseOverlayMenu* list = Add(PAUSETEST_NEW CPauseOverlayMenu(), listName.c_str(), nullptr);
    list->entityClass = PAUSETEST_NEW CIECPauseMenuGroup();
    list->nodePtrs = (CFWorldNode**)bkHeapAlloc(sizeof(CFWorldNode*) * n, __FILE__, __LINE__, 0);
    list->maxGroupItems = list->firstFreeItem = n;
    list->lastUsedItem = n - 1;
    for (int i = 0; i < n; ++i) {
      const std::string item = listName + " " + std::to_string(i);
      CFWorldNodeStringOverlay* text = Text(item.c_str(), set);
      text->properties[EFOVERLAYPROPERTY_POS_Y].value = -20.0f * i;
      CFWorldNodeTextureOverlay* bubble = Add(PAUSETEST_NEW CFWorldNodeTextureOverlay(), (item + " Bubble").c_str(), text);
      bubble->InitNode();
      bubble->InitPropertiesFromTransform();
      list->nodePtrs[i] = text;
    }
    CFWorldNodeTextureOverlay* pointer = Add(PAUSETEST_NEW CFWorldNodeTextureOverlay(), (listName + " Pointer").c_str(), set);
    pointer->InitNode();
    pointer->InitPropertiesFromTransform();
    CECPauseMenuScreenSector* info = PAUSETEST_NEW CIECPauseMenuScreenSector();
    info->menuGroup.nodePtr = list;
    info->pointer.nodePtr = pointer;
    set->entityClass = info;
    if (world_) list->PostLoadFixup(world_, fFirstFixupPassNumber);
    else list->m_pxEntityInfo = static_cast<CECPauseMenuGroup*>(list->entityClass);
    return list;
  }

  CGameMode_PauseMenu* pause_;
  CFMode_World* world_;
  CFWorldSector* sector_;
  std::vector<CFWorldSector*> sectors_;
  std::vector<CFWorldNode*> loose_;
  _TBIInputChannel channels_[kChannels] = {};
  _TBIInputChannel* channelPtrs_[kChannels] = {};
};

}  // namespace pausetest
