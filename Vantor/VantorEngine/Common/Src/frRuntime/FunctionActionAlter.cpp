// The engine's script actions that tween an overlay's values with the property-tween pool: position,
// scale, orientation, time and colour, each to a value, from a value, or between two for ever.
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "FunctionActionSupport.h"
#include "qexp_FaAlterColour.h"
#include "qexp_FaAlterFromColour.h"
#include "qexp_FaAlterFromOrientation.h"
#include "qexp_FaAlterFromPosition.h"
#include "qexp_FaAlterFromScale.h"
#include "qexp_FaAlterFromTime.h"
#include "qexp_FaAlterOrientation.h"
#include "qexp_FaAlterPosition.h"
#include "qexp_FaAlterScale.h"
#include "qexp_FaAlterTime.h"
#include "qexp_FaAlterToColour.h"
#include "qexp_FaAlterToOrientation.h"
#include "qexp_FaAlterToPosition.h"
#include "qexp_FaAlterToScale.h"
#include "qexp_FaAlterToTime.h"

namespace {

/// The overlay the block names (an overlay set's root overlay); null when it is not an overlay.
CFWorldNodeOverlay* fTargetOverlay(TFWorldNodeRef& ref) {
  // A reference that does not resolve leaves node null, and both tests below allow for that.
  CFWorldNode* node = fLazyNode(ref);
  // A set is swapped for its root overlay before the type check, so the check runs on the node
  // that is handed back. A set with no root overlay makes node null here and ends in the null
  // return below.
  if (node && node->type == EFWORLDNODETYPE_OVERLAYSET) node = static_cast<CFWorldNodeOverlaySet*>(node)->rootOverlay;
  if (!node || node->type != EFWORLDNODETYPE_OVERLAY) return nullptr;
  // The type tag tested above is what makes this downcast valid; a new kind of target needs its
  // own branch before that test.
  return static_cast<CFWorldNodeOverlay*>(node);
}

/// Colour bytes run 0 to 127.
float fColourValue(unsigned char byte) { return (float)byte / 127.0f; }

// The pool takes the style and the loop as their low bytes.
template <class Block>
void fAlterTo(Block* block, const EFOverlayProperty* props, const float* values, int count, int relative) {
  // When the reference gives no overlay the action ends without starting a tween.
  CFWorldNodeOverlay* overlay = fTargetOverlay(block->overlay);
  if (!overlay) return;
  // props and values are parallel arrays: entry i of one belongs to entry i of the other, and
  // count must not exceed the length of either. A position passes count 2, so two separate tweens
  // start, one for x and one for y, with the same duration and style.
  for (int i = 0; i < count; ++i)
    fePropertyAlterTo(&overlay->properties[props[i]], values[i], block->duration, (char)(int)block->style, relative);
}

template <class Block>
void fAlterFrom(Block* block, const EFOverlayProperty* props, const float* values, int count, int relative) {
  // Block can be any parameter struct with overlay, duration and style members; the values arrive
  // separately because their field names differ between blocks.
  CFWorldNodeOverlay* overlay = fTargetOverlay(block->overlay);
  if (!overlay) return;
  // Here the values are the starting points of the tweens, and no end value is passed along.
  for (int i = 0; i < count; ++i)
    fePropertyAlterFrom(&overlay->properties[props[i]], values[i], block->duration, (char)(int)block->style, relative);
}

template <class Block>
void fAlterLooping(Block* block, const EFOverlayProperty* props, const float* src, const float* dest, int count,
                   int relative) {
  // This helper also reads durationOffset and loop, so it compiles only for blocks that carry
  // both, which the one-way helpers do not ask for.
  CFWorldNodeOverlay* overlay = fTargetOverlay(block->overlay);
  if (!overlay) return;
  // Each property takes its own pair of ends, so src and dest must both hold count values in the
  // order of props.
  for (int i = 0; i < count; ++i)
    fePropertyAlterLooping(&overlay->properties[props[i]], src[i], dest[i], block->duration, block->durationOffset,
                           (char)(int)block->style, (char)(int)block->loop, relative);
}

// The order of each table is fixed by the arrays built in the actions: x first, then y. Swapping
// two entries here would send the x value to the y property without any compile error.
const EFOverlayProperty kPosition[] = {EFOVERLAYPROPERTY_POS_X, EFOVERLAYPROPERTY_POS_Y};
const EFOverlayProperty kScale[] = {EFOVERLAYPROPERTY_SCALE_X, EFOVERLAYPROPERTY_SCALE_Y};
// With a single entry, the actions can pass the address of one float in the block in place of an
// array.
const EFOverlayProperty kOrientation[] = {EFOVERLAYPROPERTY_ROT_Z};
const EFOverlayProperty kTime[] = {EFOVERLAYPROPERTY_TIME};
// The order red, green, blue, alpha has to match the order in which fColourValues fills its
// output.
const EFOverlayProperty kColour[] = {EFOVERLAYPROPERTY_R, EFOVERLAYPROPERTY_G, EFOVERLAYPROPERTY_B, EFOVERLAYPROPERTY_A};

// The caller provides room for four floats. A byte of 0 becomes 0.0, 64 about 0.504 and 127
// exactly 1.0; nothing clamps the result, so 255 would give about 2.008.
void fColourValues(const TFColour& c, float* out) {
  out[0] = fColourValue(c.r);
  out[1] = fColourValue(c.g);
  out[2] = fColourValue(c.b);
  out[3] = fColourValue(c.a);
}

}  // namespace

