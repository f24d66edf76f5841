// The screen overlay base: placement, colour, tweens, culling and clipping (see CFWorldNodeOverlay.h).
#include "frRuntime/CFWorldNodeOverlay.h"

#include <math.h>
#include <string.h>

#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/Runtime.h"

// The rotation properties hold degrees while the quaternion routine is given radians: 90 becomes
// about 1.5708.
static const float kDegToRad = 3.14159265358979f / 180.0f;

/// Nothing left to read where the record needs a value (an empty string is a value).
static bool RecordCut(CFWorldFileParser* parser) { return !parser->fTokenFollows(); }

CFWorldNodeOverlay::CFWorldNodeOverlay(EFWorldNodeType nodeType, EFWorldNodeSubType nodeSubType)
    : CFWorldNode(nodeType, nodeSubType) {
  pollFlags.allFlags = 0;
  bmVanillaMatTranslate(objectMatrix, 0.0f, 0.0f, 0.0f);
  size[0] = size[1] = 0.0f;
  pivot[0] = pivot[1] = 0.0f;
  // The sibling list is a ring, and an overlay on its own is linked to itself.
  prevOverlay = nextOverlay = this;
  parentOverlay = nullptr;
  overlaySet = nullptr;
  renderPriority = 80;
  // The matrix and colour marks count down. 2 asks for a rebuild from the properties; 1 means
  // rebuilt, but still visible to children as a change; 0 means settled.
  dirtyMatrix = 2;
  dirtyColour = 2;
  dirtySize = 1;
  dirtyMatrix2 = 1;
  offScreen = 0;
  setClipArea = 0;
  addWhileReplicating = 1;
  // 127 stands for a factor of 1.0, not 255, which leaves room for colours up to about twice as
  // bright.
  colour.r = colour.g = colour.b = colour.a = 127;
  activeTasks = 0;
  feInitProperties(properties, EFOVERLAYPROPERTY_NOOF);
}

CFWorldNodeOverlay::~CFWorldNodeOverlay() {
  // The set is told first, while the overlay is still whole, so that it keeps no pointer to a
  // destroyed node.
  if (overlaySet) overlaySet->RemoveOverlay(this);
  feFreeProperties(properties, EFOVERLAYPROPERTY_NOOF);
}

void CFWorldNodeOverlay::InitPropertiesFromTransform() {
  const float x = transform ? transform->position[0] : 0.0f;
  const float y = transform ? transform->position[1] : 0.0f;
  const float sx = transform ? transform->scale[0] : 1.0f;
  const float sy = transform ? transform->scale[1] : 1.0f;
  feFreeProperties(properties, EFOVERLAYPROPERTY_NOOF);
  fePropertyInit(&properties[EFOVERLAYPROPERTY_POS_X], x, 0);
  fePropertyInit(&properties[EFOVERLAYPROPERTY_POS_Y], y, 0);
  for (int r = EFOVERLAYPROPERTY_ROT_X; r <= EFOVERLAYPROPERTY_ROT_Z; ++r) fePropertyInit(&properties[r], 0.0f, 1);
  fePropertyInit(&properties[EFOVERLAYPROPERTY_SCALE_X], sx, 0);
  fePropertyInit(&properties[EFOVERLAYPROPERTY_SCALE_Y], sy, 0);
  // A colour factor of 1.0 with the compose flag makes the overlay take on its parent's colour
  // unchanged.
  for (int c = EFOVERLAYPROPERTY_R; c <= EFOVERLAYPROPERTY_A; ++c)
    fePropertyInit(&properties[c], 1.0f, FPROPERTY_COMPOSE);
  fePropertyInit(&properties[EFOVERLAYPROPERTY_TIME], 0.0f, FPROPERTY_COMPOSE | FPROPERTY_COMPOSEADD);
}

