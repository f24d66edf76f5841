// Soft skins: which of the two skinnings each draw takes (the bone count, the render modes, the
// global switches, patches), what processor skinning writes into the shared arrays (blends, the
// push-out along the normals, the bind pose put back), the outline's skipped primitives, shared
// textures bound once, the two skinnings drawing the same pixels, and patch primitives drawing the
// skin's patches.
#include <math.h>

#include <functional>

#include "actorfix.h"
#include "bActor/actorSoftSkin.h"
#include "bMaths/matrix.h"

namespace {

using namespace actorfix;

const uint32_t kRed = StringCRC("red"), kGreen = StringCRC("green");

/// A quad strip from (x0, y0) to (x1, y1) whose four vertices follow bone (palette entry), with
/// normals along +x, as one primitive of its own batch in part; the primitive's matrices as given.
void SkinQuad(ActorSkinDesc& skin, std::vector<ActorBatch>& part, uint32_t texture, float x0, float y0, float x1,
              float y1, uint8_t bone, std::vector<uint8_t> matrices, uint8_t flags = 0, uint32_t rgba = 0xFFFFFFFFu,
              uint32_t texture2 = 0) {
  ActorMeshDesc tmp;
  tmp.vertices = skin.vertices;
  std::vector<ActorBatch> batches;
  AddQuad(tmp, batches, texture, x0, y0, x1, y1, 0.5f, rgba, flags);
  for (size_t i = skin.vertices.size(); i < tmp.vertices.size(); ++i) {
    ActorVertex& v = tmp.vertices[i];
    v.bones[0] = bone;
    v.normal[0] = 1, v.normal[1] = 0, v.normal[2] = 0;
  }
  skin.vertices = tmp.vertices;
  batches[0].prims[0].matrices = std::move(matrices);
  batches[0].texture2 = texture2;
  part.push_back(batches[0]);
}

/// Two soft bones ("root" entry 0, "arm" entry 1 posed 60 to the right) and a skin of three quads:
/// A on the root at x -100..-60, B on the arm at -20..20 (drawn at 40..80) and C on the root at
/// 100..140. Two- and three-bone skins give every vertex the other bone with weight 0.5 too.
ActorDesc Skin(int bones = 1, bool displayList = true) {
  ActorDesc d;
  d.vertexType = bones == 1 ? BVERTTYPE_DISPLAYLIST_1BONE_INDEXED : BVERTTYPE_DISPLAYLIST_INDEXED;
  if (!displayList) d.vertexType = BVERTTYPE_BLENDEDSINGLE;
  d.paletteSize = 2;
  d.softSkin = true;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -300;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 300;
  d.skin.displayList = displayList;
  d.skin.bonesPerVertex = (uint8_t)bones;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_SOFTBONE));
  d.nodes.push_back(Node("arm", 0, BACTORNODETYPE_SOFTBONE));
  d.nodes[1].paletteIndex = 1;
  SkinQuad(d.skin, d.skin.solid, 0, -100, -20, -60, 20, 0, {0}, 0, 0xE03020FFu);
  SkinQuad(d.skin, d.skin.solid, 0, -20, -20, 20, 20, 1, {1}, 0, 0x30E040FFu);
  SkinQuad(d.skin, d.skin.solid, 0, 100, -20, 140, 20, 0, {0}, 0, 0x3040F0FFu);
  for (ActorBatch& b : d.skin.solid)
    for (ActorPrim& p : b.prims) p.noofVertices = 4;
  if (bones > 1)
    for (ActorVertex& v : d.skin.vertices) {
      v.bones[1] = (uint8_t)(1 - v.bones[0]);
      v.bones[2] = v.bones[0];
      v.weights[0] = v.weights[1] = 0.5f;
      v.weights[2] = 0.0f;
      if (bones == 3) v.weights[0] = 0.25f, v.weights[2] = 0.25f;
    }
  ActorSegmentDesc s;
  s.name = "pose";
  ActorAnim root, arm;
  arm.position = {Key(0, 60, 0, 0)};
  s.anims = {root, arm};
  d.segments = {s};
  return d;
}

