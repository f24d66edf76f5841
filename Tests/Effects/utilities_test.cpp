// The effect utilities: the ribbons, sprites, quads and decals they plot, their colour arithmetic and
// variation, the texture scroll's hold on the wrap state, the vertex-buffer copy, and the walks that
// switch, place, restart, hide and test whole effect trees.
#include <cmath>
#include <cstring>
#include <functional>

#include "Effects/Graphics.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "effect_support.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "feCore/CFResource.h"
#include "feCore/CFTextureResource.h"
#include "qexpEntityClassTypes.h"

namespace {

using effecttest::EffectTest;

class EffectUtilities : public EffectTest {
 protected:
  // The global view is saved after the base set-up and then replaced by a camera 500 behind the
  // origin, looking along +z. Points in the plane z 0 then get their width along y, which keeps
  // the expected positions simple.
  void SetUp() override {
    EffectTest::SetUp();
    saved_ = bViewInfo;
    View(0.0f, 0.0f, -500.0f);
  }
  // The view is shared by the whole program, so it goes back before the base fixture takes its own
  // parts down.
  void TearDown() override {
    bViewInfo = saved_;
    EffectTest::TearDown();
  }
  /// The camera at (x, y, z) with the world's axes, no object matrix.
  static void View(float x, float y, float z) {
    bViewInfo.position[0] = x, bViewInfo.position[1] = y, bViewInfo.position[2] = z, bViewInfo.position[3] = 1.0f;
    // A translation by zero is the identity, so this line and the next clear both matrices.
    bmVanillaMatTranslate(bViewInfo.invRotMatrix, 0, 0, 0);
    bmVanillaMatTranslate(bViewInfo.objectMatrix, 0, 0, 0);
    // The flag has to agree with the matrix above. The row that tests an object matrix sets both,
    // as changing the matrix alone would leave the flag claiming an identity.
    bViewInfo.objectMatrixIsIdentity = 1;
  }
  _TBViewInfo saved_;
};

/// Vertices with every field a marker value, so that what a plot leaves alone shows.
struct Marked {
  // The longest plot here writes six vertices for three points, so at least two remain as a guard
  // against writing too far.
  _TBPrimVertex v[8];
  Marked() {
    for (_TBPrimVertex& x : v) {
      x = {};
      // Values outside what the plots produce in these places, so an untouched field can be
      // recognised by comparing it with its marker.
      x.x = x.y = x.z = -7.0f;
      x.colour = 0xDEADBEEFu;
      x.u = 7.0f, x.v = 9.0f;
    }
  }
};

// The greatest half width in the tests is 40, and a fifth of a percent of it is 0.08, which the
// tolerance of 0.1 covers.
void ExpectPos(const _TBPrimVertex& v, float x, float y, float z) {
  // The widths come from the one-step reciprocal square root: within a fifth of a percent.
  EXPECT_NEAR(v.x, x, 0.1f);
  EXPECT_NEAR(v.y, y, 0.1f);
  EXPECT_NEAR(v.z, z, 0.1f);
}

// Each row pairs a description with a check. The checks are run by the loop at the end, so they
// may capture the arrays below by reference.
TEST_F(EffectUtilities, PlotsRibbonsSpritesQuadsAndDecals) {
  struct Row {
    const char* what;
    std::function<void()> check;
  };
  // Points are four floats each, x, y, z, w, so point n starts at index 4 n. Colours use the same
  // stride of four, with one int for each channel.
  const float line2[] = {0, 0, 0, 1, 100, 0, 0, 1};
  const float line3[] = {0, 0, 0, 1, 50, 0, 0, 1, 100, 0, 0, 1};
  const float sizes[] = {10, 20, 30, 40};
  const int colours[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Row rows[] = {
      {"two points: four vertices facing the camera, U 0 then 1, V 0 on the + side",
       [&] {
         Marked m;
         // The return value is the number of vertices, two for each point. A size is a half width:
         // the first point, with size 10, spreads from y -10 to 10, and the second, with 20, from
         // -20 to 20.
         EXPECT_EQ(UtilPlotMultiStreak3D(2, line2, sizes, colours, m.v, 0, 0, 0, 1), 4);
         ExpectPos(m.v[0], 0, -10, 0), ExpectPos(m.v[1], 0, 10, 0);
         ExpectPos(m.v[2], 100, -20, 0), ExpectPos(m.v[3], 100, 20, 0);
         EXPECT_EQ(m.v[0].u, 0.0f); EXPECT_EQ(m.v[1].u, 0.0f); EXPECT_EQ(m.v[2].u, 1.0f); EXPECT_EQ(m.v[3].u, 1.0f);
         EXPECT_EQ(m.v[0].v, 0.0f); EXPECT_EQ(m.v[1].v, 1.0f); EXPECT_EQ(m.v[2].v, 0.0f); EXPECT_EQ(m.v[3].v, 1.0f);
         // The second point's colour starts at entry 4 of the colours, so red is 5 and alpha 8,
         // and both its vertices get it.
         EXPECT_EQ(m.v[2].rgba[0], 5); EXPECT_EQ(m.v[3].rgba[3], 8) << "the bytes run r, g, b, a";
         EXPECT_EQ(m.v[4].x, -7.0f) << "nothing past the last pair";
       }},
      {"fewer than two points write nothing",
       [&] {
         Marked m;
         EXPECT_EQ(UtilPlotMultiStreak3D(1, line2, sizes, colours, m.v, 0, 0, 0, 1), 0);
         // The reduced form has the same lower limit, and the untouched marker checked below
         // covers both calls.
         EXPECT_EQ(UtilPlotMultiStreak3D_Reduced(1, line2, sizes, colours, m.v, sizes), 0);
         EXPECT_EQ(m.v[0].x, -7.0f);
       }},
      {"three points in a line: one direction, U 0.5 in the middle",
       [&] {
         Marked m;
         EXPECT_EQ(UtilPlotMultiStreak3D(3, line3, sizes, colours, m.v, 0, 0, 0, 1), 6);
         ExpectPos(m.v[2], 50, -20, 0), ExpectPos(m.v[3], 50, 20, 0);
         // U runs by the point's place in the streak, index / (count - 1): 1 / 2 in the middle and
         // 2 / 2 at the end.
         EXPECT_EQ(m.v[2].u, 0.5f);
         EXPECT_EQ(m.v[4].u, 1.0f);
       }},
      {"a fixed colour and size take the first entry for every point",
       [&] {
         Marked m;
         UtilPlotMultiStreak3D(3, line3, sizes, colours, m.v, 1, 0, 0, 0);
         // Vertex 4 belongs to the third point, whose own size would be 30 and whose own red would
         // be 9. The 10 and the 1 come from the first entries.
         ExpectPos(m.v[4], 100, -10, 0);
         EXPECT_EQ(m.v[5].colour, m.v[0].colour);
         EXPECT_EQ(m.v[4].rgba[0], 1);
         EXPECT_EQ(m.v[4].u, 7.0f) << "no UVs asked for";
       }},
      {"a zero-length segment and a camera on the segment's line give zero width, never NaN",
       [&] {
         // Two different ways to lose the side direction: a segment without length has no
         // direction, and one that points at the camera is parallel to the line of sight.
         // Normalising the zero vector that results would divide by zero.
         const float same[] = {5, 5, 5, 1, 5, 5, 5, 1};
         const float towards[] = {0, 0, 0, 1, 0, 0, 100, 1};  // the camera lies on this line
         for (const float* pts : {same, towards}) {
           Marked m;
           UtilPlotMultiStreak3D(2, pts, sizes, colours, m.v, 0, 0, 0, 1);
           for (int i = 0; i < 4; ++i) {
             // Two vertices belong to each point, so i / 2 picks the point that vertex i should
             // have collapsed onto.
             const float* p = pts + 4 * (i / 2);
             EXPECT_TRUE(std::isfinite(m.v[i].x) && std::isfinite(m.v[i].y) && std::isfinite(m.v[i].z)) << i;
             ExpectPos(m.v[i], p[0], p[1], p[2]);
           }
         }
       }},
      {"a ring of points wraps at the wrap index",
       [&] {
         const float ring[] = {100, 0, 0, 1, 200, 0, 0, 1, 300, 0, 0, 1, 0, 0, 0, 1};
         Marked m;
         // The ring has four slots and the walk begins at slot 3, so it visits 3, 0 and 1. Sizes
         // are looked up by slot too, which gives half widths of 40, 10 and 20, while U still
         // counts from the start of the walk.
         EXPECT_EQ(UtilPlotMultiStreak3D(3, ring, sizes, colours, m.v, 0, 4, 3, 1), 6);
         ExpectPos(m.v[0], 0, -40, 0);  // index 3
         ExpectPos(m.v[2], 100, -10, 0);  // index 0
         ExpectPos(m.v[4], 200, -20, 0);  // index 1
         EXPECT_EQ(m.v[4].u, 1.0f);
       }},
      {"with an object matrix the camera is taken into object space",
       [&] {
         // The camera is put 500 above the points, so the ribbon's width now lies along z.
         View(0, 500, 0);
         Marked plain, moved;
         UtilPlotMultiStreak3D(2, line2, sizes, colours, plain.v, 0, 0, 0, 0);
         // Moving the object up by 1000 puts the camera at 500 - 1000 = -500 in the object's
         // space. Seen from below, the two sides of the ribbon change places.
         bmVanillaMatTranslate(bViewInfo.objectMatrix, 0, 1000, 0);
         bViewInfo.objectMatrixIsIdentity = 0;
         UtilPlotMultiStreak3D(2, line2, sizes, colours, moved.v, 0, 0, 0, 0);
         ExpectPos(plain.v[0], 0, 0, -10);
         ExpectPos(moved.v[0], 0, 0, 10);  // the camera is below the points in their own space
         // The rows share the global view, so the standard one is put back for those that follow.
         View(0, 0, -500);
       }},
      {"the Reduced streak takes the reciprocal lengths and writes no UVs",
       [&] {
         // One reciprocal for each segment, not for each point: three points 50 apart have two
         // segments of length 50.
         const float inv[] = {1.0f / 50, 1.0f / 50};
         Marked full, reduced;
         UtilPlotMultiStreak3D(3, line3, sizes, colours, full.v, 0, 0, 0, 0);
         EXPECT_EQ(UtilPlotMultiStreak3D_Reduced(3, line3, sizes, colours, reduced.v, inv), 6);
         for (int i = 0; i < 6; ++i) {
           ExpectPos(reduced.v[i], full.v[i].x, full.v[i].y, full.v[i].z);
           EXPECT_EQ(reduced.v[i].colour, full.v[i].colour);
           EXPECT_EQ(reduced.v[i].u, 7.0f); EXPECT_EQ(reduced.v[i].v, 9.0f);
         }
       }},
      {"the flat sprite at angle 0: UVs (1, 1), (0, 1), (1, 0), (0, 0), and a U flip swaps U",
       [&] {
         const float c[4] = {10, 20, 30, 1};
         Marked m, flipped;
         UtilPlotFlatSprite3D(c, 5, 0.0f, 0, 0, 1, 2, 3, 4, m.v);
         // The fourth argument flips U, and the one after it stays 0, so V must match the plain
         // sprite.
         UtilPlotFlatSprite3D(c, 5, 0.0f, 1, 0, 1, 2, 3, 4, flipped.v);
         const float uv[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
         for (int i = 0; i < 4; ++i) {
           EXPECT_EQ(m.v[i].u, uv[i][0]); EXPECT_EQ(m.v[i].v, uv[i][1]);
           EXPECT_EQ(flipped.v[i].u, 1.0f - uv[i][0]); EXPECT_EQ(flipped.v[i].v, uv[i][1]);
           EXPECT_EQ(m.v[i].rgba[1], 2);
         }
         // With a half size of 5 around (10, 20), the corners lie at x 5 and 15 and y 15 and 25.
         // Vertex 0 is the one at greater x and smaller y.
         ExpectPos(m.v[0], 15, 15, 30), ExpectPos(m.v[1], 5, 15, 30), ExpectPos(m.v[2], 15, 25, 30),
             ExpectPos(m.v[3], 5, 25, 30);
       }},
      {"the Reduced sprite writes positions only",
       [&] {
         const float c[4] = {10, 20, 30, 1};
         Marked full, reduced;
         // An angle other than 0, so that the two forms are also compared in how they rotate.
         UtilPlotFlatSprite3D(c, 5, 0.7f, 0, 0, 1, 2, 3, 4, full.v);
         UtilPlotFlatSprite3D_Reduced(c, 5, 0.7f, reduced.v);
         for (int i = 0; i < 4; ++i) {
           ExpectPos(reduced.v[i], full.v[i].x, full.v[i].y, full.v[i].z);
           EXPECT_EQ(reduced.v[i].colour, 0xDEADBEEFu); EXPECT_EQ(reduced.v[i].u, 7.0f);
         }
       }},
      {"the rotated quad lies in the orientation's first two axes",
       [&] {
         // The first two rows are the world's y and z axes, so the quad stands in the plane x 3
         // however far it is turned within it.
         TBMatrix m = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
         const float c[4] = {3, 4, 5, 1};
         Marked q;
         UtilPlotRotatedQuad3D(c, m, 2, 0.4f, 0, 0, 9, 9, 9, 9, q.v);
         for (int i = 0; i < 4; ++i) {
           EXPECT_NEAR(q.v[i].x, 3.0f, 1e-5f) << i;
           // The corners of a square with half size 2 are 2 x sqrt(2), about 2.83, from its
           // centre. The distance does not depend on the angle, so no corner positions need to be
           // worked out.
           EXPECT_NEAR(std::hypot(q.v[i].y - 4.0f, q.v[i].z - 5.0f), 2.0f * std::sqrt(2.0f), 0.02f) << i;
         }
       }},
      {"a decal with up (0, 1, 0) uses the side (1, 0, 0)",
       [&] {
         const float pos[4] = {1, 2, 3, 1}, up[4] = {0, 1, 0, 1};
         Marked d;
         UtilDrawDecal(pos, up, 4, 10, 20, 30, 40, d.v, 0.25f, 0.5f);
         // A half size of 4 around (1, 2, 3) reaches x -3 to 5 and z -1 to 7, while y stays at 2,
         // as the decal lies flat across its up axis.
         ExpectPos(d.v[0], 5, 2, 7), ExpectPos(d.v[1], 5, 2, -1), ExpectPos(d.v[2], -3, 2, 7), ExpectPos(d.v[3], -3, 2, -1);
         // The last two arguments place the decal within its texture: U starts at 0.25 and spans
         // 0.5, so it ends at 0.75.
         EXPECT_EQ(d.v[0].u, 0.25f); EXPECT_EQ(d.v[3].u, 0.75f); EXPECT_EQ(d.v[1].v, 1.0f); EXPECT_EQ(d.v[2].v, 0.0f);
         EXPECT_EQ(d.v[3].rgba[2], 30);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.check();
  }
}

// The random draws are predicted by seeding the generator, drawing the same number in the test and
// seeding again before the call. The expected values therefore hold only while the variation draws
// in the same order.
TEST_F(EffectUtilities, ColourArithmeticWrapsAndTheVariationDrawsOnlyWhatItUses) {
  TFColour out;
  const TFColour grey = {127, 127, 127, 127};
  UtilTFColourMix(out, grey, grey, 0.5f);
  // 127 x 0.5 is 63.5 and is cut to 63 for each colour before the sum, so mixing a colour with
  // itself loses one: 63 + 63 = 126.
  EXPECT_EQ(out.r, 126); EXPECT_EQ(out.a, 126) << "each half truncated";
  UtilTFColourAddRaw(out, TFColour{200, 1, 2, 255}, TFColour{100, 1, 2, 1});
  // 200 + 100 = 300 and 300 - 256 = 44. Alpha lands exactly on 256 and becomes 0.
  EXPECT_EQ(out.r, 44); EXPECT_EQ(out.g, 2); EXPECT_EQ(out.a, 0) << "wraps to 8 bits";
  UtilTFColourMulRaw(out, TFColour{200, 10, 127, 3}, 2.0f);
  // 200 x 2 = 400 wraps to 144, while 127 x 2 = 254 still fits.
  EXPECT_EQ(out.r, 144); EXPECT_EQ(out.g, 20); EXPECT_EQ(out.b, 254); EXPECT_EQ(out.a, 6);

  _TFEColourVariationPSD p = {};
  p.baseColour = TFColour{10, 20, 30, 40};
  bmVanillaSRand(99);
  // The alpha of 77 is a marker: the base colour's alpha of 40 must not replace it.
  out = TFColour{0, 0, 0, 77};
  UtilColourVariation(&p, &out);
  EXPECT_EQ(out.r, 10); EXPECT_EQ(out.g, 20); EXPECT_EQ(out.b, 30); EXPECT_EQ(out.a, 77) << "alpha is the caller's";
  // An unchanged generator state shows that channels without a spread take no random number, so
  // the sequence seen by later callers stays as it was.
  EXPECT_EQ(bHoldRand, 99u) << "no spread, no draw";

  p.colourVariation = TFColour{0, 5, 0, 0};
  bmVanillaSRand(99);
  const int draw = bmVanillaRand();
  bmVanillaSRand(99);
  UtilColourVariation(&p, &out);
  // A spread of 5 uses the draw modulo 10, less 5, which gives offsets from -5 to 4 and here a
  // green between 15 and 24.
  EXPECT_EQ(out.g, 20 + draw % 10 - 5);
  EXPECT_EQ(out.r, 10); EXPECT_EQ(out.b, 30);
  bmVanillaRand();
  const unsigned int afterOne = bHoldRand;
  bmVanillaSRand(99);
  UtilColourVariation(&p, &out);
  bmVanillaRand();
  EXPECT_EQ(bHoldRand, afterOne) << "one draw, for the one channel that spreads";

  // HSV: pure red sits at hue 0, so a shift below 0 comes back once from 1.
  p = {};
  p.baseColour = TFColour{127, 0, 0, 127};
  p.hSVVariation = 1;
  // The hue shift is the signed draw times 127.5 / 255, at most half a turn either way. A draw of
  // -0.5 gives a hue of -0.25, which comes back as 0.75.
  p.hVariation = 127.5f;
  for (unsigned int seed : {1u, 2u, 3u, 4u}) {
    bmVanillaSRand(seed);
    const float r1 = bmVanillaRandfSigned();
    float hue = r1 * 127.5f / 255.0f;
    if (hue < 0.0f) hue += 1.0f;
    // The channels are doubled before the conversion, so a red of 127 enters as 254 / 255. Green
    // and blue are 0, hence a saturation of 1.
    TFColourHSV hsv = {hue, 1.0f, 254.0f / 255.0f};
    TFColour expect = {0, 0, 0, 0};
    fuHSVtoRGB(expect, hsv);
    bmVanillaSRand(seed);
    UtilColourVariation(&p, &out);
    // The result goes back to the range that tops out near 127, so the full-range colour is halved
    // by the shift.
    EXPECT_EQ(out.r, expect.r >> 1) << seed;
    EXPECT_EQ(out.g, expect.g >> 1) << seed;
    EXPECT_EQ(out.b, expect.b >> 1) << seed;
  }
}

TEST_F(EffectUtilities, TextureScrollHoldsTheWrapOnceAndTheBufferCopyOfOneArrayCopiesNothing) {
  // The lock count is read first and later checks are relative to it, so a lock held from
  // elsewhere does not upset them.
  const int lock = bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP];
  UtilEnableTextureScroll(0.25f, 0.5f);
  EXPECT_EQ(bRenderState.renderState[BDRENDERSTATE_TEXTUREWRAP][0], (unsigned int)EPSETEXTUREWRAP_WRAPUV);
  // Further scrolls while the wrap is already held must not lock again, because a single disable
  // has to undo them together.
  UtilEnableTextureScroll(0.75f, 0.5f);
  UtilEnableTextureScroll(0.5f, 0.5f);
  EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP], lock + 1) << "locked once";
  // While the scroll holds the lock, an ordinary attempt to change the wrap mode is refused and
  // says so in its return value.
  EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED);
  UtilDisableTextureScroll();
  EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP], lock);
  UtilDisableTextureScroll();
  EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP], lock) << "a disable without a scroll does nothing";

  _TBVertexBuffer* vb = nullptr;
  ASSERT_EQ(bdVertexBufferCreate(&vb, 8, BVERTTYPE_SINGLE, 0, 2), 1);
  _TBPrimVertex* v = (_TBPrimVertex*)bdVertexBufferLock(vb, 0);
  // The vertices are numbered by their x, so a copy of one range over another would be seen.
  for (int i = 0; i < 8; ++i) v[i] = {}, v[i].x = (float)i;
  bdVertexBufferUnlock(vb);
  const u32 flips = bFlipCount;
  // With one array there is no second copy to bring up to date. The call has to return without a
  // flip and with the vertices as they were.
  UtilDuplicateVertexBuffer(vb, 4, 2);
  EXPECT_EQ(bFlipCount, flips);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i].x, (float)i);
  bdVertexBufferDestroy(vb);
}