void CFWorldNodeOverlay::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  CFWorldFileParser* parser = world;
  if (RecordCut(parser)) return world->fFailParse("overlay record cut short");
  // Both numbers are in the record even if no priority is given, so both have to be read to stay
  // in step. Without one, renderPriority keeps its earlier value, which is 80 after construction.
  const int priorityPresent = parser->fGetNextInt();
  const int priority = parser->fGetNextInt();
  if (priorityPresent) {
    // renderPriority is a signed char: without this check 200 would turn into -56.
    if (priority < -128 || priority > 127) return world->fFailParse("overlay priority out of range");
    renderPriority = (signed char)priority;
  }

  // Only a render-state block class is kept as the node's render states.
  CFEntityClass* states = parser->fGetNextEntityClass(1);
  // The previous block is released before the pointer is replaced. A new class of the wrong kind
  // is released too, so its reference is not leaked.
  if (renderStates) renderStates->Release();
  renderStates = nullptr;
  if (states) {
    renderStates = dynamic_cast<CECBaseRenderStateBlock*>(states);
    if (!renderStates) {
      bkPrintf("CFWorldNodeOverlay::ParseNode: *** WARNING node 0x%08x: entity class '%s' is no render-state block;"
               " dropped\n",
               crc, states->classIdent);
      states->Release();
    }
  }
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;

  // Needs the transform that the base class has just read, so it cannot move ahead of that call.
  InitPropertiesFromTransform();
  if (RecordCut(parser)) return world->fFailParse("overlay record cut short");
  size[0] = parser->fGetNextFloat();
  size[1] = parser->fGetNextFloat();
  pivot[0] = parser->fGetNextFloat();
  pivot[1] = parser->fGetNextFloat();
  if (RecordCut(parser)) return world->fFailParse("overlay record cut short");
  setClipArea = (char)(parser->fGetNextInt() != 0);
  dirtySize = 1;
}

void CFWorldNodeOverlay::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeOverlay* dest = dynamic_cast<CFWorldNodeOverlay*>(destPtr);
  // A destination of another kind gets just the base class data.
  if (!dest) return;
  // The copy starts without running tweens: every task belongs to one property.
  feFreeProperties(dest->properties, EFOVERLAYPROPERTY_NOOF);
  for (int i = 0; i < EFOVERLAYPROPERTY_NOOF; ++i)
    fePropertyInit(&dest->properties[i], properties[i].value, properties[i].flags);
  dest->renderPriority = renderPriority;
  memcpy(dest->size, size, sizeof size);
  memcpy(dest->pivot, pivot, sizeof pivot);
  dest->colour = colour;
  dest->dirtyMatrix = dest->dirtyColour = dest->dirtySize = 2;
  // The copy joins the nearest overlay set above it, provided that set has a root overlay. The
  // climb stops at the first set in either case, so an outer set is not tried. The switch tested
  // here is the source's, not the copy's.
  if (dest->parent && addWhileReplicating) {
    for (CFWorldNode* n = dest->parent; n; n = n->parent) {
      if (n->type == EFWORLDNODETYPE_OVERLAYSET) {
        CFWorldNodeOverlaySet* set = dynamic_cast<CFWorldNodeOverlaySet*>(n);
        if (set && set->rootOverlay) {
          // Leaves the old set first, so that the copy is never listed in two.
          if (dest->overlaySet) dest->overlaySet->RemoveOverlay(dest);
          set->AddOverlay(dest);
        }
        break;
      }
    }
  }
}

void CFWorldNodeOverlay::ShowNode(int isVisible) {
  // Tests the visible flag before the base class handles the request, so that a change from hidden
  // to shown is noticed. A node that is already visible is not marked.
  if ((isVisible & 1) && !nodeFlags.visible) dirtyMatrix = 2;
  CFWorldNode::ShowNode(isVisible);
}

