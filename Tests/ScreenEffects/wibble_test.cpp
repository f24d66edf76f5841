// The wibble: its vertex buffer and capture, the request stack, the blends over frames at a fixed
// frame time (traces of the shown look), the sway's weights across the screen, and the one strip it
// draws, read back from the command stream.
#include "qfgolden.h"
#include "screenfx_support.h"

namespace {

using screenfxtest::ScreenFxTest;

class Wibble : public ScreenFxTest {
 protected:
  /// The pause menu's look: gentle waves, a thin border ramp, no focus region.
  static CWibbleEffectData PauseLook() {
    // The colour is not set here and keeps the constructor's values. Its alpha is 127, which the
    // fade test below counts down from.
    CWibbleEffectData d;
    d.m_axCoordData[0].m_fFrequency = 1.0f, d.m_axCoordData[0].m_fUpdateSpeed = 0.03f, d.m_axCoordData[0].m_fAmplitude = 4.0f;
    d.m_axCoordData[1].m_fFrequency = 2.0f, d.m_axCoordData[1].m_fUpdateSpeed = 0.02f, d.m_axCoordData[1].m_fAmplitude = 3.0f;
    d.m_fEdgeBlend = 0.1f;
    d.m_fFocusSize = 0.0f;
    return d;
  }
  /// Frames of the effect at the frame time, the alpha shown after each.
  std::vector<float> Frames(int n, float dt60 = 1.0f) {
    // The frame time is a global that keeps this value after the call, so an Update made directly
    // afterwards runs at it too.
    CFSystem::deltaT60ths = dt60;
    std::vector<float> alphas;
    for (int i = 0; i < n; ++i) {
      wibble->Update();
      alphas.push_back(wibble->m_xCurrentData.m_xColour.m_a);
    }
    return alphas;
  }
};

TEST_F(Wibble, TheBufferAndTheCaptureAreMadeOnceAndTheCaptureIsTheDisplays) {
  ASSERT_NE(wibble->m_pxVertexBuffer, nullptr);
  EXPECT_EQ(wibble->m_pxVertexBuffer->noofVertices, 666);
  EXPECT_EQ(wibble->m_pxVertexBuffer->flags, 0x14u);
  EXPECT_EQ(wibble->m_pxVertexBuffer->vertexType, BVERTTYPE_SINGLE);
  EXPECT_NE(wibble->m_xScreenTextureInfo.target, nullptr);
  EXPECT_EQ(wibble->m_xScreenTextureInfo.flags, 5);
  EXPECT_EQ(wibble->m_xScreenTextureInfo.width, wibble->m_xScreenTextureInfo.texWidth);
  EXPECT_EQ(wibble->m_xScreenTextureInfo.height, wibble->m_xScreenTextureInfo.texHeight);
  EXPECT_EQ(bEffectUserScreenAsTextureInfo, &wibble->m_xScreenTextureInfo);
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, -1);
  EXPECT_EQ(wibble->m_xCurrentData.m_xColour.m_a, 0.0f) << "the look without wibble";
  EXPECT_EQ(CWibbleEffect::s_xNoWibbleData.m_fEdgeBlend, 0.25f);
  // Gone with the effect: the display draws its bloom from no capture of it.
  delete resident;
  // TearDown deletes resident again, so the pointer has to be null by then. The wibble and bloom
  // pointers went with it and must not be used from here on.
  resident = nullptr;
  g_globalData.m_pxResidentData = nullptr;
  EXPECT_EQ(bEffectUserScreenAsTextureInfo, nullptr);
}