// --- Trees -----------------------------------------------------------------------------------------

/// An effect that counts its resets (one per switch-on walk that asks for one).
class CountingEffect : public CFWorldNodeEffect {
 public:
  // Counts the call and then passes it on, so the effect still resets as the base class does.
  void Reset() override {
    ++resets;
    CFWorldNodeEffect::Reset();
  }
  int resets = 0;
};

// The tree is a group with two effects, a and b, each with one child. The steps build on one
// another: test visibility, switch on at a place, change the delete flag, run down, switch off at
// once, mark finished.
TEST_F(EffectUtilities, SwitchingATreePlacesEachEffectSubtreeAndKeepsItsShape) {
  const float origin[3] = {0, 0, 0}, a[3] = {10, 0, 0}, a1[3] = {15, 0, 0}, b[3] = {0, 10, 0}, b1[3] = {0, 12, 0};
  CFWorldNodeGroup* group = Add(new ("File", 0, 0x1001) CFWorldNodeGroup(), "group", origin);
  CFWorldNodeEffect* ea = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "a", a, group);
  CFWorldNodeEffect* ea1 = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "a1", a1, ea);
  CFWorldNodeEffect* eb = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "b", b, group);
  CFWorldNodeParticleSystem* eb1 = Add(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "b1", b1, eb);
  Tune<CECDefaultParticleSystem>(eb1);
  for (CFWorldNode* n : {(CFWorldNode*)group, (CFWorldNode*)ea, (CFWorldNode*)ea1, (CFWorldNode*)eb, (CFWorldNode*)eb1}) {
    // Both flags start cleared, so that those found set later must come from the switch-on.
    n->nodeFlags.visible = 0, n->nodeFlags.enabled = 0;
    memcpy(n->nextTransform->position, n->transform->position, sizeof(TBVector));  // settled where placed
  }

  EXPECT_EQ(UtilIsNodeVisibleRecursive(group), 0);
  eb1->nodeFlags.visible = 1;
  EXPECT_EQ(UtilIsNodeVisibleRecursive(group), 1) << "a visible grandchild under invisible nodes";
  eb1->nodeFlags.visible = 0;

  const float at[4] = {100, 0, 0, 1};
  UtilSwitchOnEffectRecursive(group, at, nullptr, 1, 1, nullptr, 0, nullptr, 0, 0, 1);
  auto expectAt = [](CFWorldNode* n, float x, float y) {
    EXPECT_FLOAT_EQ(n->transform->position[0], x);
    EXPECT_FLOAT_EQ(n->transform->position[1], y);
    EXPECT_EQ(n->transform->position[3], 1.0f);
  };
  // The root of the first subtree moves from x 10 to 100, and its child keeps its offset of 5. In
  // the second subtree the root lands at y 0 and the child stays 2 above it.
  expectAt(ea, 100, 0), expectAt(ea1, 105, 0);
  expectAt(eb, 100, 0), expectAt(eb1, 100, 2);  // each effect subtree lands its own root there
  // The particle system's previous position moves along with it. Left at the old place, it would
  // make the jump look like motion within one frame.
  EXPECT_FLOAT_EQ(eb1->previousPosition[1], 2.0f) << "no trail from the old place";
  for (CFWorldNodeEffect* e : {ea, ea1, eb, (CFWorldNodeEffect*)eb1}) {
    EXPECT_TRUE(e->nodeFlags.visible && e->nodeFlags.enabled);
    EXPECT_FALSE(e->Flag(FEFFECTFLAG_FINISHED | FEFFECTFLAG_SHUTTINGDOWN));
    EXPECT_TRUE(e->Flag(FEFFECTFLAG_DELETEWHENFINISHED));
  }
  EXPECT_TRUE(ea->Flag(FEFFECTFLAG_RESTART) && eb->Flag(FEFFECTFLAG_RESTART)) << "plain effects keep restart";
  EXPECT_FALSE(eb1->Flag(FEFFECTFLAG_RESTART)) << "a particle system starts with it cleared";
  EXPECT_FALSE(group->nodeFlags.visible) << "only effect nodes are switched";

  UtilSetDeleteWhenFinishedRecursive(group, 2);
  // The value passed is 2, whose low bit is 0, so the flag is cleared although the argument is not
  // zero.
  EXPECT_FALSE(ea1->Flag(FEFFECTFLAG_DELETEWHENFINISHED)) << "the low bit";
  // Without an instant stop the effects stay visible while they shut down, and the restart flag
  // goes, so that they do not start over.
  UtilSwitchOffEffectRecursive(group, 0, 0, 1);
  EXPECT_TRUE(ea1->Flag(FEFFECTFLAG_SHUTTINGDOWN) && ea1->nodeFlags.visible) << "runs down";
  EXPECT_FALSE(ea->Flag(FEFFECTFLAG_RESTART));
  UtilSwitchOffEffectRecursive(group, 1, 0, 0);
  for (CFWorldNodeEffect* e : {ea, ea1, eb, (CFWorldNodeEffect*)eb1})
    EXPECT_FALSE(e->nodeFlags.visible || e->nodeFlags.enabled) << "an instant switch-off hides and disables";
  UtilSetFinishedRecursive(group, 1);
  EXPECT_TRUE(eb1->Flag(FEFFECTFLAG_FINISHED));

  UtilSwitchOnEffectRecursive(nullptr, at, nullptr, 0, 0, nullptr, 0, nullptr, 0, 1, 0);
  UtilSwitchOffEffectRecursive(nullptr, 1, 1, 1);  // a null node returns
}

