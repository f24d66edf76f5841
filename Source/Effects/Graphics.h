// The effect utilities, in two roles. Driving effect trees: gameplay code switches every effect node
// below a world node on or off (moving and turning the tree first when asked), restarts particle
// systems, sets the effect flags and the intensity of a whole tree, asks whether any node of a tree is
// visible, and hides a tree; so an effect built of several nodes behaves as one thing. Filling vertex
// arrays for the effects' own drawing: camera-facing ribbons through a polyline, camera-facing and
// oriented square sprites, ground decal squares, texture scrolling through the texture matrix, raw
// colour arithmetic, the colour variation of new particles, and copying a range of a vertex buffer.
//
// Nothing here draws: the vertex functions write into memory the caller locked (as a rule the world's
// shared 3D vertex buffer) and the caller draws it. Four-vertex sets are written in strip order
// (corner, neighbour, other neighbour, opposite corner); streaks two vertices a point, drawn as strips.
#pragma once
#include "bDisplay/primitive.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"  // particleUVs, the texture frames' rectangles

class CFWorldNode;
struct _TFEColourVariationPSD;

// --- Effect trees ------------------------------------------------------------------------------------
// Each walk takes the node, then each child's subtree in the order of the children ring. Only effect
// nodes are acted on, except where said.

/// Switches on every effect node of the tree. With i_vPos (or i_qOrient) each node is placed there
/// first; with i_boMaintainRelativePositions (Orientations) the first effect node reached fixes the
/// delta from its own place and its whole subtree moves (turns) by that delta, keeping its shape.
/// Particle systems restart at once at the new place (UtilStartParticleEffect). With
/// i_boEffectAttachSiblings and an advanced attached node, the other nodes attached to the same parent
/// are switched on too (without their own siblings). A NULL node does nothing.
void UtilSwitchOnEffectRecursive(CFWorldNode* i_pxNode, const float* i_vPos, const float* i_qOrient,
                                 int i_boEnsureDleteWhenFinished, int i_boMaintainRelativePositions,
                                 const float* i_vMoveByAmount, int i_boMaintainRelativeOrientations,
                                 const float* i_qRotateByAmount, int i_boReset, int i_boEffectAttachSiblings,
                                 int i_boSetRestart);
/// Switches off every effect node of the tree (clearing restart first when asked); with i_boInstant
/// each is hidden and disabled at once, else it runs down. Attachment siblings as above; NULL does
/// nothing.
void UtilSwitchOffEffectRecursive(CFWorldNode* i_pxNode, int i_boInstant, int i_boEffectAttachSiblings,
                                  int i_boStopRestart);
/// Stops the system, moves it (after its attachment) to i_vPos / i_qOrient where given, without a trail
/// of emission from its old place, clears restart, resets it when asked and switches it on.
void UtilStartParticleEffect(CFWorldNodeParticleSystem* i_pEffect, const float* i_vPos, const float* i_qOrient,
                             int i_boReset);
void UtilSetDeleteWhenFinishedRecursive(CFWorldNode* i_pxNode, int i_boDeleteWhenFinished);
void UtilSetFinishedRecursive(CFWorldNode* i_pxNode, int i_boFinished);
/// Hands i_pxParms (a pointer to one float, the intensity) to each effect node's UserFunction4.
void UtilSetEffectIntensityRecursive(CFWorldNode* i_pxNode, void* i_pxParms);
/// 1 as soon as a node of the tree (of any type) is visible, else 0.
int UtilIsNodeVisibleRecursive(CFWorldNode* i_pxNode);
/// Hides and disables every node of the tree, of any type.
void UtilDisableAndHideRecursive(CFWorldNode* i_pxNode);

// --- Vertices ----------------------------------------------------------------------------------------

