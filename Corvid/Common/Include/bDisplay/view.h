// The view: the one camera everything is drawn through (position, rotation, field of view, clip
// distances), the viewport and clip rectangle of the current render target, the object matrix, and
// the orthographic (screen-centred 2D, y up), perspective and sprite (screen pixels, y down)
// projections; the derived matrices, loaded into the graphics processor's matrix slot 0 when they
// change, and the queries: projected points, screen sizes, sphere and box visibility, picking.
//
// Matrices follow bMaths: row vectors on the left, translation in row 3. The world-to-view matrix ends
// with a flip of z, so the camera looks along -z in view space and depth in front of it is -z.
#pragma once
#include "bKernel/bTypes.h"
#include "bMaths/mathsTypes.h"

enum EBProjectionMode {
  BDPROJECTION_ORTHO = 0,
  BDPROJECTION_PERSPECTIVE = 1,
  BDPROJECTION_SPRITE = 2,
};

enum EBViewportRotationOrder {
  BVPROTATE_XYZ = 0,
  BVPROTATE_XZY = 1,
  BVPROTATE_YXZ = 2,
  BVPROTATE_YZX = 3,
  BVPROTATE_ZXY = 4,
  BVPROTATE_ZYX = 5,
};

typedef void (*TBObjectMatrixCallback)(const float objectMatrix[4][4], void* context);

/// The platform-independent head of the view record.
struct _TBCommonViewInfo {
  union {
    float position[4];
    struct {
      float xPos, yPos, zPos, wPos;
    };
  };
  TBMatrix rotMatrix;      // world to camera axes
  TBMatrix invRotMatrix;   // its transpose: the camera's axes in the world
  float nearClip, farClip;
  float xFov, yFov;        // full fields of view
  float xFovSin, yFovSin, xFovCos, yFovCos, xFovTan, yFovTan, xFovCot, yFovCot;  // of the half angles
  float width, height, halfWidth, halfHeight, xCentre, yCentre, xTopLeft, yTopLeft;  // the viewport
  TBMatrix objectMatrix;
  TBMatrix worldToView, worldToProjection, objectToView, objectToProjection, objectToScreen;
  TBMatrix viewportMatrix;  // normalised device coordinates to pixels of the clip rectangle
  TBMatrix orthoPreClipMatrix, orthoProjectionMatrix, perspProjectionMatrix;
  float (*projectionMatrix)[4];  // the projection matrix of the current mode
  float clipXPos, clipYPos, clipWidth, clipHeight;
  TBMatrix clipMatrix;
  float aspectH, aspectV, aspectRatio;
  u32 projectionMode;      // EBProjectionMode
  float xBias, yBias, zBias;
  float xRatio, yRatio, oneOverXRatio, oneOverYRatio;
  TBObjectMatrixCallback objectMatrixCallback;
  void* objectMatrixContext;
  int objectMatrixIsIdentity;
  int dirtyMatrix;
  float viewZoom, xZoomCentre, yZoomCentre;
};

/// The one view record.
struct _TBViewInfo : _TBCommonViewInfo {
  int objectToScreenValid, worldToProjectionValid;
  TBMatrix totalMatrix;     // object to view, or the 2D matrix
  TBMatrix normalMatrix;    // transpose of GCNormalMatrix
  TBMatrix GCTotalMatrix;   // transpose of totalMatrix, as the graphics processor loads it
  TBMatrix GCNormalMatrix;  // affine inverse of totalMatrix
};

struct _TBGenericViewInfo {
  int projectionStack[16];
  int projectionStackDepth;
};

extern _TBViewInfo bViewInfo;
extern _TBGenericViewInfo genericViewInfo;
/// The transposed matrix last passed to GXSetProjection, and the transposed sprite matrix.
extern TBMatrix hardwareProjectionMatrix;
extern TBMatrix spriteHardwareProjectionMatrix;

// --- Set-up ----------------------------------------------------------------------------------------------------

