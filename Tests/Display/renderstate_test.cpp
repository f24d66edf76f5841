// Render states: the cache, locks, push stacks, the state table's graphics calls, blend modes, fog,
// wrap, global alpha, blocks, out-of-range values, and render targets drawn into and bound.
#include "display_support.h"

namespace {

using dtest::Capture;
using dtest::Display;
using dtest::Vertex;

/// The bytes a call sends to the graphics processor.
template <typename F>
u32 Sent(F f) {
  // The function runs once with nothing settled beforehand, so the bytes of a state change are
  // counted. Checks can sit inside it, as several tests do to look at the return value as well.
  Capture c;
  f();
  return c.End();
}

// Depth writes are already on when the display starts, so setting 1 again is no change and sends
// nothing.
TEST_F(Display, CachedValuesMakeNoGraphicsCallUntilInvalidated) {
  EXPECT_EQ(Sent([] { EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0), EBRENDERSTATE_RETURN_NOCHANGE); }),
            0u);
  // Forgets what was last sent, not what the state should be: setting the same 1 now counts as a
  // change and reaches the hardware, after which the cache answers again.
  bInvalidateRenderState(BDRENDERSTATE_ZWRITE);
  EXPECT_GT(Sent([] { EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0), EBRENDERSTATE_RETURN_OK); }), 0u);
  EXPECT_EQ(Sent([] { bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0); }), 0u);
}

TEST_F(Display, ALockedStateRefusesSetsUntilUnlocked) {
  EXPECT_EQ(bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE), 1);
  // Refused, not queued: the value still reads 0 afterwards, and unlocking does not apply it
  // later.
  EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr), 0u);
  // Pushes and pops still count while locked.
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  EXPECT_EQ(bRenderState.stateStackDepth[BDRENDERSTATE_ALPHABLENDENABLE], 1);
  // The pop has to be counted under the lock as well, or the depth would stay at 1 after
  // unlocking.
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  EXPECT_EQ(bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE), 0);
  // The result OK, not NOCHANGE, also shows that the value 1 pushed under the lock did not take
  // effect.
  EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0), EBRENDERSTATE_RETURN_OK);
}

TEST_F(Display, PushStackHoldsFifteenLevels) {
  const u32 state = BDRENDERSTATE_ALPHABLENDMODE;
  // A push saves the current value and then sets the new one. The modes run from 0 to 11, hence
  // the remainder: push 15 saves 2 and sets 3, while push 16 finds the stack full, saves nothing
  // and still sets 4.
  for (u32 i = 1; i <= 16; ++i) bdPushRenderState(state, i % 12, 0);
  EXPECT_EQ(bdGetRenderState(state, nullptr), 16u % 12);
  // The sixteenth push was not saved: its pop restores nothing.
  EXPECT_EQ(bdPopRenderState(state), 0);
  // The value stays at 4, the one set by the push that was not saved, and the fifteen saved levels
  // below are untouched.
  EXPECT_EQ(bdGetRenderState(state, nullptr), 4u);
  // Pop i brings back what push i saved, the value of push i - 1. The first gives 14 % 12 = 2, and
  // the last gives 0, the value before any push.
  for (u32 i = 15; i >= 1; --i) {
    bdPopRenderState(state);
    EXPECT_EQ(bdGetRenderState(state, nullptr), (i - 1) % 12) << i;
  }
  EXPECT_EQ(bRenderState.stateStackDepth[state], 0);

  // A pop with nothing pushed restores nothing, nor does the pair after it.
  EXPECT_EQ(bdPopRenderState(state), 0);
  bdPushRenderState(state, 7, 0);
  // The unmatched pop still counts, so this push and pop only make up for it. The 7 stays, where a
  // normal pair would have brought back 0.
  EXPECT_EQ(bdPopRenderState(state), 0);
  EXPECT_EQ(bdGetRenderState(state, nullptr), 7u);
}

TEST_F(Display, TextureEnableChangesOneStage) {
  // For this state the first value is the stage and the second turns it on or off, so one state
  // number covers eight separate switches.
  EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 3, 0), EBRENDERSTATE_RETURN_OK);
  EXPECT_EQ(bRenderState.textureEnable[3], 0);
  EXPECT_EQ(bRenderState.textureEnable[2], 1);
  // A start value other than 0 or 1 shows that the call wrote it. Reading the state gives the
  // stage last set, with its switch through the pointer.
  unsigned int v2 = 9;
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_TEXTUREENABLE, &v2), 3u);
  EXPECT_EQ(v2, 0u);
  // No change is judged on the pair of stage and switch.
  EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 3, 0), EBRENDERSTATE_RETURN_NOCHANGE);
}

