// World sprites: batches of camera-facing squares drawn as one strip from the shared vertex buffer,
// the manager's choice of batch and list, the frame animation, the culls, and the placed sprite's
// creation, linking and fade-in.
#include <gtest/gtest.h>

#include "../Textures/texfix.h"
#include "Effects/RefPointSprite.h"
#include "Effects/Sprite.h"
#include "Effects/SpriteList.h"
#include "Effects/SpriteManager.h"
#include "Game/CGlobalData.h"
#include "effect_support.h"
#include "feCore/CFResource.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "qexp_RefPointSprite.h"

namespace {

// SetUp builds one 64 x 64 texture, a resource around it and a manager fixed up against the world.
// Place adds sprites to that manager, and Pass renders one of its two lists and returns the
// captured draws. TearDown cuts the resources loose from the texture before the base class takes
// down the world.
class Sprites : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    qftools::TextureDesc d;
    d.format = qftools::kTexRGBA8;
    d.frames.push_back(texfix::Pattern(64, 64));
    texture_ = texfix::HeapTexture(d);
    ASSERT_NE(texture_, nullptr);
    resource_ = MakeResource(texture_);
    manager = Add(new ("File", 0, 0x1001) CSpriteManager(), "Sprites");
    manager->PostLoadFixup(world, 0);  // the world whose buffer its batches draw from
  }
  void TearDown() override {
    // The batches go with the manager, before the world.
    manager = nullptr;
    // Several resources can point at the same texture, as in the batch test, so each one gives up
    // its pointer and its loaded flag.
    for (CFResource* r : resources_) {
      r->texturePtr = nullptr;
      r->clientFlags.inMemory = 0;
    }
    g_globalData.m_pxSpriteManager = nullptr;
    EffectTest::TearDown();
  }
  // The id rises by one with each resource, so two resources around one texture still differ. A
  // null texture gives a resource that is not in memory.
  CFResource* MakeResource(_TBTexture* t) {
    CFResource* r = new ("File", 0, 0x1001) CFResource(0, 0x1234u + (unsigned)resources_.size(), EFRESCLIENT_TEXTURE);
    r->texturePtr = t;
    r->clientFlags.inMemory = t ? 1 : 0;
    resources_.push_back(r);
    return r;
  }
  /// A sprite of the manager at (x, 2, z), blended, 4 frames at the rate, the frame offset given.
  CSprite* Place(float* at, float x, float z, int alpha = 100, int frameRate = 0, int frameOffset = 0,
                 int blend = EPSEALPHABLENDMODE_BLEND, int numFrames = 4) {
    // The sprite refers to the caller's array for its position, so the array must live as long as
    // the sprite is updated or drawn.
    at[0] = x, at[1] = 2.0f, at[2] = z, at[3] = 1.0f;
    return manager->AddSprite(resource_, blend, at, 0.5f, 0.5f, 0.0f, 0, 0, 127, 127, 127, (unsigned char)alpha, 0.0f,
                              numFrames, 2, 0, frameRate, frameOffset, 0, nullptr);
  }
  /// The draws of one foreground (or midground) pass of the manager.
  std::vector<effecttest::Prim> Pass(bool midground = false) {
    world->sharedVerts3D.Flip();
    // Capture starts after the flip and ends right after the render call, so just the manager's
    // own draws are returned.
    dtest::Capture c(1 << 20);
    if (midground)
      manager->Render_Midground(nullptr);
    else
      manager->Render_Foreground(nullptr);
    c.End();
    return effecttest::Draws(c);
  }
  CSpriteManager* manager = nullptr;
  _TBTexture* texture_ = nullptr;
  CFResource* resource_ = nullptr;
  // Kept for TearDown; its size also numbers the next resource.
  std::vector<CFResource*> resources_;
};

}  // namespace

// Three squares of 4 vertices and two joins of 2 make 16: squares at 0-3, 6-9 and 12-15, joins at
// 4-5 and 10-11.
TEST_F(Sprites, ThreeVisibleSpritesOfABatchAreOneStripOfSixteenVertices) {
  float a[4], b[4], c[4];
  Place(a, -1, 10), Place(b, 0, 10), Place(c, 1, 10);
  const std::vector<effecttest::Prim> draws = Pass();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 16u);
  const std::vector<_TBPrimVertex>& v = draws[0].vertices;
  // The joins repeat the last vertex of one square and the first of the next.
  for (int join : {4, 10}) {
    // Vertex 4 repeats 3, and 10 repeats 9, closing the square before the join.
    EXPECT_EQ(v[join].x, v[join - 1].x);
    // Vertex 5 repeats 6, and 11 repeats 12, opening the next square. The repeated points give
    // triangles without area, so nothing shows between squares.
    EXPECT_EQ(v[join + 1].x, v[join + 2].x);
  }
}

