// The screen effects' drawing at 640 x 512: the wibble's capture and redraw through its 660-vertex
// strip, and a three-layer screen blur (its alpha clear, mask and layers), each as a ratio to one
// full-screen quad of the same capture drawn in the same run. Every figure waits for the rasteriser.
#include <benchmark/benchmark.h>

#include "Effects/CScreenBlur.h"
#include "Effects/CWibbleEffect.h"
#include "qexp_ScreenBlurEffect.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFSystem.h"
#include "host/plhost.h"
#include "ratioReporter.h"
#include "sdk/gx.h"

namespace {

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_screenfx");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640, feSystem->yRes = 512;
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
    g_globalData.m_pxResidentData = resident;
    // The pause menu's wibble, fully in.
    CWibbleEffectData look;
    look.m_axCoordData[0].m_fFrequency = 1.0f, look.m_axCoordData[0].m_fUpdateSpeed = 0.03f;
    look.m_axCoordData[0].m_fAmplitude = 4.0f;
    look.m_axCoordData[1].m_fFrequency = 2.0f, look.m_axCoordData[1].m_fUpdateSpeed = 0.02f;
    look.m_axCoordData[1].m_fAmplitude = 3.0f;
    look.m_fEdgeBlend = 0.1f;
    resident->m_pxWibbleEffect->StartWibble(-1.0f, 0.0f, 0.0f, &look, 0xC0000000u);
    resident->m_pxWibbleEffect->Update();
    // A blur of three zoomed layers, no mask.
    blur = new ("File", 0, 0x1001) CScreenBlur();
    CECScreenBlurEffect* tuning = new ("File", 0, 0x1001) CECScreenBlurEffect();
    tuning->InitEntityClass();
    tuning->numLayers = 3;
    blur->entityClass = tuning;
    blur->PostLoadFixup(nullptr, fLastFixupPassNumber);
    blur->m_fAlphaT.Init(0.8f, 0.8f, 0.0f);
    capture = &resident->m_pxWibbleEffect->m_xScreenTextureInfo;
  }
  CGameMode_ResidentData* resident = nullptr;
  CScreenBlur* blur = nullptr;
  _TBScreenAsTextureInfo* capture = nullptr;
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

void BM_FullScreenQuadOfTheCapture(benchmark::State& state) {
  Bed& bed = TheBed();
  _TBPrimVertex quad[4] = {};
  const float xs[4] = {-320, -320, 320, 320}, ys[4] = {256, -256, 256, -256}, us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xs[i], quad[i].y = ys[i], quad[i].zn = 1.0f, quad[i].u = us[i], quad[i].v = vs[i];
    quad[i].rgba[0] = quad[i].rgba[1] = quad[i].rgba[2] = quad[i].rgba[3] = 127;
  }
  for (auto _ : state) {
    bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
    bdSetIdentityObjectMatrix();
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    bed.capture->flags = 7;
    bdSetScreenAsTexture(0, bed.capture);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, quad, 4);
    GXDrawDone();
  }
}
BENCHMARK(BM_FullScreenQuadOfTheCapture)->Unit(benchmark::kMicrosecond);

void BM_WibbleCaptureAndRedraw(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.resident->m_pxWibbleEffect->Render();
    GXDrawDone();
  }
}
BENCHMARK(BM_WibbleCaptureAndRedraw)->Unit(benchmark::kMicrosecond);

void BM_ThreeLayerBlur(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.blur->Render_Foreground(nullptr);
    GXDrawDone();
  }
}
BENCHMARK(BM_ThreeLayerBlur)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The wibble redraws the one capture once through a finer mesh; the blur clears the frame's alpha
  // and draws a mask and three layers, four full-screen passes over the capture.
  benchratio::RatioReporter reporter({{"BM_WibbleCaptureAndRedraw", "BM_FullScreenQuadOfTheCapture", 1.5},
                                      {"BM_ThreeLayerBlur", "BM_FullScreenQuadOfTheCapture", 5.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
