// A level for the main character's game types and death: the script fixture's level given a world
// sector with its level settings, checkpoints with spawn points, and a character body of its own.
#pragma once
#include <string.h>

#include <string>

#include "../GameActions/script_support.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameProgress.h"
#include "LevelObjects/CRefPointSpawn.h"
#include "LevelObjects/CTriggerBoxCheckpoint.h"
#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "qexp_TriggerBoxCheckpoint.h"

namespace playertest {

class PlayerLevel : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    savedSeconds = CFSystem::deltaTSeconds;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    g_globalData.m_xStringCRCs.Init();
    settings = new ("File", 0, 0x1001) CECWorldSector();
    sector->entityClass = settings;
    level->worldSector = sector;
    level->m_eGameType = EPSEGAMETYPE_PLATFORM;
    memset(g_savedData, 0, 4);
    memset(g_savedTemporaryData, 0, 4);
  }
  void TearDown() override {
    level->worldSector = nullptr;  // the fixture's sector, deleted with it
    player->simObjectType = EFSIMOBJECT_BODY;
    player->body = nullptr;
    CFSystem::deltaTSeconds = savedSeconds;
    ScriptTest::TearDown();
  }
  /// A checkpoint with a spawn point at (x, 0, z); forced primary when asked.
  CTriggerBoxCheckpoint* Checkpoint(const char* name, float x, float z, bool primary) {
    CTriggerBoxCheckpoint* box = AddBare(new ("File", 0, 0x1001) CTriggerBoxCheckpoint(), name);
    CIECTriggerBoxCheckpoint* boxSettings = new ("File", 0, 0x1001) CIECTriggerBoxCheckpoint();
    boxSettings->forceAsPrimaryCheckpoint = primary ? 1 : 0;
    const std::string spawnName = std::string(name) + "spawn";
    CRefPointSpawn* spawn = AddBare(new ("File", 0, 0x1001) CRefPointSpawn(), spawnName.c_str());
    Place(spawn, x, 0.0f, z);
    boxSettings->respawnPoint.nodeCrc = gametest::N(spawnName.c_str());
    box->entityClass = boxSettings;
    box->PostLoadFixup(level, fFirstFixupPassNumber);
    return box;
  }
  /// The character stands on a body of the material in a simulation of its own.
  void GiveBody(int material) {
    memset(&body, 0, sizeof body);
    memset(&simulation, 0, sizeof simulation);
    body.material = material;
    body.simulation = &simulation;
    player->simObjectType = EFSIMOBJECT_BODY;
    player->body = &body;
  }
  const float* Position() const { return player->transform->position; }
  /// Whether a snapshot was written since the set-up: the checkpoint one and the working one.
  static bool PrimarySaved() { return *(const int*)g_savedData != 0; }
  static bool WorkingSaved() { return *(const int*)g_savedTemporaryData != 0; }

  CECWorldSector* settings = nullptr;
  _TBBody body;
  _TBSimulation simulation;
  float savedSeconds = 0.0f;
};

}  // namespace playertest