/// Zeroes the view record and points projectionMatrix at the perspective matrix.
void bViewportInit();
/// The display aspect ratio (4, 3 at start).
void bdSetAspectRatio(int horzAspect, int vertAspect);

// --- The camera ------------------------------------------------------------------------------------------------

void bdSetViewPosition(float xPos, float yPos, float zPos);
/// Rotation from three angles in the given order; an order outside 0 to 5 changes nothing.
void bdSetViewOrientation(float xRot, float yRot, float zRot, EBViewportRotationOrder order);
void bdSetViewMatrix(const float m[4][4]);
void bdSetViewLookAt(const float* from, const float* at, float rollRadians);
void bdSetViewIdentity();
/// Builds worldToView from the position and rotation; call once the camera is set for a pass.
void bdSetupView();
/// A vertical angle of 0 derives it from the horizontal one and the aspect ratio.
void bdSetFOV(float horzFOVRadians, float vertFOVRadians);
float bdCalcVerticalFOV(float hFov, float vpWidth, float vpHeight);
void bdSetViewClipPlanes(float nearClip, float farClip);
void bdSetZBias(float zBias);

// --- Viewport and projection -----------------------------------------------------------------------------------

/// In pixels of the current render target; a rectangle off the target becomes (0, 0, 1, 1).
void bdSetViewport(int topLeftX, int topLeftY, int width, int height);
/// Limited to the viewport; an empty result is ignored.
void bdSetClipRectangle(int topLeftX, int topLeftY, int width, int height);
void bdSetProjectionMode(unsigned int mode, int force);
void bdPushProjectionMode(unsigned int mode);
void bdPopProjectionMode();
void bApplyViewZoom(int& topLeftX, int& topLeftY, int& width, int& height);
/// Recompute the three projection matrices from the view and the viewport.
void bCalcPerspProjectionMatrix();
void bCalcOrthoProjectionMatrix();
void bCalcSpriteProjectionMatrix();

/// The console back-end's half of the clip rectangle: the scissor, limited to the render target.
void bSetClipScissor(int x, int y, int width, int height);
/// objectToView and objectToProjection from the current matrices; the cached products become stale.
void bUpdateSoftProjection();

// --- Object matrix ---------------------------------------------------------------------------------------------

void bdSetObjectMatrix(const float objMat[4][4]);
void bdSetIdentityObjectMatrix();
/// Brings the graphics processor's position and normal matrices up to date; every draw calls it.
void bCalcTotalMatrix();

// --- Queries (4-float vectors; a point has w = 1) ----------------------------------------------------------

/// To the orthographic 2D coordinates (centre origin, y up) with depth 0..1 and 1 / w in the fourth.
void bdProjectVertices(float* dest, const float* src, int noofVerts);
/// As bdProjectVertices, with the AND and OR of the clip codes (1 left, 2 right, 4 top, 8 bottom,
/// 16 near, 32 far).
void bdProjectClipVertices(float* dest, const float* src, int noofVerts, int* andCodePtr, int* orCodePtr);
void bdXFormWorldToView(float* dest, const float* src, int noofVerts);
void bdScreenToWorldPoint(float xScreen, float yScreen, float* worldPos);
/// The depth of basisPoint, or 0 (outputs unchanged) when it lies outside the clip range.
float bdWorldToScreenSizeXY(const float* basisPoint, float xWorldLen, float yWorldLen, float* xScreenLen,
                            float* yScreenLen);
float bdWorldToScreenSizeX(const float* basisPoint, float xWorldLen, float* xScreenLen);
/// 1 visible, 0 not; sets centre[3] to 1.
int bdTestSphereVisibility(float* centre, float radius);
/// 0 entirely outside, 1 entirely inside, 2 partly inside. Works in the locked cache.
int bdTestBBVisibility(const float bbMatrix[4][4], float xMin, float xMax, float yMin, float yMax, float zMin,
                       float zMax);
int bdTestBBVisibility(const float bbMatrix[4][4], const float* min, const float* max);
