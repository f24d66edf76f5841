// Stand-in of the body controllers' creation and deletion (see bodyControllerStandIns.h).
#include "bCollision/bodyControllerStandIns.h"

#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/maths.h"

namespace {
constexpr unsigned short kHeapFlags = 0x2009;
}

// Fills the caller's graph, or a heap one if graph is null. The keys are referenced, not copied,
// so data must outlive the graph.
_TBControlGraph* bcControlGraphCreate(_TBControlGraph* graph, int noofValues, const _TBControlGraphKey* data,
                                      float scale) {
  if (!graph) {
    graph = static_cast<_TBControlGraph*>(bkHeapAlloc(sizeof(_TBControlGraph), "File", 0, kHeapFlags));
    if (!graph) return nullptr;
  }
  graph->scale = scale;
  graph->flags = 0;
  graph->noofValues = noofValues;
  graph->keys = data;
  graph->xmin = graph->xmax = graph->ymin = graph->ymax = 0;
  if (noofValues > 0 && data) {
    // Takes the range from the first and last key, which is right only for keys in ascending
    // order.
    graph->xmin = data[0].key;
    graph->xmax = data[noofValues - 1].key;
    float lo = data[0].value, hi = data[0].value;
    for (int i = 1; i < noofValues; i++) {
      if (data[i].value < lo) lo = data[i].value;
      if (data[i].value > hi) hi = data[i].value;
    }
    // Only the values are scaled: 2 to 5 with scale 10 gives 20 to 50.
    graph->ymin = lo * scale;
    graph->ymax = hi * scale;
  }
  return graph;
}

void bcControlGraphDelete(_TBControlGraph* graph) {
  if (graph) bkHeapFree(graph);
}

_TBBodyController* bcControllerCreate(_TBBodyController* controller, EBBodyControllerType type, const void* data,
                                      int flags, void* userContext) {
  bool allocated = false;
  if (!controller) {
    controller = static_cast<_TBBodyController*>(bkHeapAlloc(sizeof(_TBBodyController), "File", 0, kHeapFlags));
    if (!controller) return nullptr;
    allocated = true;
  }
  // Wipes a caller's controller too, so the allocated mark is kept in a local and stored
  // afterwards.
  memset(controller, 0, sizeof(*controller));
  controller->type = type;
  controller->flags = flags;
  controller->context = userContext;
  controller->position[3] = 1.0f;
  memcpy(controller->orientation, bIdentityQuaternion, sizeof(TBQuaternion));
  // Copies the full size whatever the type, so data must point to that many readable bytes.
  if (data) memcpy(&controller->data, data, sizeof(controller->data));
  controller->allocated = allocated;
  return controller;
}

void bcControllerDelete(_TBBodyController* controller) {
  if (!controller) return;
  // Detaches first, while the controller's memory and fields are still valid.
  if (controller->body) bcControllerDetach(controller);
  if ((controller->flags & BCONTROLLERFLAG_OWNSGRAPHS) && controller->type == EBBODYCONTROLLER_GEARBOX) {
    bcControlGraphDelete(controller->data.gearbox.torqueGraph);
    controller->data.gearbox.torqueGraph = nullptr;
  }
  // Only memory from bcControllerCreate's own allocation is freed; a caller's controller stays
  // with the caller.
  if (controller->allocated) bkHeapFree(controller);
}
