// The spline node: its record, its evaluation by distance, segment or fraction, and its copies.
#include "frRuntime/CFWorldNodeSpline.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "frRuntime/CFMode_World.h"

// Evaluates a path of straight and bezier segments between knots, giving a position and a roll for
// a distance, a segment number or a fraction of the whole. ParseNode or InitialiseFromStructure
// builds the knot array first, because segments hold pointers into it. Points stay in local space
// and are carried out through cachedMatrix, which fTakeMatrices refreshes when the transform is
// dirty. EvalSpline turns its parameter into a segment and a fraction u, then fEvalSegment picks
// the evaluator. Distances are measured in length divided by speed, so a faster segment takes up
// less of the range.
#define SPLINE_ARRAY_TAG "File", 0, 0x2001

static const float kDegreesToRadians = 0.017453292f;

// The four cubic bezier weights at 201 steps of t, shared by every spline and indexed by
// BlendIndex.
float CFWorldNodeSpline::blendLUT[4][201];
static bool sBlendLUTFilled = false;

// Row i holds c[i] * t^i * (1-t)^(3-i). At j = 100, t is 0.5 and the four rows hold 0.125, 0.375,
// 0.375 and 0.125, which add up to 1.
void CFWorldNodeSpline::FillBlendLUT() {
  static const float c[4] = {1.0f, 3.0f, 3.0f, 1.0f};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= 200; ++j) {
      const float t = (float)j / 200.0f;
      float w = c[i];
      for (int k = 0; k < i; ++k) w *= t;
      for (int k = 0; k < 3 - i; ++k) w *= 1.0f - t;
      // Weights too small to matter are stored as an exact 0.
      blendLUT[i][j] = fabsf(w) < 1e-15f ? 0.0f : w;
    }
  sBlendLUTFilled = true;
}

