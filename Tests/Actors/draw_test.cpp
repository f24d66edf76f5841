// Drawing rigid actors: the node walk and its hidden layers and nodes, the batch drawer chosen per
// mesh, the display-list passes and their segments, the normal-matrix inverse, texture frames, and
// golden frames of one actor in the vertex-buffer and the display-list form, pass by pass.
#include "actorfix.h"
#include "bMaths/matrix.h"

namespace {

using namespace actorfix;

// Draws small actors built in code and checks them by pixels, by counted callbacks or by the
// function pointer chosen. Scene describes the actor in either form, Textures supplies the
// textures its batches name by hash, and Instance prepares a loaded actor for drawing. Passes are
// bits: 1 is solid, 2 colour key and 4 alpha. The draw callback, the texture stages and the wrap
// lock are global, so the tests that change them put them back.
const uint32_t kRed = StringCRC("red"), kGreen = StringCRC("green"), kBlue = StringCRC("blue");

// Blue is the one texture with two frames; OnlyAnimatedTexturesTakeFrames depends on that.
std::vector<PackageFile> Textures() {
  return {ActorTest::Texture("red", 0xE03020FFu), ActorTest::Texture("green", 0x30E040FFu),
          ActorTest::Texture("blue", 0x3040F0FFu, 8, 8, 2)};
}

/// A mesh root with one part in each pass and a child mesh below it, in either form.
ActorDesc Scene(bool displayList) {
  ActorDesc d;
  // The actor's vertex type and each mesh's displayList come from the same argument, so the two
  // cannot disagree.
  d.vertexType = displayList ? BVERTTYPE_DISPLAYLIST : BVERTTYPE_SINGLE;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -300;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 300;
  d.nodes.push_back(Node("body", -1, BACTORNODETYPE_MESH));
  d.nodes.push_back(Node("arm", 0, BACTORNODETYPE_MESH));
  ActorMeshDesc& m = d.nodes[0].mesh;
  m.displayList = displayList;
  // The three quads lie side by side in x with gaps between them, centred at -150, 0 and 150, so a
  // pixel at one centre belongs to one pass only.
  AddQuad(m, m.solid, kRed, -200, -60, -100, 60, 0, 0xFFFFFFFFu);
  AddQuad(m, m.colourKey, kGreen, -50, -60, 50, 60, 0, 0xC0FFC0FFu);
  AddQuad(m, m.alpha, kBlue, 100, -60, 200, 60, 0, 0xFFFFFF80u);
  ActorMeshDesc& a = d.nodes[1].mesh;
  a.displayList = displayList;
  AddQuad(a, a.solid, 0, -20, -20, 20, 20, 0, 0xF0C020FFu);
  ActorSegmentDesc s;
  s.name = "pose";
  ActorAnim body, arm;
  // Raises the arm's quad to y 100 to 140, clear of the root's quads, which end at 60. The
  // animations stand in the same order as the nodes.
  arm.position = {Key(0, 0, 120, 0)};
  s.anims = {body, arm};
  d.segments = {s};
  return d;
}

class ActorDraw : public ActorTest {
 protected:
  // The base set-up runs first, so the states set here have the last word. With culling off the
  // winding of the quads does not matter, and with lighting off their vertex colours are not
  // shaded.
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
  static void Clear() { bdClear(20, 20, 40, 127, 1.0f, 0, 0x1F); }

  _TBActorInstance* Instance(_TBActor* actor) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and the null goes back for the caller to assert on.
    EXPECT_NE(in, nullptr);
    if (in) baPrepActorInstance(in, 1);
    return in;
  }
};

TEST_F(ActorDraw, EachFormDrawsTheSamePixelsInEveryPass) {
  _TBActor* vb = Load(Scene(false), Textures());
  _TBActor* dl = Load(Scene(true), Textures());
  ASSERT_TRUE(vb && dl);
  _TBActorInstance* a = Instance(vb);
  _TBActorInstance* b = Instance(dl);
  ASSERT_TRUE(a && b);
  const char* names[3] = {"actor_solid", "actor_colourkey", "actor_alpha"};
  for (int pass = 0; pass < 3; ++pass) {
    Clear();
    baDrawActorInstance(a, 1 << pass);
    // The grabbed area is centred on (320, 256), where the actor's origin lands: 80 + 480 / 2 and
    // 56 + 400 / 2. It reaches 240 and 200 to the sides, enough for the whole actor.
    const qftest::Image fromBuffers = Grab(80, 56, 480, 400);
    Clear();
    baDrawActorInstance(b, 1 << pass);
    const qftest::Image fromLists = Grab(80, 56, 480, 400);
    EXPECT_EQ(fromBuffers.rgb, fromLists.rgb) << names[pass];
    // The two images have just been compared exactly, so one golden frame serves both forms.
    qftest::ExpectGolden(fromLists, "Actors", names[pass]);
  }
  baFreeActorInstance(a);
  baFreeActorInstance(b);
}

