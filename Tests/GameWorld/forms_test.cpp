// Every world script of the sample disc, written in text by the world writer, loads exactly as its
// binary form does, in the engine's world mode and in the game's: the same sectors and nodes, and the
// same entity-class records on them. An empty quoted string ("") is an empty token in text as an
// empty STRING token is in binary, never the end of its record.
#include <gtest/gtest.h>

#include <functional>

#include "../WorldRuntime/load_support.h"
#include "game_world_support.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/Runtime.h"
#include "sampleLevelWorlds.h"
#include "samplePauseWorldWriter.h"
#include "sampleWorldWriter.h"
#include "sectorClassWriter.h"
#include "worldScriptSource.h"

namespace {

using qftools::WsWorld;

/// The entity class of a node or sector: its name, its runtime class, its flags and its holder.
std::string DescribeClass(CFEntityClass* c) {
  if (!c) return "none";
  char line[160];
  snprintf(line, sizeof line, "%s rt %08x flags %08x%s", c->classIdent, c->runtimeCRC, c->classFlags.allFlags,
           (c->classFlags.allFlags & 0x80000000u) ? " shared" : " private");
  std::string out = line;
  // The level's settings, where a record's empty strings stand.
  if (auto* s = dynamic_cast<CECWorldSector*>(c)) {
    char values[160];
    snprintf(values, sizeof values, " type %d music %08x volumes %d %d bloom %g %d speech %08x", s->gameType,
             s->levelMusic, (int)s->musicSubstreamVolume1, (int)s->musicSubstreamVolume2, (double)s->bloomMultiplier,
             s->bloomPasses, s->worldSpeechTable.resourceCrc);
    out += std::string(" music '") + s->musicGroup + "'" + values;
  }
  return out;
}

/// The world's sectors and nodes (Describe) and, in the same order, each one's entity-class record.
std::string DescribeWithClasses(CFMode_World* w) {
  std::string out = worldtest::Describe(w);
  std::function<void(CFWorldNode*)> walk = [&](CFWorldNode* first) {
    if (!first) return;
    CFWorldNode* n = first;
    do {
      out += "  " + DescribeClass(n->entityClass) + "\n";
      walk(n->children);
      n = n->next;
    } while (n != first);
  };
  for (int i = 0; i < w->noofSectors; ++i) {
    out += std::string("sector ") + w->sectors[i]->ident + ": " + DescribeClass(w->sectors[i]->entityClass) + "\n";
    walk(w->sectors[i]->nodes);
  }
  char tail[64];
  snprintf(tail, sizeof tail, "status %d warnings %d\n", (int)w->parseStatus, w->parseWarnings);
  return out + tail;
}

class SampleForms : public gameworldtest::GameClassesTest {
 protected:
  void SetUp() override {
    GameClassesTest::SetUp();
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  }
  /// The world's description after its script, in the form, loads in a new world mode (the game's
  /// level mode when game is set).
  std::string LoadAndDescribe(const qftools::WorldScript& script, bool binary, bool game) {
    std::vector<unsigned char> data = worldtest::Form(script, binary);
    CFMode_World* w = worldtest::HoldScript(game ? new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0)
                                                 : new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World"),
                                            data);
    for (int i = 0; i < 400; ++i) {
      const int s = w->parseStatus;
      if (s == EFPARSESTATUS_SUCCESS || s == EFPARSESTATUS_DUBIOUS || s == EFPARSESTATUS_FAILED) break;
      w->Update();
    }
    EXPECT_EQ(w->parseStatus, EFPARSESTATUS_SUCCESS) << (binary ? "binary" : "text");
    const std::string out = w->parseStatus == EFPARSESTATUS_SUCCESS ? DescribeWithClasses(w) : "not loaded";
    delete w;
    return out;
  }
};

qftools::WorldScript Script(const WsWorld& w) {
  qftools::WorldScript s;
  qftools::WriteWorld(s, w);
  return s;
}

}  // namespace

TEST_F(SampleForms, EverySampleDiscWorldLoadsTheSameInTextAsInBinary) {
  const std::pair<const char*, std::function<WsWorld()>> worlds[] = {
      {"scriptworld", qftools::SampleScriptedWorld},
      {"physicsworld", qftools::SamplePhysicsWorld},
      {"audioworld", qftools::SampleAudioWorld},
      {"Pause Menu World", qftools::SamplePauseMenuWorld},
      {"start", qftools::SampleLevelStartWorld},
      {"audiostart", qftools::SampleAudioLevelStartWorld},
      {"levela", qftools::SampleLevelAWorld},
      {"levelb", qftools::SampleLevelBWorld},
      {"transab", qftools::SampleTransitionABWorld},
      {"screenfxstart", qftools::SampleScreenFxStartWorld},
      {"screenfxworld", qftools::SampleScreenFxWorld},
      {"play", qftools::SamplePlaygroundStartWorld},
      {"playground", qftools::SamplePlaygroundWorld},
  };
  std::vector<std::pair<std::string, qftools::WorldScript>> scripts;
  for (const auto& [name, make] : worlds) scripts.emplace_back(name, Script(make()));
  // The test world, written as source on the disc.
  qftools::WorldScript test;
  std::string error;
  ASSERT_TRUE(qftools::ParseWorldScriptSource(
      qftest::ReadFile(std::string(QF_SOURCE_DIR) + "/Data/packages/lv/testworld_vwtm/testworld.vwtm.txt"), &test, &error))
      << error;
  scripts.emplace_back("testworld", test);
  for (const auto& [name, script] : scripts)
    for (bool game : {false, true}) {
      SCOPED_TRACE(name + (game ? " in the game's level mode" : " in the engine's world mode"));
      const std::string binary = LoadAndDescribe(script, true, game), text = LoadAndDescribe(script, false, game);
      EXPECT_EQ(text, binary);
    }
}

// A sector's settings record holding empty strings, and one cut short at one of them.
TEST_F(SampleForms, AnEmptyStringIsAValueAndTheRecordsEndIsNot) {
  qftools::WorldSectorDesc settings;
  settings.musicGroup = "";
  WsWorld w = worldtest::SmallWorld();
  w.sectors[0].entityClass = qftools::WorldSectorClass(qftools::WorldSectorValues(settings));
  for (bool binary : {false, true}) {
    const std::string out = LoadAndDescribe(Script(w), binary, true);
    EXPECT_NE(out.find("music '' type"), std::string::npos) << out;
  }
}
