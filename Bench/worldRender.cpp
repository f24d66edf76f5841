// The world's render poll (the visibility pass, the preparation and the drawing of the entries) for a
// world of 1,000 nodes in 12 rooms joined by portals in a row, seen from the first room, beside the
// same world drawn without portals (every node against the camera frustum): microseconds per frame,
// and the ratio of the two.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <vector>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bMaths/dataArray.h"
#include "feCore/CFCamera.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "ratioReporter.h"

namespace {

// Builds one scene, the Bed, and draws it repeatedly with portal visibility on or off. Bed's
// constructor brings up the engine as well as the scene, so main() starts only the benchmark
// library and the first call of TheBed() does the rest. Both benchmarks share that Bed and differ
// only in the flag Frame() sets before it runs the visibility, preparation and render steps in
// order.
constexpr int kRooms = 12;
constexpr int kNodes = 1000;
constexpr float kRoomDepth = 20.0f;

class BenchDrawn : public CFWorldNodeAdvanced {
 public:
  BenchDrawn() : CFWorldNodeAdvanced(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST) {}
  // Drawing is a bare count, so the time measured is that of the poll rather than of any geometry.
  void Render_Midground(TFRoomViewInfo*) override { ++nodeCounter; }
};

struct Bed {
  CFMode_World* world;
  CFWorldSector* sector;
  CFCamera* camera;
  std::vector<CFWorldNodeRoom*> rooms;

  template <class T>
  T* Place(T* node, CFWorldNode* parent, float x, float y, float z) {
    // Without a parent the node joins the sector directly, so sector must exist before the first
    // call. The position is written after InitNode(), through the node's transform.
    if (parent)
      sector->AttachChildNode(node, parent);
    else
      sector->AttachSiblingNode(node, nullptr);
    node->nodeFlags.isStatic = 1;
    node->InitNode();
    node->transform->position[0] = x, node->transform->position[1] = y, node->transform->position[2] = z;
    node->nodeFlags.visible = node->nodeFlags.enabled = 1;
    return node;
  }

  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_worldrender");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    frInitEntityClassTables(EFENTITYCLASSID_NOOF);
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->visibleNodeList = bmDataArrayCreateWide(world->maxVisibleNodes, 0);
    world->visibleSectorList = bmDataArrayCreateWide(16, 0);
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    sector->sectorFlags.visible = sector->sectorFlags.enabled = 1;
    world->sectors = (CFWorldSector**)bkHeapAlloc(sizeof(CFWorldSector*), "File", 0, 0x2001);
    world->sectors[0] = sector;
    world->noofSectors = 1;
    world->worldSector = world->currentSector = sector;
    // All rooms stay at the origin; the row exists only in the z of the portals and of the nodes
    // placed under each room.
    for (int r = 0; r < kRooms; ++r) rooms.push_back(Place(new ("File", 0, 0x1001) CFWorldNodeRoom(), nullptr, 0, 0, 0));
    // The doorways alternate from side to side, so the view through them narrows along the row.
    for (int r = 0; r + 1 < kRooms; ++r) {
      // Portal r stands at the far end of room r and is 6 units wide: portal 0 spans x -10 to -4
      // at z 20, portal 1 spans x 4 to 10 at z 40.
      CFWorldNodePortal* p = Place(new ("File", 0, 0x1001) CFWorldNodePortal(), nullptr, (r % 2 ? 7.0f : -7.0f), 0,
                                   kRoomDepth * (float)(r + 1));
      p->plane = EFPLANEID_XY;
      for (int a = 0; a < EFPORTALAREATYPES; ++a) p->uMin[a] = p->vMin[a] = -3.0f, p->uMax[a] = p->vMax[a] = 3.0f;
      p->portalFlags.transparentFromFront = p->portalFlags.transparentFromRear = 1;
      p->portalFlags.canSeePortalsBehind = p->portalFlags.canSeePortalsInFront = 1;
      p->roomInFront = rooms[r];
      p->roomBehind = rooms[r + 1];
      p->UpdateNormal();
      p->UpdateWorldCorners();
      // The count doubles as the next free index. The two end rooms get one portal, the others
      // two, with the one to the previous room first.
      rooms[r]->portal[rooms[r]->noofPortals++] = p;
      rooms[r + 1]->portal[rooms[r + 1]->noofPortals++] = p;
    }
    for (int i = 0; i < kNodes; ++i) {
      const int r = i % kRooms;
      const float x = (float)((i * 7) % 17 - 8);
      const float y = (float)((i * 5) % 9 - 4);
      // Depth runs from 1 to 16 units into the room, clear of the portal planes. Node 100 goes to
      // room 4 at x -5, y 1, z 80 + 1 + 12 = 93.
      const float z = kRoomDepth * (float)r + 1.0f + (float)((i * 3) % 18);
      BenchDrawn* d = Place(new ("File", 0, 0x1001) BenchDrawn(), rooms[r], x, y, z);
      d->boundingRadius = 0.5f;
      for (int k = 0; k < 3; ++k) d->bounds.min[k] = -0.5f, d->bounds.max[k] = 0.5f;
      d->SetPollingFlags(FFLAGBIT(4), FFLAGBIT(4));
    }
    camera = new ("File", 0, 0x100D) CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP);
    CFTransform* t = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    camera->SetTransform(t);
    t->Release(EFREFTYPE_HARD);
    camera->SetupView(nullptr);
    fCurrentCamera = camera;
    world->currentRoom = rooms[0];
  }
  void Frame(bool portals) {
    // Set on every frame because both benchmarks use the same world, whichever runs first.
    world->worldFlags.usingPortalVisibility = portals;
    world->TestVisibility();
    world->PrepForRender();
    world->RenderNodes();
  }
};

Bed& TheBed() {
  // Built on first use and kept until the process ends, so the engine is initialised once even
  // when the library calls a benchmark function several times to settle its iteration count.
  static Bed* bed = new Bed();
  return *bed;
}

void BM_RenderPollThroughPortals(benchmark::State& state) {
  Bed& b = TheBed();
  for (auto _ : state) b.Frame(true);
  // Read after the loop, so this is the entry count of the last frame.
  state.counters["entries"] = b.world->visibleNodeList->noofElements;
}
BENCHMARK(BM_RenderPollThroughPortals)->Unit(benchmark::kMicrosecond);

/// The baseline: the same frame without portals, every node tested against the camera frustum.
void BM_RenderPollEveryNodeAgainstTheFrustum(benchmark::State& state) {
  Bed& b = TheBed();
  for (auto _ : state) b.Frame(false);
  state.counters["entries"] = b.world->visibleNodeList->noofElements;
}
BENCHMARK(BM_RenderPollEveryNodeAgainstTheFrustum)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchratio::RatioReporter reporter({{"BM_RenderPollThroughPortals", "BM_RenderPollEveryNodeAgainstTheFrustum", 1.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
