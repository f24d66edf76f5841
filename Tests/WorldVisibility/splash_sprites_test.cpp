// Splash screens (their record, a copy showing the same picture, nothing drawn before the picture is
// there) and sprite batches (one quad per visible sprite, blend states per batch, bounds).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../Textures/texfix.h"
#include "../WorldRuntime/condition_support.h"
#include "../WorldRuntime/world_support.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeSplashScreen.h"
#include "frRuntime/CFWorldNodeSpriteBatches.h"
#include "qfdrawstream.h"
#include "visibility_support.h"
#include "worldScriptWriter.h"

using namespace vistest;
using qftest::Stream;
using qftest::StreamPrim;

namespace {

// Feeds a node a script made of the node and advanced records followed by the node's own, as text
// or binary, and leaves the outcome in world->parseStatus for the test to read.
class BackgroundNodes : public VisibilityTest {
 protected:
  // The cut counts tokens from the end of the whole script, so it eats into the node's own record
  // before the shared ones. The status goes in as PARSING and is not changed to SUCCESS
  // afterwards, so callers test for FAILED or its absence.
  void Parse(CFWorldNode* node, const qftools::WorldScript& own, int cut, bool binary) {
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
    qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
    s.Append(own);
    script_ = worldtest::Form(worldtest::DropLastTokens(s, cut), binary);
    world->fSetData(script_.data(), (unsigned int)script_.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
  }
  // A member and not a local, because the world is handed a pointer into this buffer. The next
  // Parse replaces its contents.
  std::vector<unsigned char> script_;
};

TEST_F(BackgroundNodes, ASplashRecordNamesThePictureAndCopiesShowTheSame) {
  for (bool binary : {false, true}) {
    // The first pass's node is not deleted in the loop, so the second pass adds its node under
    // another name.
    CFWorldNodeSplashScreen* splash = Add(new ("File", 0, 0x1001) CFWorldNodeSplashScreen(),
                                          binary ? "title1" : "title0", main, nullptr, 0, 0, 0);
    EXPECT_EQ(splash->pollFlags.renderBackground, 1u);
    EXPECT_EQ(splash->pollFlags.testVisibility, 0u);
    qftools::WorldScript own;
    qftools::SplashRecordDesc d;
    d.splashCRC = 0xC0FFEE01u;
    d.deployLocation = 2;
    qftools::WriteSplashRecord(own, d);
    Parse(splash, own, 0, binary);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    EXPECT_EQ(splash->nameCRC, 0xC0FFEE01u);
    EXPECT_EQ(splash->splashDeployLocation, 2);
    // The copy is never added to the world, so the test deletes it itself.
    CFWorldNodeSplashScreen* copy = new ("File", 0, 0x1001) CFWorldNodeSplashScreen();
    splash->fReplicateNodeData(copy);
    EXPECT_EQ(copy->nameCRC, 0xC0FFEE01u) << "the copy loads the same picture";
    EXPECT_EQ(copy->splashDeployLocation, 2);
    delete copy;
    // Nothing is drawn while the picture is not loaded.
    Stream s;
    splash->Render_Background(nullptr);
    EXPECT_TRUE(s.Prims().empty());
  }
}

TEST_F(BackgroundNodes, MalformedSplashRecordsAreRefused) {
  qftools::SplashRecordDesc d;
  // The record is two tokens, the CRC and then the deploy location. A cut of 1 therefore loses the
  // location alone, and a cut of 2 loses both while the shared records stay whole.
  const struct Case {
    const char* name;
    int cut, deploy;
    bool nameInPlaceOfCRC;
  } cases[] = {
      {"no deploy location", 1, 1, false},
      {"no record", 2, 1, false},
      {"a deploy location out of range", 0, 7, false},
      {"a name where the CRC belongs", 0, 1, true},
  };
  for (bool binary : {false, true})
    for (const Case& c : cases) {
      qftools::WorldScript own;
      // WriteSplashRecord puts a CRC first, so the record with a string in that position is
      // written by hand, with a valid location after it. Only the type of the first token is then
      // wrong.
      if (c.nameInPlaceOfCRC) {
        own.Str("title").Int(c.deploy);
      } else {
        // The description is shared by all cases, so the location is set afresh each time and the
        // 7 of one case cannot leak into another.
        d.deployLocation = c.deploy;
        qftools::WriteSplashRecord(own, d);
      }
      CFWorldNodeSplashScreen* splash = new ("File", 0, 0x1001) CFWorldNodeSplashScreen();
      // Whatever the parser prints about the bad record is swallowed and dropped; only the status
      // is checked.
      testing::internal::CaptureStdout();
      Parse(splash, own, c.cut, binary);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      delete splash;
    }
}

// Sprite nodes here draw from vectors that the test bodies own: the nodes hold plain pointers into
// them, and nodes_ remembers which nodes need detaching at the end.
class SpriteTest : public BackgroundNodes {
 protected:
  void SetUp() override {
    BackgroundNodes::SetUp();
    camera->SetClipPlanes(1.0f, 1000.0f);
    Look(0, 0, 0);
    // Room for 16 sprites at four vertices each; the largest batch in these tests has three.
    world->noofSpriteVertices = 64;
    world->spriteVertices = bkHeapCalloc(64 * sizeof(_TBPrimVertex2D), 0, "File", 0, 0x2001);
    ASSERT_NE(world->spriteVertices, nullptr);
  }
  void TearDown() override {
    // The test body's vectors are gone by the time this runs, so the counts are zeroed before the
    // base class tears down, leaving no node with batches to walk or free.
    for (CFWorldNodeSpriteBatches* n : nodes_) n->noofBatches = 0;  // the batches are the test's
    BackgroundNodes::TearDown();
  }
  static TFSpriteEntry Sprite(float x, float y, float z, float w, float h) {
    TFSpriteEntry e;
    memset(&e, 0, sizeof e);
    e.worldPos[0] = x, e.worldPos[1] = y, e.worldPos[2] = z, e.worldPos[3] = 1.0f;
    e.width = w, e.height = h;
    e.r = e.g = e.b = e.a = 127;
    return e;
  }
  // The node keeps batches.data(), so the vector must neither grow nor go out of scope while the
  // node is drawn or measured.
  CFWorldNodeSpriteBatches* NewSprites(std::vector<TFSpriteBatch>& batches) {
    CFWorldNodeSpriteBatches* n = new ("File", 0, 0x1001) CFWorldNodeSpriteBatches();
    main->AttachSiblingNode(n, nullptr);
    n->batches = batches.data();
    n->noofBatches = (int)batches.size();
    nodes_.push_back(n);
    return n;
  }
  // The memset leaves each field not set below at zero. The test that a batch without a texture
  // draws untextured relies on this.
  static TFSpriteBatch Batch(std::vector<TFSpriteEntry>& sprites, int blend) {
    TFSpriteBatch b;
    memset(&b, 0, sizeof b);
    b.sprites = sprites.data();
    b.noofSprites = (int)sprites.size();
    b.alphaBlendMode = blend;
    return b;
  }
  std::vector<CFWorldNodeSpriteBatches*> nodes_;
};

TEST_F(SpriteTest, EachVisibleSpriteIsOneQuadAndTheBlendFollowsTheBatch) {
  std::vector<TFSpriteEntry> ahead = {Sprite(0, 0, 10, 2, 2)};
  // The middle sprite lies at z = -10, behind a camera at the origin, so two of the three remain:
  // 2 x 4 = 8 vertices.
  std::vector<TFSpriteEntry> mixed = {Sprite(1, 0, 10, 2, 2), Sprite(0, 0, -10, 2, 2), Sprite(-1, 0, 10, 4, 2)};
  const struct Case {
    const char* name;
    std::vector<TFSpriteEntry>* sprites;
    int blend;
    size_t vertices;
    unsigned int blending, depthWrite;
  } cases[] = {
      {"one sprite, one quad", &ahead, 1, 4, 1, 0},
      {"a sprite behind the camera is skipped", &mixed, 2, 8, 1, 0},
      {"blend mode 4: opaque with depth writes", &ahead, 4, 4, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<TFSpriteBatch> batches = {Batch(*c.sprites, c.blend)};
    CFWorldNodeSpriteBatches* n = NewSprites(batches);
    Stream s;
    // Only this node is rendered, so nodes added by earlier cases contribute nothing to the
    // stream.
    n->Render_Foreground(nullptr);
    std::vector<StreamPrim> prims = s.Prims();
    ASSERT_EQ(prims.size(), 1u) << c.name;
    EXPECT_EQ(prims[0].op, GX_QUADS) << c.name;
    EXPECT_EQ(prims[0].verts.size(), c.vertices) << c.name;
    // The states are read after the draw, so these are the values the batch left set.
    EXPECT_EQ(bdGetRenderState(6, nullptr), c.blending) << c.name;
    EXPECT_EQ(bdGetRenderState(5, nullptr), c.depthWrite) << c.name;
    EXPECT_EQ(bRenderState.currentTexture[0], nullptr) << "a batch without a texture draws untextured";
  }
  // Two batches: each drawn as its own quads.
  std::vector<TFSpriteBatch> two = {Batch(ahead, 1), Batch(ahead, 1)};
  Stream s;
  NewSprites(two)->Render_Foreground(nullptr);
  EXPECT_EQ(s.Prims().size(), 2u);
}

TEST_F(SpriteTest, BoundsEncloseEachSpriteByItsFullSize) {
  std::vector<TFSpriteEntry> one = {Sprite(100, 0, 0, 10, 4)};
  std::vector<TFSpriteBatch> batches = {Batch(one, 1)};
  CFWorldNodeSpriteBatches* n = NewSprites(batches);
  EXPECT_EQ(n->CalculateBounds(), 1);
  // The box reaches a full width or height from the centre, not half: x is 100 - 10 to 100 + 10
  // and y is 0 - 4 to 0 + 4. Depth takes the width, giving -10 to 10.
  const float want[2][3] = {{90, -4, -10}, {110, 4, 10}};
  for (int a = 0; a < 3; ++a) {
    EXPECT_FLOAT_EQ(n->bounds.min[a], want[0][a]) << a;
    EXPECT_FLOAT_EQ(n->bounds.max[a], want[1][a]) << a;
  }
  // The radius runs from the origin to the farthest corner of the box, (110, 4, 10), about 110.5,
  // and not from the sprite's centre.
  EXPECT_FLOAT_EQ(n->boundingRadius, sqrtf(110.0f * 110 + 4 * 4 + 10 * 10));
  // Authored bounds stay.
  n->nodeFlags.customBoundingBox = 1;
  // With the sprite moved to x = 500, a recalculation would give a minimum of 490, so a surviving
  // -1 shows that the bounds were not touched. The return value drops from 1 to 0 to say the same.
  n->bounds.min[0] = -1.0f;
  one[0].worldPos[0] = 500.0f;
  EXPECT_EQ(n->CalculateBounds(), 0);
  EXPECT_FLOAT_EQ(n->bounds.min[0], -1.0f);
}

}  // namespace
