// Loading world scripts written by the world-script writer into a world mode, frame by frame, on the
// virtual clock (every read of the time base moves it by one tick, so runs are repeatable).
#pragma once
#include <string>
#include <vector>

#include "bKernel/timer.h"
#include "feCore/CFDataResource.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "node_support.h"
#include "worldScriptWriterNodes.h"

namespace worldtest {

/// Budgets on the virtual clock (a read of the time base is one tick, 0.0000247 ms): the block reader
/// tests before each block, so one tick lets one block through; the fix-up tests after each step.
constexpr float kOneUnitBudgetMS = 0.00003f;
constexpr float kOneStepBudgetMS = 0.00002f;

/// The world mode made to hold the bytes as the script "testworld" under "lv", as if its package held
/// it (the bytes must outlive the mode's load).
inline CFMode_World* HoldScript(CFMode_World* world, const std::vector<unsigned char>& bytes) {
  world->SetWorld("testworld", "lv", nullptr);
  world->fCreateAttachmentPool();
  world->vwtResource = new ("File", 0, 0x1001) CFDataResource(0, "testworld.vwtm");
  world->vwtResource->dataPtr = (char*)bytes.data();
  world->vwtResource->dataLength = (int)bytes.size();
  world->vwtResource->clientFlags.inMemory = 1;
  return world;
}

class LoadTest : public EntityClassTest {
 protected:
  void SetUp() override {
    EntityClassTest::SetUp();
    PLClockSetVirtual(1);
    bInitTimer();
  }
  void TearDown() override {
    delete world;
    world = nullptr;
    EntityClassTest::TearDown();
  }
  /// A new world named "testworld" under "lv" whose script is these bytes, as if its package held it.
  CFMode_World* NewWorld(const std::vector<unsigned char>& bytes) {
    delete world;
    data = bytes;
    world = HoldScript(new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World"), data);
    return world;
  }
  CFMode_World* NewWorld(const qftools::WsWorld& w, bool binary) {
    qftools::WorldScript s;
    qftools::WriteWorld(s, w);
    return NewWorld(Form(s, binary));
  }
  /// Updates until the load ends (SUCCESS, DUBIOUS or FAILED) or maxFrames pass; the frames taken.
  int Load(int maxFrames = 200) {
    int frames = 0;
    while (frames < maxFrames && world->parseStatus != EFPARSESTATUS_SUCCESS && world->parseStatus != EFPARSESTATUS_DUBIOUS &&
           world->parseStatus != EFPARSESTATUS_FAILED) {
      world->Update();
      ++frames;
    }
    return frames;
  }
  bool Ended() const {
    return world->parseStatus == EFPARSESTATUS_SUCCESS || world->parseStatus == EFPARSESTATUS_DUBIOUS ||
           world->parseStatus == EFPARSESTATUS_FAILED;
  }

  CFMode_World* world = nullptr;
  std::vector<unsigned char> data;
};

/// A small world: the world sector with a room holding two props, and a second sector.
inline qftools::WsWorld SmallWorld() {
  qftools::WsWorld w;
  qftools::WsSector main;
  main.name = "World";
  qftools::WsNode room;
  room.keyword = "room";
  room.name = "Hall";
  qftools::WriteRoomRecord(room.kindData, qftools::RoomRecordDesc());
  qftools::WsNode lamp;
  lamp.keyword = "prop";
  lamp.name = "Lamp";
  lamp.record.placement.position[0] = 2.5f;
  qftools::WritePropRecord(lamp.kindData, qftools::PropRecordDesc());
  qftools::WsNode chair = lamp;
  chair.name = "Chair";
  chair.record.placement.position[0] = -1.0f;
  room.children = {lamp, chair};
  main.nodes = {room};
  qftools::WsSector east;
  east.name = "East";
  qftools::WsNode marker;
  marker.keyword = "refpoint";
  marker.name = "Marker";
  qftools::WsNode trigger;
  trigger.keyword = "trigger_sphere";
  trigger.name = "Zone";
  trigger.kindData.Float(1.5f);  // the sphere's radius
  east.nodes = {marker, trigger};
  w.sectors = {main, east};
  return w;
}

/// One line per sector and node: names, types, parents, rooms and positions.
inline std::string Describe(CFMode_World* w) {
  std::string out;
  std::function<void(CFWorldNode*, int)> walk = [&](CFWorldNode* first, int depth) {
    if (!first) return;
    CFWorldNode* n = first;
    do {
      char line[160];
      snprintf(line, sizeof line, "%*s%08x t%d.%d room %08x pos %g ec %d\n", depth * 2, "", n->crc, n->type, n->subType,
               n->room ? n->room->crc : 0, n->transform ? n->transform->position[0] : 0.0f, n->entityClass ? 1 : 0);
      out += line;
      walk(n->children, depth + 1);
      n = n->next;
    } while (n != first);
  };
  for (int i = 0; i < w->noofSectors; ++i) {
    out += std::string("sector ") + w->sectors[i]->ident + (w->sectors[i] == w->worldSector ? " (world)" : "") + "\n";
    walk(w->sectors[i]->nodes, 1);
  }
  return out;
}

}  // namespace worldtest
