// The actor source: the sample disc's actor compiles, loads with its texture and draws; a source's
// faults are refused naming their line.
#include <algorithm>

#include "actorfix.h"
#include "textureWriter.h"

namespace {

using namespace actorfix;

// The tests feed an actor's text form to ParseActorSource, which fills an ActorDesc or returns
// false with a message. Most of them inspect that description directly; one passes it on to
// BuildActor to read the flags out of the image, and the first goes on through Load, an instance
// and a draw to the pixels on screen. The sources are either files of the package data or string
// literals, in which each setting ends with a line break.
std::string ReadText(const std::string& path) { return qftest::ReadFile(path); }

TEST_F(ActorTest, TheSampleDiscsActorLoadsWithItsTextureAndDraws) {
  const std::string dir = std::string(QF_SOURCE_DIR) + "/Data/packages/sample/";
  ActorDesc d;
  std::string error;
  ASSERT_TRUE(ParseActorSource(ReadText(dir + "figure.actr.txt"), &d, &error)) << error;
  std::vector<PackageFile> texture = {{"sample_checker.texr.txt", {}, {}}};
  const std::string src = ReadText(dir + "sample_checker.texr.txt");
  texture[0].data.assign(src.begin(), src.end());
  // The compiler works on the vector in place: the source text goes in as the file's data, and the
  // same vector then goes to Load as the package's texture.
  ASSERT_TRUE(CompileTextureSources(dir, &texture, &error)) << error;
  _TBActor* actor = Load(d, texture);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->numAnimSegments, 2u);
  // The index counts from 0 within the segments of one type, so 1 is the last of a group of two
  // and 2 finds nothing.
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
  // The actor's origin lands on (320, 256), so the arm is sampled 26 pixels to the right of it and
  // 10 rows up.
  EXPECT_NE(Pixel(320, 256) & 0xFFFFFF, 0u) << "the body";
  EXPECT_NE(Pixel(320 + 26, 256 - 10) & 0xFFFFFF, 0u) << "the arm";
  // A corner still in the clear colour shows that the lit pixels above come from the actor.
  EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0u);
  baFreeActorInstance(in);
}

TEST(ActorSource, FacesAndBoxesFaceOutwardsInTheirColoursWithinTheBoundsGiven) {
  ActorDesc d;
  std::string error;
  ASSERT_TRUE(ParseActorSource("node a -\n"
                               "face a solid 10203040 0 0 0  0 0 1  1 0 1  1 0 0\n"
                               "box a alpha 80808080 -1 -2 -3 1 2 3\n"
                               "bounds -1 1 -2 2 -3 3 4\n",
                               &d, &error))
      << error;
  const ActorMeshDesc& m = d.nodes[0].mesh;
  // The face gives 4 vertices and the box 6 sides of 4, so the box starts at index 4.
  ASSERT_EQ(m.vertices.size(), 4u + 24u);
  ASSERT_EQ(m.solid.size(), 1u);
  ASSERT_EQ(m.alpha.size(), 1u);
  EXPECT_EQ(m.alpha[0].prims.size(), 6u) << "a strip a side";
  // The first two edges, (0, 0, 1) and (1, 0, 0), have the cross product (0, 1, 0).
  EXPECT_FLOAT_EQ(m.vertices[0].normal[1], 1.0f) << "the face turned up, the side its corners go round";
  EXPECT_EQ(m.vertices[0].rgba[0], 0x10);
  EXPECT_EQ(m.vertices[0].rgba[3], 0x40);
  // Each side of the box faces away from its centre and the top is the brightest.
  int top = -1;
  for (int side = 0; side < 6; ++side) {
    const ActorVertex* v = &m.vertices[4 + 4 * side];
    float centre[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int a = 0; a < 3; ++a) centre[a] += v[k].pos[a] / 4;
    // The box is centred on the origin, so a side's centre is also its outward direction: at x = 1
    // the centre (1, 0, 0) times the normal (1, 0, 0) gives 1, while an inward normal would give
    // -1.
    EXPECT_GT(centre[0] * v[0].normal[0] + centre[1] * v[0].normal[1] + centre[2] * v[0].normal[2], 0.0f) << side;
    if (v[0].normal[1] > 0.5f) top = side;
    EXPECT_EQ(v[0].rgba[3], 0x80) << "the alpha kept";
  }
  // Without a top, the index below would be 4 + 4 * -1 = 0, which is the separate face's vertex.
  ASSERT_GE(top, 0);
  for (int side = 0; side < 6; ++side) EXPECT_LE(m.vertices[4 + 4 * side].rgba[0], m.vertices[4 + 4 * top].rgba[0]);
  // Bounds are stored as minimum and maximum for x, y and z in turn, so entry 2 is the lowest y
  // and entry 5 the highest z; the seventh number is the radius.
  EXPECT_FLOAT_EQ(d.bounds[2], -2.0f);
  EXPECT_FLOAT_EQ(d.bounds[5], 3.0f);
  EXPECT_FLOAT_EQ(d.maxRadius, 4.0f);
}