class SoftSkin : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    bdSetProjectionMode(0, 0);
    bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  }
  void TearDown() override {
    for (_TBActorInstance* in : instances_) baFreeActorInstance(in);
    bForceCPUSkinning = bForceHardSkinning = 0;
    ActorTest::TearDown();
  }
  static void Clear() { bdClear(20, 20, 40, 127, 1.0f, 0, 0x1F); }

  _TBActorInstance* Instance(_TBActor* actor) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
    EXPECT_NE(in, nullptr);
    if (!in) return nullptr;
    baPrepActorInstance(in, 1);
    instances_.push_back(in);
    return in;
  }
  /// Position i of the skin's array.
  static const float* Pos(_TBActor* a, int i) { return (const float*)a->softSkin.positionData.get() + 3 * i; }
  static bool Lit(int x) { return (Pixel(320 + x, 256) & 0xFFFFFFu) != (Pixel(5, 5) & 0xFFFFFFu); }

  std::vector<_TBActorInstance*> instances_;
};

TEST_F(SoftSkin, EachDrawTakesItsSkinning) {
  // cpu: the arrays were rewritten by processor skinning (they no longer hold the bind pose).
  _TBActRenderMode_Outlined outline = {4.0f, 255, 255, 255, 255, 0};
  _TBActRenderMode_EnvironmentMap env = {nullptr, 0, 64, 0, 0};
  ActorDesc patched = Skin(1);
  ActorPatchDesc patch;
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) patch.controls.push_back(Vert((float)u, (float)v, 0));
  patched.skin.patches = {patch};
  struct Case {
    const char* name;
    ActorDesc desc;
    EBActRenderMode mode;
    void* parms;
    int forceHard;
    bool cpu;
  } cases[] = {
      {"one bone, plain", Skin(1), BACTRENDERMODE_NORMAL, nullptr, 0, false},
      {"one bone, outlined", Skin(1), BACTRENDERMODE_OUTLINED, &outline, 0, true},
      {"one bone of type 21, environment-mapped", Skin(1), BACTRENDERMODE_ENVIRONMENT, &env, 0, true},
      {"two bones", Skin(2), BACTRENDERMODE_NORMAL, nullptr, 0, true},
      {"two bones, hard skinning forced", Skin(2), BACTRENDERMODE_NORMAL, nullptr, 1, false},
      {"three bones", Skin(3), BACTRENDERMODE_NORMAL, nullptr, 0, true},
      {"one bone with patches", patched, BACTRENDERMODE_NORMAL, nullptr, 0, true},
  };
  for (const Case& c : cases) {
    _TBActor* actor = Load(c.desc);
    ASSERT_NE(actor, nullptr) << c.name;
    _TBActorInstance* in = Instance(actor);
    ASSERT_NE(in, nullptr) << c.name;
    baSetActorRenderMode(in, 0, c.mode, c.parms);
    bForceHardSkinning = c.forceHard;
    testing::internal::CaptureStderr();
    baDrawActorInstance(in, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ((actor->softSkin.flags & BSOFTSKINFLAG_CPUSKINNED) != 0, c.cpu) << c.name;
    // Vertex 4 is B's first: on the arm, 60 to the right once skinned on the processor.
    EXPECT_EQ(Pos(actor, 4)[0] != -20.0f, c.cpu) << c.name;
    EXPECT_EQ(bForceCPUSkinning, 0) << c.name << ": the switch is clear after the draw";
    EXPECT_EQ(actor->drawSync + 1, bDrawSyncID) << c.name << ": the draw ends with its token";
    bForceHardSkinning = 0;
  }

  // The graphics processor's matrices: after the palette of 48-byte entries (in 64 bytes each), one
  // 132-byte cache entry per bone of palette entry x object-to-view, which the indexed loads read.
  _TBActor* actor = Load(Skin(1));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_NE(in, nullptr);
  baDrawActorInstance(in, 1);
  const float* cache = (const float*)((const u8*)in->matrixPalette + 64 * 2);
  EXPECT_FLOAT_EQ(cache[3], 0.0f) << "the root's translation";
  EXPECT_FLOAT_EQ(cache[33 + 3], 60.0f) << "the arm's translation";
  EXPECT_FLOAT_EQ(cache[33 + 12], 1.0f) << "its normal matrix";
  EXPECT_FLOAT_EQ(cache[33 + 21], 1.0f) << "its texture matrix, the identity";
}