TEST_F(Wibble, TheStackTakesThreeRequestsAndStopsByIndex) {
  CWibbleEffectData look = PauseLook();
  wibble->m_boEnabled = 0;
  // The arguments are the duration, the times in and out, the look and the flags, with times in
  // sixtieths of a second. The result is the request's index, or -1 when nothing was pushed.
  EXPECT_EQ(wibble->StartWibble(-1.0f, 30.0f, 0.0f, &look, 0), -1) << "disabled";
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, -1);
  wibble->m_boEnabled = 1;
  EXPECT_EQ(wibble->StartWibble(-1.0f, 30.0f, 0.0f, &look, 0), 0);
  EXPECT_EQ(wibble->StartWibble(10.0f, 5.0f, 5.0f, &look, 0), 1);
  EXPECT_EQ(wibble->StartWibble(20.0f, 5.0f, 5.0f, &look, 0), 2);
  EXPECT_EQ(wibble->StartWibble(40.0f, 1.0f, 2.0f, &look, 0x10000000u), 2) << "a fourth overwrites the top";
  EXPECT_EQ(wibble->m_axControllers[2].m_fDuration, 40.0f);
  EXPECT_EQ(wibble->m_axControllers[2].m_unFlags, 0x10000000u);
  wibble->StopWibble(3, 5.0f);
  EXPECT_EQ(wibble->m_axControllers[2].m_fDuration, 40.0f) << "above 2: ignored";
  // A stop only sets the duration to 0 and stores the time out. The request stays on the stack
  // until later updates have played its ending.
  wibble->StopWibble(1, 7.0f);
  EXPECT_EQ(wibble->m_axControllers[1].m_fDuration, 0.0f);
  EXPECT_EQ(wibble->m_axControllers[1].m_fTransitionOutTime, 7.0f);
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, 2) << "a stop does not drop a request by itself";
  // Updates run first, so that the zeros checked below come from the stop's own reset and are not
  // values left from the setup.
  Frames(3);
  // Index -1 clears the whole stack and puts back the look without wibble within the call; the
  // time given plays no part.
  wibble->StopWibble(-1, 100.0f);
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, -1) << "at once, whatever the time";
  EXPECT_EQ(wibble->m_xCurrentData.m_xColour.m_a, 0.0f);
  EXPECT_EQ(wibble->m_xCurrentData.m_axCoordData[0].m_fAmplitude, 0.0f);
}

