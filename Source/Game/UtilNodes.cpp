// Services over world-node hierarchies and the frame-rate lock (see UtilNodes.h).
#include "UtilNodes.h"

#include <string.h>

#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"

// Node trees from world scripts are never nested this deep; a damaged ring cannot recurse without end.
static const int kMaxDepth = 64;

static void SetVelocity(CFWorldNode* node, const float* velocity, int depth) {
  // movingTransform is touched only when the flag says that the transform moves. Other nodes are
  // passed over, but their children are still visited.
  if (node->transform && node->transform->flags.moving)
    memcpy(node->movingTransform->velocityPer60th, velocity, sizeof(TBVector));
  if (depth >= kMaxDepth || !node->children) return;
  CFWorldNode* child = node->children;
  // Children form a ring: the walk stops at the first child again or at a null link.
  do {
    SetVelocity(child, velocity, depth + 1);
    child = child->next;
  } while (child && child != node->children);
}

void UtilSetNodeVelocityRecursive(CFWorldNode* node, const float* velocity) {
  if (node && velocity) SetVelocity(node, velocity, 0);
}

void SetVisibleNodeAndPollFlags(CFWorldNode* node, int visible) {
  if (!node) return;
  node->ShowNode(visible);
  node->EnableNode(visible);
  const unsigned int on = visible ? 1u : 0u;
  node->pollFlags.update = on;
  node->pollFlags.renderForeground = on;
  node->pollFlags.visibleThisFrame = on;
  if (CFWorldSector* sector = node->sector) {
    // Type 0 is the highest bit, so type 3 sets 0x10000000. The range test keeps the shift from
    // using a type that is not a real one.
    if (node->type >= 0 && node->type < EFWORLDNODETYPE_NOOF) sector->dirtyNodePolls |= 0x80000000u >> node->type;
    if (sector->world) sector->world->dirtySectorPolls = 1;
  }
}

// The root has depth 0, and nodes down to depth kMaxDepth are still changed; their children are
// not visited.
static void SetVisible(CFWorldNode* node, int visible, int depth) {
  SetVisibleNodeAndPollFlags(node, visible);
  if (depth >= kMaxDepth || !node->children) return;
  CFWorldNode* child = node->children;
  do {
    SetVisible(child, visible, depth + 1);
    child = child->next;
  } while (child && child != node->children);
}

void SetHierarchyVisible(CFWorldNode* node, int visible) {
  if (node) SetVisible(node, visible, 0);
}

// Replaces the whole list of targets by this one, and does nothing while feSystem does not exist.
static void SetOneTarget(float fps) {
  if (!feSystem) return;
  feSystem->noofTargetFPS = 1;
  feSystem->targetFPS[0] = fps;
}

// The names say 30 and 60; the targets are the 50 Hz display's 25 and 50.
void UtilLockFPSTo30() { SetOneTarget(25.0f); }
// Clearing the lock does not empty the list: it sets a single target of 50.
void UtilClearFPSLock() { SetOneTarget(50.0f); }
