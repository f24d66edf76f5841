// Binding textures to stages (callbacks, uploads, wrap, uv offsets, clears, deletion), frames by
// number and by time, lock and unlock, texture-coordinate generation and texture matrices.
#include "texfix.h"

namespace {

using namespace qftools;

// Tallies what the callbacks saw. `lastStage` is -1 until one has run, and `result` is what SetCb
// returns: 1 lets the bind upload the texture, 0 makes it skip the upload.
struct Calls {
  int set = 0, unset = 0, lastStage = -1;
  int result = 1;
};
Calls gCalls;  // static: callback contexts are kept in 32 bits

int SetCb(_TBTexture*, int stage, void* context) {
  Calls* c = (Calls*)context;
  ++c->set;
  c->lastStage = stage;
  return c->result;
}
int UnsetCb(_TBTexture*, int stage, void* context) {
  Calls* c = (Calls*)context;
  ++c->unset;
  c->lastStage = stage;
  return 1;
}

// Takes any nonzero byte in the texture object as proof of an upload. Once a texture has been
// bound, a test must call ForgetUpload before the step it checks, or it sees the earlier upload.
bool Uploaded(const _TBTexture* t) {
  static const GXTexObj zero = {};
  return memcmp(&t->textureFormat, &zero, sizeof zero) != 0;
}
void ForgetUpload(_TBTexture* t) { memset(&t->textureFormat, 0, sizeof t->textureFormat); }

class Binding : public texfix::DisplayTest {
 protected:
  // gCalls outlives a single test, so it is reset here. If Make fails, the fatal ASSERT keeps
  // googletest from running a body that would use a null `tex`.
  void SetUp() override {
    DisplayTest::SetUp();
    gCalls = Calls();
    TextureDesc d;
    d.format = kTexRGB565;
    d.frames = {texfix::Pattern(16, 16)};
    tex = Make(d);
    ASSERT_NE(tex, nullptr);
  }
  // Storing a callback can itself run callbacks on stages that already show the texture, so the
  // counts are zeroed last.
  void WithCallbacks(_TBTexture* t) {
    bdSetTextureCallback(t, EBTEXTURECALLBACK_SET, SetCb, &gCalls);
    bdSetTextureCallback(t, EBTEXTURECALLBACK_UNSET, UnsetCb, &gCalls);
    gCalls.set = gCalls.unset = 0;
  }
  _TBTexture* tex = nullptr;
};

// The set count goes 1, 2, 3 over a first bind, a bind of the same texture and a forced bind. The
// second neither unsets nor uploads; the third does both.
TEST_F(Binding, RebindingTheBoundTextureRunsOnlyItsSetCallbackAndForcingReuploads) {
  WithCallbacks(tex);
  EXPECT_EQ(bdSetTexture(0, tex), 1);
  EXPECT_EQ(bRenderState.currentTexture[0], tex);
  EXPECT_TRUE(Uploaded(tex));
  EXPECT_EQ(gCalls.set, 1);
  EXPECT_EQ(tex->lastFlipUsed, bFlipCount);
  ForgetUpload(tex);
  EXPECT_EQ(bdSetTexture(0, tex), 1);
  EXPECT_EQ(gCalls.set, 2);
  EXPECT_EQ(gCalls.unset, 0);
  EXPECT_FALSE(Uploaded(tex)) << "nothing uploaded by a bind of the bound texture";
  EXPECT_EQ(bForceSetTexture(0, tex, bMainColourChannel), 1);
  EXPECT_TRUE(Uploaded(tex));
  EXPECT_EQ(gCalls.unset, 1) << "a full bind unsets the texture it replaces, itself too";
  EXPECT_EQ(gCalls.set, 3);
}

// The callback's result gates the upload, not the binding: bdSetTexture still returns 1 and the
// stage records the texture. Nothing bound this texture earlier in the test, so its empty object
// proves the upload was skipped.
TEST_F(Binding, ASetCallbackReturningZeroKeepsTheTextureBoundButSkipsItsUpload) {
  WithCallbacks(tex);
  gCalls.result = 0;
  EXPECT_EQ(bdSetTexture(1, tex), 1);
  EXPECT_EQ(bRenderState.currentTexture[1], tex);
  EXPECT_FALSE(Uploaded(tex));
  EXPECT_EQ(gCalls.lastStage, 1);
}

TEST_F(Binding, ClearingStageZeroRunsTheUnsetCallbackAndOtherStagesOnlyTheirBookkeeping) {
  WithCallbacks(tex);
  bdSetTexture(0, tex);
  bdSetTexture(3, tex);
  gCalls.unset = 0;
  // Stage 3 loses its texture and returns to the main colour channel, but the unset callback stays
  // silent. A callback that releases something cannot rely on hearing of such a clear.
  EXPECT_EQ(bdSetTexture(3, nullptr), 1);
  EXPECT_EQ(bRenderState.currentTexture[3], nullptr);
  EXPECT_EQ(bRenderState.currentChannelID[3], bMainColourChannel);
  EXPECT_EQ(gCalls.unset, 0);
  EXPECT_EQ(bdSetTexture(0, nullptr), 1);
  EXPECT_EQ(gCalls.unset, 1);
  EXPECT_EQ(gCalls.lastStage, 0);
}

// Both kinds of bind return 0 on a disabled stage, even when asked to clear it. A caller that
// ignores the result may take the stage for empty while it still points at the texture.
TEST_F(Binding, ADisabledStageRefusesBindsAndKeepsItsTexture) {
  bdSetTexture(2, tex);
  bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 2, 0);
  EXPECT_EQ(bdSetTexture(2, nullptr), 0);
  EXPECT_EQ(bForceSetTexture(2, nullptr, bMainColourChannel), 0);
  EXPECT_EQ(bRenderState.currentTexture[2], tex);
  EXPECT_EQ(bdSetTexture(-1, tex), 0);
  EXPECT_EQ(bdSetTexture(8, tex), 0);
}

