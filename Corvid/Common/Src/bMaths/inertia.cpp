// Inertia tensors of body shapes and the parallel-axis sum.
#include "bMaths/geom.h"

// The moment given to an axis about which a point or a thin line has (almost) none, so that the
// tensor stays invertible.
#define BM_INERTIA_MIN 0.0001f

static void bmWriteDiagonalTensor(TBMatrix moi, float ixx, float iyy, float izz) {
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) moi[i][j] = -0.0f;
    moi[i][3] = 0.0f;
    moi[3][i] = 0.0f;
  }
  moi[0][0] = ixx;
  moi[1][1] = iyy;
  moi[2][2] = izz;
  moi[3][3] = 1.0f;
}

// The long axis along Z (flags bit 0 clear) or Y (set): axial is the moment about the long axis.
static void bmWriteAxial(TBMatrix moi, float transverse, float axial, int flags) {
  if (flags & 1)
    bmWriteDiagonalTensor(moi, transverse, axial, transverse);
  else
    bmWriteDiagonalTensor(moi, transverse, transverse, axial);
}

void bmSetMomentOfInertia(TBMatrix moi, EBBodyType type, float mass, float w, float l, float h, int flags) {
  const float m = mass;
  switch (type) {
    case EBBODY_POINT:
      bmWriteDiagonalTensor(moi, BM_INERTIA_MIN, BM_INERTIA_MIN, BM_INERTIA_MIN);
      break;
    case EBBODY_LINE: {
      const float i = m * w * w / 12.0f;
      if (flags & 1)
        bmWriteDiagonalTensor(moi, i, BM_INERTIA_MIN, i);
      else
        bmWriteDiagonalTensor(moi, BM_INERTIA_MIN, i, i);
      break;
    }
    case EBBODY_AACYLINDER:
    case EBBODY_CYLINDER:
    case EBBODY_AACONE:
    case EBBODY_CONE:
      bmWriteAxial(moi, m * w * w / 4.0f + m * l * l / 12.0f, m * w * w / 2.0f, flags);
      break;
    case EBBODY_AACYLINDER_SHELL:
    case EBBODY_CYLINDER_SHELL:
    case EBBODY_AACAPSULE_SHELL:
    case EBBODY_CAPSULE_SHELL:
    case EBBODY_AACONE_SHELL:
    case EBBODY_CONE_SHELL:
      bmWriteAxial(moi, m * w * w / 2.0f + m * l * l / 12.0f, m * w * w, flags);
      break;
    case EBBODY_AABOX:
    case EBBODY_AABOX_SHELL:
    case EBBODY_BOX:
    case EBBODY_BOX_SHELL: {
      const float ixx = m * (l * l + h * h) / 12.0f;
      if (flags & 1)
        bmWriteDiagonalTensor(moi, ixx, m * (w * w + l * l) / 12.0f, m * (w * w + h * h) / 12.0f);
      else
        bmWriteDiagonalTensor(moi, ixx, m * (w * w + h * h) / 12.0f, m * (w * w + l * l) / 12.0f);
      break;
    }
    case EBBODY_SPHERE: {
      const float i = 0.4f * m * w * w;
      bmWriteDiagonalTensor(moi, i, i, i);
      break;
    }
    case EBBODY_SPHERE_SHELL: {
      const float i = 0.6666667f * m * w * w;
      bmWriteDiagonalTensor(moi, i, i, i);
      break;
    }
    case EBBODY_AACAPSULE:
    case EBBODY_CAPSULE: {
      // The mass is split between the cylinder and the two caps by volume; the caps count as point
      // masses at their centres of mass, 3w/8 beyond the cylinder's ends.
      const float capLength = 1.3333334f * w;
      const float mc = m * l / (l + capLength);
      const float ms = m * capLength / (l + capLength);
      const float e = l * 0.5f + w * 0.375f;
      const float transverse = mc * (w * w / 4.0f + l * l / 12.0f) + ms * e * e;
      const float axial = mc * w * w / 2.0f + 0.4f * ms * w * w;
      bmWriteAxial(moi, transverse, axial, flags);
      break;
    }
    default:
      // Shapes without a formula leave the tensor as it is.
      break;
  }
}

void bmGetOffsetMomentOfInertia(float* Ixx, float* Iyy, float* Izz, float* Ixy, float* Ixz, float* Iyz,
                                const float* offset, float mass) {
  const float x = offset[0], y = offset[1], z = offset[2];
  *Ixx = mass * (y * y + z * z);
  *Iyy = mass * (z * z + x * x);
  *Izz = mass * (x * x + y * y);
  *Ixy = -mass * x * y;
  *Ixz = -mass * x * z;
  *Iyz = -mass * y * z;
}

void bmAddMomentOfInertia(TBMatrix moi, const float* offset, const TBMatrix momentOfInertia, float mass) {
  float ixx, iyy, izz, ixy, ixz, iyz;
  bmGetOffsetMomentOfInertia(&ixx, &iyy, &izz, &ixy, &ixz, &iyz, offset, mass);
  const float pxx = momentOfInertia[0][0], pyy = momentOfInertia[1][1], pzz = momentOfInertia[2][2];
  moi[0][0] += pxx + ixx;
  moi[1][1] += pyy + iyy;
  moi[2][2] += pzz + izz;
  moi[0][1] += ixy;
  moi[1][0] += ixy;
  moi[0][2] += ixz;
  moi[2][0] += ixz;
  moi[1][2] += iyz;
  moi[2][1] += iyz;
}
