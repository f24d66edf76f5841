// The overlay set: the drawing ring of its overlays, their update and their foreground pass (see
// CFWorldNodeOverlaySet.h).
#include "frRuntime/CFWorldNodeOverlaySet.h"

#include <math.h>
#include <string.h>

#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFMode.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

// Shared by every set: zero makes Render_Foreground return at once, while Update goes on running
// the property tasks.
int CFWorldNodeOverlaySet::renderOverlays = 1;
// Put back to FOVERLAY_NOTEXTURE at the start and end of each foreground pass, so a value left by
// one set does not carry into the next.
_TBTexture* CFWorldNodeOverlaySet::lastTexture = FOVERLAY_NOTEXTURE;

/// Nothing left to read where the record needs a value (an empty string is a value).
static bool RecordCut(CFWorldFileParser* parser) { return !parser->fTokenFollows(); }

// The ring does not exist yet: a null rootOverlay means just that, and sorting, adding, updating
// and drawing all return early on it. fAddChildNodes or fReplicateNodeData makes the container its
// first member.
CFWorldNodeOverlaySet::CFWorldNodeOverlaySet()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_OVERLAYSET, EFWORLDNODESUBTYPE_FIRST),
      containerOverlay(EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_OVERLAY),
      overlaySetMode(EFOVERLAYSETMODE_2D),
      rootOverlay(nullptr) {
  foregroundPriority = 80;
  pollFlags.update = 1;
  pollFlags.renderForeground = 1;
  // Off because a 2D set has no bounds to test; ParseNode turns it on once it has worked them out
  // for a 3D mode.
  pollFlags.testVisibility = 0;
  CFTransform* t = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  if (t) {
    containerOverlay.SetTransform(t);
    // Gives up the reference that came with creation; from here the transform lives by the hold
    // the container has on it.
    t->Release(EFREFTYPE_HARD);
  }
  containerOverlay.overlaySet = this;
}

// The loop ends because RemoveOverlay, when given the root, makes the next member the root, or
// null when the last one goes. A ring of container, A and B empties in three calls.
CFWorldNodeOverlaySet::~CFWorldNodeOverlaySet() {
  // Every member leaves the ring now: the overlays below the set are destroyed after it and must not
  // reach back into it.
  while (rootOverlay) RemoveOverlay(rootOverlay);
  containerOverlay.overlaySet = nullptr;
}

// The reads follow the order of the record: size, pivot, clip flag, mode. Each failure goes
// through fFailParse and returns before the bounds are touched.
void CFWorldNodeOverlaySet::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  CFWorldFileParser* parser = world;
  if (RecordCut(parser)) return world->fFailParse("overlay set record cut short");
  CFWorldNodeOverlay& c = containerOverlay;
  c.size[0] = parser->fGetNextFloat();
  c.size[1] = parser->fGetNextFloat();
  c.pivot[0] = parser->fGetNextFloat();
  c.pivot[1] = parser->fGetNextFloat();
  if (RecordCut(parser)) return world->fFailParse("overlay set record cut short");
  c.setClipArea = (char)(parser->fGetNextInt() != 0);
  if (RecordCut(parser)) return world->fFailParse("overlay set record cut short");
  const int mode = parser->fGetNextInt();
  // Checked as an int before the cast, so a bad record leaves overlaySetMode at its earlier value.
  if (mode < EFOVERLAYSETMODE_2D || mode > EFOVERLAYSETMODE_3DALIGNED)
    return world->fFailParse("overlay set mode out of range");
  overlaySetMode = (EFOverlaySetMode)mode;
  if (overlaySetMode == EFOVERLAYSETMODE_2D) return;

  const float w = c.size[0], h = c.size[1], px = c.pivot[0], py = c.pivot[1];
  // Distances from the pivot to the left, right, lower and upper edges. A width of 200 with pivot
  // 0.25 gives 50 and 150, a height of 100 with pivot 0.5 gives 50 and 50, and m becomes 150.
  const float ext[4] = {fabsf(w * px), fabsf((1.0f - px) * w), fabsf((1.0f - py) * h), fabsf(py * h)};
  float m = 0.0f;
  for (float e : ext) m = e > m ? e : m;
  float maxScale = 1.0f;
  // The radius is one number for all directions, so under uneven scaling it takes the largest
  // axis. The box below stays unscaled.
  if (transform) {
    maxScale = transform->scale[0];
    if (transform->scale[1] > maxScale) maxScale = transform->scale[1];
    if (transform->scale[2] > maxScale) maxScale = transform->scale[2];
  }
  // The panel lies in its own xy plane, so the box gets only a sliver of depth. The radius is the
  // half diagonal of a square of half side m: 150 gives about 212.
  if (overlaySetMode == EFOVERLAYSETMODE_3D) {
    bounds.min[0] = -w * px, bounds.max[0] = (1.0f - px) * w;
    bounds.min[1] = (py - 1.0f) * h, bounds.max[1] = py * h;
    bounds.min[2] = -0.001f, bounds.max[2] = 0.001f;
    boundingRadius = sqrtf(2.0f * m * m) * maxScale;
  } else {
    // This mode gets a cube that is the same along each axis, so it favours no plane. Its radius
    // is the cube's half diagonal: 150 gives about 260.
    for (int a = 0; a < 3; ++a) bounds.min[a] = -m, bounds.max[a] = m;
    boundingRadius = sqrtf(3.0f * m * m) * maxScale;
  }
  pollFlags.testVisibility = 1;
}