CFWorldNodeSpline::CFWorldNodeSpline()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_SPLINE, EFWORLDNODESUBTYPE_FIRST),
      length(0.0f),
      speedBasedLength(0.0f),
      noofKnots(0),
      knots(nullptr),
      noofSegments(0),
      segments(nullptr),
      dirtyMatrix(0) {
  memcpy(cachedMatrix, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(cachedInverseMatrix, bIdentityMatrix, sizeof(TBMatrix));
  // The table is filled by the first spline constructed; later ones find the flag set.
  if (!sBlendLUTFilled) FillBlendLUT();
}

CFWorldNodeSpline::~CFWorldNodeSpline() {
  // Each knot and segment owns one reference on its class, shared or private, so these go back
  // before the arrays that hold the pointers are freed.
  for (int i = 0; i < noofKnots; ++i)
    if (knots[i].entityClass) knots[i].entityClass->Release();
  for (int i = 0; i < noofSegments; ++i)
    if (segments[i].entityClass) segments[i].entityClass->Release();
  bkHeapFree(knots);
  bkHeapFree(segments);
}

// --- The record ----------------------------------------------------------------------------------

namespace {

/// An items' entity-class header: the class and whether the items carry value blocks.
struct ItemClassHeader {
  CFEntityClass* headerClass = nullptr;
  // Kept apart from headerClass because the script can carry value blocks for a class that came
  // back null; ReadItemClass must still read past them.
  bool carriesValues = false;
};

void ReadItemClassHeader(CFWorldFileParser* parser, ItemClassHeader* header) {
  char first[FWORLDFILEPARSER_DEFAULT_TOKEN], second[FWORLDFILEPARSER_DEFAULT_TOKEN];
  // Both tokens are peeked, not taken: fGetNextEntityClass below still has to read the header from
  // its start.
  parser->fPeekToken(first, 0);
  parser->fPeekToken(second, 1);
  header->carriesValues = strcmp(first, "<noentclass>") != 0 && atoi(second) != 0;
  header->headerClass = parser->fGetNextEntityClass(0);
}

/// One item's class by its header's rule: a reference to a shared class, a private copy with its own
/// values, or none (with any value block the script carries read and dropped).
CFEntityClass* ReadItemClass(CFWorldFileParser* parser, const ItemClassHeader& header) {
  CFEntityClass* h = header.headerClass;
  if (!h) {
    // Without a class the block is still consumed: two hex words, a count, then that many tokens.
    // Left unread, it would be taken for the next knot's or segment's numbers.
    if (header.carriesValues) {
      parser->fGetNextHex8(0);
      parser->fGetNextHex8(0);
      const int count = parser->fGetNextInt();
      for (int i = 0; i < count && !parser->fAtEnd(); ++i) parser->fSkipNextToken();
    }
    return nullptr;
  }
  // A global class is shared by all items and has no value block in the record, so nothing is read
  // here; the extra reference is the item's own.
  if (h->classFlags.global) {
    h->AddRef();
    return h;
  }
  CFEntityClass* item = h->ReplicateEntityClass();
  // These three reads happen even when replication returned null, which keeps the parser in step
  // with the record.
  const unsigned int runtimeCRC = parser->fGetNextHex8(0);
  const unsigned int contentsCRC = parser->fGetNextHex8(0);
  const int count = parser->fGetNextInt();
  if (item) item->runtimeCRC = runtimeCRC;
  // The values are parsed only if the class still has the contents they were written for.
  // Otherwise the copy falls back to its initial values and the count tells how many tokens to
  // pass over.
  if (item && item->classContentsCrc == contentsCRC) {
    if (item->Parse(parser)) item->classFlags.parseWarnings = 1;
  } else {
    if (item) item->InitEntityClass();
    for (int i = 0; i < count && !parser->fAtEnd(); ++i) parser->fSkipNextToken();
  }
  return item;
}

}  // namespace

void CFWorldNodeSpline::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  CFWorldFileParser* parser = world;
  length = parser->fGetNextFloat();

  ItemClassHeader knotHeader, segmentHeader;
  ReadItemClassHeader(parser, &knotHeader);
  if (world->parseStatus == EFPARSESTATUS_FAILED) {
    if (knotHeader.headerClass) knotHeader.headerClass->Release();
    return;
  }
  ReadItemClassHeader(parser, &segmentHeader);
  // Each header holds its own reference on its class, separate from those of the items. Every way
  // out from here on goes through this, and the pointers are nulled so that a second call releases
  // nothing.
  const auto releaseHeaders = [&]() {
    if (knotHeader.headerClass) knotHeader.headerClass->Release();
    if (segmentHeader.headerClass) segmentHeader.headerClass->Release();
    knotHeader.headerClass = segmentHeader.headerClass = nullptr;
  };
  if (world->parseStatus == EFPARSESTATUS_FAILED) return releaseHeaders();

  const int knotCount = parser->fGetNextInt();
  // The bound also keeps the byte size computed below from overflowing.
  if (knotCount < 0 || knotCount > 0xFFFF) {
    world->fFailParse("spline knot count out of range");
    return releaseHeaders();
  }
  if (knotCount) {
    knots = (TFSplineKnot*)bkHeapCalloc((unsigned int)knotCount * sizeof(TFSplineKnot), 0, SPLINE_ARRAY_TAG);
    if (!knots) {
      world->fFailParse("no memory for spline knots");
      return releaseHeaders();
    }
    // The count is set before the knots are read, so if a later read fails the destructor still
    // releases the classes taken so far. Entries not reached are zero from the calloc and are
    // skipped.
    noofKnots = knotCount;
    for (int i = 0; i < knotCount; ++i) {
      TFSplineKnot& k = knots[i];
      k.localX = parser->fGetNextFloat();
      k.localY = parser->fGetNextFloat();
      k.localZ = parser->fGetNextFloat();
      k.entityClass = ReadItemClass(parser, knotHeader);
    }
  }
  // The knots now hold their own references. Nulling the pointer stops releaseHeaders from giving
  // this one back twice.
  if (knotHeader.headerClass) knotHeader.headerClass->Release();
  knotHeader.headerClass = nullptr;

  const int segmentCount = parser->fGetNextInt();
  if (segmentCount < 0 || segmentCount > 0xFFFF) {
    world->fFailParse("spline segment count out of range");
    return releaseHeaders();
  }
  if (segmentCount) {
    segments = (TFSplineSegment*)bkHeapCalloc((unsigned int)segmentCount * sizeof(TFSplineSegment), 0, SPLINE_ARRAY_TAG);
    if (!segments) {
      world->fFailParse("no memory for spline segments");
      return releaseHeaders();
    }
    noofSegments = segmentCount;
    for (int i = 0; i < segmentCount; ++i) {
      TFSplineSegment& s = segments[i];
      s.bezier = (unsigned char)(parser->fGetNextInt() & 0xFF);
      const int entry = parser->fGetNextInt();
      const int exit = parser->fGetNextInt();
      // A segment must join two of the spline's own knots: anything else would point outside them.
      if (entry < 0 || entry >= noofKnots || exit < 0 || exit >= noofKnots) {
        bkPrintf("CFWorldNodeSpline: segment %d names knots %d and %d of %d\n", i, entry, exit, noofKnots);
        world->fFailParse("spline segment knot index out of range");
        return releaseHeaders();
      }
      // These point into the knots array, so it must not be moved or reallocated while segments
      // exist.
      s.entryKnot = &knots[entry];
      s.exitKnot = &knots[exit];
      if (!s.bezier) {
        s.xDelta = parser->fGetNextFloat();
        s.yDelta = parser->fGetNextFloat();
        s.zDelta = parser->fGetNextFloat();
      } else {
        s.xcp1 = parser->fGetNextFloat();
        s.ycp1 = parser->fGetNextFloat();
        s.zcp1 = parser->fGetNextFloat();
        s.xcp2 = parser->fGetNextFloat();
        s.ycp2 = parser->fGetNextFloat();
        s.zcp2 = parser->fGetNextFloat();
        s.tcp1 = s.tcp2 = 1.0f;
      }
      s.length = parser->fGetNextFloat();
      s.twist = parser->fGetNextFloat();
      // A flat twist across the segment for now; PostLoadFixup replaces it with values blended
      // from the neighbours.
      for (float& c : s.tcp) c = s.twist;
      s.speed = parser->fGetNextFloat();
      // The segment's extent is length / speed: a speed of 0 or less has none.
      if (!(s.speed > 0.0f)) {
        bkPrintf("CFWorldNodeSpline: segment %d has speed %f\n", i, (double)s.speed);
        world->fFailParse("spline segment speed not above 0");
        return releaseHeaders();
      }
      // A segment of length 10 at speed 2 adds 5. EvalSpline walks the same quotients, so this
      // total has to match their sum.
      speedBasedLength += s.length / s.speed;
      s.entityClass = ReadItemClass(parser, segmentHeader);
    }
  }
  releaseHeaders();
  fTakeMatrices();
}

