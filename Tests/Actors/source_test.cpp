// The actor source: the sample disc's actor compiles, loads with its texture and draws; a source's
// faults are refused naming their line.
#include "actorfix.h"
#include "textureWriter.h"

namespace {

using namespace actorfix;

std::string ReadText(const std::string& path) { return qftest::ReadFile(path); }

TEST_F(ActorTest, TheSampleDiscsActorLoadsWithItsTextureAndDraws) {
  const std::string dir = std::string(QF_SOURCE_DIR) + "/Data/packages/sample/";
  ActorDesc d;
  std::string error;
  ASSERT_TRUE(ParseActorSource(ReadText(dir + "figure.actr.txt"), &d, &error)) << error;
  std::vector<PackageFile> texture = {{"sample_checker.texr.txt", {}, {}}};
  const std::string src = ReadText(dir + "sample_checker.texr.txt");
  texture[0].data.assign(src.begin(), src.end());
  ASSERT_TRUE(CompileTextureSources(dir, &texture, &error)) << error;
  _TBActor* actor = Load(d, texture);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->numAnimSegments, 2u);
  EXPECT_EQ(baFindAnimSegmentOfTypeByCRC(actor, StringCRC("idle"), 1)->crc, StringCRC("wave"));
  EXPECT_EQ(baFindAnimSegmentOfTypeByCRC(actor, StringCRC("idle"), 2), nullptr) << "a group of 2";
  EXPECT_TRUE(actor->animSegments[1]->flags & BANIMSEGFLAG_HASEVENTS);
  EXPECT_TRUE(actor->rootNode->mesh.mesh.batches[0].texture1) << "the texture of its package";
  _TBActorInstance* in = baInitActorInstance(nullptr, actor, 2, 0);
  ASSERT_NE(in, nullptr);
  baPrepActorInstance(in, 1);
  bdSetProjectionMode(0, 0);
  bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdClear(0, 0, 0, 127, 1.0f, 0, 0x1F);
  baDrawActorInstance(in, 1);
  EXPECT_NE(Pixel(320, 256) & 0xFFFFFF, 0u) << "the body";
  EXPECT_NE(Pixel(320 + 26, 256 - 10) & 0xFFFFFF, 0u) << "the arm";
  EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0u);
  baFreeActorInstance(in);
}

TEST(ActorSource, FaultsAreRefusedNamingTheirLine) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"no node", "form displaylist\n"},
      {"an unknown form", "form wireframe\nnode a -\n"},
      {"an unknown parent", "node a b\n"},
      {"a node twice", "node a -\nnode a -\n"},
      {"a quad of an unknown part", "node a -\nquad a - middle 0 0 1 1 0\n"},
      {"a segment ending before it starts", "node a -\nsegment s - 5 2\n"},
      {"keys going back", "node a -\nsegment s - 0 9\nkey s a position 5 0 0 0\nkey s a position 2 0 0 0\n"},
      {"an unknown setting", "node a -\nbones 3\n"},
  };
  for (const Case& c : cases) {
    ActorDesc d;
    std::string error;
    EXPECT_FALSE(ParseActorSource(c.text, &d, &error)) << c.name;
    if (std::string(c.name) != "no node") {
      EXPECT_NE(error.find("line"), std::string::npos) << c.name << ": " << error;
    }
  }
}

}  // namespace