// Brings the parent up to date first, since the matrix is built on the parent's. The parent's mark
// is then put back to 1, because its own call has counted it down and further children still need
// to see the change.
void CFWorldNodeOverlay::RecalculateObjectMatrix() {
  if (parentOverlay && parentOverlay->dirtyMatrix) {
    parentOverlay->RecalculateObjectMatrix();
    parentOverlay->dirtyMatrix = 1;
    dirtyMatrix = 2;
  }
  const int mode = overlaySet ? overlaySet->overlaySetMode : EFOVERLAYSETMODE_2D;
  // Outside 2D the set or the camera can move without marking this overlay, so the matrix is
  // rebuilt on every call. That also gives the in-place multiplication further down a fresh matrix
  // to start from.
  if (mode != EFOVERLAYSETMODE_2D) dirtyMatrix = 2;
  if (dirtyMatrix == 0) return;
  if (dirtyMatrix == 2 && transform) {
    transform->position[0] = properties[EFOVERLAYPROPERTY_POS_X].value;
    transform->position[1] = properties[EFOVERLAYPROPERTY_POS_Y].value;
    const float rx = properties[EFOVERLAYPROPERTY_ROT_X].value, ry = properties[EFOVERLAYPROPERTY_ROT_Y].value,
                rz = properties[EFOVERLAYPROPERTY_ROT_Z].value;
    if (rx == 0.0f && ry == 0.0f && rz == 0.0f) {
      // Without rotation the flag is simply cleared and the stored quaternion is left alone; scale
      // is handled in the same way below.
      transform->flags.orientation = 0;
    } else {
      bmVanillaEulerToQuatZYX(transform->orientation, rx * kDegToRad, ry * kDegToRad, rz * kDegToRad);
      transform->flags.orientation = 1;
    }
    const float sx = properties[EFOVERLAYPROPERTY_SCALE_X].value, sy = properties[EFOVERLAYPROPERTY_SCALE_Y].value;
    if (sx == 1.0f && sy == 1.0f) {
      transform->flags.scale = 0;
    } else {
      transform->scale[0] = sx;
      transform->scale[1] = sy;
      transform->flags.scale = 1;
    }
    transform->flags.dirtyTransform = 1;
    TBMatrix local;
    transform->GetMatrix(local);
    if (parentOverlay) {
      // The parent's matrix already contains the screen scale, so it is applied only to overlays
      // without a parent. A second application would double its effect at every level.
      bmVanillaMatMultiplyUnaligned44(objectMatrix, parentOverlay->objectMatrix, local);
    } else {
      TBMatrix screen;
      // Coordinates are laid out for a 640 by 480 screen: at 1280 by 960 both factors are 2.
      // Without a system object the scale is 1.
      bmVanillaMatScale(screen, feSystem ? (float)feSystem->xRes / 640.0f : 1.0f,
                        feSystem ? (float)feSystem->yRes / 480.0f : 1.0f, 1.0f);
      bmVanillaMatMultiplyUnaligned44(objectMatrix, screen, local);
    }
    dirtyMatrix2 = 1;
  }
  // Only top-level overlays take on the set's placement; the others receive it through their
  // parent's matrix.
  if (!parentOverlay && overlaySet && overlaySet->transform) {
    TBMatrix m, out;
    if (mode == EFOVERLAYSETMODE_3D) {
      overlaySet->transform->GetMatrix(m);
      bmVanillaMatMultiplyUnaligned44(out, m, objectMatrix);
      memcpy(objectMatrix, out, sizeof out);
    } else if (mode == EFOVERLAYSETMODE_3DALIGNED && fCurrentCamera) {
      CFTransform* view = fCurrentCamera->GetViewTransform();
      if (view) {
        // The aligned mode takes its rotation from the camera's view transform and only the
        // position from the set, so the set's own rotation and scale have no effect.
        bmVanillaQuatToMatrix(m, view->orientation);
        m[3][0] = overlaySet->transform->position[0];
        m[3][1] = overlaySet->transform->position[1];
        m[3][2] = overlaySet->transform->position[2];
        m[3][3] = 1.0f;
        bmVanillaMatMultiplyUnaligned44(out, m, objectMatrix);
        memcpy(objectMatrix, out, sizeof out);
      }
    }
  }
  // A rebuild leaves 1 and the next call leaves 0, unless something marks the overlay again.
  --dirtyMatrix;
}

void CFWorldNodeOverlay::RecalculateColour() {
  // Unlike the matrix code, this does not update the parent, so the parent has to be processed
  // before its children in each pass. Its mark is then 1, which is enough to make the child
  // rebuild.
  if (parentOverlay && parentOverlay->dirtyColour) dirtyColour = 2;
  if (dirtyColour == 0) return;
  if (dirtyColour == 2) {
    unsigned char* bytes[4] = {&colour.r, &colour.g, &colour.b, &colour.a};
    const unsigned char* parentBytes[4] = {nullptr, nullptr, nullptr, nullptr};
    if (parentOverlay) {
      parentBytes[0] = &parentOverlay->colour.r, parentBytes[1] = &parentOverlay->colour.g;
      parentBytes[2] = &parentOverlay->colour.b, parentBytes[3] = &parentOverlay->colour.a;
    }
    for (int c = 0; c < 4; ++c) {
      const _TFProperty& p = properties[EFOVERLAYPROPERTY_R + c];
      if (parentOverlay && (p.flags & FPROPERTY_COMPOSE)) {
        // Scales the parent's finished byte and clamps the result: 0.5 of a parent at 127 is 63.5,
        // stored as 63.
        const float v = p.value * (float)*parentBytes[c];
        *bytes[c] = v <= 0.0f ? 0 : v >= 255.0f ? 255 : (unsigned char)v;
      } else {
        // Wraps in the low byte, as stored colours may rely on; the conversion stays within int range.
        float v = p.value * 127.001f;
        // Written as a negated range test so that NaN fails it too and gives 0. The .001 in the
        // factor above makes up for rounding: 100 / 127 * 127.001 is slightly over 100, so
        // truncation gives 100 and not 99.
        if (!(v > -2147483000.0f && v < 2147483000.0f)) v = 0.0f;
        *bytes[c] = (unsigned char)((int)v & 0xFF);
      }
    }
  }
  --dirtyColour;
}