// Without a transform the spline's local space is used as it stands. Otherwise both matrices are
// copied and the dirty flag is cleared, so Update does this again only after the transform has
// changed.
void CFWorldNodeSpline::fTakeMatrices() {
  if (!transform) {
    memcpy(cachedMatrix, bIdentityMatrix, sizeof(TBMatrix));
    memcpy(cachedInverseMatrix, bIdentityMatrix, sizeof(TBMatrix));
    return;
  }
  transform->GetBothMatrices(cachedMatrix, cachedInverseMatrix);
  transform->flags.dirtyTransform = 0;
}

void CFWorldNodeSpline::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  // The class fixups and the twist blending belong to the first pass; repeating them on later
  // passes is avoided.
  if (passNumber != 0) return;
  // One header serves all segments of a record, so the first one's flag tells whether they share a
  // global class or hold private copies. Only private copies are fixed up from here.
  if (noofSegments && segments[0].entityClass && !segments[0].entityClass->classFlags.global)
    for (int i = 0; i < noofSegments; ++i)
      if (segments[i].entityClass) segments[i].entityClass->PostLoadFixup(worldPtr, 0);
  if (noofKnots && knots[0].entityClass && !knots[0].entityClass->classFlags.global)
    for (int i = 0; i < noofKnots; ++i)
      if (knots[i].entityClass) knots[i].entityClass->PostLoadFixup(worldPtr, 0);
  // A static node is not polled and goes on using the matrices taken at load.
  if (!nodeFlags.isStatic) pollFlags.update = 1;
  CalculateTwistControlPoints();
}

