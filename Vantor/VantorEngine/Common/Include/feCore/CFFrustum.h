// The volume a camera sees, as five planes (left, right, top, bottom, far; there is no near plane),
// with three tests against it: an oriented box, a quad and a sphere. The world builds one from the
// current camera each frame and narrower ones through portals. A plane is (normal x, y, z, d) with the
// normal pointing into the volume: p is on the inner side when normal . p - d >= 0.
#pragma once

class CFCamera;
class CFTransform;

enum EFrustumPlanes {
  ELEFT = 0,
  ERIGHT = 1,
  ETOP = 2,
  EBOTTOM = 3,
  EFAR = 4,
  EFRUSTUMPLANES_NOOF = 5,
};

/// A box in the local space of a transform; only x, y and z are read.
struct _TFBoundingBox {
  union {
    struct {
      float min[4];
      float max[4];
    };
    struct {
      float xMin, yMin, zMin, pad1;
      float xMax, yMax, zMax, pad2;
    };
  };
};

class CFFrustum {
 public:
  /// The planes of a camera's view: its effective view transform, the display back-end's current
  /// field of view and the camera's far clip distance. With camera NULL: a 90-degree volume at the
  /// origin looking along +z to 50000.
  void Setup(CFCamera* camera);
  /// The planes from a viewpoint through the four corners of an opening (world space), with the far
  /// plane farPlaneDist from the viewpoint.
  void Setup(const float* vertex, const float* bottomLeft, const float* topLeft, const float* topRight,
             const float* bottomRight, float farPlaneDist);

  /// 0 when the box (in the transform's space) is wholly outside one plane, else 1.
  int TestBoundingBox(_TFBoundingBox* bounds, CFTransform* transform) const;
  /// 0 when all four corners lie outside one and the same plane, else 1 (conservative).
  int TestQuad(const float* corner1, const float* corner2, const float* corner3, const float* corner4) const;
  /// 0 when the sphere is wholly outside a plane, 2 when it crosses a plane and is outside none, 1 when
  /// it is wholly inside all five.
  int TestSphere(float* point, float radius) const;

  union {
    struct {
      float frustumLeft[4];
      float frustumRight[4];
      float frustumTop[4];
      float frustumBottom[4];
      float frustumFar[4];
    };
    float planes[EFRUSTUMPLANES_NOOF][4];
  };
};