// Stage 5 is disabled after its bind, so a plain clear through bdSetTexture would be refused
// there. Deletion has to empty it all the same, or the render state would keep a pointer to a
// deleted texture.
TEST_F(Binding, DeletingATextureClearsEveryStageItIsBoundToEvenADisabledOne) {
  bdSetTexture(0, tex);
  bdSetTexture(2, tex);
  bdSetTexture(5, tex);
  bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 5, 0);
  Forget(tex);
  bDeleteTexture(tex);
  EXPECT_EQ(bRenderState.currentTexture[0], nullptr);
  EXPECT_EQ(bRenderState.currentTexture[2], nullptr);
  EXPECT_EQ(bRenderState.currentTexture[5], nullptr);
}

TEST_F(Binding, WrapFollowsTheStageAndAUvOffsetRepeatsBothWays) {
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, 9, 0);  // wrap u, clamp v
  bdSetTexture(0, tex);
  EXPECT_EQ(GXGetTexObjWrapS(&tex->textureFormat), GX_REPEAT);
  EXPECT_EQ(GXGetTexObjWrapT(&tex->textureFormat), GX_CLAMP);
  // Changing one axis only re-uploads too.
  ForgetUpload(tex);
  // Going from 9 to 3 turns v from clamp to repeat. The object was zeroed just above, so finding
  // it filled shows that the state change binds the texture again by itself.
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, 3, 0);
  EXPECT_TRUE(Uploaded(tex));
  EXPECT_EQ(GXGetTexObjWrapT(&tex->textureFormat), GX_REPEAT);

  TextureDesc d;
  d.frames = {texfix::Pattern(8, 8)};
  d.uScroll = 0.5f;
  _TBTexture* scrolled = Make(d);
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  bdSetTexture(0, scrolled);
  EXPECT_EQ(GXGetTexObjWrapS(&scrolled->textureFormat), GX_REPEAT);
  EXPECT_EQ(GXGetTexObjWrapT(&scrolled->textureFormat), GX_REPEAT);
  // The offset is applied through the stage's texture matrix, so binding such a texture also turns
  // on coordinate generation for the stage.
  EXPECT_EQ(bRenderState.uvScrolling[0], 1);
  EXPECT_EQ(bRenderState.textureGeneration[0], BTEXTUREMATRIXTYPE_TEXTURECOORD);
  // A texture without an offset turns the stage's matrix off again.
  bdSetTexture(0, tex);
  EXPECT_EQ(bRenderState.uvScrolling[0], 0);
  EXPECT_EQ(bRenderState.textureGeneration[0], 0);
}

