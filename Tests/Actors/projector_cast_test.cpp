// Projectors cast onto a wall, pixel by pixel: a texture projector's texture and a shadow rendered
// into a small target land where the projector's matrix puts them, in every shadow style, and the
// fading projector fades its shadow by its texture. And the shadow projectors' bookkeeping: the stage
// and render states each style owns while enabled and gives back, and the targets they own.
#include "actorfix.h"
#include "bActor/projector.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"

namespace {

using namespace actorfix;

const int kTargetSize = 64;
const float kWallDepth = 20.0f;

/// A projector looking down +z from (2, 1, 0) whose texture coordinates are s = x / z + 0.5 and
/// t = -y / z + 0.5 in its own frame.
template <typename P>
void Aim(P& p) {
  bmVanillaMatTranslate(p.orientation, 0, 0, 0);
  bmVanillaMatTranslate(p.projProjection, 0, 0, 0);
  p.projProjection[0][0] = 1.0f;
  p.projProjection[1][1] = -1.0f;
  p.projProjection[2][0] = p.projProjection[2][1] = 0.5f;
  p.projProjection[2][2] = 1.0f;
  p.position[0] = 2, p.position[1] = 1, p.position[2] = 0;
}

/// A 2D quad (centred, y up) over the part u0..u1, v0..v1 of the whole target, in strip order.
void TargetQuad(_TBPrimVertex v[4], float u0, float v0, float u1, float v1, uint32_t rgba) {
  const float x0 = (u0 - 0.5f) * 640.0f, x1 = (u1 - 0.5f) * 640.0f;
  const float y0 = (0.5f - v0) * 512.0f, y1 = (0.5f - v1) * 512.0f;
  const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1}, us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v0, v1};
  for (int i = 0; i < 4; ++i) {
    memset(&v[i], 0, sizeof v[i]);
    v[i].x = xs[i], v[i].y = ys[i];
    v[i].zn = 1.0f;
    for (int c = 0; c < 4; ++c) v[i].rgba[c] = (u8)(rgba >> (24 - 8 * c));
    v[i].u = (us[i] - u0) / (u1 - u0), v[i].v = (vs[i] - v0) / (v1 - v0);
  }
}

/// What a shadow's owner does: the target cleared to clear, the caster drawn over u0..u1, v0..v1 in
/// colour caster, then the projector's UnSetTarget.
void RenderShadow(CBShadowProjector& p, _TBRenderTarget* target, uint32_t clear, uint32_t caster, float u0, float v0,
                  float u1, float v1) {
  bdSetRenderTarget(target, (int)(clear >> 24), (int)(clear >> 16 & 255), (int)(clear >> 8 & 255), (int)(clear & 255),
                    1.0f, BDSETRENDERTARGET_CLEARRGB | BDSETRENDERTARGET_CLEARZ);
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  bdSetIdentityObjectMatrix();
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  _TBPrimVertex q[4];
  TargetQuad(q, u0, v0, u1, v1, caster);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, q, 4);
  bdPopProjectionMode();
  p.UnSetTarget();
}