// The hardware can hold back colour as a whole or alpha as a whole, but not single colour
// channels. Nothing, everything, 0xE for colour and 0x10 for alpha need no help; a part of the
// colour such as 0x2 marks an extra stage.
TEST_F(Display, FrameWriteMasksTheHardwareCannotDoTakeAStage) {
  struct {
    u32 mask;
    bool extraStage;
  } cases[] = {{0, false}, {1, false}, {0xE, false}, {0x10, false}, {0x1E, true}, {0x2, true}};
  for (auto c : cases) {
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, c.mask, 0);
    EXPECT_EQ((bRenderState.stateActive & BDSTATEACTIVE_FRAMEWRITE) != 0, c.extraStage) << c.mask;
    EXPECT_EQ(bRenderState.stateChanged, 1);
  }
}

TEST_F(Display, OutOfRangeValuesAreIgnoredWithAWarning) {
  NewLog();
  // One capture around all the calls shows that none of the refused values reaches the hardware.
  EXPECT_EQ(Sent([] {
              EXPECT_EQ(bdSetRenderState(17, 1, 0), EBRENDERSTATE_RETURN_NOCHANGE);
              // Each value here is beyond its range: modes end at 11, compare functions at 7, cull
              // modes at 2 and texture stages at 7.
              bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 12, 0);
              bdSetRenderState(BDRENDERSTATE_ZTEST, 8, 0);
              bdSetRenderState(BDRENDERSTATE_ALPHATEST, 99, 0);
              bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 3, 0);
              bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 8, 1);
              bSetAlphaBlendMode(40);
              bSetWrapMode(8, 3);
              bdPushRenderState(1000, 0, 0);
              bdPopRenderState(1000);
              bdLockRenderState(-1);
            }),
            0u);
  // A refused value must not enter the cache either, or the next valid set would be compared with
  // a value the hardware does not have. These are still the starting values.
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr), 0u);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZTEST, nullptr), 3u);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_BACKFACECULL, nullptr), 0u);
  // Reading an unknown state gives 0 and does not index the table.
  EXPECT_EQ(bdGetRenderState(99, nullptr), 0u);
  // NewLog hands out the text once, so it is kept for the searches that follow.
  const std::string log = NewLog();
  EXPECT_NE(log.find("bdSetRenderState: render state 17 is out of range, ignored\n"), std::string::npos) << log;
  EXPECT_NE(log.find("blend mode 12 of render state 10 is out of range"), std::string::npos) << log;
  EXPECT_NE(log.find("compare function 8 of render state 7"), std::string::npos) << log;
  EXPECT_NE(log.find("cull mode 3 of render state 4"), std::string::npos) << log;
  EXPECT_NE(log.find("texture stage 8 of render state 13"), std::string::npos) << log;
  EXPECT_NE(log.find("bSetAlphaBlendMode: blend mode 40 is out of range"), std::string::npos) << log;
}

TEST_F(Display, BlendModeFollowsTheBlendEnable) {
  // Blend off sends no blending whatever the mode; turning blending on re-sends the mode.
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_MULTIPLY, 0);
  // The mode was recorded while blending was off. Turning blending on has to send it, since the
  // mode itself will not be set again: the same value is stopped by the cache in the next line.
  EXPECT_GT(Sent([] { bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0); }), 0u);
  EXPECT_EQ(Sent([] { bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_MULTIPLY, 0); }), 0u);
}

TEST_F(Display, FogRangeIsResentWhileFogIsOn) {
  // With fog off the range is only stored, and turning fog on later makes use of it.
  EXPECT_EQ(Sent([] { bdSetFogRange(100, 200); }), 0u);
  bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 1, 0);
  EXPECT_GT(Sent([] { bdSetFogRange(100, 300); }), 0u);
  // The range is kept as a reciprocal, 1 / (300 - 100), so near and far must differ.
  EXPECT_FLOAT_EQ(bRenderState.fogRange, 1.0f / 200.0f);
  EXPECT_GT(Sent([] { bdSetFogColour(10, 20, 30); }), 0u);
  // The caller gives three channels; alpha is filled in as 255.
  EXPECT_EQ(bRenderState.fogColor.a, 255);
}