TEST_F(SoftSkin, ProcessorSkinningBlendsPushesOutAndPutsTheBindPoseBack) {
  _TBActor* one = Load(Skin(1));
  _TBActor* two = Load(Skin(2));
  _TBActor* three = Load(Skin(3));
  ASSERT_TRUE(one && two && three);
  _TBActorInstance* a = Instance(one);
  _TBActorInstance* b = Instance(two);
  _TBActorInstance* c = Instance(three);
  ASSERT_TRUE(a && b && c);

  // Blends: B's vertex on the arm (60) and the root, weighted.
  baDrawActorInstance(b, 1);
  EXPECT_FLOAT_EQ(Pos(two, 4)[0], -20.0f + 0.5f * 60.0f);
  EXPECT_FLOAT_EQ(Pos(two, 0)[0], -100.0f + 0.5f * 60.0f);
  baDrawActorInstance(c, 1);
  EXPECT_FLOAT_EQ(Pos(three, 4)[0], -20.0f + 0.5f * 60.0f);
  EXPECT_FLOAT_EQ(Pos(three, 0)[0], -100.0f + 0.5f * 60.0f);
  const s8* n = (const s8*)two->softSkin.normalData.get();
  EXPECT_EQ(n[0], 64) << "a blended normal is renormalised and stored with six fraction bits";

  // Pushed out along the normal (+x) by the outline's thickness. A plain layer after it in the same
  // draw: the one-bone skin goes to the graphics processor with the bind pose put back; the
  // two-bone skin is skinned once more on the processor, not pushed out.
  _TBActRenderMode_Outlined outline = {4.0f, 255, 255, 255, 255, 0};
  baSetActorRenderMode(a, 0, BACTRENDERMODE_OUTLINED, &outline);
  baDrawActorInstance(a, 1);
  EXPECT_FLOAT_EQ(Pos(one, 4)[0], 40.0f + 4.0f);
  EXPECT_FLOAT_EQ(Pos(one, 0)[0], -100.0f + 4.0f);
  EXPECT_TRUE(one->softSkin.flags & BSOFTSKINFLAG_PUSHEDOUT);
  baSetActorRenderMode(b, 0, BACTRENDERMODE_OUTLINED, &outline);
  baDrawActorInstance(b, 1);
  EXPECT_FLOAT_EQ(Pos(two, 4)[0], 10.0f + 4.0f);
  baSetActorRenderMode(b, 1, BACTRENDERMODE_NORMAL, nullptr);
  baDrawActorInstance(b, 1);
  EXPECT_FLOAT_EQ(Pos(two, 4)[0], 10.0f) << "the plain layer after the outline";
  EXPECT_FALSE(two->softSkin.flags & BSOFTSKINFLAG_PUSHEDOUT);
  baSetActorRenderMode(a, 1, BACTRENDERMODE_NORMAL, nullptr);
  baDrawActorInstance(a, 1);
  EXPECT_FLOAT_EQ(Pos(one, 4)[0], -20.0f) << "the plain layer of the one-bone skin";
  EXPECT_FALSE(one->softSkin.flags & BSOFTSKINFLAG_PUSHEDOUT);
  baSetActorRenderMode(a, 2, BACTRENDERMODE_OUTLINED, &outline);
  baDrawActorInstance(a, 1);
  EXPECT_FLOAT_EQ(Pos(one, 4)[0], 40.0f + 4.0f) << "an outline after the plain layer skins afresh";
  baSetActorRenderMode(a, 2, BACTRENDERMODE_NONE, nullptr);

  // The next graphics-processor draw copies the bind pose back first.
  baSetActorRenderMode(a, 0, BACTRENDERMODE_NORMAL, nullptr);
  baSetActorRenderMode(a, 1, BACTRENDERMODE_NONE, nullptr);
  baDrawActorInstance(a, 1);
  EXPECT_FLOAT_EQ(Pos(one, 4)[0], -20.0f);
  EXPECT_EQ(((const s8*)one->softSkin.normalData.get())[12], 64);
  EXPECT_FALSE(one->softSkin.flags & BSOFTSKINFLAG_CPUSKINNED);
}