// --- Position and scale ------------------------------------------------------------------------------------

void FaAlterToPosition(CFFunctionActionParms* parms) {
  // The cast is unchecked, so this action must be run with its own kind of parameter block; the
  // same holds for the other actions here.
  CFFaAlterToPosition* b = static_cast<CFFaAlterToPosition*>(parms);
  // The two fields are gathered into an array because the helper picks its values by index.
  const float dest[] = {b->destX, b->destY};
  fAlterTo(b, kPosition, dest, 2, b->relative);
}

void FaAlterFromPosition(CFFunctionActionParms* parms) {
  CFFaAlterFromPosition* b = static_cast<CFFaAlterFromPosition*>(parms);
  const float src[] = {b->srcX, b->srcY};
  fAlterFrom(b, kPosition, src, 2, b->relative);
}

void FaAlterPosition(CFFunctionActionParms* parms) {
  CFFaAlterPosition* b = static_cast<CFFaAlterPosition*>(parms);
  const float src[] = {b->srcX, b->srcY};
  const float dest[] = {b->destX, b->destY};
  // Source comes before destination in the argument list; both are plain float pointers, so the
  // compiler would not notice an exchange.
  fAlterLooping(b, kPosition, src, dest, 2, b->relative);
}

void FaAlterToScale(CFFunctionActionParms* parms) {
  CFFaAlterToScale* b = static_cast<CFFaAlterToScale*>(parms);
  const float dest[] = {b->destX, b->destY};
  // The count of 2 is the length of both kScale and dest, and has to change with them.
  fAlterTo(b, kScale, dest, 2, b->relative);
}

void FaAlterFromScale(CFFunctionActionParms* parms) {
  CFFaAlterFromScale* b = static_cast<CFFaAlterFromScale*>(parms);
  const float src[] = {b->srcX, b->srcY};
  fAlterFrom(b, kScale, src, 2, b->relative);
}

void FaAlterScale(CFFunctionActionParms* parms) {
  CFFaAlterScale* b = static_cast<CFFaAlterScale*>(parms);
  const float src[] = {b->srcX, b->srcY};
  const float dest[] = {b->destX, b->destY};
  fAlterLooping(b, kScale, src, dest, 2, b->relative);
}

// --- Orientation and time ----------------------------------------------------------------------------------

void FaAlterToOrientation(CFFunctionActionParms* parms) {
  CFFaAlterToOrientation* b = static_cast<CFFaAlterToOrientation*>(parms);
  // The field's address serves as an array of one, so the count must stay 1; a count of 2 would
  // read past the field and past the end of kOrientation.
  fAlterTo(b, kOrientation, &b->destOrientation, 1, b->relative);
}

void FaAlterFromOrientation(CFFunctionActionParms* parms) {
  CFFaAlterFromOrientation* b = static_cast<CFFaAlterFromOrientation*>(parms);
  fAlterFrom(b, kOrientation, &b->srcOrientation, 1, b->relative);
}

void FaAlterOrientation(CFFunctionActionParms* parms) {
  CFFaAlterOrientation* b = static_cast<CFFaAlterOrientation*>(parms);
  // Two separate fields act as two arrays of one value each.
  fAlterLooping(b, kOrientation, &b->srcOrientation, &b->destOrientation, 1, b->relative);
}

void FaAlterToTime(CFFunctionActionParms* parms) {
  CFFaAlterToTime* b = static_cast<CFFaAlterToTime*>(parms);
  fAlterTo(b, kTime, &b->destTime, 1, b->relative);
}

void FaAlterFromTime(CFFunctionActionParms* parms) {
  CFFaAlterFromTime* b = static_cast<CFFaAlterFromTime*>(parms);
  fAlterFrom(b, kTime, &b->srcTime, 1, b->relative);
}

void FaAlterTime(CFFunctionActionParms* parms) {
  CFFaAlterTime* b = static_cast<CFFaAlterTime*>(parms);
  // As with orientation, both ends are single floats read straight from the block.
  fAlterLooping(b, kTime, &b->srcTime, &b->destTime, 1, b->relative);
}

// --- Colour: never relative --------------------------------------------------------------------------------

void FaAlterToColour(CFFunctionActionParms* parms) {
  CFFaAlterToColour* b = static_cast<CFFaAlterToColour*>(parms);
  float dest[4];
  fColourValues(b->destColour, dest);
  // The literal 0 stands where the other actions pass the block's relative field, so the converted
  // channels are handed over as absolute levels.
  fAlterTo(b, kColour, dest, 4, 0);
}

void FaAlterFromColour(CFFunctionActionParms* parms) {
  CFFaAlterFromColour* b = static_cast<CFFaAlterFromColour*>(parms);
  float src[4];
  fColourValues(b->srcColour, src);
  fAlterFrom(b, kColour, src, 4, 0);
}

void FaAlterColour(CFFunctionActionParms* parms) {
  CFFaAlterColour* b = static_cast<CFFaAlterColour*>(parms);
  // Both colours go through the same conversion, so the two ends of the loop are on the same
  // scale.
  float src[4], dest[4];
  fColourValues(b->srcColour, src);
  fColourValues(b->destColour, dest);
  fAlterLooping(b, kColour, src, dest, 4, 0);
}
