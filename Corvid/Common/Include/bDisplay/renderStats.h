// Render statistics and debug graphs. Statistics are 71 counters, one per kind of rendering work,
// kept per frame and summed per second, each with a display name and switch; the flip completes and
// resets them. Debug graphs are line graphs drawn over the frame by end-scene: the frame time, two
// memory graphs and up to eight processor graphs, each its last 320 samples against four marker
// lines. Nothing in the library feeds the counters or enables a graph: they stay zero and hidden
// unless a caller does.
#pragma once
#include "bDisplay/primitive.h"
#include "bKernel/bTypes.h"

enum EBRenderStatType {
  EBRENDERSTAT_POLY_TOTAL = 0,
  EBRENDERSTAT_TEXTURE_TOTAL = 1,
  EBRENDERSTAT_POLY_DEFAULT = 2,
  EBRENDERSTAT_POLY_SKINNED = 3,
  EBRENDERSTAT_POLY_ASYNC = 4,
  EBRENDERSTAT_POLY_DRAWPRIM = 5,
  EBRENDERSTAT_TEXTURE_DEFAULT = 6,
  EBRENDERSTAT_TEXTURE_ASYNC = 7,
  EBRENDERSTAT_ACTOR_TOTAL = 32,
  EBRENDERSTAT_ACTOR_DEFAULT = 33,
  EBRENDERSTAT_ACTOR_SKINNED = 34,
  EBRENDERSTAT_ACTOR_ASYNC = 35,
  EBRENDERSTAT_ACTOR_SKINNED_VERTS = 41,
  EBRENDERSTAT_ACTOR_MESH_VERTS = 42,
  EBRENDERSTAT_ACTOR_ASYNC_VERTS = 43,
  EBRENDERSTAT_ACTOR_VERTS = 45,
  EBRENDERSTAT_SET_VERTS = 70,
  EBRENDERSTAT_GENERAL_FIRST = 0,
  EBRENDERSTAT_GENERAL_LAST = 24,
  EBRENDERSTAT_MATHS_FIRST = 25,
  EBRENDERSTAT_MATHS_LAST = 31,
  EBRENDERSTAT_ACTOR_FIRST = 32,
  EBRENDERSTAT_ACTOR_LAST = 50,
  EBRENDERSTAT_FE_FIRST = 51,
  EBRENDERSTAT_FE_LAST = 59,
  EBRENDERSTAT_PHYSICS_FIRST = 60,
  EBRENDERSTAT_PHYSICS_LAST = 69,
  EBRENDERSTAT_NUM = 71,
};

extern u32 bRenderStatCurr[EBRENDERSTAT_NUM];    // counted during the current frame
extern u32 bRenderStat[EBRENDERSTAT_NUM];        // the last complete frame
extern u32 bRenderStatTotal[EBRENDERSTAT_NUM];   // summed over the current second
extern u32 bRenderStatSec[EBRENDERSTAT_NUM];     // the sums of the last complete second
/// 5 at each second in which the counter was non-zero, then one less each second it was zero.
extern int bRenderStatNonZeroRecently[EBRENDERSTAT_NUM];
extern unsigned long long bRenderStatTime;       // timer ticks towards the next second
extern const char* const bRenderStatNames[EBRENDERSTAT_NUM];
extern int bRenderStatEnable[EBRENDERSTAT_NUM + 1];

/// Zeroes the five arrays and the time (display initialisation).
void bdClearRenderStats();
/// Completes the frame's totals and copies them out; then bdResetRenderStats with the last frame's
/// duration. Both called by every flip.
void bdUpdateRenderStats();
void bdResetRenderStats(unsigned long long delta);

// --- Debug graphs ------------------------------------------------------------------------------------------

#define BGRAPH_SAMPLES 320
#define BGRAPH_VERTS 332
#define BGRAPH_BLOCK_BYTES 14512

enum EBMemoryGraphType {
  EBMEMORYGRAPHTYPE_CORVID = 0,
  EBMEMORYGRAPHTYPE_SYSTEM = 1,
};

class CBGraphBase {
 public:
  float* valueHistory;   // the samples, a ring; NULL when the block could not be had
  int nextValueHistory;  // the slot of the next sample
  _TBPrimVertex* verts;  // 0..319 the graph, 320/321 the base line, 322..329 the markers, 330/331 one sample's
  unsigned char* markers;  // per slot: a flag, then red, green, blue of a vertical marker line
  float markerHeight;    // spacing of the four marker lines, 0 = none
  float xGraphPos, yGraphPos;  // origin in the orthographic 2D coordinates

  CBGraphBase(int r, int g, int b, float markerHeightIn);
  virtual ~CBGraphBase() = 0;
  virtual void Render();
  /// Stores a sample and clears the marker flag of the slot after it.
  void AddSample(float val);
  /// Places the origin 60 pixels in from the display's bottom-left corner, moved by the offsets.
  void SetGraphPosition(float offsetX, float offsetY);
  void PrepPositions();
};

class CBFrameTimeGraph : public CBGraphBase {
 public:
  float frameTimeDiv;  // timer ticks per pixel: 40 pixels per display frame
  CBFrameTimeGraph();
  ~CBFrameTimeGraph() override;
  void Render() override;
};

class CBMemoryGraph : public CBGraphBase {
 public:
  float scaleFactor;  // pixels per byte: 40 per marker
  EBMemoryGraphType graphType;
  int baselineBytes;
  CBMemoryGraph(EBMemoryGraphType type, int markerKb, int baselineKb);
  ~CBMemoryGraph() override;
  void Render() override;
};

class CBProcessorGraph : public CBGraphBase {
 public:
  int id;
  float frameTimeDiv;  // timer ticks per pixel: 50 pixels per display frame
  explicit CBProcessorGraph(int idIn);
  ~CBProcessorGraph() override;
  void Render() override;
};

extern CBFrameTimeGraph* timeGraph;
extern CBMemoryGraph* memGraph[2];
extern CBProcessorGraph* processorGraph[8];

/// All instances NULL (display initialisation); bShutdownGraphs disables every graph.
void bInitGraphs();
void bShutdownGraphs();
/// Each creates or destroys its graph when the request differs from whether it exists.
void bdEnableFrameTimeGraph(int enable);
void bdEnableMemoryGraph(int enable, EBMemoryGraphType graphType, int markerKb, int baselineKb);
void bdEnableProcessorGraph(int enable, int id);
/// Draws every graph that exists; called by end-scene.
void bRenderGraphs();