TEST_F(Display, WrapModeOfStageZeroIsStateTwoUnlessLocked) {
  // Stage 0 has two ways in, this call and the render state, and both must show the same value.
  bSetWrapMode(0, 12);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_TEXTUREWRAP, nullptr), 12u);
  bdLockRenderState(BDRENDERSTATE_TEXTUREWRAP);
  bSetWrapMode(0, 9);
  // The lock of the render state also holds against the direct call, so the 9 is dropped.
  EXPECT_EQ(bRenderState.wrapMode[0], 12);
  // The lock covers stage 0 alone; the other stages have no render state to lock.
  bSetWrapMode(5, 6);
  EXPECT_EQ(bRenderState.wrapMode[5], 6);
  bdUnlockRenderState(BDRENDERSTATE_TEXTUREWRAP);
}

TEST_F(Display, GlobalAlphaMarksItsStage) {
  // A value below 127 needs a stage to scale the alpha. 127 is full strength, so the stage is
  // dropped again.
  bSetGlobalAlpha(64);
  EXPECT_TRUE(bRenderState.stateActive & BDSTATEACTIVE_GLOBALALPHA);
  bSetGlobalAlpha(127);
  EXPECT_FALSE(bRenderState.stateActive & BDSTATEACTIVE_GLOBALALPHA);
}

TEST_F(Display, BlocksRecordAndApplyStates) {
  TBRenderStateBlock block;
  bdInitRenderStateBlock(&block);
  // A fresh block has its own starting values. Blending is on here, while the display itself
  // starts with it off, so applying even an unedited block can change the current states.
  EXPECT_EQ(block.states[BDRENDERSTATE_ALPHABLENDENABLE][0], 1u);
  EXPECT_EQ(block.states[BDRENDERSTATE_CLEAR][0], 255u);
  // Only recorded in the block; the display is not touched until the block is applied.
  bdSetRenderStateBlockState(&block, BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_ADDITIVE, 0);
  bdSetRenderStateBlockState(&block, BDRENDERSTATE_TEXTUREENABLE, 2, 0);
  bdSetRenderStateBlock(&block);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr), 1u);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr), (u32)BDBLENDMODE_ADDITIVE);
  EXPECT_EQ(bRenderState.textureEnable[2], 0);
  // The stages are recorded separately, so turning off stage 2 leaves its neighbours on when the
  // block is applied.
  EXPECT_EQ(bRenderState.textureEnable[1], 1);
}

// --- Blend modes drawn ---------------------------------------------------------------------------------------

// One full-screen quad of a colour in the orthographic projection.
void Quad(u32 rgba) {
  // Spans 640 by 512 around the origin, so the centre lands on pixel (320, 256), which the tests
  // read. The colour is packed with red in the top byte and alpha in the lowest.
  _TBPrimVertex q[4] = {Vertex(-320, -256, 0, rgba), Vertex(-320, 256, 0, rgba), Vertex(320, -256, 0, rgba),
                        Vertex(320, 256, 0, rgba)};
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, q, 4, BVERTTYPE_SINGLE);
}