TEST(ActorSource, TheMakersFlagsReachTheImageBesideTheWritersOwn) {
  ActorDesc d;
  std::string error;
  // Flags are hexadecimal and a second line adds to the first: 2000 and 4000 together give 0x6000.
  ASSERT_TRUE(ParseActorSource("node a -\nquad a - solid -1 -1 1 1 0\nflags 2000\nflags 4000\n", &d, &error)) << error;
  const std::vector<uint8_t> image = BuildActor(d);
  ASSERT_GE(image.size(), actr::kFlags + 4);
  const size_t at = actr::kFlags;
  // The image is big-endian, so the word is put together from its bytes, highest first, whatever
  // the host's order.
  const uint32_t flags = (uint32_t)image[at] << 24 | (uint32_t)image[at + 1] << 16 |
                         (uint32_t)image[at + 2] << 8 | image[at + 3];
  EXPECT_EQ(flags & 0x6000u, 0x6000u) << "both settings kept";
  EXPECT_EQ(flags & 0x1u, 0u) << "no soft skin claimed";
}

TEST(ActorSource, ThePlaygroundsActorsCompileWithTheirMoveAnimations) {
  const std::string dir = std::string(QF_SOURCE_DIR) + "/Data/packages/playground/";
  ActorDesc ground, hero;
  std::string error;
  ASSERT_TRUE(ParseActorSource(ReadText(dir + "ground.actr.txt"), &ground, &error)) << error;
  ASSERT_TRUE(ParseActorSource(ReadText(dir + "hero.actr.txt"), &hero, &error)) << error;
  EXPECT_GE(ground.maxRadius, 1700.0f) << "bounds that hold the whole playground";
  std::vector<std::string> segments;
  for (const ActorSegmentDesc& s : hero.segments) segments.push_back(s.name);
  // The comparison below takes the first three names, which needs at least that many segments.
  ASSERT_GE(segments.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(segments.begin(), segments.begin() + 3), (std::vector<std::string>{"breathe", "walk", "run"}));
  // Every animation a character's states play is there once, the move animations its own; "hit", which
  // the grunts wearing the actor wait on when hit, is left out.
  for (const std::string& name : CharacterAnimationNames())
    EXPECT_EQ(std::count(segments.begin(), segments.end(), name), name == "hit" ? 0 : 1) << name;
  // With each expected name found once and "hit" absent, an equal total leaves no room for a
  // segment outside the set.
  EXPECT_EQ(segments.size(), CharacterAnimationNames().size() - 1);
}