TEST_F(SoftSkin, BothSkinningsDrawTheSamePixels) {
  // Tolerance: the graphics processor applies bone and view as one matrix, the processor one after
  // the other, so an edge may fall one pixel apart: at most 1% of the pixels of the region may
  // differ (on this fixture none do).
  for (int bones = 1; bones <= 2; ++bones) {
    ActorDesc d = Skin(bones);
    // The arm turned a little too, so its vertices land between pixel centres.
    d.segments[0].anims[1].orientation = {Key(0, 0, 0, sinf(0.15f), cosf(0.15f))};
    d.segments[0].anims[1].position = {Key(0, 60.3f, 0.6f, 0)};
    _TBActor* actor = Load(d);
    ASSERT_NE(actor, nullptr);
    _TBActorInstance* in = Instance(actor);
    ASSERT_NE(in, nullptr);
    // Two bones drawn by the graphics processor follow their first bone only: a pose with the arm at
    // rest keeps both ways alike.
    if (bones == 2) {
      for (int i = 0; i < 2; ++i) memcpy(in->matrixPalette + 12 * i, bIdentityMatrix, 48);
    }
    Clear();
    bForceHardSkinning = 1;
    baDrawActorInstance(in, 1);
    const qftest::Image hard = Grab(160, 216, 320, 80);
    EXPECT_FALSE(actor->softSkin.flags & BSOFTSKINFLAG_CPUSKINNED);
    Clear();
    bForceHardSkinning = 0;
    bForceCPUSkinning = 1;
    baDrawActorInstance(in, 1);
    bForceCPUSkinning = 0;
    const qftest::Image soft = Grab(160, 216, 320, 80);
    EXPECT_TRUE(actor->softSkin.flags & BSOFTSKINFLAG_CPUSKINNED);
    size_t differ = 0;
    for (size_t i = 0; i < hard.rgb.size(); i += 3)
      if (memcmp(&hard.rgb[i], &soft.rgb[i], 3)) ++differ;
    EXPECT_LE(differ, hard.rgb.size() / 3 / 100) << bones << " bones";
    if (bones == 1) {
      Clear();
      baDrawActorInstance(in, 1);
      EXPECT_TRUE(Lit(60)) << "B follows the arm";
      EXPECT_FALSE(Lit(0)) << "and has left its bind pose";
      EXPECT_TRUE(Lit(-80));
      EXPECT_TRUE(Lit(120));
    }
  }
}

TEST_F(SoftSkin, TheOutlineSkipsItsLeftOutPrimitivesTheRestKeepTheirSegments) {
  ActorDesc d = Skin(1);
  d.skin.solid[1].prims[0].flags = 4;
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_NE(in, nullptr);
  _TBActRenderMode_Outlined outline = {2.0f, 255, 255, 255, 255, 0};
  baSetActorRenderMode(in, 0, BACTRENDERMODE_OUTLINED, &outline);
  Clear();
  PLGXResetStats();
  baDrawActorInstance(in, 1);
  {
    PLGXStats st;
    PLGXGetStats(&st);
    EXPECT_EQ(st.vertices, 8u) << "A and C are drawn, B is not";
  }
  baSetActorRenderMode(in, 0, BACTRENDERMODE_NORMAL, nullptr);
  Clear();
  PLGXResetStats();
  baDrawActorInstance(in, 1);
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_EQ(st.vertices, 12u) << "a plain draw draws B";
  EXPECT_TRUE(Lit(120)) << "C from its own segment";
  EXPECT_TRUE(Lit(60));
}