void CFWorldNodeSpline::Update() {
  CFWorldNode::Update();
  if (transform && transform->flags.dirtyTransform) fTakeMatrices();
}

// Makes a deep copy: own arrays, own class references and segment pointers that lead into the
// copy's knots. The counts start at 0 and are raised only after each allocation succeeds, so a
// copy that runs out of memory is left with fewer parts, not with counts for arrays it lacks.
void CFWorldNodeSpline::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodeSpline* dest = dynamic_cast<CFWorldNodeSpline*>(destPtr);
  if (!dest) return;
  dest->noofKnots = 0;
  dest->noofSegments = 0;
  dest->speedBasedLength = speedBasedLength;
  dest->length = length;
  if (noofKnots) {
    dest->knots = (TFSplineKnot*)bkHeapCalloc((unsigned int)noofKnots * sizeof(TFSplineKnot), 0, SPLINE_ARRAY_TAG);
    if (dest->knots) {
      dest->noofKnots = noofKnots;
      for (int i = 0; i < noofKnots; ++i) {
        // The plain assignment also copies the source's class pointer, which the next line
        // replaces with one the copy owns.
        dest->knots[i] = knots[i];
        dest->knots[i].entityClass = frReplicateEntityClass(knots[i].entityClass);
      }
    }
  }
  // Segments need knots to point at, so without the copy's knot array none are made.
  if (noofSegments && dest->knots) {
    dest->segments =
        (TFSplineSegment*)bkHeapCalloc((unsigned int)noofSegments * sizeof(TFSplineSegment), 0, SPLINE_ARRAY_TAG);
    if (dest->segments) {
      dest->noofSegments = noofSegments;
      for (int i = 0; i < noofSegments; ++i) {
        TFSplineSegment& d = dest->segments[i];
        d = segments[i];
        d.entityClass = frReplicateEntityClass(segments[i].entityClass);
        // The pointer is carried over as an index: an entry 3 knots into the source array becomes
        // the knot 3 into the copy's.
        d.entryKnot = dest->knots + (segments[i].entryKnot - knots);
        d.exitKnot = dest->knots + (segments[i].exitKnot - knots);
      }
    }
  }
  // The copy carries its points by its own transform from the start.
  dest->fTakeMatrices();
}

void CFWorldNodeSpline::InitialiseFromStructure(void* params) {
  // A spline that already has arrays is left alone, since replacing them here would lose the old
  // ones.
  if (!params || knots || segments) return;
  const TFSplineParams* p = (const TFSplineParams*)params;
  if (p->noofKnots > 0 && p->noofKnots <= 0xFFFF) {
    knots = (TFSplineKnot*)bkHeapCalloc((unsigned int)p->noofKnots * sizeof(TFSplineKnot), 0, SPLINE_ARRAY_TAG);
    if (knots) noofKnots = p->noofKnots;
  }
  if (knots && p->noofSegments > 0 && p->noofSegments <= 0xFFFF) {
    segments = (TFSplineSegment*)bkHeapCalloc((unsigned int)p->noofSegments * sizeof(TFSplineSegment), 0, SPLINE_ARRAY_TAG);
    if (segments) {
      noofSegments = p->noofSegments;
      for (int i = 0; i < noofSegments; ++i) {
        // Each new segment starts out valid for evaluation: both ends on knot 0, and a speed of 1
        // because EvalSpline divides by it. The caller fills in the real shape afterwards.
        segments[i].entryKnot = segments[i].exitKnot = &knots[0];
        segments[i].speed = 1.0f;
      }
    }
  }
}

// --- Twist and the accessors ---------------------------------------------------------------------

void CFWorldNodeSpline::CalculateTwistControlPoints() {
  const int n = noofSegments;
  for (int i = 0; i < n; ++i) {
    TFSplineSegment& s = segments[i];
    const float w = s.twist;
    const float p = segments[(i + n - 1) % n].twist;
    const float q = segments[(i + 1) % n].twist;
    s.tcp[0] = (w + p) * 0.5f;
    s.tcp[3] = (w + q) * 0.5f;
    // The inner values lie two thirds of the way from the end value to the segment's own twist.
    // With w = 30, p = 0 and q = 60 the four are 15, 25, 35 and 45.
    s.tcp[1] = (s.tcp[0] + 2.0f * w) / 3.0f;
    s.tcp[2] = (s.tcp[3] + 2.0f * w) / 3.0f;
  }
}

