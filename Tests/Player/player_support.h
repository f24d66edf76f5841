// The main character's test fixture: a heap, a level with its managers and a sound context that notes
// what it plays, the leaf and wind managers, and characters made with their entity classes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "qfscriptcalllog.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Player/CPropMainCharacter.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldSector.h"
#include "qfcharacteractor.h"
#include "qftest.h"

namespace playertest {

/// A sound context that notes each positional sound it plays.
class RecordingSounds : public CFSoundContext {
 public:
  RecordingSounds() : CFSoundContext("CFSoundContext") {}
  int PlaySoundPositional(unsigned int soundCRC, int volume, float* position, float minRange, float maxRange,
                          unsigned int flags) override {
    g_scriptCallLog.Add("PlaySoundPositional(%08X, %d, %g %g %g, %g, %g, %08X)", soundCRC, volume, position[0],
                        position[1], position[2], minRange, maxRange, flags);
    return 1;
  }
};

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(16u * 1024u * 1024u);
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    level->soundContext = new ("File", 0, 0x1001) RecordingSounds();
    g_globalData.m_pxCurrentLevel = level;
    // The level's world sector, with its level settings.
    worldSector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, nullptr);
    worldSector->entityClass = settings = new ("File", 0, 0x1001) CECWorldSector();
    level->worldSector = worldSector;
    g_globalData.m_pxLeafManager = leaves = new ("File", 0, 0x1001) CLeafManager();
    g_globalData.m_pxWindManager = wind = new ("File", 0, 0x1001) CWindManager();
    // The display's list of render targets and its size, as an open display has them.
    bRenderTargetList.next = bRenderTargetList.prev = &bRenderTargetList;
    bDisplayInfo.xRes = 640, bDisplayInfo.yRes = 512;
  }
  void TearDown() override {
    characterActor.Release();
    for (CPropMainCharacter*& slot : g_globalData.m_axMainCharacters) slot = nullptr;
    for (CFWorldNode* node : made) delete node;
    level->worldSector = nullptr;  // the test's own
    delete worldSector;
    delete level->soundContext;
    level->soundContext = nullptr;
    delete level;
    delete leaves;
    delete wind;
    g_globalData = CGlobalData();
    bShutdownHeap();
  }
  /// A main character with its own entity class, placed at the origin.
  CPropMainCharacter* NewMainCharacter() {
    CPropMainCharacter* c = new ("File", 0, 0x1001) CPropMainCharacter();
    c->crc = 0x100u + (unsigned int)made.size();
    c->InitNode();
    c->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
    made.push_back(c);
    return c;
  }
  static CECMainCharacter* Info(CPropMainCharacter* c) { return c->MainCharacterInfo(); }
  /// Every fix-up pass of the level.
  void FixUp(CPropMainCharacter* c) {
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) c->PostLoadFixup(level, pass);
  }
  /// The pending change applied.
  static void Apply(CPropMainCharacter* c) { c->m_xStateSystem.CheckForStateChange(); }
  static std::vector<std::string> Calls() { return g_scriptCallLog.calls; }

  CGameMode_World* level = nullptr;
  CFWorldSector* worldSector = nullptr;
  CECWorldSector* settings = nullptr;
  CLeafManager* leaves = nullptr;
  CWindManager* wind = nullptr;
  std::vector<CFWorldNode*> made;
  /// The actor of the one character a test animates (characterActor.Give).
  qftest::CharacterActor characterActor;
};

}  // namespace playertest
