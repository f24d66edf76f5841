// Transforms: placement, matrices built on request, references, look-at.
#include "feCore/CFTransform.h"

#include <math.h>
#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"

// A first row whose squared length differs from 1 by this much or more means the matrix is scaled.
static const float kScaleDetectTolerance = 0.001f;

// Reads and writes four floats, so a three-component vector must not be passed.
static void Copy4(float* dest, const float* src) { memcpy(dest, src, 4 * sizeof(float)); }

// The new object already carries one hard reference for its creator, who gives it up through
// Release.
CFTransform::CFTransform(unsigned int vFlags) : squaredCameraDist(0.0f), hardRefCount(1), refCount(1) {
  flags.allFlags = vFlags | FTRANSFORMFLAG_DIRTYTRANSFORM;
  // Literal values: CFCamera::tempTransform is built during static initialisation.
  position[0] = position[1] = position[2] = 0.0f;
  position[3] = 1.0f;
  orientation[0] = orientation[1] = orientation[2] = 0.0f;
  orientation[3] = 1.0f;
  scale[0] = scale[1] = scale[2] = scale[3] = 1.0f;
}

// Only three floats are read from pos; the fourth component is set to 1 here.
CFTransform::CFTransform(const float* pos, unsigned int vFlags) : CFTransform(vFlags) {
  position[0] = pos[0];
  position[1] = pos[1];
  position[2] = pos[2];
  position[3] = 1.0f;
}

CFTransform::~CFTransform() {}

CFTransform* CFTransform::ReplicateTransform(CFTransform* dest) {
  if (!dest) dest = new ("File", 0, 0x100D) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  if (!dest) return nullptr;
  // The reference counts are left out on purpose of ownership: dest keeps its own holders,
  // whatever the source has.
  dest->flags = flags;
  Copy4(dest->position, position);
  Copy4(dest->orientation, orientation);
  Copy4(dest->scale, scale);
  return dest;
}

// Apart from the dirty mark the flags stay as they are, unlike in ReplicateTransform. A copied
// orientation or scale therefore shows in the matrices only if this transform has the matching
// flag set.
void CFTransform::CopyPlacement(const CFTransform* src) {
  Copy4(position, src->position);
  Copy4(orientation, src->orientation);
  Copy4(scale, src->scale);
  flags.dirtyTransform = 1;
}

// --- Matrices ---

void CFTransform::GetMatrix(TBMatrix matrix) const {
  // The flags decide which parts count: with a flag off, the stored orientation or scale is
  // ignored, whatever it holds. The rotation is built in matrix first, because the calls after it
  // take matrix as their input too.
  if (flags.orientation) {
    bmVanillaQuatToMatrix(matrix, orientation);
    if (flags.scale)
      bmVanillaMatTransOrScale(matrix, position[0], position[1], position[2], matrix, scale[0], scale[1], scale[2]);
    else
      bmVanillaMatTransOr(matrix, position[0], position[1], position[2], matrix);
  } else if (flags.scale) {
    bmVanillaMatTransScale(matrix, position, scale);
  } else {
    bmVanillaMatTranslate(matrix, position[0], position[1], position[2]);
  }
}

void CFTransform::GetMatrixNoScale(TBMatrix matrix) const {
  if (flags.orientation) {
    bmVanillaQuatToMatrix(matrix, orientation);
    bmVanillaMatTransOr(matrix, position[0], position[1], position[2], matrix);
  } else {
    bmVanillaMatTranslate(matrix, position[0], position[1], position[2]);
  }
}

void CFTransform::GetInverseMatrix(TBMatrix invMatrix) const {
  const TBVector t = {-position[0], -position[1], -position[2], 1.0f};
  TBVector invScale = {1.0f, 1.0f, 1.0f, 1.0f};
  if (flags.scale) {
    // Scale components must not be zero when the scale flag is set, as each is divided into 1.
    invScale[0] = 1.0f / scale[0];
    invScale[1] = 1.0f / scale[1];
    invScale[2] = 1.0f / scale[2];
  }
  if (flags.orientation) {
    TBMatrix rot;
    bmVanillaQuatInvToMatrix(rot, orientation);
    // The inverse moves back before it turns back, but a matrix applies its translation last, so
    // the negated position has to be rotated first. The inverse scale comes after both.
    TBVector rotated = {0.0f, 0.0f, 0.0f, 1.0f};
    bmVanillaMatMultiply33Vector2(rotated, rot, t);
    bmVanillaMatTransOr(invMatrix, rotated[0], rotated[1], rotated[2], rot);
    if (flags.scale) bmVanillaMatPostApplyScale(invMatrix, invMatrix, invScale);
  } else if (flags.scale) {
    // With position 10 and scale 2 on an axis this gives translation -5 and scale 0.5, so 14 maps
    // to 14 * 0.5 - 5 = 2, the same as (14 - 10) / 2.
    const TBVector trans = {t[0] * invScale[0], t[1] * invScale[1], t[2] * invScale[2], 1.0f};
    bmVanillaMatTransScale(invMatrix, trans, invScale);
  } else {
    bmVanillaMatTranslate(invMatrix, t[0], t[1], t[2]);
  }
}