// Two routes lead to the opaque batch: an alpha of 200, held at 127, although blending was asked
// for, and no blending with an alpha of 100.
TEST_F(Sprites, AnOpaqueAlphaIsStoredAs127AndGoesToTheMidgroundList) {
  float a[4], b[4];
  CSprite* opaque = Place(a, 0, 10, 200);
  CSprite* none = Place(b, 0, 10, 100, 0, 0, EPSEALPHABLENDMODE_NONE);
  EXPECT_EQ(opaque->m_a, 127);
  EXPECT_EQ(manager->m_midgroundList.GetNumEntries(), 1) << "both opaque sprites share the batch";
  EXPECT_EQ(manager->m_foregroundList.GetNumEntries(), 0);
  EXPECT_EQ(static_cast<CSpriteList*>(none->m_list)->m_alphaBlendMode, 0) << "no blending is stored as 0";
  EXPECT_EQ(Pass(true).size(), 1u);
  EXPECT_TRUE(Pass(false).empty());
}

TEST_F(Sprites, EqualTextureBlendRateAndDepthWriteShareABatch) {
  float a[4], b[4], c[4], d[4];
  CSprite* s1 = Place(a, 0, 10, 100, 30);
  CSprite* s2 = Place(b, 0, 10, 100, 30, 0, EPSEALPHABLENDMODE_BLEND, 8);  // the frame layout does not count
  CSprite* s3 = Place(c, 0, 10, 100, 60);
  // Wraps the same texture, so a separate batch for s4 shows that the resource is compared, not
  // the texture behind it.
  CFResource* other = MakeResource(texture_);
  d[0] = 0, d[1] = 2, d[2] = 10, d[3] = 1;
  CSprite* s4 = manager->AddSprite(other, EPSEALPHABLENDMODE_BLEND, d, 0.5f, 0.5f, 0, 0, 0, 127, 127, 127, 100, 0, 4, 2,
                                   0, 30, 0, 0, nullptr);
  EXPECT_EQ(s1->m_list, s2->m_list);
  EXPECT_NE(s3->m_list, s1->m_list);
  EXPECT_NE(s4->m_list, s1->m_list);
  // The three batches are s1 with s2, s3 with its rate of 60, and s4 with its own resource.
  EXPECT_EQ(manager->m_foregroundList.GetNumEntries(), 3);
  // s2 asked for 8 frames but joins a batch that was made for 4.
  EXPECT_EQ(static_cast<CSpriteList*>(s2->m_list)->m_numFrames, 4) << "the batch keeps its first sprite's layout";
}

TEST_F(Sprites, TheFrameFollowsTheBatchTimerAndTheSpritesOffset) {
  float a[4];
  Place(a, 0, 10, 100, 60, 1);
  // Set by hand because the manager is updated directly rather than through Step.
  CFSystem::deltaTSeconds = 0.25f;
  manager->Update();
  manager->Update();
  CSpriteList* batch = static_cast<CSpriteList*>(manager->m_foregroundList.GetFirst());
  // Two updates make 0.5 s; at 60 frames a second that is 30 frames, and 30 mod 4 = 2.
  EXPECT_EQ(batch->FrameBase(), 2);
  const std::vector<effecttest::Prim> draws = Pass();
  ASSERT_EQ(draws.size(), 1u);
  // Frame (2 + 1) mod 4 = 3 of a texture two frames across: column 1, row 1, of 32 texels each.
  const float U = 0.5f, V = 0.5f, s = 31.0f / 64.0f;
  const std::vector<_TBPrimVertex>& v = draws[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  // Vertex 0 is the far corner of the frame and vertex 3 its origin. The span is 31/64 rather than
  // 32/64, so sampling stops one texel short of the neighbouring frame.
  EXPECT_FLOAT_EQ(v[0].u, U + s);
  EXPECT_FLOAT_EQ(v[0].v, V + s);
  EXPECT_FLOAT_EQ(v[3].u, U);
  EXPECT_FLOAT_EQ(v[3].v, V);
}

TEST_F(Sprites, SpritesBehindBeyondOffScreenHiddenOrInAnUnseenRoomAreSkipped) {
  CFWorldNodeRoom* room = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "Room");
  struct Case {
    const char* name;
    float x, z;
    int alpha;
    bool inUnseenRoom;
  } cases[] = {
      {"behind the camera", 0, -10, 100, false},
      {"beyond the far plane", 0, 5000, 100, false},
      {"off the side of the screen", 3000, 10, 100, false},
      {"alpha 0", 0, 10, 0, false},
      {"in a room not found visible", 0, 10, 100, true},
  };
  // The room case has the same position and alpha as the plain sprite at the end, so the room
  // alone can hide it.
  for (const Case& c : cases) {
    float at[4];
    CSprite* s = Place(at, c.x, c.z, c.alpha);
    if (c.inUnseenRoom) {
      s->m_pxRoom = room;
      room->roomFlags.foundVisible = 0;
    }
    const std::vector<effecttest::Prim> draws = Pass();
    // Both no draw and a draw without vertices count as skipped.
    EXPECT_TRUE(draws.empty() || draws[0].vertices.empty()) << c.name;
    // The sprite has to go before its position array leaves scope, and it must not take part in
    // the next case.
    delete s;
  }
  float at[4];
  // The counter-check: without a sprite that does get drawn, the cases above would also pass if
  // nothing could be drawn at all.
  Place(at, 0, 10);
  EXPECT_EQ(Pass().size(), 1u) << "a plain sprite before the camera is drawn";
}