TEST_F(SoftSkin, DrawsOfOneActorWaitForTheLastTokenWhichARestartOrAnEarlierFrameRetires) {
  _TBActor* actor = Load(Skin(2));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* a = Instance(actor);
  _TBActorInstance* b = Instance(actor);
  ASSERT_TRUE(a && b);
  // The second instance rewrites the arrays the first one's draw read: it waits for that token,
  // which the graphics processor has passed.
  baDrawActorInstance(a, 1);
  const u16 first = actor->drawSync;
  EXPECT_NE(first, 0);
  baDrawActorInstance(b, 1);
  EXPECT_GE(GXReadDrawSync(), first);
  EXPECT_EQ(actor->drawSync, first + 1);

  // The counter restarts at 1 (and goes on from 2): the recorded token is not below it, so it
  // counts as passed and the next draw takes token 2.
  bResetDrawSyncs();
  EXPECT_EQ(GXReadDrawSync(), 1);
  EXPECT_EQ(bDrawSyncID, 2);
  baDrawActorInstance(a, 1);
  EXPECT_EQ(actor->drawSync, 2);
  EXPECT_EQ(GXReadDrawSync(), 2);

  // A token recorded in an earlier frame counts as passed too.
  actor->drawSync = 0xFFF0;
  actor->lastFrameCount = bFlipCount - 1;
  baDrawActorInstance(b, 1);
  EXPECT_EQ(actor->drawSync, 3);
}

int gRedSets = 0;
int CountRed(_TBTexture*, int, void*) {
  ++gRedSets;
  return 1;
}

TEST_F(SoftSkin, SharedTexturesAreBoundOncePerDraw) {
  struct Case {
    const char* name;
    uint32_t second[3];
    int redSets;
  } cases[] = {
      {"one layer, shared", {0, 0, 0}, 1},
      {"two layers, the first shared", {kGreen, 0, kGreen}, 3},
      {"two layers, both shared", {kGreen, kGreen, kGreen}, 1},
  };
  for (const Case& c : cases) {
    ActorDesc d = Skin(1);
    for (int i = 0; i < 3; ++i) {
      d.skin.solid[(size_t)i].texture1 = kRed;
      d.skin.solid[(size_t)i].texture2 = c.second[i];
    }
    _TBActor* actor = Load(d, {Texture("red", 0xE03020FFu), Texture("green", 0x30E040FFu)});
    ASSERT_NE(actor, nullptr) << c.name;
    _TBActorInstance* in = Instance(actor);
    ASSERT_NE(in, nullptr) << c.name;
    _TBTexture* red = actor->softSkin.batches[0].texture1;
    ASSERT_NE(red, nullptr) << c.name;
    bdSetTextureCallback(red, EBTEXTURECALLBACK_SET, CountRed, nullptr);
    gRedSets = 0;
    baDrawActorInstance(in, 1);
    EXPECT_EQ(gRedSets, c.redSets) << c.name;
    bdSetTextureCallback(red, EBTEXTURECALLBACK_SET, nullptr, nullptr);
  }
}

TEST_F(SoftSkin, AVertexBufferSkinDrawsWhereTheListSkinDraws) {
  for (int cpu = 0; cpu < 2; ++cpu) {
    _TBActor* actor = Load(Skin(1, false));
    ASSERT_NE(actor, nullptr);
    _TBActorInstance* in = Instance(actor);
    ASSERT_NE(in, nullptr);
    bForceCPUSkinning = cpu;
    Clear();
    baDrawActorInstance(in, 1);
    bForceCPUSkinning = 0;
    EXPECT_TRUE(Lit(60)) << cpu;
    EXPECT_FALSE(Lit(0)) << cpu;
    EXPECT_TRUE(Lit(-80)) << cpu;
    const _TBBlendedPrimVertex* v = (const _TBBlendedPrimVertex*)actor->softSkin.vertexBuffer->verts;
    EXPECT_EQ(v[4].x, -20.0f) << cpu << ": the bind pose is kept";
    EXPECT_EQ(v[4].mtx.matrixIndex[0], 0) << cpu;
  }
}