TEST_F(Binding, TheFilterStateRebindsWithItsFilter) {
  bdSetTexture(0, tex);
  EXPECT_EQ(bRenderState.currentTextureFilterMode[0], 2u);
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 1, 0);
  EXPECT_EQ(bRenderState.currentTextureFilterMode[0], 1u);
}

// A registration unsets the texture on the stages showing it, stores the callback, then sets the
// texture there again. With stages 0 and 4 bound, the first call finds no old unset callback and
// counts 0; the second runs the stored unset callback twice, then the new set callback twice.
TEST_F(Binding, SettingACallbackUnsetsAndSetsEveryStageShowingTheTexture) {
  bdSetTexture(0, tex);
  bdSetTexture(4, tex);
  bdSetTextureCallback(tex, EBTEXTURECALLBACK_UNSET, UnsetCb, &gCalls);
  EXPECT_EQ(gCalls.unset, 0) << "the old unset callback (none) runs before the new one is stored";
  bdSetTextureCallback(tex, EBTEXTURECALLBACK_SET, SetCb, &gCalls);
  EXPECT_EQ(gCalls.unset, 2);
  EXPECT_EQ(gCalls.set, 2);
}

// --- frames -------------------------------------------------------------------------------------------

class Frames : public texfix::DisplayTest {
 protected:
  // Frame i takes i as its pattern seed. A `duration` of -1 leaves the length to the sum of the
  // delays (100 + 200 + 300 = 600 below), while 0 makes a texture without timing.
  _TBTexture* Animated(int frames, std::vector<int32_t> delays = {}, int32_t duration = -1) {
    TextureDesc d;
    d.format = kTexI8;
    for (int i = 0; i < frames; ++i) d.frames.push_back(texfix::Pattern(8, 4, (uint32_t)i));
    d.frameDelays = delays;
    d.animDuration = duration;
    return Make(d);
  }
};

// In C++ -1 % 4 is -1, so the count has to be added back to reach frame 3; 5 % 4 gives frame 1
// directly.
TEST_F(Frames, AFrameNumberIsTakenModuloTheCountAndNegativeOnesCountBack) {
  _TBTexture* t = Animated(4);
  EXPECT_EQ(bdSetTextureFrame(t, -1), 3);
  EXPECT_EQ(t->changed, 1);
  EXPECT_EQ(bdSetTextureFrame(t, 5), 1);
  t->changed = 0;
  EXPECT_EQ(bdSetTextureFrame(t, 1), 1);
  EXPECT_EQ(t->changed, 0) << "selecting the current frame changes nothing";
  // Showing on stage 0, the new frame is uploaded there at once.
  bdSetTexture(0, t);
  // An 8 x 4 frame of I8 takes 32 bytes, so frame 2 starts 64 bytes into the frames. The data
  // pointer must move there without a further bind call.
  EXPECT_EQ(bdSetTextureFrame(t, 2), 2);
  EXPECT_EQ(GXGetTexObjData(&t->textureFormat), (void*)(t->frames.get() + 2 * bTextureFrameBytes(t)));
}

