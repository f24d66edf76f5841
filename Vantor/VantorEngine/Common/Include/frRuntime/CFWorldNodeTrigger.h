// Trigger volumes: invisible nodes that answer whether a point lies inside a shape placed in the
// world (a box, a sphere, a beam round a segment) or on which side of a plane rectangle it is. Every
// test is made in the node's own space, so the node's transform places, turns and scales the shape.
#pragma once
#include "bCollision/colPrims.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/fPlaneId.h"

class CFWorldNodeTriggerBox : public CFWorldNode {
 public:
  CFWorldNodeTriggerBox();
  void ParseNode(CFMode_World* world) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// The world point lies strictly inside the box.
  int ContainsPoint(float* worldPosition);
  union {
    struct {
      float xMin, yMin, zMin, wMin;
      float xMax, yMax, zMax, wMax;
    };
    _TBCollisionAABox aabox;
  };
};
static_assert(sizeof(_TBCollisionAABox) == 32, "the box's eight floats");

class CFWorldNodeTriggerSphere : public CFWorldNode {
 public:
  CFWorldNodeTriggerSphere();
  void ParseNode(CFMode_World* world) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  int ContainsPoint(float* worldPosition);
  float radius;
};

class CFWorldNodeTriggerPlane : public CFWorldNode {
 public:
  CFWorldNodeTriggerPlane();
  ~CFWorldNodeTriggerPlane() override;
  /// A static plane keeps three columns of its inverse matrix: the normal axis's, then the two in-plane
  /// axes'.
  void ParseNode(CFMode_World* world) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// The signed distance of the world point from the plane (positive along the normal axis); the
  /// matrix given is not used.
  float TestPoint(float* worldPosition, float (*worldToLocalMat)[4]);
  float uDim, vDim;
  int plane;  // EFPlaneId
  float* cachedMatrixRow;  // 12 floats, owned; null unless cached
};

class CFWorldNodeTriggerBeam : public CFWorldNode {
 public:
  CFWorldNodeTriggerBeam();
  void ParseNode(CFMode_World* world) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// The world point is nearer than radius to the segment from the node's origin to vector.
  int ContainsPoint(float* worldPosition);
  float vector[4];  // the far end in node space, w 1
  float radius;
};
