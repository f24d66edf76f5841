// Surface patches: a curved surface given by a grid of control vertices (bicubic Bezier pieces, or
// a B-spline surface of any degree with uniform, partly or fully clamped knots), tessellated into an
// evenly spaced vertex grid and triangle strips kept in the patch's buffers, re-tessellated only when
// the patch is marked changed or the global step counts change, and drawn with its texture.
//
// The grid is noofVControls rows of noofUControls control vertices. A Bezier surface has 3k + 1
// control vertices each way and (n - 1) / 3 pieces each way; a B-spline surface of degree d has
// n - d pieces each way. With tU, tV steps per piece, the vertex grid is (nU x tU + 1) by
// (nV x tV + 1); each piece's strip holds (2 x tU + 4) x tV vertices.
#pragma once
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"

enum EBPatchType {
  EBPATCHTYPE_BEZIER = 0,
  EBPATCHTYPE_BSPLINE = 1,
};

#define BPATCHFLAG_RETESSELLATE 0x1u    // re-tessellate before the next draw
#define BPATCHFLAG_INBLOCK 0x80000000u  // part of a patch mesh: the record is not freed on its own

/// B-spline knot clamping bits of `form`.
#define BPATCHFORM_CLAMPVSTART 0x1u
#define BPATCHFORM_CLAMPVEND 0x2u
#define BPATCHFORM_CLAMPUSTART 0x4u
#define BPATCHFORM_CLAMPUEND 0x8u

/// One patch, also its record in a patch mesh (64 bytes, big-endian in a file).
struct _TBPatch {
  s32 type;                          // EBPatchType
  u32 flags;                         // BPATCHFLAG_*
  s32 noofUControls;                 // control vertices per grid row
  s32 noofVControls;                 // grid rows
  s32 vertexType;                    // EVertexType of the control vertices
  TBPtr32<u16> indexArray;           // one index per grid position, or NULL for vertices in grid order
  TBPtr32<u8> vertices;              // the control vertices
  TBPtr32<_TBPrimVertex> subVerts;   // the tessellated vertex grid
  u32 form;                          // BPATCHFORM_* bits, 0 = uniform and unclamped
  s32 sizeofStrip;                   // vertices in the strip of one piece
  s32 degree;                        // 3 for Bezier patches
  u8 tessellationU, tessellationV;   // steps per piece of the current tessellation
  u8 maxTessellationU, maxTessellationV;  // what the buffers were sized for
  union {
    u32 textureCRC1;                 // in a file
    TBPtr32<_TBTexture> texture1;    // after fix-up; NULL for none
  };
  float uTile, vTile;                // texture repeat counts (carried)
  TBPtr32<_TBPrimVertex> strips;     // the triangle strips, one block per piece
};
static_assert(sizeof(_TBPatch) == 64, "a patch record is 64 bytes");

/// The head of a patch mesh; the records follow directly.
struct _TBPatchHeader {
  u32 patches;
  u32 pad[3];
};

/// The step counts used for all patches (16 and 16), and a switch that re-tessellates every draw.
extern unsigned int bPatchSubDivisionsU;
extern unsigned int bPatchSubDivisionsV;
extern unsigned int bPatchForceRecalc;
extern const float bBezierBasisMatrix[4][4];
extern const float bBSplineBasisMatrix[4][4];

typedef float TBPatchDiffMatrices[12][4][4];

/// Sizes the patch's buffers for the global step counts; the strip buffer, or NULL (logged) for a
/// patch whose shape cannot be tessellated or whose buffers cannot be had (it is then never drawn).
_TBPrimVertex* bAllocatePatchMemory(_TBPatch* patch);
/// Re-tessellates when needed and draws the patch's strips with its texture on stage 0.
void bdDrawPatch(_TBPatch* patch);
/// Frees the vertex grid and the strips, and the record unless it is part of a patch mesh.
void bdDeletePatch(_TBPatch* patch);
/// The re-tessellation check and dispatch.
void bTessellatePatch(_TBPatch* patch);

/// Pieces along u and v (0 for a patch of neither type).
int bPatchPiecesU(const _TBPatch* patch);
int bPatchPiecesV(const _TBPatch* patch);

// The tessellators, each filling subVerts and strips.
void bBezierPatchTessellateCubic(_TBPatch* patch);
void bBezierPatchTessellateNxM(_TBPatch* patch);
void bUniformUnclampedBSplinePatchTessellateCubic(_TBPatch* patch);
void bUniformUnclampedBSplinePatchTessellateCubicNxM(_TBPatch* patch);
void bBSplinePatchTessellate(_TBPatch* patch);
void bBSplinePatchTessellateNxM(_TBPatch* patch);
void bBezierPatchTessellateCubicSubPatch(_TBPatch* patch, int x, int y);
void bUniformUnclampedBSplinePatchTessellateCubicSubPatch(_TBPatch* patch, int x, int y);
void bBSplineTessellateSubPatch(_TBPatch* patch, int x, int y);

/// The forward-difference matrices (x, y, z, xn, yn, zn, u, v, r, g, b, a) of the piece whose control
/// vertices start at column x, row y.
void bBezierPatchCalculateForwardDifferenceMatrices(_TBPatch* patch, TBPatchDiffMatrices out, int x, int y);
void bBSplinePatchCalculateForwardDifferenceMatrices(_TBPatch* patch, TBPatchDiffMatrices out, int x, int y);

/// Knot i along u or v; the B-spline basis function N(i, k) at t.
float uKnotValue(_TBPatch* patch, int i);
float vKnotValue(_TBPatch* patch, int i);
float splineBlendU(_TBPatch* patch, unsigned int i, unsigned int k, float t);
float splineBlendV(_TBPatch* patch, unsigned int i, unsigned int k, float t);

/// The strip of the whole single-piece patch, or of one piece (x, y: control indices for Bezier
/// pieces, piece indices for B-spline pieces).
void bGeneratePatchStrips(_TBPatch* patch);
void bGenerateSubPatchStrips(_TBPatch* patch, int x, int y);
