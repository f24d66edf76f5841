// The target pointer (see the header).
#include "COverlayTargetPointer.h"

#include <math.h>

#include "Cameras/CCameraManager.h"
#include "qexp_TargetPointerOverlay.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"

namespace {
// Update projects the target to the screen, clamps and perhaps mirrors that point, adds the prod,
// then moves and turns the pointer. It does nothing until PostLoadFixup has found the target, the
// pointer and the entity class. A flip is spread over many frames: Update starts it and
// FlipPointer carries it on, with the timer and three flags holding its progress.
const float kRadiansToDegrees = 57.29578f;
// Below this width the narrowing arrow swaps its picture.
const float kSwapWidth = 1.0f;

float Length3(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
void Scale3(float* v, float s) {
  v[0] *= s, v[1] *= s, v[2] *= s;
}
}  // namespace

bool OverlayPointBehindCurrentCamera(const float* point) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  const CCameraBaseNode* camera = cameras ? cameras->m_pxActiveCamera : nullptr;
  if (!camera || !camera->transform) return false;
  float d[4];
  bmVanillaQuatToDirection(d, camera->transform->orientation, nullptr);
  float u[3] = {point[0] - camera->transform->position[0], point[1] - camera->transform->position[1],
                point[2] - camera->transform->position[2]};
  const float dl = Length3(d), ul = Length3(u);
  // A zero-length vector is left as it is to avoid dividing by zero. The dot product is then 0, so
  // a point exactly at the camera gives true.
  if (dl > 0.0f) Scale3(d, 1.0f / dl);
  if (ul > 0.0f) Scale3(u, 1.0f / ul);
  return d[0] * u[0] + d[1] * u[1] + d[2] * u[2] >= 0.0f;
}

void COverlayTargetPointer::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeOverlaySet::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = dynamic_cast<CECTargetPointerOverlay*>(entityClass);
    m_pxTarget = m_pxEntityInfo ? m_pxEntityInfo->target.Node() : nullptr;
    m_pxPointer = m_pxEntityInfo ? dynamic_cast<CFWorldNodeTextureOverlay*>(m_pxEntityInfo->pointer.Node()) : nullptr;
    if (m_pxPointer) m_fUMin = m_pxPointer->uMin, m_fUMax = m_pxPointer->uMax;
    g_globalData.GetHalfSafeframeDimensions(&m_fHalfXRes, &m_fHalfYRes);
  }
  // The UVs are read again here to pick up changes made to the pointer since the first pass. The
  // width taken is the full width that FlipPointer scales down from.
  if (i_nFixupPass == fLastFixupPassNumber && m_pxPointer) {
    m_fUMin = m_pxPointer->uMin, m_fUMax = m_pxPointer->uMax;
    m_fPointerWidth = m_pxPointer->size[0];
  }
}

void COverlayTargetPointer::ClampedScreenPosition(float* v) const {
  const float* p = m_pxTarget->transform ? m_pxTarget->transform->position : nullptr;
  const float world[4] = {p ? p[0] : 0.0f, p ? p[1] : 0.0f, p ? p[2] : 0.0f, 1.0f};
  bdPushProjectionMode(BDPROJECTION_PERSPECTIVE);
  bdSetIdentityObjectMatrix();
  bdProjectVertices(v, world, 1);
  bdPopProjectionMode();
  // Scaling the whole vector keeps its direction from the centre, which clamping one axis would
  // not. With half sizes 300 and 200, (600, 500) becomes (300, 250) here and (240, 200) after the
  // next line.
  if (fabsf(v[0]) > m_fHalfXRes) Scale3(v, m_fHalfXRes / fabsf(v[0]));
  if (fabsf(v[1]) > m_fHalfYRes) Scale3(v, m_fHalfYRes / fabsf(v[1]));
}

