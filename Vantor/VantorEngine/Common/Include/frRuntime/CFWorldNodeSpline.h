// The spline node: a path of knots joined by straight or cubic Bezier segments, each with a length, a
// speed and a twist (a roll along the path). Callers evaluate it by distance, by segment or as a
// fraction of the whole, with a loop mode for what happens past the ends, and get a world-space point
// and a roll.
#pragma once
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

/// How a parameter t is read.
enum EPSEEvalSplinePosition : int {
  EPSEEVALSPLINEPOSITION_BYDISTANCE = 0,  // a distance; a segment spans length / speed
  EPSEEVALSPLINEPOSITION_BYSEGMENT = 1,   // t / 1000: a segment index plus a fraction
  EPSEEVALSPLINEPOSITION_BYSPLINE = 2,    // t / 1000: the fraction of the whole spline
  EPSEEVALSPLINEPOSITION_NOOF_ENTRIES = 3,
};

/// What happens past the ends.
enum EPSEEvalSplineLoopMode : int {
  EPSEEVALSPLINELOOPMODE_YOYO = 0,
  EPSEEVALSPLINELOOPMODE_CLAMP = 1,
  EPSEEVALSPLINELOOPMODE_LOOP = 2,
  EPSEEVALSPLINELOOPMODE_NOOF_ENTRIES = 3,
};

struct TFSplineKnot {
  CFEntityClass* entityClass;
  float localX, localY, localZ;  // node space
};

struct TFSplineSegment {
  unsigned char bezier;  // 0: straight
  unsigned char pad[3];
  TFSplineKnot* entryKnot;
  TFSplineKnot* exitKnot;
  union {
    float cp1[4];  // Bezier: the first control point, w 1
    struct {
      float xcp1, ycp1, zcp1, tcp1;
    };
    float delta[4];  // straight: exit knot minus entry knot
    struct {
      float xDelta, yDelta, zDelta, tDelta;
    };
  };
  union {
    float cp2[4];
    struct {
      float xcp2, ycp2, zcp2, tcp2;
    };
  };
  float length;
  float twist;   // degrees, at the middle of the segment
  float tcp[4];  // degrees: the roll's four control values along the segment
  float speed;
  CFEntityClass* entityClass;
};

class CFWorldNodeSpline : public CFWorldNodeAdvanced {
 public:
  /// No knots or segments; fills the blend table the first time.
  CFWorldNodeSpline();
  ~CFWorldNodeSpline() override;
  /// The common and advanced records, then the spline record. A knot index outside the knots or a
  /// speed of 0 or less fails the load.
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The node's update, then the cached matrices when the transform moved.
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// Knot and segment arrays of the counts in a TFSplineParams.
  void InitialiseFromStructure(void* params) override;

  /// The roll control values of every segment from its own and its neighbours' twists (closed path).
  virtual void CalculateTwistControlPoints();
  virtual void GetTransformedKnotPosition(unsigned int knotIndex, float* position);
  virtual void GetTransformedEntryKnot(unsigned int segmentIndex, float* position);
  virtual void GetTransformedExitKnot(unsigned int segmentIndex, float* position);
  /// Entry then exit: eight floats.
  virtual void GetTransformedEntryExitKnot(unsigned int segmentIndex, float* positions);
  /// The first control point when whichPoint is 1, else the second.
  virtual void GetTransformedBezierControlPoint(unsigned int segmentIndex, unsigned int whichPoint, float* position);
  virtual void GetTransformedBezierControlPoints(unsigned int segmentIndex, float* positions);

  /// The world point (w 1), the roll in radians and the fraction within the segment at t; returns
  /// the segment's index, or -1 (nothing written) without segments. exact 0 takes Bezier weights
  /// from the blend table.
  int EvalSpline(float* pos, float* roll, float t, EPSEEvalSplinePosition posMode, EPSEEvalSplineLoopMode loopMode,
                 int exact, float* segT);
  /// Moves a distance parameter on from prevT so that the point moves about tDelta in the world;
  /// returns the new parameter.
  float EvalSplineInterpolated(float* position, float* rollRadians, float tDelta, float prevT,
                               EPSEEvalSplineLoopMode loopMode, int exact, int iterations);
  void EvalBezierSegment(TFSplineSegment* seg, float t, float* pos, float* roll);
  void EvalBezierSegmentApprox(TFSplineSegment* seg, float t, float* pos, float* roll);
  void EvalLinearSegment(TFSplineSegment* seg, float t, float* pos, float* roll);
  /// The cubic Bernstein weights at t.
  static void CalculateBezierWeights(float* weights, float t);
  /// The table entry the approximate evaluation uses at t: t x 200 truncated, within 0..200.
  static int BlendIndex(float t);

  float length;
  float speedBasedLength;  // the sum of length / speed over the segments
  int noofKnots;
  TFSplineKnot* knots;
  int noofSegments;
  TFSplineSegment* segments;
  TBMatrix cachedMatrix;
  TBMatrix cachedInverseMatrix;
  int dirtyMatrix;

  /// blendLUT[i][j] = the Bernstein weight i at j / 200.
  static float blendLUT[4][201];
  static void FillBlendLUT();

 private:
  void fTakeMatrices();
  void fEvalSegment(int index, float u, int exact, float* pos, float* roll);
};

/// The counts a spline made at run time starts with.
struct TFSplineParams {
  int noofKnots;
  int noofSegments;
};
