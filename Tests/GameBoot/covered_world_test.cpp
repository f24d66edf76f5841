// A world mode covered by another mode while it reads its script keeps the script's package until it
// has read it, and a world covered as it gives the package back finishes once it has gone: whatever
// stage of the reading it was covered in, the world loads once it is uncovered.
#include <string>
#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "worldScriptWriter.h"

namespace {

using namespace pakfix;

/// The world "covered": its world sector holding a group of two dummies.
qftools::WsWorld CoveredWorld() {
  qftools::WsWorld w;
  qftools::WsSector main;
  main.name = "World";
  qftools::WsNode group, a, b;
  group.keyword = a.keyword = b.keyword = "dummy";
  group.name = "Group";
  a.name = "A";
  b.name = "B";
  group.children = {a, b};
  main.nodes = {group};
  w.sectors = {main};
  return w;
}

class CoveredWorld_ : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    qftools::WorldScript script;
    qftools::WriteWorld(script, CoveredWorld());
    qftools::PackageFile vwtm;
    vwtm.name = "covered.vwtm";
    vwtm.data = script.Binary();
    PutPackage("covered_vwtm", qftools::BuildPackage("covered_vwtm", {vwtm}));
  }
  void TearDown() override {
    stack->fFlushNow(0, nullptr);
    stack->fRunActionQueue();
    PackageTest::TearDown();
  }
  bool Loaded() const {
    return world->parseStatus == EFPARSESTATUS_SUCCESS || world->parseStatus == EFPARSESTATUS_DUBIOUS;
  }
  /// One frame of the world (while it has its update) and of the handlers.
  void WorldFrame() {
    if (world->hasVisibilityFlags.update) world->Update();
    Frame();
  }
  CFMode_World* world = nullptr;
};

}  // namespace

TEST_F(CoveredWorld_, AWorldCoveredWhileItReadsItsScriptTakesItUpAgainAndFinishes) {
  struct Case {
    const char* name;
    int stage;    // the reading stage the world is covered in
    bool kept;    // the script's package stays while the world is covered
  } cases[] = {
      {"before the header", EFFIXUPSTAGE_PARSEHEADER, true},
      {"while it reads the blocks", EFFIXUPSTAGE_PARSEDATA, true},
      {"while it gives the package back", EFFIXUPSTAGE_FREEVWT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->SetWorld("covered", "", nullptr);
    world->fixupTimeMS = 0.00003f;  // one block a frame: the reading takes several frames
    stack->fPushNow(world, nullptr);
    stack->fForceUpdateFlags();
    ASSERT_GE(FramesUntil([&] {
                if (world->parseStatus == EFPARSESTATUS_PARSING && world->fixupStage == c.stage) return true;
                world->Update();
                return false;
              }),
              0)
        << "never reached the stage";
    // Covered: the script's package goes while the world waits without its update.
    CFMode* cover = new ("File", 0, 0x1001) PackageMode("cover");
    cover->opaqueFlags.allFlags = 0xFFFFFFFFu;
    testing::internal::CaptureStderr();
    stack->fPushNow(cover, nullptr);
    stack->fForceUpdateFlags();
    ASSERT_FALSE(world->hasVisibilityFlags.update);
    for (int i = 0; i < 30; ++i) WorldFrame();
    CFPackage* script = handler->GetPackageHandle("covered_vwtm");
    EXPECT_EQ(script && script->state == EFPACKAGESTATE_LOADED, c.kept) << "the script's package while covered";
    stack->fPopNow(nullptr);
    stack->fForceUpdateFlags();
    const int frames = FramesUntil([&] {
      if (Loaded() || world->parseStatus == EFPARSESTATUS_FAILED) return true;
      WorldFrame();
      return false;
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GE(frames, 0) << "the world never finished: " << log;
    EXPECT_TRUE(Loaded()) << log;
    ASSERT_NE(world->worldSector, nullptr);
    EXPECT_EQ(world->worldSector->noofNodes, 3);
    stack->fPopNow(nullptr);
    stack->fForceUpdateFlags();
    for (int i = 0; i < 10; ++i) Frame();
  }
}