TEST_F(Wibble, ARequestBlendsInHoldsAndBlendsBackOverFrames) {
  // The second row in numbers: the amplitude 4 comes in over 4 frames as 1, 2, 3, 4, holds for
  // one, then goes out over 2 as 2, 0. Under the two flags the frequency stands at its target 2
  // from the first frame and drops to 0 only one frame after the amplitude has reached 0. The two
  // lists of a row must be equally long, as the first one's size drives both.
  const struct {
    const char* what;
    float duration, in, out;
    unsigned int flags;
    std::vector<float> amplitudes;  // wave 0's amplitude after each frame
    std::vector<float> frequencies;  // wave 1's frequency
  } rows[] = {
      {"no transition in: the target on the first frame", 2.0f, 0.0f, 0.0f, 0, {4, 4, 0}, {2, 2, 0}},
      {"in over 4, held 1, out over 2", 1.0f, 4.0f, 2.0f, 0, {1, 2, 3, 4, 4, 2, 0, 0}, {0.5f, 1, 1.5f, 2, 2, 1, 0, 0}},
      {"from no wibble the frequencies jump", 1.0f, 4.0f, 2.0f, 0x20000000u, {1, 2, 3, 4, 4, 2, 0, 0}, {2, 2, 2, 2, 2, 2, 2, 0}},
      {"instant frequencies, kept through the transition out", 0.0f, 2.0f, 2.0f, 0x40000000u, {2, 4, 2, 0, 0},
       {2, 2, 2, 2, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Clears what the row before left, so that each request starts from no wibble and gets index
    // 0.
    wibble->StopWibble(-1, 0.0f);
    CWibbleEffectData look = PauseLook();
    look.m_xColour.m_a = 127.0f;
    ASSERT_EQ(wibble->StartWibble(r.duration, r.in, r.out, &look, r.flags), 0);
    std::vector<float> amplitudes, frequencies;
    for (size_t i = 0; i < r.amplitudes.size(); ++i) {
      wibble->Update();
      amplitudes.push_back(wibble->m_xCurrentData.m_axCoordData[0].m_fAmplitude);
      frequencies.push_back(wibble->m_xCurrentData.m_axCoordData[1].m_fFrequency);
    }
    for (size_t i = 0; i < r.amplitudes.size(); ++i) {
      EXPECT_NEAR(amplitudes[i], r.amplitudes[i], 1e-5f) << "frame " << i + 1;
      EXPECT_NEAR(frequencies[i], r.frequencies[i], 1e-5f) << "frame " << i + 1;
    }
  }
}

TEST_F(Wibble, AnEndlessRequestStoppedAtOnceFadesItsAlphaTenASixtieth) {
  CWibbleEffectData look = PauseLook();
  // The flags join 0x80000000, the alpha at once, with 0x40000000, the frequencies at once; the
  // amplitudes still take the 30 sixtieths.
  const int index = wibble->StartWibble(-1.0f, 30.0f, 0.0f, &look, 0xC0000000u);
  EXPECT_EQ(Frames(1)[0], 127.0f) << "the alpha switches at once under 0x80000000";
  Frames(600);
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, 0) << "a negative duration never ends by itself";
  wibble->StopWibble(index, 0.0f);
  // One frame for the stop itself and 13 for the fade. After 12 steps the alpha is 127 - 120 = 7,
  // and the thirteenth is held at 0 instead of going to -3.
  const std::vector<float> alphas = Frames(14);
  EXPECT_EQ(alphas[0], 127.0f) << "the stop's frame: back to no wibble, the fade begins";
  EXPECT_TRUE(wibble->m_axControllers[0].m_boFinished || wibble->m_nCurrentControllerIndex < 0);
  for (int i = 1; i < 13; ++i) EXPECT_EQ(alphas[i], 127.0f - 10.0f * i) << i;
  EXPECT_EQ(alphas[13], 0.0f) << "127 to 0 in 13 frames at 60 frames a second";
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, -1) << "dropped at 0";
  // From another wibble a request returns to it and is dropped at once.
  CWibbleEffectData first = PauseLook(), second = PauseLook();
  // The alpha 100 marks the first look and the amplitude 9 the second, so the checks at the end
  // can tell which of the two is shown.
  first.m_xColour.m_a = 100.0f;
  second.m_axCoordData[0].m_fAmplitude = 9.0f;
  wibble->StartWibble(-1.0f, 0.0f, 0.0f, &first, 0);
  Frames(1);
  wibble->StartWibble(1.0f, 0.0f, 0.0f, &second, 0);
  Frames(3);
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, 0) << "the one below continues";
  EXPECT_EQ(wibble->m_xCurrentData.m_axCoordData[0].m_fAmplitude, 4.0f);
  EXPECT_EQ(wibble->m_xCurrentData.m_xColour.m_a, 100.0f);
}