TEST_F(Display, EveryBlendModeCombinesAsItsFactorsSay) {
  // Destination (R 200, G 100, B 40, A 128), source (R 80, G 160, B 20, A 64).
  const int d[4] = {200, 100, 40, 128}, s[4] = {80, 160, 20, 64};
  // One channel of source s and destination d (0..255) with the alphas sa and da (0..1).
  struct In {
    double s, d, sa, da;
  };
  struct Mode {
    u32 mode;
    double (*combine)(In);
  };
  // Worked from source and destination alone, before clamping. Multiply adds the product twice, so
  // red gives 2 x 80 x 203 / 255 = 127. The subtracting modes may go below 0 and the adding ones
  // above 255.
  const Mode modes[] = {
      {BDBLENDMODE_BLEND, [](In i) { return i.s * i.sa + i.d * (1 - i.sa); }},
      {BDBLENDMODE_ADDITIVE, [](In i) { return i.s * i.sa + i.d; }},
      {BDBLENDMODE_MULTIPLY, [](In i) { return i.s * i.d / 255 + i.d * i.s / 255; }},
      {BDBLENDMODE_SUBTRACTIVE, [](In i) { return i.d - i.s; }},
      {BDBLENDMODE_NONE, [](In i) { return i.s; }},
      {BDBLENDMODE_INVERSEBLEND, [](In i) { return i.s * i.da + i.d * (1 - i.da); }},
      {BDBLENDMODE_INVERSEADDITIVE, [](In i) { return i.s * i.da + i.d; }},
      {BDBLENDMODE_RGBADDITIVE, [](In i) { return i.s + i.d; }},
      {BDBLENDMODE_RGBSUBTRACTIVE, [](In i) { return i.d - i.s; }},
      {BDBLENDMODE_BOOST, [](In i) { return i.d; }},
      {BDBLENDMODE_REVERSESUBTRACTIVE, [](In i) { return i.s + i.d * i.sa; }},
      {BDBLENDMODE_INVERSESUBTRACTIVE, [](In i) { return i.s * i.da + i.d; }},
  };
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  // Both quads lie at z 0, so the depth test must not turn the second one away.
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.mode);
    // Blending is off for the first quad, so the destination, alpha included, is stored as given
    // and does not depend on the mode of the round before.
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    Quad(((u32)d[0] << 24) | ((u32)d[1] << 16) | ((u32)d[2] << 8) | (u32)d[3]);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, m.mode, 0);
    Quad(((u32)s[0] << 24) | ((u32)s[1] << 16) | ((u32)s[2] << 8) | (u32)s[3]);
    // The pixel comes back with alpha in the top byte and then red, green, blue, not in the order
    // the quad's colour was packed.
    const u32 p = Pixel(320, 256);
    const int got[3] = {(int)((p >> 16) & 255), (int)((p >> 8) & 255), (int)(p & 255)};
    // The destination as the frame buffer holds it: 6 bits of each channel, widened again.
    auto held = [](int v) { return (double)((v >> 2) * 4 + (v >> 6)); };
    for (int c = 0; c < 3; ++c) {
      // The source enters the blend with all 8 bits, the destination as stored. For BLEND, red 200
      // is held as 50 x 4 + 3 = 203, and 80 x 64/255 + 203 x 191/255 gives 172.
      int want = (int)m.combine({(double)s[c], held(d[c]), s[3] / 255.0, held(d[3]) / 255.0});
      // The hardware stops at both ends too: green under SUBTRACTIVE is 101 - 160 = -59, which
      // shows as 0.
      want = want < 0 ? 0 : want > 255 ? 255 : want;
      // The result is stored in 6 bits, in steps of about 4, and the blend factors are rounded as
      // well.
      EXPECT_NEAR(got[c], want, 6) << "channel " << c;
    }
  }
}

// The frame-write masks and the alpha-only clear that volume effects build on: a pass that marks the
// alpha channel alone, a pass that writes colour alone, and blends weighed by the destination's alpha.
u32 Packed(const int c[4]) { return ((u32)c[0] << 24) | ((u32)c[1] << 16) | ((u32)c[2] << 8) | (u32)c[3]; }
// A channel as the frame buffer holds it: 6 bits, widened again.
int Held(int v) { return (v >> 2) * 4 + (v >> 6); }

TEST_F(Display, FrameWriteSixteenWritesAlphaOnlyAndFourteenColourOnly) {
  // The two colours differ in all four channels, so a channel that was wrongly written or wrongly
  // held back shows up.
  const int under[4] = {200, 100, 40, 128}, over[4] = {80, 160, 20, 64};
  struct {
    u32 mask;
    bool colourWritten, alphaWritten;
  } cases[] = {{16, false, true}, {14, true, false}, {1, true, true}};
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  for (auto c : cases) {
    SCOPED_TRACE(c.mask);
    // Everything must be writable for the first quad, or the mask left by the previous round would
    // keep part of the old picture.
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    Quad(Packed(under));
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    // This mode replaces the destination with the source, so what is read back depends on the mask
    // alone and can be compared exactly.
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_NONE, 0);
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, c.mask, 0);
    Quad(Packed(over));
    const u32 p = Pixel(320, 256);
    // With mask 16 the colour stays 203, 101, 40 while the alpha becomes 65, the stored form of
    // 64. With mask 14 it is the other way round.
    const int* rgb = c.colourWritten ? over : under;
    EXPECT_EQ((int)((p >> 16) & 255), Held(rgb[0]));
    EXPECT_EQ((int)((p >> 8) & 255), Held(rgb[1]));
    EXPECT_EQ((int)(p & 255), Held(rgb[2]));
    EXPECT_EQ((int)(p >> 24), Held(c.alphaWritten ? over[3] : under[3]));
  }
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
}