TEST(ActorSource, CharacterAnimationsHoldThePosesFirstKeysAndKeepWhatTheActorHas) {
  ActorDesc d;
  std::string error;
  // The characteranims line names the pose segment, the length in frames and the animations to
  // leave out. Order matters: jump is defined before it and so is kept, while the key for sprint
  // comes after it because that segment exists only once the set has been made.
  ASSERT_TRUE(ParseActorSource("node hips -\nnode leg hips\n"
                               "segment stand - 0 30\n"
                               "key stand hips position 0 0 72 0\nkey stand hips position 30 0 80 0\n"
                               "key stand leg orientation 0 0.5 0 0 0.866\n"
                               "segment jump - 0 12\nkey jump hips position 0 0 99 0\n"
                               "characteranims stand 20 hit fall\n"
                               "key sprint leg position 10 1 2 3\n",
                               &d, &error))
      << error;
  const ActorSegmentDesc* jump = nullptr;
  const ActorSegmentDesc* sprint = nullptr;
  int jumps = 0;
  for (const ActorSegmentDesc& s : d.segments) {
    // Counting the matches shows that the set did not add a second jump beside the actor's own.
    if (s.name == "jump") jump = &s, ++jumps;
    if (s.name == "sprint") sprint = &s;
  }
  ASSERT_TRUE(jump && sprint);
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(jump->endFrame, 12) << "the actor's own animation kept";
  EXPECT_EQ(jump->anims[0].position[0].v[1], 99.0f);
  EXPECT_EQ(sprint->startFrame, 0);
  EXPECT_EQ(sprint->endFrame, 20);
  ASSERT_EQ(sprint->anims.size(), 2u);
  ASSERT_EQ(sprint->anims[0].position.size(), 2u) << "held at the start and the end";
  // Both keys hold 72, the pose's first key; its later key of 80 at frame 30 plays no part.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(sprint->anims[0].position[k].v[1], 72.0f) << k;
  EXPECT_EQ(sprint->anims[0].position[1].time, 20);
  // The pose gives the leg a single orientation key, and it too is held at both ends.
  ASSERT_EQ(sprint->anims[1].orientation.size(), 2u);
  EXPECT_FLOAT_EQ(sprint->anims[1].orientation[1].v[0], 0.5f);
  // The pose has no position key for the leg, so the set adds none and the late key stands alone.
  ASSERT_EQ(sprint->anims[1].position.size(), 1u) << "a key given after the set";
  EXPECT_EQ(sprint->anims[1].position[0].v[0], 1.0f);
  for (const ActorSegmentDesc& s : d.segments) EXPECT_TRUE(s.name != "hit" && s.name != "fall") << "left out";
  // Jump is already one of the set's names, so only stand counts as an extra.
  EXPECT_EQ(d.segments.size(), CharacterAnimationNames().size() + 1 - 2) << "stand added to the set, two left out";
}

TEST(ActorSource, FaultsAreRefusedNamingTheirLine) {
  // Apart from the first, each source is sound up to the one line that breaks a rule. In the last,
  // 21 is 0x20 + 0x1, two bits that the writer works out for itself.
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
      {"a face short of a corner", "node a -\nface a solid ffffffff 0 0 0  1 0 0  1 1 0\n"},
      {"a box colour not in hexadecimal", "node a -\nbox a solid white 0 0 0 1 1 1\n"},
      {"a box colour of six digits", "node a -\nbox a solid ffffff 0 0 0 1 1 1\n"},
      {"a box of an unknown node", "node a -\nbox b solid ffffffff 0 0 0 1 1 1\n"},
      {"bounds turned inside out", "node a -\nbounds 1 -1 -1 1 -1 1 2\n"},
      {"bounds of a negative radius", "node a -\nbounds -1 1 -1 1 -1 1 -2\n"},
      {"character animations of an unknown pose", "node a -\ncharacteranims stand 20\n"},
      {"character animations of no frames", "node a -\nsegment s - 0 9\ncharacteranims s 0\n"},
      {"flags not in hexadecimal", "node a -\nflags texframes\n"},
      {"flags the writer sets (soft skin, solid geometry)", "node a -\nflags 21\n"},
  };
  for (const Case& c : cases) {
    ActorDesc d;
    std::string error;
    EXPECT_FALSE(ParseActorSource(c.text, &d, &error)) << c.name;
    // A missing node is a fault of the whole source, so its message need not name a line.
    if (std::string(c.name) != "no node") {
      EXPECT_NE(error.find("line"), std::string::npos) << c.name << ": " << error;
    }
  }
}

}  // namespace