TEST_F(ActorDraw, ColourKeyAndAlphaPassesStartAtTheirListSegments) {
  _TBActor* dl = Load(Scene(true), Textures());
  ASSERT_NE(dl, nullptr);
  _TBActorInstance* in = Instance(dl);
  ASSERT_NE(in, nullptr);
  Clear();
  // The actor reaches at most 200 from the centre in x, so (5, 5) shows the clear colour.
  const uint32_t background = Pixel(5, 5) & 0xFFFFFFu;  // colours only: drawing writes alpha
  struct Case {
    int pass;
    bool left, middle, right;
  } cases[] = {{1, true, false, false}, {2, false, true, false}, {4, false, false, true}};
  // Each pass must light its own quad and leave the other two dark; a list started at the wrong
  // segment would show up as a wrong column. The samples are at the root's height, so the arm does
  // not affect them.
  for (const Case& c : cases) {
    Clear();
    baDrawActorInstance(in, c.pass);
    EXPECT_EQ((Pixel(320 - 150, 256) & 0xFFFFFFu) != background, c.left) << c.pass;
    EXPECT_EQ((Pixel(320, 256) & 0xFFFFFFu) != background, c.middle) << c.pass;
    EXPECT_EQ((Pixel(320 + 150, 256) & 0xFFFFFFu) != background, c.right) << c.pass;
  }
  baFreeActorInstance(in);
}

int gLayerDraws = 0;
// Only counts its calls and draws nothing, so this test needs no pixels.
void CountingDrawer(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int, _TBVertexBuffer*) { ++gLayerDraws; }

TEST_F(ActorDraw, HiddenLayersAndNodesAreSkippedTheirChildrenAreNot) {
  _TBActor* actor = Load(Scene(false), Textures());
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_NE(in, nullptr);
  baSetActorRenderMode(in, 1, BACTRENDERMODE_NORMAL, nullptr);
  bMeshDrawUserCallback = CountingDrawer;
  // Each node has two layers. The root has batches in three passes and the arm in one, so
  // everything visible gives 2 * (3 + 1) = 8 calls. Hiding the root's layer 0 leaves 3 + 2 = 5,
  // and hiding the whole root leaves the arm's 2.
  struct Case {
    const char* name;
    unsigned rootFlags;
    int drawn, layerDraws;
  } cases[] = {
      {"everything", 0, 2, 2 * (3 + 1)},
      {"layer 0 of the root hidden", 0x1000, 2, 3 + 2},
      {"the root hidden", 0x7000, 1, 2},
  };
  for (const Case& c : cases) {
    baSetActorNodeFlags(in, in->rootNodeInstance, c.rootFlags, 0x7000, 0);
    gLayerDraws = 0;
    EXPECT_EQ(bSetupActorNodeList(in->rootNodeInstance, in, 7), c.drawn) << c.name;
    EXPECT_EQ(gLayerDraws, c.layerDraws) << c.name << ": one call per layer and pass with batches";
  }
  bMeshDrawUserCallback = nullptr;
  baFreeActorInstance(in);
}

TEST_F(ActorDraw, TheBatchDrawerFollowsTheTexturingTheStagesAndTheWrapLock) {
  // A zeroed mesh and node are enough, because the chooser is only asked for a function and
  // nothing is drawn.
  _TBMesh mesh;
  memset(&mesh, 0, sizeof mesh);
  _TBActorNodeInstance node;
  memset(&node, 0, sizeof node);
  struct Case {
    const char* name;
    u32 flags;
    bool stage1, locked;
    TBMeshBatchDrawer want;
  } cases[] = {
      {"untextured", BMESHFLAG_UNTEXTURED, true, false, DrawMeshBatches_NoTextureNotComplex},
      {"one layer", BMESHFLAG_ONELAYER, true, false, DrawMeshBatches_Texture1NotComplex},
      {"one layer clamped", BMESHFLAG_ONELAYER | BMESHFLAG_COMPLEX, true, false, DrawMeshBatches_Texture1Complex},
      {"clamped under a locked wrap", BMESHFLAG_ONELAYER | BMESHFLAG_COMPLEX, true, true, DrawMeshBatches_Texture1NotComplex},
      {"two layers", 0, true, false, DrawMeshBatches_Texture1and2NotComplex},
      {"two layers clamped", BMESHFLAG_COMPLEX, true, false, DrawMeshBatches_Texture1and2Complex},
      {"two layers, stage 1 off", 0, false, false, DrawMeshBatches_Texture1NotComplex},
  };
  for (const Case& c : cases) {
    mesh.flags = c.flags;
    bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 1, c.stage1 ? 1 : 0);
    if (c.locked) bdLockRenderState(BDRENDERSTATE_TEXTUREWRAP);
    EXPECT_EQ(bChooseMeshBatchDrawer(&mesh, &node), c.want) << c.name;
    // Unlocked within the same case, so the lock cannot change the drawer chosen for the next one.
    if (c.locked) bdUnlockRenderState(BDRENDERSTATE_TEXTUREWRAP);
  }
  // The last case leaves stage 1 off, so it is turned on again here.
  bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 1, 1);
}