TEST_F(Frames, AFrameCountOfZeroCountsAsOne) {
  _TBTexture* t = Animated(1, {}, 100);
  // The count is zeroed by hand after the texture is built. A modulo by the stored value would
  // divide by zero, so the calls below must use 1 instead: 7 and -3 both land on frame 0, and
  // frame 1 cannot be locked.
  t->noofFrames = 0;
  EXPECT_EQ(bdSetTextureFrame(t, 7), 0);
  EXPECT_EQ(bdSetTextureFrame(t, -3), 0);
  EXPECT_EQ(bdGetTextureFrameByTime(t, 50), 0);
  int pitch = 0;
  EXPECT_NE(bdLockTexture(t, 0, nullptr, nullptr, &pitch, nullptr, nullptr), nullptr);
  EXPECT_EQ(bdLockTexture(t, 1, nullptr, nullptr, &pitch, nullptr, nullptr), nullptr);
  int frames = -1;
  bdGetTextureInfo(t, nullptr, nullptr, nullptr, &frames, nullptr);
  EXPECT_EQ(frames, 1);
}

TEST_F(Frames, TheFrameShownAtATimeFollowsTheDelays) {
  _TBTexture* t = Animated(3, {100, 200, 300});
  ASSERT_EQ(t->animDuration, 600);
  // Frame 0 lasts through 99 ms, frame 1 through 299 and frame 2 through 599. Other times are
  // first brought into that range: 600 becomes 0, -1 becomes 599 and 1250 becomes 50.
  const int cases[][2] = {{0, 0}, {99, 0}, {100, 1}, {299, 1}, {300, 2}, {599, 2}, {600, 0}, {-1, 2}, {-600, 0}, {1250, 0}};
  for (const auto& c : cases) EXPECT_EQ(bdGetTextureFrameByTime(t, c[0]), c[1]) << c[0] << " ms";
  EXPECT_EQ(bdSetTextureFrameByTime(t, 450), 2);
  EXPECT_EQ(t->curFrameNumber, 2);
  // Past the sum of the delays the current frame stays.
  t->animDuration = 1000;
  // 700 lies within the new length of 1000 but past the 600 ms that the delays cover, so the
  // result is the current frame, set to 2 by the call with 450.
  EXPECT_EQ(bdGetTextureFrameByTime(t, 700), 2);
  EXPECT_EQ(bdGetTextureFrameByTime(Animated(1, {100}), 50), 0) << "one frame";
  // By its delays 150 ms would be frame 1; a length of 0 gives frame 0.
  _TBTexture* untimed = Animated(3, {100, 200, 300}, 0);
  EXPECT_EQ(bdGetTextureFrameByTime(untimed, 150), 0);
}

// --- lock and unlock -----------------------------------------------------------------------------------

TEST_F(Frames, LockGivesEachFormatsPitchAndTheTiledFrame) {
  // The pitch is the bytes in one row of 64 texels, although the texels are stored in tiles: 4
  // bytes a texel give 256, 2 give 128, 1 gives 64, and half a byte, CMPR included, gives 32.
  const struct {
    int32_t format;
    int pitch;
  } cases[] = {{kTexRGBA8, 256}, {kTexRGB5A3, 128}, {kTexC8RGB565, 64}, {kTexC8RGB5A3, 64},
               {kTexC4RGB565, 32}, {kTexC4RGB5A3, 32}, {kTexCMPR, 32},   {kTexI4, 32},
               {kTexRGB565, 128}, {kTexI8, 64},       {kTexA8, 64}};
  for (const auto& c : cases) {
    TextureDesc d;
    d.format = c.format;
    d.frames = {texfix::Pattern(64, 64), texfix::Pattern(64, 64, 9)};
    _TBTexture* t = Make(d);
    ASSERT_NE(t, nullptr);
    int w = 0, h = 0, pitch = 0;
    EBTextureFormat f = BTEXTUREFORMAT_INVALID;
    // Starts non-null, so a lock that leaves it unwritten fails even where the texture's palette
    // is null.
    unsigned char* pal = (unsigned char*)1;
    void* texels = bdLockTexture(t, 1, &w, &h, &pitch, &f, &pal);
    EXPECT_EQ(texels, (void*)(t->frames.get() + bTextureFrameBytes(t))) << TexFormatName(c.format);
    EXPECT_EQ(pitch, c.pitch) << TexFormatName(c.format);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(f, c.format);
    EXPECT_EQ(pal, t->palette.get());
  }
}

