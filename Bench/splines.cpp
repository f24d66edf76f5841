// A frame of 500 spline managers, each travelling its own curved spline with four triggers, beside a
// plain loop evaluating as many spline points; and the closest-point search on a 200-knot curved
// spline beside evaluating as many points as it has segments. The ratios show what the managers'
// speed correction, orientation and trigger cursor, and the search's chords and refinement, cost over
// the bare evaluation. A manager evaluates its spline up to ten times a frame (the point and its
// look-ahead, and up to four passes of the speed correction), hence its goal.
#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CSplineManager.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "ratioReporter.h"

namespace {

constexpr int kManagers = 500, kTriggers = 4, kManagerKnots = 8, kLongKnots = 200;

/// Knots on a wave along x, joined by Bezier segments whose control points bulge sideways.
void CurvedSpline(CFWorldNodeSpline* s, int knots) {
  TFSplineParams params = {knots, knots - 1};
  s->InitialiseFromStructure(&params);
  for (int i = 0; i < knots; ++i) {
    s->knots[i].localX = (float)i * 100.0f;
    s->knots[i].localZ = 40.0f * sinf((float)i);
  }
  s->length = s->speedBasedLength = 0.0f;
  for (int i = 0; i < knots - 1; ++i) {
    TFSplineSegment& seg = s->segments[i];
    seg.bezier = 1;
    seg.entryKnot = &s->knots[i];
    seg.exitKnot = &s->knots[i + 1];
    seg.xcp1 = seg.entryKnot->localX + 33.0f, seg.zcp1 = seg.entryKnot->localZ + 30.0f;
    seg.xcp2 = seg.exitKnot->localX - 33.0f, seg.zcp2 = seg.exitKnot->localZ - 30.0f;
    seg.tcp1 = seg.tcp2 = 1.0f;
    seg.length = 110.0f;
    seg.speed = 1.0f;
    s->length += seg.length;
    s->speedBasedLength += seg.length;
  }
}

struct Managers {
  std::vector<CSplineManager*> managers;
  std::vector<CRefPointSplineTrigger*> triggers;
  Managers() {
    for (int m = 0; m < kManagers; ++m) {
      CSplineManager* manager = new ("File", 0, 0x1001) CSplineManager();
      manager->InitNode();
      CurvedSpline(manager, kManagerKnots);
      for (int pass = fFirstFixupPassNumber; pass < fLastFixupPassNumber; ++pass) manager->PostLoadFixup(nullptr, pass);
      for (int t = 0; t < kTriggers; ++t) {
        CRefPointSplineTrigger* trigger = new ("File", 0, 0x1001) CRefPointSplineTrigger();
        trigger->InitNode();
        trigger->m_fSplineTime = (float)(t + 1) * 150.0f;
        trigger->nodeFlags.enabled = 1;
        manager->m_xTriggers.AddEntry(trigger, 1);
        triggers.push_back(trigger);
      }
      manager->m_eStatus = ESPLINEMANAGER_LIST_SORTED;
      manager->SetCurrentTime(0.0f);
      manager->SetSpeed(300.0f + (float)(m % 7) * 50.0f);
      managers.push_back(manager);
    }
  }
  ~Managers() {
    for (CSplineManager* m : managers) delete m;
    for (CRefPointSplineTrigger* t : triggers) delete t;
  }
};

void BM_SplineManagersFrame(benchmark::State& state) {
  CFSystem::deltaTSeconds = 0.02f;
  CFSystem::deltaT60ths = 1.2f;
  Managers level;
  for (auto _ : state)
    for (CSplineManager* m : level.managers) m->Update();
  state.SetItemsProcessed(state.iterations() * kManagers);
}
BENCHMARK(BM_SplineManagersFrame);

void BM_PlainEvaluateManagersPoints(benchmark::State& state) {
  Managers level;
  float d = 0.0f;
  for (auto _ : state) {
    d += 6.0f;
    if (d > 700.0f) d = 0.0f;
    for (CSplineManager* m : level.managers) {
      float p[4], roll;
      m->EvalSpline(p, &roll, d, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_CLAMP, 1, nullptr);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kManagers);
}
BENCHMARK(BM_PlainEvaluateManagersPoints);

struct LongSpline {
  CSplineBase* spline;
  LongSpline() {
    spline = new ("File", 0, 0x1001) CSplineBase();
    spline->InitNode();
    CurvedSpline(spline, kLongKnots);
    spline->PostLoadFixup(nullptr, fFirstFixupPassNumber);
  }
  ~LongSpline() { delete spline; }
};

void BM_ClosestPointOnALongSpline(benchmark::State& state) {
  LongSpline s;
  float x = 0.0f;
  for (auto _ : state) {
    x += 37.0f;
    if (x > 19000.0f) x = 0.0f;
    const float at[4] = {x, 10.0f, 60.0f, 1.0f};
    float on[4];
    benchmark::DoNotOptimize(s.spline->GetClosestPoint(on, at, 0, nullptr, FP_GET_POINT_MEDIUM_RES, -1.0f));
  }
}
BENCHMARK(BM_ClosestPointOnALongSpline);

void BM_PlainEvaluateAPointPerSegment(benchmark::State& state) {
  LongSpline s;
  for (auto _ : state) {
    for (int i = 0; i < kLongKnots - 1; ++i) {
      float p[4];
      s.spline->GetPointOnCurve((float)i + 0.5f, p, 1, 1);
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_PlainEvaluateAPointPerSegment);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  benchratio::RatioReporter reporter({{"BM_SplineManagersFrame", "BM_PlainEvaluateManagersPoints", 12.0},
                                      {"BM_ClosestPointOnALongSpline", "BM_PlainEvaluateAPointPerSegment", 3.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