TEST_F(ActorDraw, MatrixConversions) {
  TBMatrix scaled;
  bmVanillaMatScale(scaled, 2.0f, 4.0f, 0.5f);
  scaled[3][0] = 7.0f;
  float normal[9], tex[12];
  ASSERT_EQ(bmMatInverseGCNorm(normal, tex, &scaled[0][0]), 1);
  // The diagonal holds the reciprocals of the scales 2, 4 and 0.5.
  EXPECT_FLOAT_EQ(normal[0], 0.5f);
  EXPECT_FLOAT_EQ(normal[4], 0.25f);
  EXPECT_FLOAT_EQ(normal[8], 2.0f);
  EXPECT_FLOAT_EQ(tex[3], 0.0f);
  // A zero scale axis: nothing is written.
  TBMatrix flat;
  bmVanillaMatScale(flat, 1.0f, 0.0f, 1.0f);
  // The 9s and 8s are markers that show whether the failed inverse touched either output.
  float keep[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9}, keepTex[12] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  EXPECT_EQ(bmMatInverseGCNorm(keep, keepTex, &flat[0][0]), 0);
  for (float f : keep) EXPECT_EQ(f, 9.0f);
  for (float f : keepTex) EXPECT_EQ(f, 8.0f);
  // The graphics processor's position matrix is the transpose's first three rows.
  float gc[12];
  bmMatTransposeGCPos(gc, &scaled[0][0]);
  // With four floats to a row, index 3 ends the first row and takes the translation 7 from
  // scaled[3][0]; index 5 is the y scale.
  EXPECT_EQ(gc[3], 7.0f);
  EXPECT_EQ(gc[5], 4.0f);
  float back[16];
  bMatCopyTranspose(back, gc);
  EXPECT_EQ(back[12], 7.0f);
  // The twelve floats have no fourth row, so the conversion back has to supply the 1 in the
  // corner.
  EXPECT_EQ(back[15], 1.0f);
}

TEST_F(ActorDraw, OnlyAnimatedTexturesTakeFrames) {
  ActorDesc still = Scene(false);
  // Replaces blue, the only texture with two frames, so this actor has nothing to animate.
  for (ActorBatch* b : {&still.nodes[0].mesh.alpha[0]}) b->texture1 = kRed;
  _TBActor* plain = Load(still, Textures());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(baSetActorTextureFrames(plain, 1), 0) << "every texture has one frame";
  _TBActor* animated = Load(Scene(false), Textures());
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(baSetActorTextureFrames(animated, 1), 1);
  // Batch 2 is the alpha one, which follows the solid and the colour-key batch and uses blue.
  EXPECT_EQ(animated->rootNode->mesh.mesh.batches[2].texture1->curFrameNumber, 1);
  // The node walkers answer for the ring they are given.
  EXPECT_EQ(bSetActorTextureFramesNodes(plain->rootNode, 1), 0);
  // Asking for frame 0 still answers 1, so the result is not the frame number.
  EXPECT_EQ(bSetActorTextureFramesNodes(animated->rootNode, 0), 1);
  EXPECT_EQ(animated->rootNode->mesh.mesh.batches[2].texture1->curFrameNumber, 0);
  EXPECT_EQ(bSetActorTextureFramesNodes(nullptr, 1), 0);
  EXPECT_EQ(bSetActorTextureFramesByTimeNodes(plain->rootNode, 5000), 0);
  EXPECT_EQ(bSetActorTextureFramesByTimeNodes(animated->rootNode, 5000), 1);
}

TEST_F(ActorDraw, SoftBonesWriteTheirPaletteEntry) {
  ActorDesc d;
  d.paletteSize = 3;
  d.nodes.push_back(Node("bone", -1, BACTORNODETYPE_SOFTBONE));
  // The last of three entries, so a write to the start of the palette would not pass.
  d.nodes[0].paletteIndex = 2;
  d.nodes[0].invBind[12] = -5.0f;  // the bind pose sits at x = 5
  ActorSegmentDesc s;
  s.name = "pose";
  ActorAnim bone;
  bone.position = {Key(0, 8, 0, 0)};
  s.anims = {bone};
  d.segments = {s};
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
  ASSERT_NE(in, nullptr);
  baPrepActorInstance(in, 1);
  // An entry is 12 floats, three rows of four, so entry 2 starts at float 24 and its x translation
  // is at index 3.
  const float* entry = in->matrixPalette + 12 * 2;
  EXPECT_NEAR(entry[3], 3.0f, 1e-4f) << "the bind pose undone, then the bone's pose: 8 - 5";
  EXPECT_NEAR(entry[0], 1.0f, 1e-5f);
  baFreeActorInstance(in);
}

}  // namespace