TEST_F(Frames, AFormatThatCannotBeLockedGivesNullAfterItsInformation) {
  _TBTexture other;
  memset(&other, 0, sizeof other);
  other.xDim = 32;
  other.yDim = 16;
  other.format = BTEXTUREFORMAT_DXT1;
  other.noofFrames = 1;
  // The -5 is a marker. Size and format are written before the lock gives up but the pitch is not,
  // so a caller must test the returned pointer before using the pitch.
  int w = 0, h = 0, pitch = -5;
  EBTextureFormat f = BTEXTUREFORMAT_INVALID;
  EXPECT_EQ(bdLockTexture(&other, 0, &w, &h, &pitch, &f, nullptr), nullptr);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(f, BTEXTUREFORMAT_DXT1);
  EXPECT_EQ(pitch, -5);
  EXPECT_EQ(bdLockTexture(Animated(2), -1, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// Unlocking marks the texture as changed and leaves the upload to a full bind, which lowers the
// mark again. Arguments of (0, 0) leave the mark alone, while (1, 2) and (0, 1) each raise it,
// whether or not a stage shows the texture at the time.
TEST_F(Frames, UnlockingWrittenTexelsOrPaletteReuploadsAtTheNextBind) {
  _TBTexture* t = Animated(2);
  bdSetTexture(0, t);
  ForgetUpload(t);
  bdUnlockTexture(t, 0, 0);
  EXPECT_EQ(t->changed, 0);
  bdUnlockTexture(t, 1, 2);
  EXPECT_EQ(t->changed, 1);
  bForceSetCurrentTexture(0);
  EXPECT_TRUE(Uploaded(t));
  EXPECT_EQ(t->changed, 0);
  t->changed = 0;
  bdUnlockTexture(t, 0, 1);
  EXPECT_EQ(t->changed, 1);
  // Emptying the stage first makes the next bdSetTexture a real change of texture, not a bind of
  // the one already there.
  bdSetTexture(0, nullptr);
  ForgetUpload(t);
  bdSetTexture(0, t);
  EXPECT_TRUE(Uploaded(t));
}

TEST_F(Frames, InfoWritesOnlyWhatIsAskedFor) {
  _TBTexture* t = Animated(3);
  bdSetTextureFrame(t, 2);
  int w = 0, frames = 0, current = 0;
  EBTextureFormat f = BTEXTUREFORMAT_INVALID;
  bdGetTextureInfo(t, &w, nullptr, &f, &frames, &current);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(f, BTEXTUREFORMAT_TILE_I8);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(current, 2);
}

// --- texture-coordinate generation ---------------------------------------------------------------------

TEST_F(Binding, GenerationTypesSetTheStagesBookkeepingAndRefusedOnesOnlyTheCoordinate) {
  EXPECT_EQ(bEnableTextureGeneration(2, BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL, 3), 1);
  EXPECT_EQ(bRenderState.textureGeneration[2], BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL);
  EXPECT_EQ(bRenderState.textureCoord[2], GX_TEXCOORD3);
  EXPECT_EQ(bRenderState.currentChannelID[2], bMainColourChannel);
  // A refused type returns 0 and leaves generation off, yet the coordinate is still stored: stage
  // 1 now reads GX_TEXCOORD4.
  for (EBTextureMatrixType refused :
       {BTEXTUREMATRIXTYPE_NONE, BTEXTUREMATRIXTYPE_CAMERASPACEPOSITION, BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION_CLIP}) {
    EXPECT_EQ(bEnableTextureGeneration(1, refused, 4), 0);
    EXPECT_EQ(bRenderState.textureCoord[1], GX_TEXCOORD4);
    EXPECT_EQ(bRenderState.textureGeneration[1], 0);
  }
  EXPECT_EQ(bdEnableTextureMatrix(1, BTEXTUREMATRIXTYPE_CARTOON), 1);
  EXPECT_EQ(bRenderState.currentChannelID[1], GX_COLOR0A0);
  // Disabling also gives the stage back the coordinate of its own number, undoing the 3 chosen
  // above.
  EXPECT_EQ(bdDisableTextureMatrix(2), 1);
  EXPECT_EQ(bRenderState.textureGeneration[2], 0);
  EXPECT_EQ(bRenderState.textureCoord[2], GX_TEXCOORD2);
}

// A 2 x 2 texture of four colours, point sampled over a 64 x 64 quad.
class TexturedPixels : public texfix::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    RgbaImage im = MakeImage(4, 4);
    // Blocks of 2 x 2 texels: red top left, blue top right, green bottom left, white bottom right.
    // Four different corners reveal a shift or flip along either axis.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) im.Set(x, y, x < 2 ? (y < 2 ? 0xFF0000FFu : 0x00FF00FFu) : (y < 2 ? 0x0000FFFFu : 0xFFFFFFFFu));
    TextureDesc d;
    d.format = kTexRGBA8;
    d.frames = {im};
    tex = Make(d);
    Begin2D();
    bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 1, 0);
    bdClear(0, 0, 0, 127, 1.0f, 0, 0x1F);
  }
  _TBTexture* tex = nullptr;
};