class CastProjectors : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  }

  static _TBRenderTarget* Target() {
    _TBRenderTarget* t = bdCreateRenderTarget(kTargetSize, kTargetSize, 32, 0, BDRENDERTARGET_USEDEPTHS);
    EXPECT_NE(t, nullptr);
    return t;
  }

  /// A 16 x 4 texture whose left half has alpha leftAlpha and right half rightAlpha.
  _TBTexture* FadeTexture(uint32_t leftAlpha, uint32_t rightAlpha) {
    RgbaImage im = MakeImage(16, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) im.Set(x, y, 0xFFFFFF00u | (x < 8 ? leftAlpha : rightAlpha));
    return HeapTexture(im);
  }
  /// An RGBA8 texture of the image in a heap block of its own, deleted at the end of the test.
  _TBTexture* HeapTexture(const RgbaImage& im) {
    TextureDesc d;
    d.frames = {im};
    std::string error;
    const std::vector<uint8_t> image = BuildTexture(d, &error);
    void* block = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    _TBTexture* t = bFixupTextureImage(block, (int)image.size(), "cast");
    EXPECT_NE(t, nullptr) << error;
    textures_.push_back(t);
    return t;
  }
  void TearDown() override {
    for (_TBTexture* t : textures_) bDeleteTexture(t);
    ActorTest::TearDown();
  }

  /// The wall: a white square of side 20 at depth 20 in front of a camera at the origin looking down
  /// +z, drawn through an object matrix so that the projectors follow it.
  static void DrawWall(uint32_t rgba = 0xFFFFFFFFu) {
    TBMatrix m;
    bmVanillaMatTranslate(m, 0, 0, kWallDepth);
    bdSetObjectMatrix(m);
    _TBPrimVertex v[4];
    const float xs[4] = {-10, -10, 10, 10}, ys[4] = {10, -10, 10, -10};
    for (int i = 0; i < 4; ++i) {
      memset(&v[i], 0, sizeof v[i]);
      v[i].x = xs[i], v[i].y = ys[i];
      v[i].zn = -1.0f;
      for (int c = 0; c < 4; ++c) v[i].rgba[c] = (u8)(rgba >> (24 - 8 * c));
      v[i].u = (xs[i] + 10) / 20, v[i].v = (10 - ys[i]) / 20;
    }
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, v, 4);
  }

  static void BeginScreen() {
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
    bdSetViewIdentity();
    bdSetFOV(1.0f, 0);
    bdSetViewClipPlanes(1.0f, 1000.0f);
    bdSetupView();
    bdSetIdentityObjectMatrix();
    bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetTexture(0, nullptr);  // the wall is untextured
    bdClear(0, 0, 80, 127, 1.0f, 0, 0x1F);
  }

  /// The frame buffer's 0xAARRGGBB where the wall point (x, y) shows.
  static uint32_t WallPixel(float x, float y) {
    bdSetIdentityObjectMatrix();
    const float p[4] = {x, y, kWallDepth, 1};
    float s[4];
    bdProjectVertices(s, p, 1);
    return Pixel((int)(bViewInfo.xCentre + s[0]), (int)(bViewInfo.yCentre - s[1]));
  }
  /// Its red channel.
  static int WallRed(float x, float y) { return (int)(WallPixel(x, y) >> 16 & 255); }

  std::vector<_TBTexture*> textures_;
};

TEST_F(CastProjectors, ATextureProjectorsTextureLandsWhereItsMatrixPutsIt) {
  // Four colours in the quarters of the texture; at depth 20 the projector at (2, 1, 0) maps u 0..1 to
  // x -8..12 and v 0..1 to y 11..-9, so the quarters' middles land at x -3 and 7, y 6 and -4.
  RgbaImage im = MakeImage(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) im.Set(x, y, x < 2 ? (y < 2 ? 0xFF0000FFu : 0x00FF00FFu) : (y < 2 ? 0x0000FFFFu : 0xFFFF00FFu));
  CBTextureProjector p{};
  Aim(p);
  p.texture = HeapTexture(im);
  ASSERT_NE(p.texture, nullptr);
  BeginScreen();
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 1, 0);
  p.Enable(0);
  DrawWall();
  p.Disable(0);
  const struct {
    float x, y;
    uint32_t rgb;
  } expect[] = {{-3, 6, 0xFF0000u}, {7, 6, 0x0000FFu}, {-3, -4, 0x00FF00u}, {7, -4, 0xFFFF00u},
                {-0.5f, 7.0f, 0xFF0000u}, {4.5f, -1.5f, 0xFFFF00u}};
  for (const auto& e : expect)
    EXPECT_EQ(WallPixel(e.x, e.y) & 0xFFFFFFu, e.rgb) << std::hex << "at (" << e.x << ", " << e.y << ")";
}