// Three effects hang on one parent and are linked in a ring. The walk starts in the middle, so it
// has to go round and stop when it comes back to its start. The reset counter shows how often a
// node was reached.
TEST_F(EffectUtilities, AttachmentSiblingsAreVisitedOnceAndNotTheirSiblings) {
  CFWorldNodeGroup* parent = Add(new ("File", 0, 0x1001) CFWorldNodeGroup(), "parent");
  CountingEffect* e[3];
  TFAttachmentInfo info[3] = {};
  for (int i = 0; i < 3; ++i) {
    char name[8] = {'e', (char)('0' + i), 0};
    e[i] = Add(new ("File", 0, 0x1001) CountingEffect(), name);
    e[i]->nodeFlags.advanced = 1;
    info[i].attachChild = e[i];
    info[i].attachParent = parent;
    // next and prev close the ring: after 0, 1 and 2 comes 0 again, and two steps forward are one
    // step back.
    info[i].next = &info[(i + 1) % 3];
    info[i].prev = &info[(i + 2) % 3];
    e[i]->attachmentInfo = &info[i];
  }
  UtilSwitchOnEffectRecursive(e[1], nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 1, 1, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e[i]->resets, 1) << i << ": one visit each";
  // The same call with the sibling flag off: the starting node is reset a second time while its
  // neighbour keeps its count.
  UtilSwitchOnEffectRecursive(e[1], nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 1, 0, 0);
  EXPECT_EQ(e[1]->resets, 2);
  EXPECT_EQ(e[0]->resets, 1) << "without the flag the siblings stay";
  UtilSwitchOffEffectRecursive(e[0], 1, 1, 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(e[i]->nodeFlags.visible) << i;
  // The node still has its attachment record and the sibling flag is still passed, so the cleared
  // advanced flag is what keeps the walk from its neighbours.
  e[2]->nodeFlags.advanced = 0;
  e[2]->nodeFlags.visible = e[1]->nodeFlags.visible = 1;
  UtilSwitchOffEffectRecursive(e[2], 1, 1, 0);
  EXPECT_TRUE(e[1]->nodeFlags.visible) << "only an advanced node takes its siblings";
  // The records are on the stack, so the effects must let go of them before they are destroyed
  // with the fixture.
  for (CountingEffect* x : e) x->attachmentInfo = nullptr;
}

}  // namespace