// All the set's own work is done in pass 0, and its order matters: y is flipped first, because the
// container's position properties are then read from the transform, and the ring is filled before
// it is sorted.
void CFWorldNodeOverlaySet::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  // World scripts place y downwards; overlays measure it upwards.
  if (nextTransform) {
    nextTransform->position[1] = -nextTransform->position[1];
    nextTransform->position[2] = 0.0f;
    // The flipped y is copied, not negated again. If both pointers name the same transform, a
    // second negation would undo the first.
    if (transform && transform != nextTransform) {
      transform->position[1] = nextTransform->position[1];
      transform->position[2] = 0.0f;
    }
  } else if (transform) {
    transform->position[1] = -transform->position[1];
    transform->position[2] = 0.0f;
  }
  // Puts the container below ordinary priorities. It stays at the head in any case, since
  // fSortOverlays moves no member past rootOverlay.
  containerOverlay.renderPriority = -128;
  containerOverlay.crc = crc;
  fAddChildNodes(children);
  fSortOverlays();

  _TFProperty* p = containerOverlay.properties;
  feFreeProperties(p, EFOVERLAYPROPERTY_NOOF);
  fePropertyInit(&p[EFOVERLAYPROPERTY_POS_X], transform ? transform->position[0] : 0.0f, 0);
  fePropertyInit(&p[EFOVERLAYPROPERTY_POS_Y], transform ? transform->position[1] : 0.0f, 0);
  for (int r = EFOVERLAYPROPERTY_ROT_X; r <= EFOVERLAYPROPERTY_ROT_Z; ++r) fePropertyInit(&p[r], 0.0f, 1);
  fePropertyInit(&p[EFOVERLAYPROPERTY_SCALE_X], transform ? transform->scale[0] : 1.0f, 0);
  fePropertyInit(&p[EFOVERLAYPROPERTY_SCALE_Y], transform ? transform->scale[1] : 1.0f, 0);
  for (int c = EFOVERLAYPROPERTY_R; c <= EFOVERLAYPROPERTY_A; ++c) fePropertyInit(&p[c], 1.0f, 0);
  fePropertyInit(&p[EFOVERLAYPROPERTY_TIME], 0.0f, 0);
  // The properties have just been replaced, so what was worked out from them is stale. A marked
  // container also makes its direct children rebuild their matrices in Render_Foreground.
  containerOverlay.dirtyMatrix = containerOverlay.dirtyColour = 2;
}

/// Links o into the ring before root (at its end).
static void LinkBefore(CFWorldNodeOverlay* o, CFWorldNodeOverlay* at) {
  // The old at->prevOverlay is needed by the first three steps, so it is overwritten last. In a
  // ring R, A with at = R, o gets next R and prev A, then A and R are pointed at o, giving R, A,
  // o.
  o->nextOverlay = at;
  o->prevOverlay = at->prevOverlay;
  at->prevOverlay->nextOverlay = o;
  at->prevOverlay = o;
}