// The fourth component is 1 so that the matrix's translation applies; callers must pass room for
// four floats.
static void KnotPoint(const TFSplineKnot* k, float* p) {
  p[0] = k->localX, p[1] = k->localY, p[2] = k->localZ, p[3] = 1.0f;
}

// The index is used unchecked and must be below noofKnots; position takes four floats.
void CFWorldNodeSpline::GetTransformedKnotPosition(unsigned int knotIndex, float* position) {
  KnotPoint(&knots[knotIndex], position);
  bmGCMatMultiplyVector(cachedMatrix, position);
}

void CFWorldNodeSpline::GetTransformedEntryKnot(unsigned int segmentIndex, float* position) {
  KnotPoint(segments[segmentIndex].entryKnot, position);
  bmGCMatMultiplyVector(cachedMatrix, position);
}

void CFWorldNodeSpline::GetTransformedExitKnot(unsigned int segmentIndex, float* position) {
  KnotPoint(segments[segmentIndex].exitKnot, position);
  bmGCMatMultiplyVector(cachedMatrix, position);
}

// Fills eight floats: the entry knot in the first four, the exit knot in the next four.
void CFWorldNodeSpline::GetTransformedEntryExitKnot(unsigned int segmentIndex, float* positions) {
  GetTransformedEntryKnot(segmentIndex, positions);
  GetTransformedExitKnot(segmentIndex, positions + 4);
}

// Point 1 gives the first control point and any other number the second. ParseNode reads control
// points for bezier segments alone, so the result has a meaning only for those.
void CFWorldNodeSpline::GetTransformedBezierControlPoint(unsigned int segmentIndex, unsigned int whichPoint, float* position) {
  const TFSplineSegment& s = segments[segmentIndex];
  const float* cp = whichPoint == 1 ? s.cp1 : s.cp2;
  position[0] = cp[0], position[1] = cp[1], position[2] = cp[2], position[3] = 1.0f;
  bmGCMatMultiplyVector(cachedMatrix, position);
}

void CFWorldNodeSpline::GetTransformedBezierControlPoints(unsigned int segmentIndex, float* positions) {
  GetTransformedBezierControlPoint(segmentIndex, 1, positions);
  GetTransformedBezierControlPoint(segmentIndex, 2, positions + 4);
}

// --- Evaluation ----------------------------------------------------------------------------------

void CFWorldNodeSpline::CalculateBezierWeights(float* weights, float t) {
  const float s = 1.0f - t;
  weights[0] = s * s * s;
  weights[1] = 3.0f * t * s * s;
  weights[2] = 3.0f * t * t * s;
  weights[3] = t * t * t;
}

// Picks the table step at or below t: 0.503 gives 100.6 and so 100. Values of t at or past the
// ends land on 0 or 200.
int CFWorldNodeSpline::BlendIndex(float t) {
  const float f = t * 200.0f;
  // The negated test also sends a NaN to 0, before it could reach the integer conversion.
  if (!(f > 0.0f)) return 0;
  if (f >= 200.0f) return 200;
  return (int)f;
}

// Shared by the exact and the table evaluators, which differ only in where the weights come from.
// The same weights blend the points and the twist values; the position is then carried through m,
// and the roll comes out in radians.
static void EvalBezierWithWeights(const TFSplineSegment* seg, const float* w, const TBMatrix m, float* pos, float* roll) {
  const TFSplineKnot* a = seg->entryKnot;
  const TFSplineKnot* b = seg->exitKnot;
  pos[0] = w[0] * a->localX + w[1] * seg->xcp1 + w[2] * seg->xcp2 + w[3] * b->localX;
  pos[1] = w[0] * a->localY + w[1] * seg->ycp1 + w[2] * seg->ycp2 + w[3] * b->localY;
  pos[2] = w[0] * a->localZ + w[1] * seg->zcp1 + w[2] * seg->zcp2 + w[3] * b->localZ;
  pos[3] = 1.0f;
  bmGCMatMultiplyVector(m, pos);
  if (roll) *roll = (w[0] * seg->tcp[0] + w[1] * seg->tcp[1] + w[2] * seg->tcp[2] + w[3] * seg->tcp[3]) * kDegreesToRadians;
}