TEST_F(Wibble, TheSwayIsWeightedAcrossTheScreen) {
  // The weight is the distance to the nearer border over the edge width, at most 1: 0.1 / 0.25 =
  // 0.4, and the same from the far side at 0.9. A focus region quiets the middle in the same way:
  // 0.45 is 0.05 from the centre, and 0.05 / 0.1 = 0.5. An edge width of 0 means no ramp, so the
  // weight is 1.
  const struct {
    float p, edge, focus, weight;
  } rows[] = {
      {0.1f, 0.25f, 0.0f, 0.4f},  {0.9f, 0.25f, 0.0f, 0.4f}, {0.5f, 0.25f, 0.0f, 1.0f}, {0.0f, 0.25f, 0.0f, 0.0f},
      {0.5f, 0.25f, 0.1f, 0.0f},  {0.45f, 0.25f, 0.1f, 0.5f}, {0.3f, 0.25f, 0.1f, 1.0f}, {0.2f, 0.0f, 0.0f, 1.0f},
  };
  for (const auto& r : rows)
    EXPECT_NEAR(CWibbleEffect::EdgeWeight(r.p, r.edge, r.focus), r.weight, 1e-5f) << r.p << " " << r.edge << " " << r.focus;
  // On the grid: column 2 lies a tenth in, row 0 and column 0 on the border.
  CWibbleEffectData look = PauseLook();
  look.m_fEdgeBlend = 0.25f;
  wibble->StartWibble(-1.0f, 0.0f, 0.0f, &look, 0);
  Frames(1);
  // One frame at a frame time of 1 moves wave 1 on by its update speed, 0.02.
  const float phase1 = 0.02f;
  for (int j : {3, 7}) {
    // Wave 1 moves points sideways, with a phase that depends on the row: 1/15 of a turn for each
    // row, times the frequency 2, with amplitude 3. Row 3 lies inside the top edge's ramp, yet
    // only the column's weight is applied, 0.4 at column 2 and 1 at column 10.
    const float row = bmVanillaSinApprox(6.2831853f * (0.06666667f * (float)j) * 2.0f + phase1) * 3.0f;
    EXPECT_NEAR(wibble->m_avScreenCoords[21 * j + 2][0], row * 0.4f, 1e-4f) << j;
    EXPECT_NEAR(wibble->m_avScreenCoords[21 * j + 10][0], row, 1e-4f) << j;
    EXPECT_EQ(wibble->m_avScreenCoords[21 * j + 0][0], 0.0f) << "no sway at the border";
  }
  // Up and down the weight follows the row instead, so row 0 has none in any column and the
  // picture's top edge stays on the screen's.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(wibble->m_avScreenCoords[i][1], 0.0f) << "the top row stays";
}

TEST_F(Wibble, RenderDrawsOneStripOfFifteenBandsOverTheCapture) {
  EXPECT_TRUE(Drawn([&] { wibble->Render(); }).empty()) << "nothing without a request";
  CWibbleEffectData look = PauseLook();
  look.m_xColour = FP_CColour(100.0f, 110.0f, 120.0f, 127.0f);
  wibble->StartWibble(-1.0f, 0.0f, 0.0f, &look, 0);
  // Render draws from the current data, which takes on the requested look only in an update.
  Frames(1);
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { wibble->Render(); });
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, GX_TRIANGLESTRIP);
  const std::vector<qftest::StreamVertex>& v = prims[0].verts;
  // One leading vertex, 15 bands of 42, a closing copy for each band and 14 leads into a next
  // band: 1 + 630 + 15 + 14 = 660.
  ASSERT_EQ(v.size(), 660u);
  EXPECT_EQ(wibble->m_xScreenTextureInfo.flags, 7) << "bound with the capture flags 7";
  EXPECT_EQ(State(BDRENDERSTATE_ALPHABLENDENABLE), 0u) << "opaque above 126";
  EXPECT_EQ(State(BDRENDERSTATE_ZWRITE), 1u);
  EXPECT_EQ(State(BDRENDERSTATE_ZTEST), 2u);
  EXPECT_EQ(State(BDRENDERSTATE_ALPHATEST), 7u);
  EXPECT_EQ(State(BDRENDERSTATE_TEXTUREWRAP), 12u);
  // Band j at 1 + 44 j: 21 pairs of rows j and j + 1; each band ends with a copy of its last vertex
  // and then the next band's first.
  const auto at = [&](const qftest::StreamVertex& got, int row, int column) {
    // The grid has 21 columns and 16 rows over a 640 by 512 screen with the origin at its centre,
    // so column 10 of row 15 rests at (0, -256) before its offset.
    const float* d = wibble->m_avScreenCoords[21 * row + column];
    EXPECT_NEAR(got.x, -320.0f + column * 32.0f + d[0], 1e-3f) << row << " " << column;
    EXPECT_NEAR(got.y, 256.0f - row * (512.0f / 15.0f) + d[1], 1e-3f) << row << " " << column;
    // The texture coordinates carry no sway: each point keeps its own spot of the capture, and the
    // picture bends because the positions move.
    EXPECT_NEAR(got.u, column / 20.0f, 1e-5f);
    EXPECT_NEAR(got.v, row / 15.0f, 1e-5f);
    EXPECT_EQ(got.rgba[0], 100);
    EXPECT_EQ(got.rgba[1], 110);
    EXPECT_EQ(got.rgba[2], 120);
    EXPECT_EQ(got.rgba[3], 127);
  };
  // The first vertex doubles the first point of band 0, which itself begins at index 1.
  at(v[0], 0, 0);
  for (int band = 0; band < 15; ++band) {
    const int first = 1 + 44 * band;
    // Every fifth column is checked, which takes in both ends, 0 and 20.
    for (int i = 0; i < 21; i += 5) {
      at(v[first + 2 * i], band, i);
      at(v[first + 2 * i + 1], band + 1, i);
    }
    at(v[first + 42], band + 1, 20);
    // The last band leads into no other: its index would be 617 + 43 = 660, one past the end.
    if (band < 14) at(v[first + 43], band + 1, 0);
  }
  // Below full opacity it blends.
  wibble->m_xCurrentData.m_xColour.m_a = 126.0f;
  EXPECT_EQ(Drawn([&] { wibble->Render(); }).size(), 1u);
  EXPECT_EQ(State(BDRENDERSTATE_ALPHABLENDENABLE), 1u) << "blending at 126";
  wibble->m_boHidden = 1;
  EXPECT_TRUE(Drawn([&] { wibble->Render(); }).empty()) << "hidden";
}

}  // namespace

