// Debug graphs: the frame-time, memory and processor graphs drawn by end-scene.
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/renderStats.h"
#include "bDisplay/texture.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"

// Each graph keeps a ring of samples, and Render redraws them as a line strip from oldest to
// newest over a base line and height markers. The frame-time and memory graphs take one sample
// each time they are rendered, while processor graphs only draw what was added through AddSample.
// The enable calls create and delete the graphs in these global slots, and bRenderGraphs draws
// whichever slots are filled.
CBFrameTimeGraph* timeGraph = nullptr;
CBMemoryGraph* memGraph[2] = {nullptr, nullptr};
CBProcessorGraph* processorGraph[8] = {};

namespace {

const unsigned short kGraphNewFlags = BALLOCFLAG_NEW | EBMODULEID_DISPLAY;

void SetVert(_TBPrimVertex& v, float x, float y, int r, int g, int b, int a) {
  v.x = x;
  v.y = y;
  v.z = 0.1f;
  v.rgba[0] = (u8)r;
  v.rgba[1] = (u8)g;
  v.rgba[2] = (u8)b;
  v.rgba[3] = (u8)a;
}

// Timer ticks in one display refresh, the yardstick for the time graphs.
float TicksPerDisplayFrame() { return (float)bTimerFrequency / (float)bGetDisplayFrequency(); }

}  // namespace

CBGraphBase::CBGraphBase(int r, int g, int b, float markerHeightIn) {
  markerHeight = markerHeightIn;
  xGraphPos = yGraphPos = 0.0f;
  nextValueHistory = 0;
  u8* block = (u8*)bkHeapAllocEx(BGRAPH_BLOCK_BYTES, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_USER,
                                   "FrameTimeGraph", 0);
  // The null pointers mark a graph without storage. The object still exists and fills its slot,
  // and the other methods return early when they see them.
  if (!block) {
    bkPrintf("bdEnableFrameTimeGraph: OUT OF MEMORY, graph not enabled\n");
    valueHistory = nullptr;
    verts = nullptr;
    markers = nullptr;
    return;
  }
  // Zeroed memory gives a flat history and no markers, and leaves the height-marker vertices as
  // zero-length lines when markerHeight is 0.
  memset(block, 0, BGRAPH_BLOCK_BYTES);
  // One block holds the samples, then the vertices, then four marker bytes per sample.
  // valueHistory is its start, which is why the destructor frees that pointer alone.
  valueHistory = (float*)block;
  verts = (_TBPrimVertex*)(block + BGRAPH_SAMPLES * sizeof(float));
  markers = block + BGRAPH_SAMPLES * sizeof(float) + BGRAPH_VERTS * sizeof(_TBPrimVertex);
  for (int i = 0; i < BGRAPH_SAMPLES; ++i) SetVert(verts[i], 0.0f, 0.0f, r, g, b, 127);
  // Vertices 320 and 321 are the base line, 322 to 329 the four height markers, and 330 and 331
  // are scratch for sample markers. BGRAPH_SAMPLES must not exceed 320, or samples would overwrite
  // them.
  SetVert(verts[320], 0.0f, 0.0f, 255, 255, 0, 127);
  SetVert(verts[321], 0.0f, 0.0f, 255, 255, 0, 127);
  if (markerHeight != 0.0f) {
    for (int j = 0; j < 4; ++j) {
      SetVert(verts[322 + j * 2], 0.0f, 0.0f, 128, 128, 128, 127);
      SetVert(verts[323 + j * 2], 0.0f, 0.0f, 150, 150, 150, 127);
    }
  }
  PrepPositions();
}

CBGraphBase::~CBGraphBase() { bkHeapFree(valueHistory); }

void CBGraphBase::PrepPositions() {
  if (!verts) return;
  for (int i = 0; i < BGRAPH_SAMPLES; ++i) {
    verts[i].x = xGraphPos + (float)i;
    verts[i].y = yGraphPos;
    verts[i].z = 0.1f;
  }
  verts[320].x = xGraphPos;
  verts[321].x = xGraphPos + 320.0f;
  verts[320].y = verts[321].y = yGraphPos - 1.0f;
  if (markerHeight != 0.0f) {
    for (int j = 1; j <= 4; ++j) {
      _TBPrimVertex* m = &verts[322 + (j - 1) * 2];
      m[0].x = xGraphPos - 5.0f;
      m[1].x = xGraphPos + 325.0f;
      m[0].y = m[1].y = yGraphPos + (float)j * markerHeight;
    }
  }
}

