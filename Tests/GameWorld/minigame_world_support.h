// The mode stack of the mini-game worlds' tests (the screen fade, the music, the engine's classes)
// and a mini-game world on it for the stand-alone games' tests: the progress, the mode with its
// overlay set (which records the results page), and nodes named so that the world's look-ups find
// them.
#pragma once
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "Game/CGameMode_MiniGame.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/GameServices.h"
#include "bKernel/crc.h"
#include "bMaths/scalar.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "minigame_pages.h"
#include "qftest.h"
#include "qfscriptcalllog.h"

/// The mode stack with the screen fade, the music and the engine's classes, on a fresh heap.
class MiniGameStack : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(8u * 1024u * 1024u);
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    stack->fPushNow(fade, nullptr);
    g_globalData.m_pxScreenFade = fade;
    g_globalData.m_pxMusicHandler = &music;
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();  // the mode's controller
  }
  void TearDown() override {
    delete stack;
    feModeStack = nullptr;
    g_globalData = CGlobalData();
    noofRegisteredClasses = 0;
    bShutdownHeap();
  }

  CFModeStack* stack = nullptr;
  CGameMode_ScreenFade* fade = nullptr;
  CMusicHandler music;
};

/// A mini-game world of the test's name pushed, fixed up, with its overlay set and the progress.
class MiniGameWorld : public MiniGameStack {
 protected:
  void SetUp() override {
    MiniGameStack::SetUp();
    progress = new ("File", 0, 0x1001) CGameProgress();
    g_globalData.m_pxGameProgress = progress;
    mini = new ("File", 0, 0x1001) CGameMode_MiniGame(0, 1);
    mini->SetWorld(WorldName(), "", nullptr);
    stack->fPushNow(mini, nullptr);
    g_globalData.m_pxCurrentLevel = mini;
    mini->parseStatus = EFPARSESTATUS_FAILED;
    mini->PostLoadFixup(fFirstFixupPassNumber, mini->noofSectors - 1);
    pages.Build(false);
    overlaySet = pages.set;
    mini->m_pxOverlaySet = overlaySet;
    bHoldRand = 1;
  }
  void TearDown() override {
    // Newest first: each is a leaf of the look-up tree when it goes.
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) delete *n;
    nodes.clear();
    pages.Destroy();
    overlaySet = nullptr;
    delete progress;
    MiniGameStack::TearDown();
  }
  virtual const char* WorldName() const = 0;

  /// A node of the test under the name, or "node <n>" without one, found by the world's look-ups.
  template <class T>
  T* Keep(T* node, const char* name = nullptr) {
    nodes.push_back(node);
    char numbered[32];
    snprintf(numbered, sizeof numbered, "node %d", (int)nodes.size());
    node->crc = bkStringLwrCRC(name ? name : numbered, 0);
    if (!mini->bsTreeRoot)
      mini->bsTreeRoot = node;
    else
      mini->bsTreeRoot->fAddBSTreeNode(node);
    return node;
  }
  static void Ref(TFWorldNodeRef& ref, CFWorldNode* node) {
    ref.nodeCrc = node ? node->crc : 0;
    ref.nodePtr = node;
  }
  static void Place(CFWorldNode* node, float x, float y, float z) {
    for (CFTransform* t : {node->transform, node->nextTransform}) {
      t->position[0] = x, t->position[1] = y, t->position[2] = z, t->position[3] = 1.0f;
    }
  }
  bool Logged(const std::string& what) const {
    for (const std::string& c : g_scriptCallLog.calls)
      if (c.find(what) != std::string::npos) return true;
    return false;
  }
  bool ShowsRow(const char* key, const std::string& value) const { return pages.ShowsRow(key, value); }
  bool ShowsZPoints(int points) const { return pages.ShowsZPoints(points); }
  bool ShowsCarryOn(const char* key) const { return pages.ShowsCarryOn(key); }
  static std::string Key(const char* k) {
    char b[16];
    snprintf(b, sizeof b, "%08X", bkStringCRC(k, 0));
    return b;
  }

  CGameProgress* progress = nullptr;
  CGameMode_MiniGame* mini = nullptr;
  MiniGamePages pages;
  CMiniGameOverlaySet* overlaySet = nullptr;
  std::vector<CFWorldNode*> nodes;
};
