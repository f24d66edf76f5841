// What the game's world tests share: the entity classes the game registers, its own and then the
// engine's, on a fresh global data and a virtual clock.
#pragma once
#include "../WorldRuntime/load_support.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "Game/CGlobalData.h"
#include "frRuntime/Runtime.h"
#include "EntityClasses/FallingLeavesEffectClass.h"

namespace gameworldtest {

/// A fresh heap (the test's), the virtual clock, fresh global data and the game's entity classes.
class GameClassesTest : public worldtest::HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    PLClockSetVirtual(1);
    bInitTimer();
    g_globalData = CGlobalData();
    frClearEntityClassDescriptors();
    GameAddEntityClassDescriptors();
    GameAddFallingLeavesEntityClassAlias();
  }
  void TearDown() override {
    g_globalData = CGlobalData();
    frShutdownRuntime();
    frClearEntityClassDescriptors();
  }
};

}  // namespace gameworldtest