void CBGraphBase::SetGraphPosition(float offsetX, float offsetY) {
  // Places the graph 60 units in from the negative corner: at 640 by 480 with no offset, the
  // origin is -260, -180.
  xGraphPos = (float)(-(bDisplayInfo.xRes / 2) + 60) + offsetX;
  yGraphPos = (float)(-(bDisplayInfo.yRes / 2) + 60) + offsetY;
  PrepPositions();
}

void CBGraphBase::AddSample(float val) {
  if (!valueHistory) return;
  valueHistory[nextValueHistory] = val;
  nextValueHistory = (nextValueHistory + 1) % BGRAPH_SAMPLES;
  // Clears the mark left in the slot that the next sample will fill. A mark set there afterwards
  // stays with that sample until the ring comes round again.
  markers[nextValueHistory * 4] = 0;
}

void CBGraphBase::Render() {
  if (!valueHistory) return;
  const unsigned int mode = bViewInfo.projectionMode;
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetIdentityObjectMatrix();
  // Each state has its own stack, so the three pops below may come in any order, but each push
  // needs one.
  bdPushRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdPushRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetTexture(0, nullptr);
  bdDrawPrimitive(BDPRIMTYPE_LINELIST, &verts[320], 10);
  for (int i = 0; i < BGRAPH_SAMPLES; ++i) {
    // nextValueHistory is the oldest slot, so starting there puts the oldest sample at the left
    // and the newest at the right.
    const int slot = (nextValueHistory + i) % BGRAPH_SAMPLES;
    float sample = valueHistory[slot];
    // Small positive samples are raised to 1 so that they stand out from zero.
    if (sample > 0.0f && sample < 1.0f) sample = 1.0f;
    verts[i].y = yGraphPos + sample;
    const u8* marker = &markers[slot * 4];
    if (marker[0]) {
      // The same two vertices are refilled for each mark, so bdDrawPrimitive must be finished with
      // them when it returns.
      SetVert(verts[330], xGraphPos + (float)i, yGraphPos, marker[1], marker[2], marker[3], 127);
      SetVert(verts[331], xGraphPos + (float)i, yGraphPos + 160.0f, marker[1], marker[2], marker[3], 127);
      bdDrawPrimitive(BDPRIMTYPE_LINELIST, &verts[330], 2);
    }
  }
  bdDrawPrimitive(BDPRIMTYPE_LINESTRIP, verts, BGRAPH_SAMPLES);
  bdPopRenderState(BDRENDERSTATE_ZTEST);
  bdPopRenderState(BDRENDERSTATE_ZWRITE);
  bdPopRenderState(BDRENDERSTATE_LIGHTING);
  bdSetProjectionMode(mode, 0);
}

// A frame lasting one display refresh gives a sample of 40 and touches the first height marker;
// two refreshes give 80, the second.
CBFrameTimeGraph::CBFrameTimeGraph() : CBGraphBase(255, 0, 0, 40.0f) { frameTimeDiv = TicksPerDisplayFrame() / 40.0f; }
CBFrameTimeGraph::~CBFrameTimeGraph() {}
void CBFrameTimeGraph::Render() {
  if (!valueHistory) return;
  AddSample(bLastFrameDuration / frameTimeDiv);
  CBGraphBase::Render();
}