void CFTransform::GetInverseMatrixNoScale(TBMatrix invMatrix) const {
  const TBVector t = {-position[0], -position[1], -position[2], 1.0f};
  if (flags.orientation) {
    TBMatrix rot;
    // Starting from identity gives defined values to the elements that a 3x3 conversion leaves
    // alone.
    memcpy(rot, bIdentityMatrix, sizeof rot);
    bmVanillaQuatInvToMatrix33(rot, orientation);
    TBVector rotated = {0.0f, 0.0f, 0.0f, 1.0f};
    bmVanillaMatMultiply33Vector2(rotated, rot, t);
    bmVanillaMatTransOr(invMatrix, rotated[0], rotated[1], rotated[2], rot);
  } else {
    bmVanillaMatTranslate(invMatrix, t[0], t[1], t[2]);
  }
}

void CFTransform::GetBothMatrices(TBMatrix matrix, TBMatrix invMatrix) const {
  GetMatrix(matrix);
  // The transpose inverts a pure rotation only, so a scaled matrix needs the general inversion,
  // and a scale of zero on an axis rules that out.
  if (flags.scale) {
    bmVanillaMatInverseNonSingular(invMatrix, matrix);
    return;
  }
  // A rigid matrix: its inverse is the transposed rotation with the translation turned back.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) invMatrix[i][j] = matrix[j][i];
    invMatrix[i][3] = 0.0f;
  }
  // The translation sits in row 3. It is turned by the transposed rotation, which the loop above
  // must have finished by now.
  const TBVector t = {-matrix[3][0], -matrix[3][1], -matrix[3][2], 1.0f};
  TBVector rotated = {0.0f, 0.0f, 0.0f, 1.0f};
  bmGCMatMultiply33Vector2(rotated, invMatrix, t);
  invMatrix[3][0] = rotated[0];
  invMatrix[3][1] = rotated[1];
  invMatrix[3][2] = rotated[2];
  invMatrix[3][3] = 1.0f;
}

// --- References ---

int CFTransform::AddRef(EFRefType refType) {
  // refCount covers both kinds of reference and hardRefCount the hard ones among them, so a
  // reference must be released with the type it was added with.
  if (refType == EFREFTYPE_HARD) ++hardRefCount;
  return ++refCount;
}

int CFTransform::Release(EFRefType refType) {
  // The last reference deletes the object whatever refType says. It must therefore come from new,
  // and a caller that gets 0 back must not touch it again.
  if (refCount == 1) {
    delete this;
    return 0;
  }
  if (refType == EFREFTYPE_HARD) --hardRefCount;
  return --refCount;
}

// --- Setting ---

void CFTransform::SetMatrix(const TBMatrix matrix) {
  // Only the first row is measured: a length of 1.1 gives 1.21 squared and turns the scale flag
  // on, while 1.0004 gives about 1.0008 and does not. Once on, the flag is not cleared here, and
  // later matrices are decomposed as well.
  if (!flags.scale && flags.orientation) {
    const float lengthSquared = matrix[0][0] * matrix[0][0] + matrix[0][1] * matrix[0][1] + matrix[0][2] * matrix[0][2];
    if (fabsf(lengthSquared - 1.0f) >= kScaleDetectTolerance) flags.scale = 1;
  }
  if (flags.scale) {
    bmVanillaMatDecompose(matrix, position, scale, orientation);
  } else {
    // Without the orientation flag only the translation is taken and the stored quaternion stays
    // as it was.
    if (flags.orientation) bmVanillaMatrixToQuat(orientation, matrix);
    Copy4(position, matrix[3]);
  }
  flags.dirtyTransform = 1;
}

void CFTransform::SetLookAt(const float* target, float rollRadians) {
  // The direction points from the target back to this transform: at (0, 0, 5) looking at the
  // origin it is (0, 0, 5).
  const TBVector d = {position[0] - target[0], position[1] - target[1], position[2] - target[2], 1.0f};
  bmVanillaDirectionToQuat(orientation, d, rollRadians);
  flags.dirtyTransform = 1;
}

void CFTransform::SetLookAt(const float* vPosition, const float* vTarget, float rollRadians) {
  // The position must be stored first, since the other overload measures the direction from the
  // member.
  Copy4(position, vPosition);
  SetLookAt(vTarget, rollRadians);
}

float CFTransform::GetCameraSquaredDist() {
  // Without a current camera or its transform the result is 0, the same as for a transform at the
  // camera. The distance is squared, so a limit of 10 units compares with 100.
  squaredCameraDist = 0.0f;
  if (fCurrentCamera && fCurrentCamera->transform)
    squaredCameraDist = bmVanillaVectorSquaredDistance(fCurrentCamera->transform->position, position);
  return squaredCameraDist;
}