TEST_F(Sprites, ASpriteIsWrittenOnlyWhereItsVerticesAreFree) {
  // The count and the buffer change together, so the world's figure matches what was created. A
  // square needs 4 vertices.
  world->noofSharedVerts3D = 3;
  world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 3);
  float a[4];
  Place(a, 0, 10);
  const std::vector<effecttest::Prim> draws = Pass();
  EXPECT_TRUE(draws.empty() || draws[0].vertices.empty()) << "three free vertices hold no square";
}

// 200 frames are cut to 64, and 0 or -3 across become 1. The layout of 64 by 8 sits on the limit
// and must pass unchanged.
TEST_F(Sprites, FrameLayoutsBeyondTheTablesAreCutAndLogged) {
  struct Case {
    int numFrames, framesAcross;
    int wantFrames, wantAcross;
  } cases[] = {{200, 4, 64, 4}, {4, 0, 4, 1}, {4, -3, 4, 1}, {64, 8, 64, 8}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    CSpriteList batch(manager, resource_, EPSEALPHABLENDMODE_BLEND, c.numFrames, c.framesAcross, 0, 30, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(batch.m_numFrames, c.wantFrames) << c.numFrames;
    EXPECT_EQ(batch.m_framesAcross, c.wantAcross) << c.framesAcross;
    // The warning is expected exactly when a value was changed, so a valid layout must stay
    // silent.
    EXPECT_EQ(log.find("WARNING") != std::string::npos, c.wantFrames != c.numFrames || c.wantAcross != c.framesAcross);
  }
}

TEST_F(Sprites, TheManagerRegistersItselfAndDrawsAtPriorities0And30) {
  EXPECT_EQ(g_globalData.m_pxSpriteManager, manager);
  manager->PostLoadFixup(world, fLastFixupPassNumber);
  EXPECT_EQ(manager->midgroundPriority, 0);
  EXPECT_EQ(manager->foregroundPriority, 30);
  // Constructing a second manager takes over the global pointer from the fixture's one.
  CSpriteManager* own = new ("File", 0, 0x1001) CSpriteManager();
  EXPECT_EQ(g_globalData.m_pxSpriteManager, own);
  float a[4] = {0, 2, 10, 1};
  CSprite* keep = own->AddSprite(resource_, EPSEALPHABLENDMODE_BLEND, a, 0.5f, 0.5f, 0, 0, 0, 127, 127, 127, 100, 0, 1,
                                 1, 0, 0, 0, 0, nullptr);
  ASSERT_NE(keep, nullptr);
  // Gives the sprite the address of the pointer that refers to it, so that its destruction can
  // clear that pointer.
  keep->m_ptrToMe = &keep;
  delete own;  // its batches and their sprites go with it
  EXPECT_EQ(keep, nullptr) << "the owner's pointer is cleared";
  EXPECT_EQ(g_globalData.m_pxSpriteManager, nullptr);
  // Deleting the second manager leaves the global null rather than handing it back, so the
  // fixture's manager is put back by hand.
  g_globalData.m_pxSpriteManager = manager;
}

namespace {

// Adds sprites that belong to nodes in the world, each with its own tuning built around the
// fixture's texture resource. CreateSprite finds the manager through the global pointer.
class PlacedSprites : public Sprites {
 protected:
  CRefPointSprite* Placed(const char* name, int frameRate) {
    CRefPointSprite* node = Add(new ("File", 0, 0x1001) CRefPointSprite(), name);
    auto* c = new ("File", 0, 0x1001) CECRefPointSprite();
    c->InitEntityClass();
    c->texture.clientPtr = resource_;
    c->blendMode = EPSEALPHABLENDMODE_BLEND;
    c->spriteSize = 0.5f;
    c->frameRate = (unsigned char)frameRate;
    node->entityClass = c;
    classes_.push_back(c);
    // Puts the node at (0, 2, 10), a point where the plain sprite test shows that a sprite is
    // drawn.
    node->transform->position[1] = 2.0f;
    node->transform->position[2] = 10.0f;
    return node;
  }
  void TearDown() override {
    // The tunings only borrow the fixture's resource, so they let go of it before the base
    // TearDown.
    for (CECRefPointSprite* c : classes_) c->texture.clientPtr = nullptr;
    Sprites::TearDown();
  }
  std::vector<CECRefPointSprite*> classes_;
};

}  // namespace

TEST_F(PlacedSprites, EqualSettingsShareABatchAndAnotherFrameRateMakesItsOwn) {
  CRefPointSprite* a = Placed("a", 30);
  CRefPointSprite* b = Placed("b", 30);
  CRefPointSprite* c = Placed("c", 15);
  for (CRefPointSprite* n : {a, b, c}) n->CreateSprite(-1);
  ASSERT_TRUE(a->m_sprite && b->m_sprite && c->m_sprite);
  EXPECT_EQ(a->m_spriteList, b->m_spriteList);
  EXPECT_NE(c->m_spriteList, a->m_spriteList);
  // This compares addresses, not coordinates: the sprite reads the node's own position, so a moved
  // node needs no copy.
  EXPECT_EQ(a->m_sprite->m_worldPos, a->transform->position) << "the sprite follows its node";
}

// Showing a node again appends its sprite, so the batch order changes from a, b to b, a.
TEST_F(PlacedSprites, HidingAndShowingMovesTheSpriteToTheEndOfItsBatch) {
  CRefPointSprite* a = Placed("a", 30);
  CRefPointSprite* b = Placed("b", 30);
  a->CreateSprite(-1), b->CreateSprite(-1);
  Util_CList* batch = a->m_spriteList;
  ASSERT_EQ(batch->GetFirst(), a->m_sprite);
  a->ShowNode(0);
  EXPECT_EQ(batch->GetNumEntries(), 1);
  EXPECT_EQ(a->m_sprite->m_list, nullptr) << "hidden: out of its batch, still allocated";
  a->ShowNode(1);
  EXPECT_EQ(batch->GetLast(), a->m_sprite);
  EXPECT_EQ(batch->GetFirst(), b->m_sprite);
}

// Alpha follows the share of the time passed: 0.25 of 0.5 s gives 127 x 0.5 = 63.5, stored as 63.
TEST_F(PlacedSprites, AFadeInReaches63AtHalfItsTimeAnd127AtItsEnd) {
  CRefPointSprite* a = Placed("a", 30);
  a->CreateSprite(-1);
  ASSERT_NE(a->m_sprite, nullptr);
  a->StartFadeIn(0.5f);
  EXPECT_EQ(a->m_sprite->m_a, 127) << "the alpha changes at the next update";
  Step(a, 1, 0.25f);
  EXPECT_EQ(a->m_sprite->m_a, 63);
  EXPECT_EQ(a->m_boFadeIn, 1);
  Step(a, 1, 0.25f);
  EXPECT_EQ(a->m_sprite->m_a, 127);
  // At full alpha the fade switches itself off and clears its time.
  EXPECT_EQ(a->m_boFadeIn, 0);
  EXPECT_EQ(a->m_fFadeInTime, 0.0f);
}

TEST_F(PlacedSprites, ASpriteWaitsForItsTextureAndForAManagerAndRetriesEachUpdate) {
  CRefPointSprite* a = Placed("a", 30);
  resource_->clientFlags.inMemory = 0;
  // The one explicit request. The sprite that appears later has to come from the node's own
  // updates.
  a->CreateSprite(-1);
  Step(a, 2);
  EXPECT_EQ(a->m_sprite, nullptr);
  resource_->clientFlags.inMemory = 1;
  // The texture is ready by now, so the missing manager is the one thing that holds the sprite
  // back.
  g_globalData.m_pxSpriteManager = nullptr;
  Step(a, 1);
  EXPECT_EQ(a->m_sprite, nullptr) << "no manager, no sprite";
  g_globalData.m_pxSpriteManager = manager;
  Step(a, 1);
  ASSERT_NE(a->m_sprite, nullptr);
  CSprite* sprite = a->m_sprite;
  (void)sprite;
  // Reaches the sprite that already exists, without creating it again.
  a->SetFrameOffset(7);
  EXPECT_EQ(a->m_sprite->m_frameOffset, 7);
}