CBMemoryGraph::CBMemoryGraph(EBMemoryGraphType type, int markerKb, int baselineKb)
    : CBGraphBase(type == EBMEMORYGRAPHTYPE_CORVID ? 0 : 40, type == EBMEMORYGRAPHTYPE_CORVID ? 0 : 180,
                  type == EBMEMORYGRAPHTYPE_CORVID ? 255 : 0, 40.0f) {
  graphType = type;
  // A marker of no bytes would scale every sample to infinity.
  scaleFactor = markerKb > 0 ? 40.0f / ((float)markerKb * 1024.0f) : 0.0f;
  // Only memory above the baseline is plotted. With markerKb 1024 and baselineKb 2048, 4 MB free
  // is 2 MB above the baseline and gives a sample of 80, the second marker.
  baselineBytes = baselineKb * 1024;
}
CBMemoryGraph::~CBMemoryGraph() {}
void CBMemoryGraph::Render() {
  if (!valueHistory) return;
  const int freeBytes = graphType == EBMEMORYGRAPHTYPE_CORVID ? bkHeapFreeSpace(nullptr) : bkGetSystemFreeMemory();
  int above = freeBytes - baselineBytes;
  if (above < 0) above = 0;
  AddSample((float)above * scaleFactor);
  CBGraphBase::Render();
}

CBProcessorGraph::CBProcessorGraph(int idIn) : CBGraphBase(255, 0, 0, 10.0f) {
  id = idIn;
  frameTimeDiv = TicksPerDisplayFrame() / 50.0f;
}
CBProcessorGraph::~CBProcessorGraph() {}
void CBProcessorGraph::Render() { CBGraphBase::Render(); }

// Forgets the pointers without deleting anything, so it must run before any graph is enabled.
void bInitGraphs() {
  timeGraph = nullptr;
  memGraph[0] = memGraph[1] = nullptr;
  for (CBProcessorGraph*& g : processorGraph) g = nullptr;
}

void bShutdownGraphs() {
  bdEnableFrameTimeGraph(0);
  bdEnableMemoryGraph(0, EBMEMORYGRAPHTYPE_CORVID, 0, 0);
  bdEnableMemoryGraph(0, EBMEMORYGRAPHTYPE_SYSTEM, 0, 0);
  for (int id = 0; id < 8; ++id) bdEnableProcessorGraph(0, id);
}

void bdEnableFrameTimeGraph(int enable) {
  // Asking for the state the graph is already in does nothing.
  if ((enable != 0) == (timeGraph != nullptr)) return;
  if (enable) {
    timeGraph = new ("File", 0, kGraphNewFlags) CBFrameTimeGraph();
    if (timeGraph) timeGraph->SetGraphPosition(0.0f, 0.0f);
  } else {
    delete (CBGraphBase*)timeGraph;
    timeGraph = nullptr;
  }
}

void bdEnableMemoryGraph(int enable, EBMemoryGraphType graphType, int markerKb, int baselineKb) {
  // The unsigned cast also rejects negative types, which keeps the index within memGraph.
  if ((unsigned)graphType > EBMEMORYGRAPHTYPE_SYSTEM) return;
  CBMemoryGraph*& slot = memGraph[graphType];
  // Enabling an existing graph does not apply new markerKb or baselineKb values; it has to be
  // disabled first.
  if ((enable != 0) == (slot != nullptr)) return;
  if (enable) {
    slot = new ("File", 0, kGraphNewFlags) CBMemoryGraph(graphType, markerKb, baselineKb);
    if (slot) slot->SetGraphPosition(0.0f, 0.0f);
  } else {
    delete (CBGraphBase*)slot;
    slot = nullptr;
  }
}

void bdEnableProcessorGraph(int enable, int id) {
  if (id < 0 || id >= 8) return;
  CBProcessorGraph*& slot = processorGraph[id];
  if ((enable != 0) == (slot != nullptr)) return;
  if (enable) {
    slot = new ("File", 0, kGraphNewFlags) CBProcessorGraph(id);
    // Processor graphs are stacked 50 units apart, so id 3 sits 150 above id 0.
    if (slot) slot->SetGraphPosition(0.0f, 50.0f * (float)id);
  } else {
    delete (CBGraphBase*)slot;
    slot = nullptr;
  }
}

// The frame-time graph, both memory graphs and processor graph 0 share one position, so later ones
// are drawn over earlier ones.
void bRenderGraphs() {
  if (timeGraph) timeGraph->Render();
  for (CBMemoryGraph* g : memGraph)
    if (g) g->Render();
  for (CBProcessorGraph* g : processorGraph)
    if (g) g->Render();
}