TEST_F(Display, AnAlphaOnlyClearLeavesColourAndDepth) {
  // Lays down a known colour and depth with alpha 0, so that the second clear has something to
  // spoil in each of them.
  bdClear(200, 100, 40, 0, 0.25f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  u32 zBefore, zAfter;
  GXPeekZ(100, 100, &zBefore);
  // The colour 0 and depth 0.0 passed here differ from what is stored, so they would show if the
  // flag did not hold them back.
  bdClear(0, 0, 0, 127, 0.0f, 0, BDCLEARFLAG_ALPHA);
  GXPeekZ(100, 100, &zAfter);
  const u32 p = Pixel(100, 100);
  EXPECT_EQ(p & 0xFFFFFF, ((u32)Held(200) << 16) | ((u32)Held(100) << 8) | (u32)Held(40));
  // 127 is stored as given, 31 x 4 + 1 = 125, not stretched to 255.
  EXPECT_EQ((int)(p >> 24), Held(127));
  EXPECT_EQ(zAfter, zBefore);
}

TEST_F(Display, InverseBlendsWeighTheSourceByTheDestinationAlpha) {
  // Over a destination of alpha 0 the source adds nothing; over full alpha it counts whole.
  const int dest[3] = {100, 60, 20}, src[4] = {80, 40, 120, 0};
  // Alpha 0 and 255 pass through 6 bits unchanged, so the weights are exactly none and whole. Over
  // 255 the adding modes give 80 + 100, 40 + 60 and 120 + 20.
  struct {
    u32 mode;
    int destAlpha;
    int want[3];
  } cases[] = {
      {BDBLENDMODE_INVERSEBLEND, 0, {Held(100), Held(60), Held(20)}},
      {BDBLENDMODE_INVERSEBLEND, 255, {80, 40, 120}},
      {BDBLENDMODE_INVERSEADDITIVE, 0, {Held(100), Held(60), Held(20)}},
      {BDBLENDMODE_INVERSEADDITIVE, 255, {180, 100, 140}},
      {BDBLENDMODE_INVERSESUBTRACTIVE, 0, {Held(100), Held(60), Held(20)}},
      {BDBLENDMODE_INVERSESUBTRACTIVE, 255, {180, 100, 140}},
  };
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);  // always: the alpha-0 quads draw too
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " over alpha " << c.destAlpha);
    // Blending is off, so the alpha of this quad is stored as the weight for the next one.
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    const int under[4] = {dest[0], dest[1], dest[2], c.destAlpha};
    Quad(Packed(under));
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, c.mode, 0);
    Quad(Packed(src));
    const u32 p = Pixel(320, 256);
    // The wanted sums use the destination as given, not as stored (100 is held as 101), and the
    // tolerance covers that along with the 6-bit result.
    EXPECT_NEAR((int)((p >> 16) & 255), c.want[0], 4);
    EXPECT_NEAR((int)((p >> 8) & 255), c.want[1], 4);
    EXPECT_NEAR((int)(p & 255), c.want[2], 4);
  }
}

// --- Render targets --------------------------------------------------------------------------------------

TEST_F(Display, RenderTargetsAreClampedAndRefuseFormatsTheyCannotHold) {
  // The frame buffer is 640 by 512 and a target is drawn there first, so larger sizes are cut down
  // to it. The caller has to read the size back from the target.
  _TBRenderTarget* big = bdCreateRenderTarget(1024, 1024, 32, 0, BDRENDERTARGET_USEDEPTHS);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->width, 640);
  EXPECT_EQ(big->height, 512);
  EXPECT_EQ(big->dummyTexture.format, BTEXTUREFORMAT_TILE_8888ARGB);
  // No depth bits were asked for, so no depth memory is allocated.
  EXPECT_EQ(big->zData, nullptr);
  // As with vertex buffers, a new target carries the previous flip's stamp and does not count as
  // in use.
  EXPECT_EQ(big->dummyTexture.lastFlipUsed, bFlipCount - 1);
  // A refusal is a null result, so callers have to check before they draw into a target.
  EXPECT_EQ(bdCreateRenderTarget(64, 64, 4, 0, 0x21), nullptr);
  EXPECT_EQ(bdCreateRenderTarget(64, 64, 32, 0, 0x11), nullptr);
  _TBRenderTarget* i8 = bdCreateRenderTarget(64, 64, 8, 8, 0x11);
  ASSERT_NE(i8, nullptr);
  EXPECT_EQ(i8->dummyTexture.format, BTEXTUREFORMAT_TILE_I8);
  EXPECT_NE(i8->zData, nullptr);
  _TBRenderTarget* def = bdCreateRenderTarget(32, 32, 4, 0, 0);  // the display's depths: 24 bits of colour
  ASSERT_NE(def, nullptr);
  // Without flags the 4 and 0 passed above are ignored and the depths come from the display.
  EXPECT_EQ(def->dummyTexture.format, BTEXTUREFORMAT_TILE_565RGB);
  EXPECT_EQ(def->zDepth, 24);
  // New targets join at the end of the ring, so the first one made follows the head and the newest
  // stands before it.
  EXPECT_EQ(bRenderTargetList.next, big);
  EXPECT_EQ(bRenderTargetList.prev, def);
  // Null means every target, not none. The list is empty afterwards, with the head pointing at
  // itself, and the pointers held above are no longer valid.
  bdDeleteRenderTarget(nullptr);
  EXPECT_EQ(bRenderTargetList.next, &bRenderTargetList);
}