// The pivot is a fraction of the size, counted from the left and from the top, and it lies at the
// local origin with y pointing up. Size 100 by 40 with pivot (0.5, 0.25) gives x from -50 to 50
// and y from -30 to 10. The corners run from top left through top right and bottom right to bottom
// left.
void CFWorldNodeOverlay::GetCorners(float corners[4][4]) const {
  const float x0 = -pivot[0] * size[0], x1 = (1.0f - pivot[0]) * size[0];
  const float y0 = (pivot[1] - 1.0f) * size[1], y1 = pivot[1] * size[1];
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y1, y1, y0, y0};
  for (int i = 0; i < 4; ++i) {
    corners[i][0] = xs[i];
    corners[i][1] = ys[i];
    corners[i][2] = 0.0f;
    corners[i][3] = 1.0f;
  }
}

int CFWorldNodeOverlay::TestVisibility() {
  if (nodeFlags.volatileBounds) CalculateBounds();
  const int mode = overlaySet ? overlaySet->overlaySetMode : EFOVERLAYSETMODE_2D;
  if (mode != EFOVERLAYSETMODE_2D) {
    const float x0 = -pivot[0] * size[0], x1 = (1.0f - pivot[0]) * size[0];
    const float y0 = (pivot[1] - 1.0f) * size[1], y1 = pivot[1] * size[1];
    return bdTestBBVisibility(objectMatrix, x0, x1, y0, y1, 0.0f, 0.0f);
  }
  const float hx = feSystem ? feSystem->halfXRes : 320.0f, hy = feSystem ? feSystem->halfYRes : 240.0f;
  float corners[4][4];
  GetCorners(corners);
  // Each corner gets one bit for every screen edge it lies beyond, and the four codes are ANDed. A
  // bit survives only if the four corners are beyond the same edge, which means off screen. Codes
  // 1, 1, 0, 0 leave 0 and count as visible, as does an overlay larger than the screen. One
  // passing diagonally by a screen corner may also count as visible.
  unsigned int all = 0xF;
  for (int i = 0; i < 4; ++i) {
    bmVanillaMatMultiplyVectorWithW(objectMatrix, corners[i]);
    unsigned int code = 0;
    if (corners[i][0] < -hx) code |= 1;
    if (corners[i][0] > hx) code |= 2;
    if (corners[i][1] < -hy) code |= 4;
    if (corners[i][1] > hy) code |= 8;
    all &= code;
  }
  return all == 0;
}

// Uses objectMatrix as it stands, so RecalculateObjectMatrix has to run first. A rotated overlay
// clips to the upright box around its corners.
void CFWorldNodeOverlay::SetClipArea() {
  if (size[0] < 1.0f || size[1] < 1.0f) return;
  const float hx = feSystem ? feSystem->halfXRes : 320.0f, hy = feSystem ? feSystem->halfYRes : 240.0f;
  float corners[4][4];
  GetCorners(corners);
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    bmVanillaMatMultiplyVectorWithW(objectMatrix, corners[i]);
    const float x = corners[i][0], y = corners[i][1];
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  // Entirely off screen, the clip rectangle in force is left as it is, just as for overlays
  // smaller than one unit.
  if (maxX < -hx || minX > hx || maxY < -hy || minY > hy) return;
  // Changes from a centred origin with y up to one at the top left with y down. On a 640 by 480
  // screen, x from -100 to 100 and y from -50 to 50 become left 220, top 190, width 200, height
  // 100.
  bdSetClipRectangle((int)(minX + hx), (int)(hy - maxY), (int)(maxX - minX), (int)(maxY - minY));
}

// --- Tweens -------------------------------------------------------------------------------------------

static const float kByte = 1.0f / 127.0f;

// Colour bytes become factors by dividing by 127, so 127 gives 1.0 and 255 about 2.008. Four
// tweens are started but only the last task, that of alpha, is returned.
int CFWorldNodeOverlay::AlterColour(unsigned char srcR, unsigned char srcG, unsigned char srcB, unsigned char srcA,
                                    unsigned char destR, unsigned char destG, unsigned char destB,
                                    unsigned char destA, float duration, float durationOffset, char style,
                                    char loopStyle) {
  const unsigned char src[4] = {srcR, srcG, srcB, srcA}, dest[4] = {destR, destG, destB, destA};
  int task = FPROPERTY_NOTASK;
  for (int c = 0; c < 4; ++c)
    task = fePropertyAlterLooping(&properties[EFOVERLAYPROPERTY_R + c], src[c] * kByte, dest[c] * kByte, duration,
                                  durationOffset, style, loopStyle, 0);
  dirtyColour = 2;
  return task;
}