// The projector at (2, 1, 0) maps texture u 0.25..0.5 to x -3..2 and v 0.25..0.5 to y 1..6 on the wall.
struct Sample {
  float x, y;
  const char* where;
  bool inShadow;
};
const Sample kSamples[] = {
    {-0.5f, 3.5f, "the middle of the shadow", true}, {-2.4f, 1.6f, "inside its lower left", true},
    {1.4f, 5.4f, "inside its upper right", true},    {-3.7f, 3.5f, "left of it", false},
    {2.7f, 3.5f, "right of it", false},              {-0.5f, 0.3f, "below it", false},
    {-0.5f, 6.7f, "above it", false},                {-5.5f, -5.5f, "far off", false},
};

TEST_F(CastProjectors, TheShadowLandsWhereTheMatrixPutsItInEveryStyle) {
  struct Case {
    const char* name;
    EBShadowProjectorStyle style;
    int stage;
    int createFlags;
    uint32_t clear, caster;  // of the shadow target
    bool secondPass;         // the wall drawn plain first, then again with the shadow
    int lit, shaded;         // red expected off and in the shadow
  } cases[] = {
      {"second pass, blended", EBSHADOWPROJECTORSTYLE_SECONDPASS, 0, 0, 0x00000000u, 0x000000FFu, true, 252, 0},
      {"second pass, multiplied", EBSHADOWPROJECTORSTYLE_SECONDPASS, 0, BSHADOWPROJECTORFLAG_MULTIPLY, 0xFFFFFFFFu,
       0x404040FFu, true, 252, 64},
      {"single pass on stage 1, blended", EBSHADOWPROJECTORSTYLE_SINGLEPASS, 1, 0, 0x00000000u, 0x000000FFu, false, 252,
       0},
      {"single pass on stage 1, multiplied", EBSHADOWPROJECTORSTYLE_SINGLEPASS, 1, BSHADOWPROJECTORFLAG_MULTIPLY,
       0xFFFFFFFFu, 0x808080FFu, false, 252, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBShadowProjector p{};
    Aim(p);
    p.createFlags = c.createFlags;
    p.target = Target();
    ASSERT_NE(p.target, nullptr);
    RenderShadow(p, p.target, c.clear, c.caster, 0.25f, 0.25f, 0.5f, 0.5f);
    EXPECT_EQ(bCurrentRenderTarget, nullptr) << "drawing into the frame buffer again";
    BeginScreen();
    if (c.secondPass) DrawWall();
    p.Enable(c.stage, c.style, nullptr);
    DrawWall();
    p.Disable(c.stage);
    for (const Sample& s : kSamples) EXPECT_NEAR(WallRed(s.x, s.y), s.inShadow ? c.shaded : c.lit, 6) << s.where;
  }
}

TEST_F(CastProjectors, SecondPassShadowsOnConsecutiveStagesAllDarken) {
  // Two shadows in one pass: the first's over the left part of the target, the second's over the
  // right part, each cast from the same place.
  for (int createFlags : {0, BSHADOWPROJECTORFLAG_MULTIPLY}) {
    SCOPED_TRACE(createFlags ? "multiplied" : "blended");
    const uint32_t clear = createFlags ? 0xFFFFFFFFu : 0u, caster = 0x000000FFu;
    CBShadowProjector a{}, b{};
    Aim(a);
    Aim(b);
    a.createFlags = b.createFlags = createFlags;
    a.target = Target();
    b.target = Target();
    RenderShadow(a, a.target, clear, caster, 0.25f, 0.25f, 0.375f, 0.5f);
    RenderShadow(b, b.target, clear, caster, 0.375f, 0.25f, 0.5f, 0.5f);
    BeginScreen();
    DrawWall();
    a.Enable(0, EBSHADOWPROJECTORSTYLE_MULTISECONDPASS, nullptr);
    b.Enable(1, EBSHADOWPROJECTORSTYLE_MULTISECONDPASS, nullptr);
    DrawWall();
    b.Disable(1);
    a.Disable(0);
    EXPECT_LT(WallRed(-2.0f, 3.5f), 8) << "the first shadow";
    EXPECT_LT(WallRed(1.0f, 3.5f), 8) << "the second shadow";
    EXPECT_GT(WallRed(2.7f, 3.5f), 245) << "neither";
    EXPECT_GT(WallRed(-0.5f, 0.3f), 245) << "neither";
  }
}

TEST_F(CastProjectors, TheFadingShadowDarkensByItsFadeTexture) {
  CBFadeShadowProjector p{};
  Aim(p);
  p.target = Target();
  p.fadeTarget = Target();
  ASSERT_TRUE(p.target && p.fadeTarget);
  p.fadeTexture = FadeTexture(0xFF, 0x60);
  TargetQuad(p.primVerts, 0, 0, 1, 1, 0x80808080u);
  // The caster covers u 0.25..0.75: its left half where the fade is full, its right half where it is
  // 0x60 of 0xFF.
  const unsigned filter = bdGetRenderState(1, nullptr), blend = bdGetRenderState(6, nullptr);
  const unsigned frameWrite = bdGetRenderState(11, nullptr), alphaTest = bdGetRenderState(15, nullptr);
  const u32 projection = bViewInfo.projectionMode;
  RenderShadow(p, p.target, 0, 0x000000FFu, 0.25f, 0.25f, 0.75f, 0.5f);
  EXPECT_EQ(bCurrentRenderTarget, nullptr);
  EXPECT_EQ(bdGetRenderState(1, nullptr), filter);
  EXPECT_EQ(bdGetRenderState(6, nullptr), blend);
  EXPECT_EQ(bdGetRenderState(11, nullptr), frameWrite);
  EXPECT_EQ(bdGetRenderState(15, nullptr), alphaTest);
  EXPECT_EQ(bViewInfo.projectionMode, projection) << "the projection it found";

  BeginScreen();
  DrawWall();
  p.Enable(0);
  EXPECT_EQ(bRenderState.currentTexture[0], &p.fadeTarget->dummyTexture) << "the fade target is cast";
  DrawWall();
  p.Disable(0);
  // u 0.25..0.5 is x -3..2 and u 0.5..0.75 is x 2..7 on the wall.
  EXPECT_LT(WallRed(-1.5f, 3.5f), 8) << "full shadow";
  EXPECT_NEAR(WallRed(4.5f, 3.5f), 252 * (255 - 0x60) / 255, 8) << "faded shadow";
  EXPECT_GT(WallRed(-0.5f, 0.3f), 245) << "no caster: no shadow, whatever the fade";
  EXPECT_GT(WallRed(8.5f, 3.5f), 245);
}

TEST_F(CastProjectors, EnablingOwnsTheStageAndItsStatesAndDisablingGivesThemBack) {
  struct Case {
    const char* name;
    EBShadowProjectorStyle style;
    int stage;
    bool ownsBlending;  // locks blending and pushes depth less-or-equal
  } cases[] = {
      {"second pass on stage 0", EBSHADOWPROJECTORSTYLE_SECONDPASS, 0, true},
      {"several second-pass shadows from stage 0", EBSHADOWPROJECTORSTYLE_MULTISECONDPASS, 0, true},
      {"a further second-pass shadow", EBSHADOWPROJECTORSTYLE_MULTISECONDPASS, 2, false},
      {"second pass on a later stage", EBSHADOWPROJECTORSTYLE_SECONDPASS, 3, false},
      {"single pass on stage 0", EBSHADOWPROJECTORSTYLE_SINGLEPASS, 0, false},
      {"single pass", EBSHADOWPROJECTORSTYLE_SINGLEPASS, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBShadowProjector p{};
    Aim(p);
    p.target = Target();
    _TBRenderTarget* other = Target();
    bdSetRenderState(10, 1, 0);
    const unsigned depth = bdGetRenderState(7, nullptr);
    const int blendLocks = bRenderState.renderStateLock[6], wrapLocks = bRenderState.renderStateLock[2];
    p.Enable(c.stage, c.style, other);
    EXPECT_EQ(bActiveProjector[c.stage], &p);
    EXPECT_EQ(p.stageSet, c.stage);
    EXPECT_EQ(p.stageStyles[c.stage], c.style);
    EXPECT_EQ(bRenderState.currentTexture[c.stage], &other->dummyTexture) << "the given target, not its own";
    EXPECT_EQ(bRenderState.wrapMode[c.stage], 12);
    EXPECT_EQ(bRenderState.textureEnable[c.stage], 0) << "ordinary texturing of the stage is off";
    EXPECT_EQ(bRenderState.textureGeneration[c.stage], (int)BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION);
    EXPECT_EQ(bRenderState.basicStages, c.stage + 1);
    EXPECT_EQ(bRenderState.renderStateLock[2], wrapLocks + (c.stage == 0));
    EXPECT_EQ(bRenderState.renderStateLock[6], blendLocks + c.ownsBlending);
    EXPECT_EQ(bdGetRenderState(7, nullptr), c.ownsBlending ? 2u : depth);
    EXPECT_EQ(bdSetTexture(c.stage, nullptr), 0) << "the stage refuses other binds";

    p.Disable(c.stage);
    EXPECT_EQ(bActiveProjector[c.stage], nullptr);
    EXPECT_EQ(bRenderState.currentTexture[c.stage], nullptr);
    EXPECT_EQ(bRenderState.wrapMode[c.stage], 3);
    EXPECT_EQ(bRenderState.textureEnable[c.stage], 1);
    EXPECT_EQ(bRenderState.textureGeneration[c.stage], 0);
    EXPECT_EQ(bRenderState.basicStages, 1);
    EXPECT_EQ(bRenderState.renderStateLock[2], wrapLocks);
    EXPECT_EQ(bRenderState.renderStateLock[6], blendLocks);
    EXPECT_EQ(bdGetRenderState(7, nullptr), depth);
    EXPECT_EQ(bdGetRenderState(10, nullptr), c.ownsBlending ? 0u : 1u) << "blending set through the back-end again";
    bdDeleteRenderTarget(other);
  }
}

TEST_F(CastProjectors, PlainEnableCastsTheProjectorsOwnTargetInASecondPass) {
  CBShadowProjector p{};
  Aim(p);
  p.target = Target();
  p.Enable(0);
  EXPECT_EQ(bRenderState.currentTexture[0], &p.target->dummyTexture);
  EXPECT_EQ(p.stageStyles[0], EBSHADOWPROJECTORSTYLE_SECONDPASS);
  EXPECT_EQ(bdGetRenderState(7, nullptr), 2u);
  p.Disable(0);
}

TEST_F(CastProjectors, AStageOutsideTheEightIsRefused) {
  CBShadowProjector p{};
  Aim(p);
  for (int stage : {-1, 8}) {
    testing::internal::CaptureStderr();
    p.Enable(stage, EBSHADOWPROJECTORSTYLE_SINGLEPASS, nullptr);
    p.Disable(stage);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("out of range"), std::string::npos) << log;
  }
  for (int i = 0; i < BMAX_ACTIVE_PROJECTORS; ++i) EXPECT_EQ(bActiveProjector[i], nullptr);
}

TEST_F(CastProjectors, TheProjectorsDeleteTheTargetsTheyOwn) {
  ASSERT_EQ(bRenderTargetList.next, &bRenderTargetList);
  {
    CBFadeShadowProjector p{};
    p.target = Target();
    p.fadeTarget = Target();
    CBShadowProjector q{};
    q.target = Target();
    CBShadowProjector none{};
  }
  EXPECT_EQ(bRenderTargetList.next, &bRenderTargetList);
}

}  // namespace