/// The vertex-buffer skin with a fourth batch whose one primitive is the control mesh of a 4 x 4
/// Bezier patch from (150, -70) to (270, 70), bulging towards the viewer, on the root bone.
ActorDesc PatchedSkin() {
  ActorDesc d = Skin(1, false);
  ActorPatchDesc patch;
  ActorPrim prim;
  prim.kind = BSOFTSKINPRIM_PATCH - 1;
  prim.matrices = {0};
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) {
      const bool inner = (u == 1 || u == 2) && (v == 1 || v == 2);
      const uint32_t rgba = 0x202020FFu + (uint32_t)(u * 0x3C) * 0x1000000u + (uint32_t)(v * 0x3C) * 0x10000u;
      ActorVertex c = Vert(150.0f + 40.0f * (float)u, -70.0f + 140.0f / 3.0f * (float)v, inner ? 0.3f : 0.5f,
                           (float)u / 3.0f, (float)v / 3.0f, rgba);
      patch.controls.push_back(c);
      d.skin.vertices.push_back(c);
      ++prim.noofVertices;
    }
  d.skin.patches = {patch};
  ActorBatch batch;
  batch.prims = {prim};
  d.skin.solid.push_back(batch);
  return d;
}

TEST_F(SoftSkin, APatchPrimitiveDrawsTheNextPatchOfTheSkinsBlock) {
  const int freeBefore = bkHeapFreeSpace();
  {
    std::string log;
    _TBActor* actor = Load(PatchedSkin(), {}, &log);
    ASSERT_NE(actor, nullptr) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    _TBActorInstance* in = Instance(actor);
    ASSERT_NE(in, nullptr);
    _TBPatch* patch = (_TBPatch*)(actor->softSkin.patchData.get() + 1);
    patch->flags &= ~BPATCHFLAG_RETESSELLATE;
    Clear();
    PLGXResetStats();
    baDrawActorInstance(in, 1);
    PLGXStats st;
    PLGXGetStats(&st);
    EXPECT_GT(st.vertices, 12u) << "the three quads and the patch's strips";
    EXPECT_TRUE(patch->subVerts.get() != nullptr && patch->strips.get() != nullptr) << "tessellated";
    EXPECT_TRUE(Lit(210)) << "the patch is drawn";
    EXPECT_TRUE(Lit(60)) << "the quads still follow their bones";
    qftest::ExpectGolden(Grab(0, 128, 640, 256), "Actors", "softskin_patch");
    baFreeActorInstance(in);
    instances_.clear();
  }
  DeletePackages();
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore) << "the actor, its instance and the patch's buffers are freed";

  // Patch primitives the block has no patch for, and types that are neither a kind nor a patch.
  ActorLayout lay;
  const std::vector<uint8_t> good = BuildActor(PatchedSkin(), &lay);
  const uint32_t patchPrim = lay.skinPrims + 18 * 3;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breakIt;
    const char* says;
  } cases[] = {
      {"a second patch primitive for one patch", [&](std::vector<uint8_t>& im) { im[lay.skinPrims] = BSOFTSKINPRIM_PATCH; },
       "is patch 1 of a patch block of 1"},
      {"a patch primitive without a patch block", [](std::vector<uint8_t>& im) { for (int i = 0; i < 4; ++i) im[32 + 92 + i] = 0; },
       "is patch 0 of a patch block of 0"},
      {"type 0", [&](std::vector<uint8_t>& im) { im[patchPrim] = 0; }, "has type 0"},
      {"type 9", [&](std::vector<uint8_t>& im) { im[patchPrim] = 9; }, "has type 9"},
      {"a patch primitive past the palette", [&](std::vector<uint8_t>& im) { im[patchPrim + 8] = 2; }, "palette entry 2 of 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = good;
    c.breakIt(image);
    std::string log;
    _TBActor* actor = LoadAlone(image, &log);
    EXPECT_EQ(actor, nullptr);
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    if (actor) bDeleteActor(actor);
  }
}

}  // namespace
