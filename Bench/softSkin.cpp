// Soft skins: skinned vertices per second of a 4096-vertex skin on eight bones, skinned by the
// graphics processor (one bone per vertex) and on the processor with one, two and three bones per
// vertex, each beside the same strips drawn as a rigid display-list mesh (the baseline: the same
// vertices through the same display lists with no skinning); and the processor's skinning of the
// arrays alone (positions and normals, 1, 2 and 3 bones), beside copying the bind pose into them.
// Each reports its ratio to its baseline.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/actorSoftSkin.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "host/plhost.h"
#include "ratioReporter.h"

namespace {

using namespace qftools;

const int kStrips = 64, kStripVerts = 64, kBones = 8;
const int kVertices = kStrips * kStripVerts;

/// The strips: 64 of 64 vertices, one pixel high, stacked; strip s follows bone s % 8 (and the next
/// two bones with the weights 0.5, 0.3, 0.2 when the skin has more).
void Strips(std::vector<ActorVertex>* verts, std::vector<ActorBatch>* batches, int bones) {
  for (int s = 0; s < kStrips; ++s) {
    ActorPrim p;
    p.kind = 4;
    for (int k = 0; k < kStripVerts; ++k) {
      ActorVertex v;
      v.pos[0] = (float)(k / 2) - 16.0f;
      v.pos[1] = (float)(s + (k & 1)) - 32.0f;
      v.pos[2] = 0.5f;
      v.bones[0] = (uint8_t)(s % kBones);
      v.bones[1] = (uint8_t)((s + 1) % kBones);
      v.bones[2] = (uint8_t)((s + 2) % kBones);
      v.weights[0] = bones == 1 ? 1.0f : 0.5f;
      v.weights[1] = bones == 1 ? 0.0f : bones == 2 ? 0.5f : 0.3f;
      v.weights[2] = bones == 3 ? 0.2f : 0.0f;
      p.indices.push_back((uint16_t)verts->size());
      verts->push_back(v);
    }
    for (int b = 0; b < kBones; ++b) p.matrices.push_back((uint8_t)b);
    p.noofVertices = (uint16_t)kStripVerts;
    ActorBatch batch;
    batch.prims = {p};
    batches->push_back(batch);
  }
}

ActorDesc SkinActor(int bones) {
  ActorDesc d;
  d.vertexType = bones == 1 ? BVERTTYPE_DISPLAYLIST_1BONE_INDEXED : BVERTTYPE_DISPLAYLIST_INDEXED;
  d.paletteSize = kBones;
  d.softSkin = true;
  d.skin.bonesPerVertex = (uint8_t)bones;
  for (int b = 0; b < kBones; ++b) {
    ActorNodeDesc n;
    n.name = "bone" + std::to_string(b);
    n.parent = b - 1;
    n.type = 1;
    n.paletteIndex = b;
    d.nodes.push_back(n);
  }
  Strips(&d.skin.vertices, &d.skin.solid, bones);
  ActorSegmentDesc seg;
  seg.name = "pose";
  for (int b = 0; b < kBones; ++b) {
    ActorAnim a;
    ActorKey k;
    k.v[0] = 0.25f;
    k.v[1] = 0.1f * (float)b;
    a.position = {k};
    ActorKey r;
    r.v[2] = 0.01f, r.v[3] = 1.0f;
    a.orientation = {r};
    seg.anims.push_back(a);
  }
  d.segments = {seg};
  return d;
}

ActorDesc RigidActor() {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST;
  ActorNodeDesc n;
  n.name = "mesh";
  n.type = 2;
  n.mesh.displayList = true;
  Strips(&n.mesh.vertices, &n.mesh.solid, 1);
  d.nodes = {n};
  return d;
}

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_softskin");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
    bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  }
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

/// One loaded actor and its prepared instance.
struct Drawn {
  _TBActor* actor = nullptr;
  _TBActorInstance* in = nullptr;
  explicit Drawn(const ActorDesc& desc) {
    const std::vector<uint8_t> image = BuildActor(desc);
    void* block = bkHeapAllocEx((unsigned)image.size(), "Bench", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    actor = bFixupActorImage(block, (int)image.size(), bkPackageID(0), "bench");
    if (actor) in = baInitActorInstance(nullptr, actor, 0, 0);
    if (in) baPrepActorInstance(in, 1);
  }
  ~Drawn() {
    if (in) baFreeActorInstance(in);
    if (actor) bDeleteActor(actor);
  }
};

void Run(benchmark::State& state, const ActorDesc& desc, int forceCPU) {
  TheBed();
  Drawn d(desc);
  if (!d.in) {
    state.SkipWithError("the actor did not load");
    return;
  }
  bForceCPUSkinning = forceCPU;
  for (auto _ : state) baDrawActorInstance(d.in, 1);
  bForceCPUSkinning = 0;
  state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_RigidMesh(benchmark::State& state) { Run(state, RigidActor(), 0); }
BENCHMARK(BM_RigidMesh)->Unit(benchmark::kMicrosecond);

void BM_SkinHardware(benchmark::State& state) { Run(state, SkinActor(1), 0); }
BENCHMARK(BM_SkinHardware)->Unit(benchmark::kMicrosecond);

void BM_SkinProcessor(benchmark::State& state) {
  const int bones = (int)state.range(0);
  Run(state, SkinActor(bones), bones == 1 ? 1 : 0);
}
BENCHMARK(BM_SkinProcessor)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

/// The arrays alone: skinned on the processor (bones 1 to 3), or the bind pose copied (bones 0).
void BM_SkinArrays(benchmark::State& state) {
  TheBed();
  const int bones = (int)state.range(0);
  Drawn d(SkinActor(bones ? bones : 1));
  if (!d.in) {
    state.SkipWithError("the actor did not load");
    return;
  }
  _TBSoftSkin& skin = d.actor->softSkin;
  for (auto _ : state) {
    skin.flags &= (u16) ~(BSOFTSKINFLAG_POSDONE | BSOFTSKINFLAG_NRMDONE | BSOFTSKINFLAG_PUSHEDOUT);
    switch (bones) {
      case 0: DLCopyIndexedVerts(d.in); break;
      case 1: skinDLIndexed1CPU(d.in, 1, 0); break;
      case 2: skinDLIndexed2CPU(d.in, 1, 0); break;
      default: skinDLIndexed3CPU(d.in, 1, 0); break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinArrays)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<benchratio::Pair> pairs = {
      {"BM_SkinHardware", "BM_RigidMesh", 1.5},
      {"BM_SkinProcessor/1", "BM_RigidMesh", 2.0},
      {"BM_SkinProcessor/2", "BM_RigidMesh", 2.5},
      {"BM_SkinProcessor/3", "BM_RigidMesh", 3.0},
      {"BM_SkinArrays/1", "BM_SkinArrays/0", 4.0},
      {"BM_SkinArrays/2", "BM_SkinArrays/0", 6.0},
      {"BM_SkinArrays/3", "BM_SkinArrays/0", 8.0},
  };
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