TEST_F(TexturedPixels, AVertexColourOf128ShowsTheTextureUnchanged) {
  bdSetTexture(0, tex);
  Quad(100, 100, 64, 64);
  // 64 pixels over 4 texels is 16 pixels a texel: 110 is 10 pixels in, texel 0, and 150 is 50
  // pixels in, texel 3. The mask drops the alpha byte.
  EXPECT_EQ(Pixel(110, 110) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(150, 110) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Pixel(110, 150) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Pixel(150, 150) & 0xFFFFFF, 0xFFFFFFu);
  // Without modulation the vertex colour does not matter.
  bdSetTexture(0, nullptr);
  bdSetRenderState(BDRENDERSTATE_TEXTUREMODULATE, 0, 0);
  bdSetTexture(0, tex);
  // With modulation, 0x20 against the neutral 128 would leave about a quarter of the red.
  Quad(300, 100, 64, 64, 0x202020FFu);
  EXPECT_EQ(Pixel(310, 110) & 0xFFFFFF, 0xFF0000u);
}

// At pixel 110 the coordinate is 10 / 64 = 0.16, and adding 0.5 gives 0.66, in the far half. At
// 150 it is 0.78 + 0.5 = 1.28, which wraps to 0.28 in the near half, so the test also relies on
// the stage repeating.
TEST_F(TexturedPixels, ATextureMatrixMovesTheCoordinates) {
  bdSetTexture(0, tex);
  EXPECT_EQ(bdEnableTextureMatrix(0, BTEXTUREMATRIXTYPE_TEXTURECOORD), 1);
  TBMatrix m;
  bmVanillaMatTranslate(m, 0.5f, 0.5f, 0.0f);
  EXPECT_EQ(bdSetTextureMatrix(0, m, nullptr), 1);
  Quad(100, 100, 64, 64);
  EXPECT_EQ(Pixel(110, 110) & 0xFFFFFF, 0xFFFFFFu) << "top left shows the bottom right texel";
  EXPECT_EQ(Pixel(150, 150) & 0xFFFFFF, 0xFF0000u);
  bdDisableTextureMatrix(0);
  Quad(300, 100, 64, 64);
  EXPECT_EQ(Pixel(310, 110) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(TexturedPixels, AStoredUvOffsetScrollsTheTexture) {
  TextureDesc d;
  d.format = kTexRGBA8;
  RgbaImage im = MakeImage(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) im.Set(x, y, x < 2 ? 0xFF0000FFu : 0x0000FFFFu);
  d.frames = {im};
  d.uScroll = 0.5f;
  bdSetTexture(0, Make(d));
  Quad(100, 100, 64, 64);
  EXPECT_EQ(Pixel(110, 110) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Pixel(150, 110) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(TexturedPixels, ClearingStageZeroDrawsTheVertexColourWithDoubledAlpha) {
  // The texture is bound first so that the null bind is a real clear, which is what leaves stage 0
  // set up to draw plain vertex colours.
  bdSetTexture(0, tex);
  bdSetTexture(0, nullptr);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND, 0);
  Quad(100, 100, 64, 64, 0xFF000040u);  // alpha 64 doubles to about 128: half over black
  const uint32_t p = Pixel(120, 120);
  EXPECT_NEAR((int)((p >> 16) & 255), 128, 2) << std::hex << p;
}

// A 32 x 32 texture whose levels are solid red, green, blue and white, but which says it has only
// three levels: the bind's filter, LOD bias and maximum LOD decide which level a quad shows.
TEST_F(TexturedPixels, TheBindsFilterBiasAndMaximumLodPickTheLevelShown) {
  const uint32_t colours[4] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu};
  TextureDesc d;
  d.format = kTexRGBA8;
  d.frames = {MakeImage(32, 32, colours[0])};
  d.mipLevels = 4;
  _TBTexture* mip = Make(d);
  ASSERT_NE(mip, nullptr);
  u8* level = mip->frames.get();
  // Replaces the levels the writer made with flat colours at sizes 32, 16, 8 and 4. The pointer
  // advances by each level's encoded size (4096, 1024, then 256 bytes), which relies on the levels
  // lying back to back, largest first.
  for (int i = 0, size = 32; i < 4; ++i, size /= 2) {
    const std::vector<uint8_t> texels = EncodeLevel(kTexRGBA8, MakeImage(size, size, colours[i]));
    memcpy(level, texels.data(), texels.size());
    level += TexLevelBytes(kTexRGBA8, size, size);
  }
  // The fourth level is there in memory; a maximum LOD of mipLevels rather than mipLevels - 1 shows it.
  mip->mipLevels = 3;

  // The LOD is log2 of the texels per pixel: 32 / 16 = 2 gives LOD 1, green, and 32 / 4 = 8 gives
  // LOD 3, held at 2, blue. The bias is added to it: 1 - 1 = 0 shows red and 1 + 1 = 2 shows blue.
  const struct {
    int filter;
    float bias;
    float size;  // of the quad: 16 pixels is LOD 1, 4 pixels LOD 3
    uint32_t want;
  } cases[] = {
      {1, 0.0f, 4, 0xFF0000u},    // point sampling without mipmaps stays on the top level
      {2, 0.0f, 4, 0xFF0000u},    // so does the bilinear filter
      {3, 0.0f, 16, 0x00FF00u},   // nearest level
      {3, 0.0f, 4, 0x0000FFu},    // LOD 3 stops at the last level the texture declares
      {3, -1.0f, 16, 0xFF0000u},  // the bias moves toward the top
      {3, 1.0f, 16, 0x0000FFu},   // and away from it
      {5, 0.0f, 4, 0x0000FFu},    // trilinear clamped at the last level
  };
  float x = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "filter " << c.filter << " bias " << c.bias << " size " << c.size);
    // Emptying the stage makes the bind below a full one. The bias is a plain write to the render
    // state and binds nothing, so it has to be stored before that bind.
    bdSetTexture(0, nullptr);
    bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, c.filter, 0);
    bRenderState.textureLod = c.bias;
    EXPECT_EQ(bdSetTexture(0, mip), 1);
    // Expected for filters 1 and 2 as well: the mipmap flag follows the texture's level count, not
    // the filter.
    EXPECT_EQ(GXGetTexObjMipMap(&mip->textureFormat), GX_TRUE);
    Quad(x, 100, c.size, c.size);
    const int centre = (int)(c.size / 2);
    EXPECT_EQ(Pixel((int)x + centre, 100 + centre) & 0xFFFFFF, c.want);
    x += 40;
  }
  // The bias lives in shared render state, so it goes back to 0 before anything else is bound.
  bRenderState.textureLod = 0.0f;
  bdSetTexture(0, nullptr);
  // A texture of one level is uploaded without mipmaps.
  bdSetTexture(0, tex);
  EXPECT_EQ(GXGetTexObjMipMap(&tex->textureFormat), GX_FALSE);
}

}  // namespace