namespace {

/// A flat quad of one colour in the orthographic screen space (centre origin, y up).
void FlatQuad(float x0, float y0, float x1, float y1, const unsigned char (&rgba)[4]) {
  _TBPrimVertex q[4] = {};
  const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
  // The corners go left bottom, left top, right bottom, right top, the zigzag that a strip of two
  // triangles needs to fill the rectangle.
  for (int i = 0; i < 4; ++i) {
    q[i].x = xs[i], q[i].y = ys[i], q[i].zn = 1.0f;
    memcpy(q[i].rgba, rgba, 4);
  }
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, q, 4);
}

TEST_F(Wibble, ThePauseMenusRequestSwaysTheWorldBehindIt) {
  // The pause menu's request: endless, in over 30 sixtieths, the alpha and the frequencies at once.
  CWibbleEffectData look = PauseLook();
  wibble->StartWibble(-1.0f, 30.0f, 0.0f, &look, 0xC0000000u);
  // 45 frames outlast the 30 of the transition, so the picture shows the waves at full amplitude.
  Frames(45);
  bdFlip(20, 30, 60, 127, 0);
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, nullptr);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  // A scene of stripes and blocks, so that the sway shows along its edges.
  const unsigned char ground[4] = {55, 70, 50, 127}, sky[4] = {50, 75, 110, 127}, stripe[4] = {120, 120, 110, 127},
                      block[4] = {127, 80, 30, 127};
  FlatQuad(-320, -256, 320, -40, ground);
  FlatQuad(-320, -40, 320, 256, sky);
  // Ten stripes 20 wide, one every 64 units from the left border. Their upright edges show the
  // sideways sway, and the horizon and the blocks' tops show the vertical one.
  for (int i = 0; i < 10; ++i) FlatQuad(-320.0f + 64.0f * (float)i, -40, -300.0f + 64.0f * (float)i, 256, stripe);
  FlatQuad(-200, -200, -80, -60, block);
  FlatQuad(60, -180, 220, 20, block);
  // The wibble is drawn over a capture of the screen, so the scene has to be drawn before this
  // call.
  wibble->Render();
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("ScreenEffects", "wibble_pause", dir_);
}

}  // namespace