// Leaves o as a ring of one that points at itself, so unlinking it again changes nothing.
static void Unlink(CFWorldNodeOverlay* o) {
  o->prevOverlay->nextOverlay = o->nextOverlay;
  o->nextOverlay->prevOverlay = o->prevOverlay;
  o->prevOverlay = o->nextOverlay = o;
}

// Can be called again: the container is set up as head only while there is no ring, and later
// calls append to it. New members go in by tree order, so the caller has to sort afterwards.
void CFWorldNodeOverlaySet::fAddChildNodes(CFWorldNode* root) {
  if (!rootOverlay) {
    rootOverlay = &containerOverlay;
    containerOverlay.prevOverlay = containerOverlay.nextOverlay = &containerOverlay;
    containerOverlay.overlaySet = this;
  }
  containerOverlay.nodeFlags.visible = 1;
  fAddChildNodesRecurse(root);
}

// Siblings must form a closed circle, since the walk ends on coming back to root. A node is linked
// before its children, so parents enter the ring ahead of them.
void CFWorldNodeOverlaySet::fAddChildNodesRecurse(CFWorldNode* root) {
  if (!root) return;
  CFWorldNode* n = root;
  do {
    if (n->type == EFWORLDNODETYPE_OVERLAY) {
      CFWorldNodeOverlay* o = dynamic_cast<CFWorldNodeOverlay*>(n);
      // An overlay that already has a set is passed over, which keeps it in one ring and lets the
      // same tree be walked twice.
      if (o && !o->overlaySet) {
        LinkBefore(o, rootOverlay);
        o->overlaySet = this;
        o->parentOverlay = nullptr;
        CFWorldNode* ancestor = nullptr;
        // Plain nodes in between are skipped: the drawing parent is the nearest overlay above, or
        // the container of the nearest set.
        for (CFWorldNode* a = n->parent; a; a = a->parent) {
          if (a->type == EFWORLDNODETYPE_OVERLAY && dynamic_cast<CFWorldNodeOverlay*>(a)) {
            o->parentOverlay = static_cast<CFWorldNodeOverlay*>(a);
            ancestor = a;
            break;
          }
          if (a->type == EFWORLDNODETYPE_OVERLAYSET && dynamic_cast<CFWorldNodeOverlaySet*>(a)) {
            o->parentOverlay = &static_cast<CFWorldNodeOverlaySet*>(a)->containerOverlay;
            ancestor = a;
            break;
          }
        }
        // With plain nodes in between, the position is made relative to the drawing parent: an
        // overlay at (130, 20) under an ancestor at (100, 50) becomes (30, -30). The POS
        // properties hold the same values and must follow; their flags are kept.
        if (ancestor && ancestor != n->parent && o->transform && ancestor->transform) {
          for (int i = 0; i < 3; ++i) o->transform->position[i] -= ancestor->transform->position[i];
          fePropertyInit(&o->properties[EFOVERLAYPROPERTY_POS_X], o->transform->position[0],
                         o->properties[EFOVERLAYPROPERTY_POS_X].flags);
          fePropertyInit(&o->properties[EFOVERLAYPROPERTY_POS_Y], o->transform->position[1],
                         o->properties[EFOVERLAYPROPERTY_POS_Y].flags);
        }
      }
    }
    // A nested set is not entered, so the overlays below it are left for its own ring.
    if (n->children && n->type != EFWORLDNODETYPE_OVERLAYSET) fAddChildNodesRecurse(n->children);
    n = n->next;
  } while (n != root);
}

// The strict comparison keeps overlays of equal priority in their order. After each move the walk
// restarts from the head, because o has changed places: 5, 3a, 3b becomes 3a, 5, 3b and then 3a,
// 3b, 5.
void CFWorldNodeOverlaySet::fSortOverlays() {
  if (!rootOverlay) return;
  bool moved = true;
  while (moved) {
    moved = false;
    for (CFWorldNodeOverlay* o = rootOverlay->nextOverlay; o != rootOverlay; o = o->nextOverlay) {
      CFWorldNodeOverlay* before = o->prevOverlay;
      if (before != rootOverlay && before->renderPriority > o->renderPriority) {
        // o moves one place backwards: before its predecessor.
        Unlink(o);
        LinkBefore(o, before);
        moved = true;
        break;
      }
    }
  }
}