int CFWorldNodeOverlay::AlterAlpha(unsigned char srcA, unsigned char destA, float duration, float durationOffset,
                                   char style, char loopStyle) {
  dirtyColour = 2;
  return fePropertyAlterLooping(&properties[EFOVERLAYPROPERTY_A], srcA * kByte, destA * kByte, duration,
                                durationOffset, style, loopStyle, 0);
}

int CFWorldNodeOverlay::AlterToColour(unsigned char destR, unsigned char destG, unsigned char destB,
                                      unsigned char destA, float duration, char style) {
  AlterToRGB(destR, destG, destB, duration, style);
  // Alpha goes last because its task is the one returned; the tasks of the three colour channels
  // are not passed on.
  return AlterToAlpha(destA, duration, style);
}

// Leaves alpha and its running tween alone. The returned task is that of blue, the last channel
// started.
int CFWorldNodeOverlay::AlterToRGB(unsigned char destR, unsigned char destG, unsigned char destB, float duration,
                                   char style) {
  const unsigned char dest[3] = {destR, destG, destB};
  int task = FPROPERTY_NOTASK;
  for (int c = 0; c < 3; ++c)
    task = fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_R + c], dest[c] * kByte, duration, style, 0);
  dirtyColour = 2;
  return task;
}

int CFWorldNodeOverlay::AlterToAlpha(unsigned char destA, float duration, char style) {
  dirtyColour = 2;
  return fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_A], destA * kByte, duration, style, 0);
}

// X and Y are separate tweens with the same timing, and the caller gets the task of Y alone.
int CFWorldNodeOverlay::AlterPosition(float srcX, float srcY, float destX, float destY, float duration,
                                      float durationOffset, char style, char loopStyle, int relative) {
  fePropertyAlterLooping(&properties[EFOVERLAYPROPERTY_POS_X], srcX, destX, duration, durationOffset, style,
                         loopStyle, relative);
  dirtyMatrix = 2;
  return fePropertyAlterLooping(&properties[EFOVERLAYPROPERTY_POS_Y], srcY, destY, duration, durationOffset, style,
                                loopStyle, relative);
}

int CFWorldNodeOverlay::AlterToPosition(float destX, float destY, float duration, char style, int relative) {
  fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_POS_X], destX, duration, style, relative);
  dirtyMatrix = 2;
  return fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_POS_Y], destY, duration, style, relative);
}

// Moves one axis and leaves a tween on the other running, which AlterToPosition would replace.
int CFWorldNodeOverlay::AlterToPositionX(float destX, float duration, char style, int relative) {
  dirtyMatrix = 2;
  return fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_POS_X], destX, duration, style, relative);
}

int CFWorldNodeOverlay::AlterToPositionY(float destY, float duration, char style, int relative) {
  dirtyMatrix = 2;
  return fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_POS_Y], destY, duration, style, relative);
}

int CFWorldNodeOverlay::AlterScale(float srcX, float srcY, float destX, float destY, float duration,
                                   float durationOffset, char style, char loopStyle, int relative) {
  fePropertyAlterLooping(&properties[EFOVERLAYPROPERTY_SCALE_X], srcX, destX, duration, durationOffset, style,
                         loopStyle, relative);
  dirtyMatrix = 2;
  return fePropertyAlterLooping(&properties[EFOVERLAYPROPERTY_SCALE_Y], srcY, destY, duration, durationOffset,
                                style, loopStyle, relative);
}

int CFWorldNodeOverlay::AlterToScale(float destX, float destY, float duration, char style, int relative) {
  fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_SCALE_X], destX, duration, style, relative);
  dirtyMatrix = 2;
  return fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_SCALE_Y], destY, duration, style, relative);
}

// Turns about Z, with the angle in degrees; the X and Y angles stay as they are.
int CFWorldNodeOverlay::AlterToOrientation(float destOrientation, float duration, char style, int relative) {
  dirtyMatrix = 2;
  return fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_ROT_Z], destOrientation, duration, style, relative);
}

// Sets no dirty mark, because neither the matrix nor the colour is computed from the time
// property.
int CFWorldNodeOverlay::AlterToTime(float destTime, float duration, char style, int relative) {
  return fePropertyAlterTo(&properties[EFOVERLAYPROPERTY_TIME], destTime, duration, style, relative);
}
