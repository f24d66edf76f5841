// Render statistics: the per-frame counters, their per-second sums and the names and switches.
#include "bDisplay/renderStats.h"

#include <string.h>

#include "bKernel/timer.h"

// Code elsewhere counts into bRenderStatCurr during a frame; bdUpdateRenderStats derives the
// totals, publishes the frame and adds it to a running sum, and bdResetRenderStats then empties
// the counters and closes the sum about once a second. Update must therefore run before reset in
// each frame, or the frame's counts are lost. The arrays share one index, the EBRENDERSTAT value.
u32 bRenderStatCurr[EBRENDERSTAT_NUM];
// The last published frame, which stays steady while bRenderStatCurr is being counted up again.
u32 bRenderStat[EBRENDERSTAT_NUM];
u32 bRenderStatTotal[EBRENDERSTAT_NUM];
// Sums of the last closed window; they change only when the next one closes.
u32 bRenderStatSec[EBRENDERSTAT_NUM];
// Windows left in which a counter still passes as recently active, from 5 down to 0.
int bRenderStatNonZeroRecently[EBRENDERSTAT_NUM];
unsigned long long bRenderStatTime = 0;

// Names are matched by position, so a new counter needs its name at the same place. A name left
// out in the middle shifts all later ones, and the last entry becomes null.
const char* const bRenderStatNames[EBRENDERSTAT_NUM] = {
    "Total triangles", "Total textures (size)", "Default triangles", "Skinned triangles", "Async triangles",
    "Draw primitive triangles", "Default textures (size)", "Async textures (size)", "Projection mode changes",
    "Render state changes", "Non-redundant changes", "Texture wrap mode changes", "Render pipeline matrix updates",
    "(GameCube) VM page misses", "CRCs generated", "Specular mode enables", "Specular actors rendered",
    "Mallocs and news", "Test BB Visibility", "Test Sphere Visibility", "Screen To World",
    "Number of texture changes", "Number of texture uploads", "DrawPrim calls", "DrawPrim verts",
    "Quaternion to matrix", "Identity quaternion to matrix", "Matrix to quaternion", "Identity matrix to quaternion",
    "Matrix multiply", "Trivial matrix multiply", "Matrix decompose", "Total number of actors",
    "Default (mesh, non async) actors", "Skinned actors", "Async (PS2) / Disp List (GC)", "Patch actors",
    "Hierarchical mesh actors", "Hierarchical mesh nodes", "Number of actor texture changes",
    "Number of actor texture uploads", "Actor Skinned Verts processed", "Actor Mesh Verts processed",
    "Actor Async Verts processed", "Actor Patch Verts processed", "Actor Verts processed", "Actor Batches processed",
    "Actor Patches processed", "Actor DrawPrim calls", "Actor Render state changes", "Actor Non-redundant changes",
    "Node PreUpdate calls", "Node Update calls", "Node PostUpdate calls", "Node EndUpdate calls",
    "Node TestVisibility calls", "Nodes that were visible", "Nodes that were rendered", "Portal checks done",
    "Vantor FindNode calls", "Triangle collision tests made", "Triangle collision hits made", "Simulation Substeps",
    "Simulation Bounds tests", "Simulation Static Coll tests", "Simulation Moving Coll tests",
    "Simulation Collisions", "Simulation Ray tests", "Simulation Swept Volume tests", "Simulation User Callbacks",
    "Number of set verts",
};

// Counters 0 to 53 are shown, 54 to 70 (and the spare entry) are not.
int bRenderStatEnable[EBRENDERSTAT_NUM + 1] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

void bdClearRenderStats() {
  memset(bRenderStatCurr, 0, sizeof bRenderStatCurr);
  memset(bRenderStat, 0, sizeof bRenderStat);
  memset(bRenderStatTotal, 0, sizeof bRenderStatTotal);
  memset(bRenderStatSec, 0, sizeof bRenderStatSec);
  memset(bRenderStatNonZeroRecently, 0, sizeof bRenderStatNonZeroRecently);
  bRenderStatTime = 0;
}

void bdUpdateRenderStats() {
  u32* c = bRenderStatCurr;
  // The totals are assigned, not added to, and must be formed before the loop below so that the
  // copies and sums include them.
  c[EBRENDERSTAT_POLY_TOTAL] = c[EBRENDERSTAT_POLY_DEFAULT] + c[EBRENDERSTAT_POLY_SKINNED] +
                               c[EBRENDERSTAT_POLY_ASYNC] + c[EBRENDERSTAT_POLY_DRAWPRIM];
  c[EBRENDERSTAT_TEXTURE_TOTAL] = c[EBRENDERSTAT_TEXTURE_DEFAULT] + c[EBRENDERSTAT_TEXTURE_ASYNC];
  c[EBRENDERSTAT_ACTOR_TOTAL] = c[EBRENDERSTAT_ACTOR_DEFAULT] + c[EBRENDERSTAT_ACTOR_SKINNED] +
                                c[EBRENDERSTAT_ACTOR_ASYNC];
  c[EBRENDERSTAT_ACTOR_VERTS] = c[EBRENDERSTAT_ACTOR_SKINNED_VERTS] + c[EBRENDERSTAT_ACTOR_MESH_VERTS] +
                                c[EBRENDERSTAT_ACTOR_ASYNC_VERTS];
  for (int i = 0; i < EBRENDERSTAT_NUM; ++i) {
    bRenderStat[i] = c[i];
    // Each call adds the frame once more, so two updates without a reset between them count it
    // twice in the window.
    bRenderStatTotal[i] += c[i];
  }
}

// delta is the time to add, in timer units, the same unit that bkMillisecondsToTimer returns.
void bdResetRenderStats(unsigned long long delta) {
  memset(bRenderStatCurr, 0, sizeof bRenderStatCurr);
  bRenderStatTime += delta;
  // The window closes only once it exceeds 1000 ms. With frames of 30 ms, 33 frames give 990 and
  // stay open; the 34th gives 1020 and closes it. The sums then cover all 34 frames and the extra
  // 20 ms is not carried over.
  if (bRenderStatTime <= bkMillisecondsToTimer(1000.0f)) return;
  bRenderStatTime = 0;
  for (int i = 0; i < EBRENDERSTAT_NUM; ++i) {
    bRenderStatSec[i] = bRenderStatTotal[i];
    bRenderStatTotal[i] = 0;
    // Any activity restarts the countdown at 5, so a counter that falls silent reaches 0 after
    // five empty windows.
    if (bRenderStatSec[i])
      bRenderStatNonZeroRecently[i] = 5;
    else if (bRenderStatNonZeroRecently[i] > 0)
      --bRenderStatNonZeroRecently[i];
  }
}
