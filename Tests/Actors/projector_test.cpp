// Projectors and the animated splash: registration with the display while enabled, the stage's wrap
// and states given back, the receiving geometry's matrix, grid fragments, the fade's channels and
// render state, and the slide-on's end.
#include <math.h>

#include "actorfix.h"
#include "bActor/animSplash.h"
#include "bActor/projector.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"

namespace {

using namespace actorfix;

// A texture projector that records the object matrices it is told.
class RecordingProjector : public CBTextureProjector {
 public:
  // Keeps the x translation alone, which is enough to tell the test matrices apart, and then runs
  // the base method so that the projector still behaves as a real one.
  void SetRecievingGeometryMatrix(const float m[4][4]) override {
    seen.push_back(m[3][0]);
    CBTextureProjector::SetRecievingGeometryMatrix(m);
  }
  std::vector<float> seen;
};

// Gives a projector known settings without touching what lies outside the cleared range. The
// texture is not set here, so the tests assign it themselves before enabling.
template <typename P>
void Fill(P& p, u32 flags) {
  // Clears from controlMode to the end of context as one run of bytes, so controlMode must stay
  // declared ahead of context. With the order reversed the subtraction would go negative and turn
  // into a huge size.
  memset((void*)&p.controlMode, 0, (size_t)((char*)&p.context - (char*)&p.controlMode) + sizeof p.context);
  bmVanillaMatTranslate(p.orientation, 0, 0, 0);
  bmVanillaMatTranslate(p.projProjection, 0, 0, 0);
  // Three different values, so that a swapped axis shows up in the matrix checks.
  p.position[0] = 1, p.position[1] = 2, p.position[2] = 3;
  p.projectorFlags = flags;
  p.xFov = p.yFov = 1.0f;
  p.farClip = 10.0f;
}

using Projectors = ActorTest;

TEST_F(Projectors, AnEnabledProjectorFollowsEveryObjectMatrixUntilDisabled) {
  // The slots are global, so a projector left enabled by an earlier test would be caught here.
  for (int i = 0; i < BMAX_ACTIVE_PROJECTORS; ++i) EXPECT_EQ(bActiveProjector[i], nullptr);
  RecordingProjector p;
  Fill(p, 0);
  p.texture = nullptr;
  TBMatrix m;
  bmVanillaMatTranslate(m, 5, 0, 0);
  bdSetObjectMatrix(m);
  EXPECT_TRUE(p.seen.empty()) << "not enabled: told nothing";
  p.Enable(1);
  EXPECT_EQ(bActiveProjector[1], &p);
  EXPECT_EQ(p.stageSet, 1);
  // viewToProjector: the translation by -position first.
  EXPECT_FLOAT_EQ(p.viewToProjector[3][0], -1.0f);
  // The orientation is the identity, so the translation row is simply the negated position: z 3
  // gives -3.
  EXPECT_FLOAT_EQ(p.viewToProjector[3][2], -3.0f);
  bmVanillaMatTranslate(m, 7, 0, 0);
  bdSetObjectMatrix(m);
  // Exactly one entry: the matrix of 5 came before Enable, and Enable itself reported nothing
  // through this method.
  ASSERT_EQ(p.seen.size(), 1u);
  EXPECT_EQ(p.seen[0], 7.0f);
  p.Disable(1);
  EXPECT_EQ(bActiveProjector[1], nullptr);
  bmVanillaMatTranslate(m, 9, 0, 0);
  bdSetObjectMatrix(m);
  // The count stays at 1, so the matrix of 9 did not reach the disabled projector.
  EXPECT_EQ(p.seen.size(), 1u);
}

TEST_F(Projectors, AProjectorOnStageZeroOwnsTheWrapAndGivesItBackClamped) {
  struct Case {
    const char* name;
    u32 flags;
    unsigned wrapWhileOn;
  } cases[] = {{"clamping", BPROJECTORFLAG_CLAMP, 3}, {"repeating", 0, 12}};
  for (const Case& c : cases) {
    CBTextureProjector p;
    Fill(p, c.flags);
    p.texture = nullptr;
    // Read afresh for each case, since the depth state must return to whatever it was and not to a
    // fixed value.
    const unsigned depthBefore = bdGetRenderState(7, nullptr);
    p.Enable(0);
    EXPECT_EQ(bdGetRenderState(2, nullptr), c.wrapWhileOn) << c.name;
    EXPECT_EQ(bdGetRenderState(7, nullptr), 2u) << c.name << ": depth less or equal";
    // The clamping case is the telling one: 12 is requested while 3 is in force, and 3 must
    // survive. In the repeating case the request equals the current value.
    bSetWrapMode(0, 12);
    EXPECT_EQ(bdGetRenderState(2, nullptr), c.wrapWhileOn) << c.name << ": locked while enabled";
    p.Disable(0);
    // Both cases end at 3, so after repeating Disable has to change the stage from 12 to 3, not
    // merely release it.
    EXPECT_EQ(bdGetRenderState(2, nullptr), 3u) << c.name;
    EXPECT_EQ(bdGetRenderState(7, nullptr), depthBefore) << c.name;
    EXPECT_EQ(bActiveProjector[0], nullptr) << c.name;
  }
}

TEST_F(Projectors, TheFrustumMaskLeavesCullingAsItWas) {
  CBTextureProjector p;
  Fill(p, BPROJECTORFLAG_DRAWFRUSTUM);
  p.texture = nullptr;
  const unsigned cull = bdGetRenderState(4, nullptr);
  p.Enable(2);
  EXPECT_EQ(bdGetRenderState(4, nullptr), cull);
  // The object matrix is the projector's frame: its origin at the projector's position.
  EXPECT_FLOAT_EQ(bViewInfo.objectMatrix[3][0], 1.0f);
  EXPECT_FLOAT_EQ(bViewInfo.objectMatrix[3][2], 3.0f);
  p.Disable(2);
}

struct SplashFixture : ActorTest {
  void TearDown() override {
    // The fragments share the attributes' block, so this one free releases both. It needs attribs
    // to be null when a test allocated nothing.
    if (splash.attribs) bkHeapFree(splash.attribs);
    ActorTest::TearDown();
  }
  CBAnimSplash splash{};
};

TEST_F(SplashFixture, AGridCutsRowStripsOrSeparateCells) {
  struct Case {
    // For 4 x 2 cells: unbroken rows give 2 strips of (4 + 1) x 2 = 10 attributes, while broken
    // ones give 4 x 2 = 8 cells of 4 corners.
    int xBreak, fragments, perFragment;
  } cases[] = {{0, 2, 10}, {1, 8, 4}};
  for (const Case& c : cases) {
    CBAnimSplashFragGen_Grid grid;
    grid.refCount = 0;
    grid.xRes = 4, grid.yRes = 2, grid.xBreak = c.xBreak;
    // The same splash is filled again in the second pass, so its counts must be replaced and not
    // added to: 32 attributes after 20, not 52.
    ASSERT_EQ(grid.MakeFragments(&splash), 1);
    ASSERT_EQ(splash.noofFragments, c.fragments);
    EXPECT_EQ(splash.noofAttribs, c.fragments * c.perFragment);
    // An attribute takes 36 bytes, so the fragments begin at byte 720 for 20 attributes and at
    // byte 1152 for 32.
    EXPECT_EQ((u8*)splash.fragments, (u8*)splash.attribs + 36 * splash.noofAttribs) << "fragments after the attributes";
    for (int f = 0; f < c.fragments; ++f) {
      EXPECT_EQ(splash.fragments[f].noofAttribs, c.perFragment);
      EXPECT_EQ(splash.fragments[f].firstAttrib, f * c.perFragment);
    }
    // The last attribute is the far corner of the grid, where both texture coordinates reach 1.
    const TBAnimSplashAttrib* last = &splash.attribs[splash.noofAttribs - 1];
    EXPECT_EQ(last->s, 1.0f);
    EXPECT_EQ(last->t, 1.0f);
  }
  // The strips: row 1's pairs run down from t 0.5 to 1, column by column.
  CBAnimSplashFragGen_Grid grid;
  grid.xRes = 4, grid.yRes = 2, grid.xBreak = 0;
  ASSERT_EQ(grid.MakeFragments(&splash), 1);
  const TBAnimSplashAttrib* row1 = &splash.attribs[splash.fragments[1].firstAttrib];
  EXPECT_EQ(row1[2].s, 0.25f);
  EXPECT_EQ(row1[2].t, 0.5f);
  EXPECT_EQ(row1[3].t, 1.0f);
}

TEST_F(SplashFixture, TheFadeSetsScalesOrPassesEachChannel) {
  ASSERT_EQ(splash.Alloc(1, 1), 1);
  TBAnimSplashAttrib& a = splash.attribs[0];
  // 200 differs from both faded results, so a channel that was passed over can be told from one
  // that was written.
  a.rd = a.gd = a.bd = a.ad = 200;
  CBAnimSplashFX_Fade fade;
  // SET overwrites the channel with the fade level, CUR scales the value already there, and PASS
  // leaves it alone. The masks follow from this: SET counts as set, CUR as modified, PASS as
  // neither.
  fade.r = EBANIMSPLASHFXFADE_SET, fade.g = EBANIMSPLASHFXFADE_CUR, fade.b = EBANIMSPLASHFXFADE_PASS;
  fade.a = EBANIMSPLASHFXFADE_PASS;
  EXPECT_EQ(fade.SetAttribMask(), BANIMSPLASHMASK_RED);
  EXPECT_EQ(fade.ModAttribMask(), BANIMSPLASHMASK_GREEN);
  const unsigned blend = bdGetRenderState(6, nullptr);
  // Blending is forced off first, so that a change made by Enter is visible. The earlier value is
  // put back at the end because render state outlives the test.
  bdSetRenderState(6, 0, 0);
  fade.Enter();
  EXPECT_EQ(bdGetRenderState(6, nullptr), 0u) << "alpha passed: no blending pushed";
  fade.Process(0.5f, &splash);
  fade.Exit();
  EXPECT_EQ(bdGetRenderState(6, nullptr), 0u);
  // The product 63.5 is cut down to 63, not rounded up.
  EXPECT_EQ(a.rd, 63);   // 0.5 x 127
  EXPECT_EQ(a.gd, 100);  // (128 x 200) >> 8
  EXPECT_EQ(a.bd, 200);
  fade.a = EBANIMSPLASHFXFADE_SET;
  fade.Enter();
  EXPECT_EQ(bdGetRenderState(6, nullptr), 1u) << "alpha faded: blending on";
  fade.Exit();
  EXPECT_EQ(bdGetRenderState(6, nullptr), 0u);
  bdSetRenderState(6, blend, 0);
}

TEST_F(SplashFixture, TheSlideOnEndsHomeWithoutARotation) {
  CBAnimSplashFragGen_Grid grid;
  grid.xRes = 2, grid.yRes = 1, grid.xBreak = 1;
  ASSERT_EQ(grid.MakeFragments(&splash), 1);
  // With the positions at zero, whatever Process leaves in x and y is purely the slide's own
  // offset.
  for (int i = 0; i < splash.noofAttribs; ++i) splash.attribs[i].x = splash.attribs[i].y = 0;
  CBAnimSplashFX_SlideOn slide;
  EXPECT_EQ(slide.SetAttribMask(), 0u);
  EXPECT_EQ(slide.ModAttribMask(), 1u);
  // This run must come first: it leaves the positions at zero, so the later run at 0 again starts
  // from a clean base.
  slide.Process(1.0f, &splash);
  for (int i = 0; i < splash.noofAttribs; ++i) {
    EXPECT_EQ(splash.attribs[i].x, 0.0f);
    EXPECT_EQ(splash.attribs[i].y, 0.0f);
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(bViewInfo.objectMatrix[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
  // At the start each fragment stands 1.5 away, every attribute of a fragment moved alike.
  slide.Process(0.0f, &splash);
  const TBAnimSplashAttrib* a = splash.attribs;
  // The direction is not fixed, so the length of the offset is checked instead of its parts.
  EXPECT_NEAR(sqrtf(a[0].x * a[0].x + a[0].y * a[0].y), 1.5f, 0.01f);
  // Attributes 0 to 3 belong to the first cell and 4 to 7 to the second, so 3 must match 0 while 4
  // must not.
  EXPECT_EQ(a[3].x, a[0].x);
  EXPECT_NE(a[4].x, a[0].x) << "the next fragment draws its own direction";
}

}  // namespace