namespace {

// The look-up goes by the client's type before it trusts the texture pointer: both texture clients
// give the marker, while the actor client gives null although its pointer is set as well.
TEST_F(EffectUtilities, TheEffectsTextureLookUpReadsBothClientForms) {
  // The variable's own address serves as a non-null value that no real texture has.
  _TBTexture* const marker = (_TBTexture*)&marker;  // never drawn, only compared
  CFResource* basic = new ("File", 0, 0x1001) CFResource(0, 0x10u, EFRESCLIENT_TEXTURE);
  CFTextureResource* full = new ("File", 0, 0x1001) CFTextureResource(0, 0x11u);
  CFResource* actor = new ("File", 0, 0x1001) CFResource(0, 0x12u, EFRESCLIENT_ACTOR);
  basic->texturePtr = full->texturePtr = actor->texturePtr = marker;
  TFAssetRef ref = {};
  for (CFResourceClient* client : {(CFResourceClient*)basic, (CFResourceClient*)full, (CFResourceClient*)actor}) {
    ref.clientPtr = client;
    EXPECT_EQ(fAssetTexture(ref), client == actor ? nullptr : marker) << client->clientType;
  }
  ref.clientPtr = nullptr;
  EXPECT_EQ(fAssetTexture(ref), nullptr);
  // Cleared before the clients are deleted, so that no destructor meets the marker as if it were a
  // texture.
  basic->texturePtr = full->texturePtr = actor->texturePtr = nullptr;
  for (CFResourceClient* client : {(CFResourceClient*)basic, (CFResourceClient*)full, (CFResourceClient*)actor})
    delete client;
}

}  // namespace
