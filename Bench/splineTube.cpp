// The spline tube's frame with its default tuning (20 sections of 250 around 20 segments, 5 wisps),
// the camera moving 50 units a frame along a straight spline so that a section is recycled every fifth
// frame, beside the same frame followed by rebuilding the whole window at the camera. The ratio shows
// what recycling saves over building every section anew each frame.
#include <benchmark/benchmark.h>

#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "Effects/FxSplineTube.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CNoiseGenerator.h"
#include "LevelObjects/CSplineBase.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "host/plhost.h"
#include "qexp_SplineTubeEffect.h"
#include "ratioReporter.h"

namespace {

constexpr int kKnots = 401;
constexpr float kKnotStep = 250.0f;
constexpr float kRideEnd = 90000.0f;

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_splinetube");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    CNoiseGenerator::Init();
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    g_globalData.m_pxCurrentLevel = level;
    camera = new ("File", 0, 0x100D) CFCamera("CFCamera", 0);
    CFTransform* t = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    camera->SetTransform(t);
    t->Release(EFREFTYPE_HARD);
    eye = new ("File", 0, 0x1001) CCameraBaseNode();
    eye->camera = camera;
    level->m_pxCameraManager->m_pxActiveCamera = eye;
    spline = new ("File", 0, 0x1001) CSplineBase();
    spline->InitNode();
    TFSplineParams params = {kKnots, kKnots - 1};
    spline->InitialiseFromStructure(&params);
    for (int i = 0; i < kKnots; ++i) spline->knots[i].localZ = kKnotStep * (float)i;
    spline->length = spline->speedBasedLength = 0.0f;
    for (int s = 0; s < kKnots - 1; ++s) {
      TFSplineSegment& seg = spline->segments[s];
      seg.entryKnot = &spline->knots[s];
      seg.exitKnot = &spline->knots[s + 1];
      seg.zDelta = seg.length = kKnotStep;
      seg.speed = 1.0f;
      spline->length += kKnotStep;
      spline->speedBasedLength += kKnotStep;
    }
  }
  /// A tube of the default tuning along the spline, fixed up, the camera at its start and tracked.
  CFxSplineTube* NewTube() {
    CFxSplineTube* tube = new ("File", 0, 0x1001) CFxSplineTube();
    tube->InitNode();
    CECSplineTubeEffect* tuning = new ("File", 0, 0x1001) CIECSplineTubeEffect();
    tuning->spline.nodePtr = spline;
    tube->entityClass = tuning;
    tuning->AddRef();
    tube->parmBlock.parameters = tuning;
    tube->noofParmBlocks = 1;
    // No world resolves the reference here: it is set again after the passes that look it up.
    for (int pass = fFirstFixupPassNumber; pass < fLastFixupPassNumber; ++pass) tube->PostLoadFixup(nullptr, pass);
    tuning->spline.nodePtr = spline;
    tube->PostLoadFixup(nullptr, fLastFixupPassNumber);
    Restart(tube);
    return tube;
  }
  /// The camera back at 25 along and the window rebuilt there.
  void Restart(CFxSplineTube* tube) {
    camera->transform->position[2] = 25.0f;
    tube->m_fCameraT = 0.0f;
    tube->m_fCameraOffset = 0.0f;
    RebuildWhole(tube, 0.0f);
    tube->Update();
    tube->Update();
  }
  /// Every section built anew in order from the distance given, as when the camera lands on a spline
  /// that no section covers.
  static void RebuildWhole(CFxSplineTube* tube, float dist) {
    const float L = 250.0f;
    tube->m_nFirstSection = 0;
    tube->m_axSections[0].m_fTotalDist = dist + L;
    tube->m_pxVerts = (_TBPrimVertex*)bdVertexBufferLock(tube->m_pxVertexBuffer, 0);
    for (int i = 0; i < tube->m_nNumSections; ++i) {
      CFxSplineTubeSection* prev = i ? &tube->m_axSections[i - 1] : nullptr;
      tube->m_axSections[i].InitVerts(tube->m_nNumSegments, L, prev ? prev->m_fSplineDist : dist,
                                      prev ? prev->m_pxSpline : tube->m_pxSpline, tube, prev);
    }
    bdVertexBufferUnlock(tube->m_pxVertexBuffer);
  }
  /// One frame: the camera 50 on, the tube's update, and back to the start near the spline's end.
  void Frame(benchmark::State& state, CFxSplineTube* tube, bool rebuild) {
    camera->transform->position[2] += 50.0f;
    tube->Update();
    if (rebuild) RebuildWhole(tube, tube->m_fCameraDist);
    if (camera->transform->position[2] > kRideEnd) {
      state.PauseTiming();
      Restart(tube);
      state.ResumeTiming();
    }
  }
  CGameMode_World* level = nullptr;
  CFCamera* camera = nullptr;
  CCameraBaseNode* eye = nullptr;
  CSplineBase* spline = nullptr;
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

void BM_TubeRecyclingAlongTheSpline(benchmark::State& state) {
  Bed& bed = TheBed();
  CFxSplineTube* tube = bed.NewTube();
  for (auto _ : state) bed.Frame(state, tube, false);
  delete tube;
}
BENCHMARK(BM_TubeRecyclingAlongTheSpline);

void BM_TubeRebuiltWholeEveryFrame(benchmark::State& state) {
  Bed& bed = TheBed();
  CFxSplineTube* tube = bed.NewTube();
  for (auto _ : state) bed.Frame(state, tube, true);
  delete tube;
}
BENCHMARK(BM_TubeRebuiltWholeEveryFrame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A recycling frame builds a fifth of a section and refreshes every ring's alpha; the rebuilt frame
  // builds all twenty sections on top of it.
  benchratio::RatioReporter reporter({{"BM_TubeRecyclingAlongTheSpline", "BM_TubeRebuiltWholeEveryFrame", 0.25}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