void CFWorldNodeSpline::EvalBezierSegment(TFSplineSegment* seg, float t, float* pos, float* roll) {
  float w[4];
  CalculateBezierWeights(w, t);
  EvalBezierWithWeights(seg, w, cachedMatrix, pos, roll);
}

// Trades precision for speed: t is rounded down to a step of 1/200, so close values of t can give
// the same point.
void CFWorldNodeSpline::EvalBezierSegmentApprox(TFSplineSegment* seg, float t, float* pos, float* roll) {
  const int j = BlendIndex(t);
  const float w[4] = {blendLUT[0][j], blendLUT[1][j], blendLUT[2][j], blendLUT[3][j]};
  EvalBezierWithWeights(seg, w, cachedMatrix, pos, roll);
}

// Goes from the entry knot along the stored delta; the exit knot itself is not read, so the delta
// has to agree with it.
void CFWorldNodeSpline::EvalLinearSegment(TFSplineSegment* seg, float t, float* pos, float* roll) {
  const TFSplineKnot* a = seg->entryKnot;
  pos[0] = a->localX + t * seg->xDelta;
  pos[1] = a->localY + t * seg->yDelta;
  pos[2] = a->localZ + t * seg->zDelta;
  pos[3] = 1.0f;
  bmGCMatMultiplyVector(cachedMatrix, pos);
  if (!roll) return;
  float r;
  // Roll runs in two straight halves: from tcp[0] to the segment's twist at the middle, then on to
  // tcp[3]. With 15, 30 and 45 degrees, t = 0.25 gives 22.5 and t = 0.75 gives 37.5.
  if (t < 0.5f) {
    r = seg->tcp[0] * (1.0f - 2.0f * t) + seg->twist * 2.0f * t;
  } else {
    const float f = 2.0f * (t - 0.5f);
    r = seg->twist * (1.0f - f) + seg->tcp[3] * f;
  }
  *roll = r * kDegreesToRadians;
}

// The exact flag matters for bezier segments only, as straight ones have no table form.
void CFWorldNodeSpline::fEvalSegment(int index, float u, int exact, float* pos, float* roll) {
  TFSplineSegment* s = &segments[index];
  if (!s->bezier)
    EvalLinearSegment(s, u, pos, roll);
  else if (exact)
    EvalBezierSegment(s, u, pos, roll);
  else
    EvalBezierSegmentApprox(s, u, pos, roll);
}

/// d brought within [0, period): whole periods taken off, and a negative remainder moved up by one.
static float WrapNonNegative(float d, float period) {
  // fmodf keeps the sign of d, so -3 with a period of 10 stays -3 and is then moved up to 7. The
  // period must not be 0, for which fmodf gives NaN.
  d = fmodf(d, period);
  if (d < 0.0f) d += period;
  return d;
}

