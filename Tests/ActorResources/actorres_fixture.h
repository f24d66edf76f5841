// The actor-resource tests' fixture: a package "heroes" holding a small actor "hero" (and a
// bigger one) with move and other segments, loaded through the package handler, with the display
// and actor libraries up and draws recorded.
#pragma once
#include <math.h>

#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "actorWriter.h"
#include "bActor/actor.h"
#include "bDisplay/display.h"
#include "bDisplay/view.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/FunctionAction.h"
#include "Player/CPropMainCharacter.h"
#include "feCore/CFSystem.h"
#include "qexp_FaShowNode.h"
#include "worldScriptWriterActions.h"

namespace {

using namespace qftools;
using namespace pakfix;

ActorKey K(uint16_t frame, float x) {
  ActorKey k;
  k.time = frame;
  k.v[0] = x;
  return k;
}

ActorSegmentDesc Seg(const std::string& name, const std::string& type, int start, int end) {
  ActorSegmentDesc s;
  s.name = name;
  s.type = type;
  s.startFrame = start;
  s.endFrame = end;
  ActorAnim a;
  a.position = {K((uint16_t)start, 0), K((uint16_t)end, 10)};
  s.anims = {a};
  return s;
}

/// A quad of the given batch list in a vertex-buffer mesh.
void Quad(ActorMeshDesc& m, std::vector<ActorBatch>& part, float x) {
  const uint16_t first = (uint16_t)m.vertices.size();
  for (int k = 0; k < 4; ++k) {
    ActorVertex v;
    v.pos[0] = x + (float)(k >> 1) * 4;
    v.pos[1] = (float)(k & 1) * 4;
    m.vertices.push_back(v);
  }
  ActorPrim p;
  p.kind = 4;
  p.noofVertices = 4;
  p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
  ActorBatch b;
  b.prims = {p};
  part.push_back(b);
}

/// "hero": a mesh root with a solid, a colour-key and an alpha quad, a child "hand", and segments
/// walk (type move 0), run (move 1), idle, and a short "hop"; the root carries the given events.
ActorDesc Hero(std::vector<ActorEventDesc> events = {}, int nodes = 2) {
  ActorDesc d;
  ActorNodeDesc root;
  root.name = "root";
  root.type = 2;
  Quad(root.mesh, root.mesh.solid, 0);
  Quad(root.mesh, root.mesh.colourKey, 10);
  Quad(root.mesh, root.mesh.alpha, 20);
  root.events = events;
  d.nodes.push_back(root);
  for (int i = 1; i < nodes; ++i) {
    ActorNodeDesc n;
    n.name = i == 1 ? "hand" : "extra" + std::to_string(i);
    n.parent = 0;
    d.nodes.push_back(n);
  }
  d.segments = {Seg("walk", "move", 0, 20), Seg("run", "move", 30, 50), Seg("idle", "", 60, 80), Seg("hop", "", 90, 92)};
  return d;
}

const unsigned kAnimFlags = FACTORFLAG_CREATETRANSFORM | FACTORFLAG_CREATEANIMRESOURCE;

std::vector<uint8_t> HeroPackage(const ActorDesc& hero) {
  ActorDesc other = hero;
  other.nodes.push_back(other.nodes.back());
  other.nodes.back().name = "more";
  return BuildPackage("heroes", {{"hero", BuildActor(hero), {Tag("ACTR")}}, {"bigger", BuildActor(other), {Tag("ACTR")}}});
}

struct Drawn {
  int vertices;
  int alphaScale;
};
std::vector<Drawn> gDrawn;
void RecordDraw(unsigned int, _TBVertexBuffer*, int, int count) { gDrawn.push_back({count, bGlobalActorAlphaScale}); }

class ActorRes : public pakfix::PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    testing::internal::CaptureStderr();
    ASSERT_EQ(bInitDisplay(), 1);
    ASSERT_EQ(bInitActor(), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    savedHook_ = bDrawPrimitiveActorIndexed;
    bDrawPrimitiveActorIndexed = RecordDraw;
    gDrawn.clear();
  }
  void TearDown() override {
    bDrawPrimitiveActorIndexed = savedHook_;
    for (CFResourceClient* c : clients_) c->Release();
    clients_.clear();
    fDisableAnimationEvents = 0;
    modeB->modeFlags.isWorld = 0;
    testing::internal::CaptureStderr();
    handler->fShutdown();
    bdCloseDisplay();
    bShutdownActor();
    bShutdownDisplay();
    testing::internal::GetCapturedStderr();
    PackageTest::TearDown();
  }
  template <typename T>
  T* Reg(T* client) {
    T* c = static_cast<T*>(feResourceHandler->RegisterClient(client, modeB, 0));
    clients_.push_back(c);
    return c;
  }
  /// Puts and loads the package of hero; the log of the load into *log when given.
  void LoadHeroes(const ActorDesc& hero = Hero(), std::string* log = nullptr) {
    PutPackage("heroes", HeroPackage(hero));
    testing::internal::CaptureStderr();
    const int frames = LoadNeeded("heroes", modeB);
    const std::string out = testing::internal::GetCapturedStderr();
    if (log) *log = out;
    ASSERT_GE(frames, 0) << out;
  }
  void UnloadHeroes() {
    CFPackage* p = handler->SetPackagePriority("heroes", EFPACKAGEPRIORITY_NOTNEEDED, modeB, 1);
    testing::internal::CaptureStderr();
    EXPECT_GE(FramesUntil([p] { return p->state == EFPACKAGESTATE_NOTLOADED; }), 0);
    testing::internal::GetCapturedStderr();
  }
  unsigned int pak() const { return Lwr("heroes"); }
  static unsigned int Crc(const char* s) { return bkStringCRC(s, 0); }
  TBDrawPrimitiveHook savedHook_ = nullptr;
  std::vector<CFResourceClient*> clients_;
};

}  // namespace