TEST_F(Display, ATargetDrawnIntoHoldsItsImageAndBindsAsATexture) {
  _TBRenderTarget* t = bdCreateRenderTarget(64, 32, 32, 0, BDRENDERTARGET_USEDEPTHS);
  ASSERT_NE(t, nullptr);
  bdSetRenderTarget(t, 0, 0, 0, 127, 1.0f, BDSETRENDERTARGET_CLEARRGB | BDSETRENDERTARGET_CLEARZ);
  EXPECT_EQ(bCurrentRenderTarget, t);
  // The viewport follows the target, 64 wide here, and returns to 640 with the screen.
  EXPECT_EQ(bViewInfo.width, 64.0f);
  int w, h;
  // Null asks about the current target, and outputs that are not wanted may be null too.
  bdGetRenderTargetInfo(nullptr, &w, &h, nullptr, nullptr);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);
  // Clear the whole target green: the 2D coordinates span the display, mapped onto the target.
  bdClear(0, 200, 0, 127, 1.0f, 0, BDCLEARFLAG_COLOUR);
  // Leaving the target is what copies the picture from the frame buffer into its texture memory,
  // so the texels can be read only after this call. It also stamps the texture with the current
  // flip.
  bdSetRenderTarget(nullptr, 0, 0, 0, 127, 1.0f, 0);
  EXPECT_EQ(bCurrentRenderTarget, nullptr);
  // The head of the target list stands for the screen itself, so leaving a target gives the head
  // here while bCurrentRenderTarget is null.
  EXPECT_EQ(bDisplayInfo.curRenderTarget, &bRenderTargetList);
  EXPECT_EQ(bViewInfo.width, 640.0f);
  EXPECT_EQ(t->dummyTexture.lastFlipUsed, bFlipCount);
  // RGBA8 tiles: the first 32 bytes hold alpha and red, the next 32 green and blue.
  const u8* texels = (const u8*)t->texData;
  EXPECT_EQ(texels[0], 125);  // alpha 127 as given (not doubled), kept in 6 bits
  EXPECT_EQ(texels[1], 0);
  EXPECT_NEAR(texels[32], 200, 4);
  EXPECT_EQ(texels[33], 0);

  bdSetRenderTargetAsTexture(t, 0);
  EXPECT_EQ(bRenderState.currentTexture[0], &t->dummyTexture);
  bdDeleteRenderTarget(t);
  // Deleting a bound target also unbinds it, or the stage would keep a pointer into freed memory.
  EXPECT_EQ(bRenderState.currentTexture[0], nullptr);
}

TEST_F(Display, SwitchingToTheScreenWhileOnItResolvesNothing) {
  // The viewport is kept with the current target, which for the screen is the list's head. An odd
  // position and size make any reset visible.
  bdSetViewport(10, 20, 300, 200);
  // The screen is already current, so there is no picture to copy out and the viewport must
  // survive the call.
  bdSetRenderTarget(nullptr, 0, 0, 0, 127, 1.0f, 0);
  EXPECT_EQ(bRenderTargetList.vpX, 10);
  EXPECT_EQ(bViewInfo.xTopLeft, 10.0f);
  EXPECT_EQ(bViewInfo.height, 200.0f);
}

}  // namespace