// Expects a sorted ring and an overlay that is in no ring, as its old links are overwritten
// without a look at its neighbours. It goes behind members of equal priority: adding 20 to 10, 20,
// 30 puts it before 30. With no higher priority present it goes to the end.
void CFWorldNodeOverlaySet::AddOverlay(CFWorldNodeOverlay* o) {
  if (!o || !rootOverlay) return;
  o->parentOverlay = nullptr;
  for (CFWorldNode* a = o->parent; a; a = a->parent) {
    if (a == this) {
      o->parentOverlay = rootOverlay;
      break;
    }
    if (a->type == EFWORLDNODETYPE_OVERLAY && dynamic_cast<CFWorldNodeOverlay*>(a)) {
      o->parentOverlay = static_cast<CFWorldNodeOverlay*>(a);
      break;
    }
  }
  o->overlaySet = this;
  CFWorldNodeOverlay* at = rootOverlay;
  for (CFWorldNodeOverlay* m = rootOverlay->nextOverlay; m != rootOverlay; m = m->nextOverlay)
    if (m->renderPriority > o->renderPriority) {
      at = m;
      break;
    }
  LinkBefore(o, at);
}

void CFWorldNodeOverlaySet::RemoveOverlay(CFWorldNodeOverlay* o) {
  if (!o) return;
  // The new root must be picked before Unlink, which points o at itself.
  if (o == rootOverlay) rootOverlay = o->nextOverlay != o ? o->nextOverlay : nullptr;
  Unlink(o);
  o->parentOverlay = nullptr;
  o->overlaySet = nullptr;
}

// The walk includes the container, whose properties can be animated like those of its members.
// Dirty marks are only set here, when a running task touches the matrix or the colour.
void CFWorldNodeOverlaySet::Update() {
  CFWorldNode::Update();
  if (!rootOverlay) return;
  CFWorldNodeOverlay* o = rootOverlay;
  do {
    o->activeTasks = feUpdateProperties(o->properties, EFOVERLAYPROPERTY_NOOF, CFSystem::deltaTSeconds);
    if (o->activeTasks & FOVERLAY_MATRIXTASKS) o->dirtyMatrix = 2;
    if (o->activeTasks & FOVERLAY_COLOURTASKS) o->dirtyColour = 2;
    o = o->nextOverlay;
  } while (o != rootOverlay);
}

// The 3D modes use the bounds from ParseNode; a 2D set has none and asks its container instead.
bool CFWorldNodeOverlaySet::TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) {
  if (overlaySetMode != EFOVERLAYSETMODE_2D) return CFWorldNodeAdvanced::TestVisibility(frustum, roomView);
  const int visible = containerOverlay.TestVisibility();
  visibilityResult = (unsigned char)(visible != 0);
  const int viewport = sector && sector->world ? sector->world->currViewport : 0;
  // One bit for each viewport, so viewport 2 uses mask 4. Only that bit is changed, and the
  // results for the other viewports stay.
  const unsigned char bit = (unsigned char)(1u << (viewport & 7));
  if (visible)
    viewportVisibility |= bit;
  else
    viewportVisibility &= (unsigned char)~bit;
  return visible != 0;
}

/// The clip rectangle back to the viewport of the current mode's display (the whole screen without one).
static void RestoreViewportClip() {
  // With neither a display context nor feSystem, the clip rectangle stays as it is.
  CFMode* mode = feModeStack ? feModeStack->currentMode : nullptr;
  CFDisplayContext* dc = mode ? mode->displayContext : nullptr;
  if (dc)
    bdSetClipRectangle(dc->viewportX, dc->viewportY, dc->viewportW, dc->viewportH);
  else if (feSystem)
    bdSetClipRectangle(0, 0, feSystem->xRes, feSystem->yRes);
}

