// A transform: the placement of anything in the world (world nodes, cameras, sounds, lights,
// effects, props) as a position, an orientation quaternion and a per-axis scale, with a flag word and
// two reference counts. Matrices are never stored: they are built on request from the three parts,
// scale first, then rotation, then translation (row vectors, translation in row 3, as the maths
// library's conventions say). Owners share a transform by pointer and AddRef / Release it; the last
// Release deletes it through the virtual destructor, whatever kind it is.
#pragma once
#include "bMaths/mathsTypes.h"

/// How a reference is held: hard references are counted twice (in both counts), soft ones once.
enum EFRefType {
  EFREFTYPE_HARD = 0,
  EFREFTYPE_SOFT = 1,
};

/// Flag masks of a transform's flag word, as callers pass them (the constructor's vFlags, SetFlags).
#define FTRANSFORMFLAG_SCALE 0x80000000u           // the scale takes part in matrices
#define FTRANSFORMFLAG_ORIENTATION 0x40000000u     // the quaternion takes part in matrices
#define FTRANSFORMFLAG_MOTIONBONE 0x20000000u
#define FTRANSFORMFLAG_MOVING 0x10000000u          // set by CFMovingTransform
#define FTRANSFORMFLAG_TELEPORTED 0x08000000u
#define FTRANSFORMFLAG_USER1 0x04000000u
#define FTRANSFORMFLAG_USER2 0x02000000u
#define FTRANSFORMFLAG_USER3 0x01000000u
#define FTRANSFORMFLAG_USER4 0x00800000u
#define FTRANSFORMFLAG_NOVELOCITY 0x00400000u
#define FTRANSFORMFLAG_SPLINETRANSFORM 0x00200000u
#define FTRANSFORMFLAG_DIRTYTRANSFORM 0x00100000u  // set by every write of position, orientation or scale

union _TFTransformFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 20;
    unsigned int dirtyTransform : 1;
    unsigned int splineTransform : 1;
    unsigned int noVelocity : 1;
    unsigned int user4 : 1;
    unsigned int user3 : 1;
    unsigned int user2 : 1;
    unsigned int user1 : 1;
    unsigned int teleported : 1;
    unsigned int moving : 1;
    unsigned int motionBone : 1;
    unsigned int orientation : 1;
    unsigned int scale : 1;  // 0x80000000
  };
};
static_assert(sizeof(_TFTransformFlags) == 4, "a flag word is 32 bits");

class CFTransform {
 public:
  /// Position (0, 0, 0, 1), identity orientation, scale 1; flags vFlags plus dirtyTransform; one hard
  /// reference, held by the creator.
  explicit CFTransform(unsigned int vFlags);
  /// The same at (pos x, y, z, 1).
  CFTransform(const float* pos, unsigned int vFlags);
  virtual ~CFTransform();
  /// Copies flags, position, orientation and scale into dest (reference counts stay); with dest NULL a
  /// new CFTransform (flags: orientation) is made first. Returns dest, NULL when out of memory.
  virtual CFTransform* ReplicateTransform(CFTransform* dest);

  /// Replaces the bits of flagMask by those of vFlags.
  void SetFlags(unsigned int vFlags, unsigned int flagMask) {
    flags.allFlags = (flags.allFlags & ~flagMask) | (vFlags & flagMask);
  }

  // --- Matrices, built on request ---
  /// The world matrix; scale and orientation each count only while their flag is set.
  void GetMatrix(TBMatrix matrix) const;
  /// The world matrix with the scale flag ignored.
  void GetMatrixNoScale(TBMatrix matrix) const;
  /// The world matrix and its inverse (transposed rotation without scale, the general inverse with it).
  void GetBothMatrices(TBMatrix matrix, TBMatrix invMatrix) const;
  /// The inverse of the world matrix.
  void GetInverseMatrix(TBMatrix invMatrix) const;
  /// The inverse of the world matrix with the scale flag ignored.
  void GetInverseMatrixNoScale(TBMatrix invMatrix) const;

  // --- References ---
  /// One more reference (hard ones in both counts); returns the new refCount.
  int AddRef(EFRefType refType);
  /// One reference less; the last one deletes the transform and returns 0, whatever the hard count.
  int Release(EFRefType refType);

  // --- Setting ---
  /// Position, orientation and scale from a matrix. A transform with orientation but no scale takes the
  /// scale flag on itself when row 0's squared length differs from 1 by 0.001 or more.
  void SetMatrix(const TBMatrix matrix);
  /// Keeps the position and turns to face target, rolled by rollRadians.
  void SetLookAt(const float* target, float rollRadians);
  /// Moves to vPosition (four components) and turns to face vTarget.
  void SetLookAt(const float* vPosition, const float* vTarget, float rollRadians);
  /// The squared distance to the current camera (0 without one), also kept in squaredCameraDist.
  float GetCameraSquaredDist();

  /// Copies position, orientation and scale (four components each) from src and marks the transform
  /// dirty; flags stay.
  void CopyPlacement(const CFTransform* src);

  TBVector position;
  TBQuaternion orientation;
  TBVector scale;
  float squaredCameraDist;
  _TFTransformFlags flags;
  short hardRefCount;
  short refCount;
};