void COverlayTargetPointer::Update() {
  CFWorldNodeOverlaySet::Update();
  if (!m_pxTarget || !m_pxPointer || !m_pxEntityInfo) return;
  if (!m_pxTarget->nodeFlags.visible) {
    if (nodeFlags.visible) ShowNode(0);
    return;
  }
  if (!nodeFlags.visible) ShowNode(1);
  float anchor[4];
  ClampedScreenPosition(anchor);
  float v[3] = {anchor[0], anchor[1], anchor[2]};
  // Just the copy is mirrored; the anchor stays as projected because the angle below is taken from
  // it.
  if (m_pxTarget->transform && OverlayPointBehindCurrentCamera(m_pxTarget->transform->position)) Scale3(v, -1.0f);

  const CECTargetPointerOverlay* e = m_pxEntityInfo;
  m_fProdTimer += CFSystem::deltaTSeconds;
  if (m_fProdTimer > e->speed) m_fProdTimer -= e->speed;
  const float length = Length3(v);
  if (e->speed != 0.0f && length > 0.0f) {
    // Half a sine wave per period pulls the arrow towards the centre and back. With speed 2, timer
    // 1, distanceOffset 10 and length 100, the sine is 1 and the factor 0.9, so the arrow sits at
    // 90.
    const float s = bmVanillaSinApprox(BM_PI * m_fProdTimer / e->speed);
    Scale3(v, 1.0f - e->distanceOffset * s / length);
  }

  if (e->flipUvs) {
    if (m_boFlipping) {
      // While a flip runs, side changes are ignored; they are looked at again once it has ended.
      // An x of exactly 0 starts no flip.
      FlipPointer();
    } else if ((v[0] > 0.0f && !m_boUVsFlipped) || (v[0] < 0.0f && m_boUVsFlipped)) {
      m_fFlipTimer = 0.0f;
      m_boFlipping = 1;
      m_boUVsSwitched = 0;
      m_boUVsFlipped = v[0] > 0.0f;
    }
  }
  m_pxPointer->AlterToPosition(v[0], v[1], 0.0f, EFCHANGETYPE_NONE, 0);

  // The arrow points along the anchor's way from the centre, before the mirror and the prod.
  float angle = 0.0f;
  const float al = sqrtf(anchor[0] * anchor[0] + anchor[1] * anchor[1]);
  // Zero degrees is straight down from the centre. An anchor at (100, 0) gives -90 degrees, which
  // the loops below bring to 270.
  if (al > 0.0f) angle = atan2f(-anchor[0] / al, -anchor[1] / al);
  while (angle < 0.0f) angle += BM_TWOPI;
  while (angle >= BM_TWOPI) angle -= BM_TWOPI;
  m_pxPointer->AlterToOrientation(angle * kRadiansToDegrees, 0.0f, EFCHANGETYPE_NONE, 0);
}

void COverlayTargetPointer::FlipPointer() {
  const float flipSpeed = m_pxEntityInfo ? m_pxEntityInfo->flipSpeed : 0.0f;
  m_fFlipTimer += CFSystem::deltaTSeconds;
  if (m_fFlipTimer > flipSpeed) {
    // Holding the timer at the end makes the phase exactly 1, where the sine is about 0, so the
    // last step restores the full width.
    m_fFlipTimer = flipSpeed;
    m_boFlipping = 0;
  }
  const float phase = flipSpeed > 0.0f ? m_fFlipTimer / flipSpeed : 1.0f;
  const float width = m_fPointerWidth * (1.0f - bmVanillaSinApprox(BM_PI * phase));
  m_pxPointer->SetWidth(width);
  // Several frames may fall below the threshold, so the flag limits the swap to one per flip.
  // Exchanging the two u ends mirrors the picture.
  if (width < kSwapWidth && !m_boUVsSwitched) {
    if (m_boUVsFlipped)
      m_pxPointer->SetUVs(m_fUMax, m_pxPointer->vMin, m_fUMin, m_pxPointer->vMax);
    else
      m_pxPointer->SetUVs(m_fUMin, m_pxPointer->vMin, m_fUMax, m_pxPointer->vMax);
    m_boUVsSwitched = 1;
  }
}