// Returns the index of the segment used and, through segT, the fraction within it. With no
// segments it returns -1 and leaves the outputs untouched. A loop mode other than clamp or yoyo
// repeats from the start.
int CFWorldNodeSpline::EvalSpline(float* pos, float* roll, float t, EPSEEvalSplinePosition posMode,
                                  EPSEEvalSplineLoopMode loopMode, int exact, float* segT) {
  const int n = noofSegments;
  if (n <= 0) return -1;
  int s = 0;
  float u = 0.0f;
  if (posMode == EPSEEVALSPLINEPOSITION_BYSEGMENT) {
    // By segment, t counts thousandths of a segment: 2250 is a quarter of the way along segment 2.
    // When repeating over 4 segments, -250 has a whole part of -1 and a fraction of 0.75, which
    // lands three quarters along segment 3.
    const float scaled = t * 0.001f;
    // Below zero the whole part is taken downwards, so the fraction stays within 0..1 and the index
    // wraps into the segments.
    const float whole = floorf(scaled);
    u = scaled - whole;
    const float count = (float)n;
    if (loopMode == EPSEEVALSPLINELOOPMODE_CLAMP) {
      if (whole >= count) {
        s = n - 1, u = 1.0f;
      } else if (whole < 0.0f) {
        s = 0, u = 0.0f;
      } else {
        s = (int)whole;
      }
    } else if (loopMode == EPSEEVALSPLINELOOPMODE_YOYO) {
      // The period is a run there and back. With 4 segments, t = 5250 gives s = 5, which mirrors
      // to segment 2, and its fraction of 0.25 turns into 0.75 because the segment is travelled
      // backwards.
      s = (int)WrapNonNegative(whole, 2.0f * count);
      if (s >= n) {
        s = 2 * n - s - 1;
        u = 1.0f - u;
      }
    } else {
      s = (int)WrapNonNegative(whole, count);
    }
    // Last guard on the index before it is used to reach into the array.
    if (s < 0) s = 0;
    if (s >= n) s = n - 1;
  } else {
    // By spline, t counts thousandths of the whole: 500 on a total of 40 gives a d of 20. By
    // distance, t is already in those units.
    float d = posMode == EPSEEVALSPLINEPOSITION_BYSPLINE ? t * 0.001f * speedBasedLength : t;
    const float L = speedBasedLength;
    if (loopMode == EPSEEVALSPLINELOOPMODE_CLAMP) {
      if (d > L) d = L;
      if (d < 0.0f) d = 0.0f;
    } else if (loopMode == EPSEEVALSPLINELOOPMODE_YOYO) {
      // A zero total would make the period 0, so the wrap is skipped; a d of 0 needs none.
      if (d != 0.0f && L != 0.0f) {
        d = WrapNonNegative(d, fabsf(2.0f * L));
        // Past the end the way leads back: with L = 40 a d of 50 becomes 30.
        if (d > L) d = 2.0f * L - d;
      }
    } else if (d != 0.0f && L != 0.0f) {
      d = WrapNonNegative(d, fabsf(L));
    }
    s = -1;
    // Takes whole segments off d until the rest fits. With extents 10, 20 and 10, a d of 15 leaves
    // 5 in the second, so u = 0.25. A segment of extent 0 cannot satisfy d < e and is passed over,
    // which also avoids dividing by 0.
    for (int i = 0; i < n; ++i) {
      const float e = segments[i].length / segments[i].speed;
      if (d < e) {
        s = i;
        u = d / e;
        break;
      }
      d -= e;
    }
    // Reached when d equals the total, as it does when clamped at the end, or when rounding leaves
    // a little over.
    if (s < 0) s = n - 1, u = 1.0f;
  }
  fEvalSegment(s, u, exact, pos, roll);
  if (segT) *segT = u;
  return s;
}

// Steps on from prevT so that the point moves about tDelta in a straight line, whatever the curve
// and speeds do to the parameter. It returns the corrected t, not wrapped, which can serve as the
// next call's prevT. A tDelta of 0 or less is applied as it is, without correction.
float CFWorldNodeSpline::EvalSplineInterpolated(float* position, float* rollRadians, float tDelta, float prevT,
                                               EPSEEvalSplineLoopMode loopMode, int exact, int iterations) {
  float t = prevT + tDelta;
  if (tDelta > 0.0f) {
    float p0[4];
    EvalSpline(p0, nullptr, prevT, EPSEEVALSPLINEPOSITION_BYDISTANCE, loopMode, exact, nullptr);
    for (int i = 0; i < iterations; ++i) {
      EvalSpline(position, nullptr, t, EPSEEVALSPLINEPOSITION_BYDISTANCE, loopMode, exact, nullptr);
      const float d = bmVanillaVectorDistance(position, p0);
      // Takes the overshoot off t. From prevT 10 with a tDelta of 2, a first try at 12 that moved
      // 2.5 is pulled back to 11.5; more iterations refine this.
      t -= d - tDelta;
    }
  }
  // The last correction changed t after position was written, so the point is evaluated once more,
  // this time with the roll.
  EvalSpline(position, rollRadians, t, EPSEEVALSPLINEPOSITION_BYDISTANCE, loopMode, exact, nullptr);
  return t;
}