// Ring order is drawing order. A child copies its parent's visibleThisFrame, so that value is from
// this pass only if the parent comes earlier in the ring.
void CFWorldNodeOverlaySet::Render_Foreground(TFRoomViewInfo*) {
  if (!rootOverlay || !renderOverlays) return;
  lastTexture = FOVERLAY_NOTEXTURE;
  bdSetProjectionMode(overlaySetMode == EFOVERLAYSETMODE_2D ? 0 : 1, 0);
  TBMatrix identity;
  bmVanillaMatTranslate(identity, 0.0f, 0.0f, 0.0f);
  bdSetObjectMatrix(identity);
  CFWorldNodeOverlay* clipOwner = nullptr;
  bool clipped = false;
  CFWorldNodeOverlay* o = rootOverlay;
  do {
    if (o->nodeFlags.visible) {
      CFWorldNodeOverlay* parentO = o->parentOverlay;
      // In a 2D set the matrix is rebuilt only when the overlay or its direct parent is marked; in
      // the 3D modes it is rebuilt on each pass.
      if (o->dirtyMatrix || (parentO && parentO->dirtyMatrix) || overlaySetMode != EFOVERLAYSETMODE_2D)
        o->RecalculateObjectMatrix();
      o->pollFlags.visibleThisFrame = parentO ? parentO->pollFlags.visibleThisFrame : 1;
      if (o->pollFlags.testVisibility && o->pollFlags.visibleThisFrame)
        o->pollFlags.visibleThisFrame = o->TestVisibility() ? 1 : 0;
      const bool visible = o->pollFlags.visibleThisFrame;
      if (visible) o->RecalculateColour();
      // A clip lasts until the next overlay with the same parent that sets none. With C clipping
      // under P, D below C and then E below P, D is drawn clipped and E restores the viewport
      // first. A clipping overlay with zero alpha neither starts nor ends a clip.
      if (o->setClipArea && visible) {
        if (o->colour.a) {
          o->SetClipArea();
          clipOwner = parentO;
          clipped = true;
        }
      } else if (clipped && parentO == clipOwner) {
        clipOwner = nullptr;
        clipped = false;
        RestoreViewportClip();
      }
      if (visible && o->colour.a) {
        if (o->renderStates && !o->nodeFlags.dontSetRenderStates) frSetRenderStateBlock(o->renderStates);
        o->Render();
      }
    }
    // rootOverlay is read again after each Render, so the loop also ends if the ring has been
    // emptied meanwhile.
    o = o->nextOverlay;
  } while (rootOverlay && o != rootOverlay);
  lastTexture = FOVERLAY_NOTEXTURE;
  // Needed when no later sibling of the clipping overlay came along to end the clip.
  if (clipped) RestoreViewportClip();
  bdSetProjectionMode(1, 0);
}

// The container is embedded in the set and not a child node, so its data is copied by hand, while
// the other members are replicated as children of dest.
void CFWorldNodeOverlaySet::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodeOverlaySet* dest = dynamic_cast<CFWorldNodeOverlaySet*>(destPtr);
  if (!dest) return;
  CFWorldNodeOverlay& dc = dest->containerOverlay;
  if (!dest->rootOverlay) {
    dest->rootOverlay = &dc;
    dc.prevOverlay = dc.nextOverlay = &dc;
    dc.overlaySet = dest;
  }
  dc.nodeFlags.visible = 1;
  dc.renderPriority = -128;
  dc.crc = dest->crc;
  for (int i = 0; i < EFOVERLAYPROPERTY_NOOF; ++i)
    fePropertyInit(&dc.properties[i], containerOverlay.properties[i].value, containerOverlay.properties[i].flags);
  if (rootOverlay) {
    CFWorldNodeOverlay* m = rootOverlay->nextOverlay;
    while (m != rootOverlay) {
      // Taken before the copy is made, so the walk does not depend on m's links afterwards.
      CFWorldNodeOverlay* following = m->nextOverlay;
      CFWorldNode* copy = m->ReplicateNode(dest, dest->sector, EFWORLDNODEATTACH_CHILD, "CopyOf", 0, 0);
      CFWorldNodeOverlay* oc = dynamic_cast<CFWorldNodeOverlay*>(copy);
      if (oc) {
        // The copy may already have joined a ring. It has to leave it first, since AddOverlay
        // would overwrite its links and leave the old neighbours pointing at it.
        if (oc->overlaySet) oc->overlaySet->RemoveOverlay(oc);
        dest->AddOverlay(oc);
      }
      m = following;
    }
  }
  dest->overlaySetMode = overlaySetMode;
  memcpy(dc.size, containerOverlay.size, sizeof dc.size);
  memcpy(dc.pivot, containerOverlay.pivot, sizeof dc.pivot);
  dc.setClipArea = containerOverlay.setClipArea;
  dc.dirtyMatrix = dc.dirtyColour = 2;
}