/// A camera-facing ribbon through i_noofPoints points (4 floats each) of half widths i_sizeArray and
/// colours i_colourArray (4 ints a point, 0..255); with i_fixedColSize every point takes the first size
/// and colour. With i_wrapIndex the points are a ring of that many, starting at i_firstIndex. With
/// i_setUVs U runs 0, 0.5 ..., 1 and V is 0 on the + side, 1 on the - side. Points are in the space of
/// the view's object matrix. Returns the vertices written (2 a point), 0 for fewer than 2 points.
int UtilPlotMultiStreak3D(int i_noofPoints, const float* i_pointArray, const float* i_sizeArray,
                          const int* i_colourArray, _TBPrimVertex* i_destVerts, int i_fixedColSize, int i_wrapIndex,
                          int i_firstIndex, int i_setUVs);
/// The same ribbon for points 0 .. n-1 with a size and colour each, the caller's reciprocal segment
/// lengths, and no UVs written.
int UtilPlotMultiStreak3D_Reduced(int i_noofPoints, const float* i_pointArray, const float* i_sizeArray,
                                  const int* i_colourArray, _TBPrimVertex* i_destVerts, const float* i_lengthArray);
/// A camera-facing square of half side i_dim turned by i_ang radians in the screen plane; UVs (1, 1),
/// (0, 1), (1, 0), (0, 0) unless flipped.
void UtilPlotFlatSprite3D(const float* i_centre, float i_dim, float i_ang, int i_uFlip, int i_vFlip, int i_r, int i_g,
                          int i_b, int i_a, _TBPrimVertex* i_destVerts);
/// The same four positions only; colours and UVs written once by the caller stay.
void UtilPlotFlatSprite3D_Reduced(const float* i_centre, float i_dim, float i_ang, _TBPrimVertex* i_destVerts);
/// As the flat sprite, in the plane of the orientation's first two axes.
void UtilPlotRotatedQuad3D(const float* i_centre, const float i_orientMat[4][4], float i_dim, float i_ang, int i_uFlip,
                           int i_vFlip, int i_r, int i_g, int i_b, int i_a, _TBPrimVertex* i_destVerts);
/// A square of half side i_fSize across i_vUp, centred on i_vPos, U from i_fUOffset over i_fUWidth.
void UtilDrawDecal(const float* i_vPos, const float* i_vUp, float i_fSize, int i_nR, int i_nG, int i_nB, int i_nA,
                   _TBPrimVertex* i_pxVerts, float i_fUOffset, float i_fUWidth);
/// Does nothing.
void UtilDrawDebugBlob(float* i_pos, float i_fRadius, int r, int g, int b, int a);

// --- Texture scroll and vertex buffers ----------------------------------------------------------------

/// Scrolls stage 0's coordinates by (u, v) through its texture matrix; the first enable also wraps the
/// texture in U and V and locks that state until the disable.
void UtilEnableTextureScroll(float i_fUScroll, float i_fVScroll);
/// Unlocks the wrap and turns the texture matrix off, when a scroll is on.
void UtilDisableTextureScroll();
/// Copies vertices i_nFirstVert .. + i_nNumVerts - 1 into the array the buffer hands out for the next
/// flip (nothing when it hands out one array for every flip).
void UtilDuplicateVertexBuffer(_TBVertexBuffer* i_pxVertexBuffer, int i_nNumVerts, int i_nFirstVert);

// --- Colours -----------------------------------------------------------------------------------------
// Per byte, without clamping: products are truncated and results wrap to 8 bits.

void UtilTFColourMix(TFColour& o_destColour, const TFColour& i_srcColour1, const TFColour& i_srcColour2, float i_t);
void UtilTFColourAddRaw(TFColour& o_destColour, const TFColour& i_srcColour1, const TFColour& i_srcColour2);
void UtilTFColourMulRaw(TFColour& o_destColour, const TFColour& i_srcColour, float i_factor);
/// r, g, b of *o_pxColour from the block's base colour and spreads (per channel, or in HSV), drawing
/// from the shared random generator; alpha is left as it is. Results lie in 0..127.
void UtilColourVariation(_TFEColourVariationPSD* i_pxColourPSD, TFColour* o_pxColour);
