/*
 * Gives the tint volume a spherical shape: it supplies two meshes shared by all sphere volumes,
 * derives the radii from the transform's scale, and enlarges the sphere when the viewpoint is in
 * or near it. Fix-up runs the scale change, which sets the radius that the viewpoint check later
 * compares with the camera's near clip position. Registration fills the shared mesh pointers and
 * unregistration clears them, so their lifetime is not tied to a single volume.
 */
#include "FxSphereTintVolume.h"

#include <math.h>

#include "GameDisplay.h"
#include "Game/CGlobalData.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTransform.h"
#include "qexp_SphereLightEffect.h"

CFActorResource* CFxSphereTintVolume::s_frontMesh = nullptr;
CFActorResource* CFxSphereTintVolume::s_backMesh = nullptr;
float CFxSphereTintVolume::s_squaredMeshRadius = 0.0f;

namespace {

const float SPHERE_LOD_INTERVAL = 0.334f;
/// How far past the near clip radius the sphere must reach, as a share of its radius.
const float SPHERE_NEAR_CLIP_MARGIN = 0.012f;

/// A shared sphere mesh of the level, registered without sharing; null for a mesh of CRC 0.
CFActorResource* NewSphereMesh(CFMode_World* worldPtr, unsigned int packageCRC, unsigned int meshCRC, unsigned int flags) {
  if (!meshCRC) return nullptr;
  CFActorResource* mesh = new ("File", 0, 0x1001) CFActorResource(packageCRC, meshCRC, 0, (int)flags);
  if (!mesh) return nullptr;
  // The pointer returned by the registration is the one to keep, not the object just created.
  return (CFActorResource*)fRegisterResourceClientEx(mesh, worldPtr, packageCRC, 0, EFDEPLOYLOCATION_WORLD, 0);
}

}  // namespace

CFxSphereTintVolume::CFxSphereTintVolume() : m_uniformScale(true), m_radius(0.0f), m_squaredRadius(0.0f) {
  m_className = "CFxSphereTintVolume";
}

void CFxSphereTintVolume::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFxTintVolume::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0 || !transform) return;
  transform->SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
  const float guide = CECSphereLightEffect::guideSphere;
  // 0 marks the value as not yet computed; the first volume to be fixed up fills it in for all.
  if (s_squaredMeshRadius == 0.0f) s_squaredMeshRadius = guide * guide;
  m_scaleCopy = transform->scale[0];
  // This sets boundingRadius, so it has to run before the level-of-detail radius is copied from
  // it.
  OnScaleChange(true);
  m_lod.Init(SPHERE_LOD_INTERVAL);
  m_lod.m_fRadius = boundingRadius;
  m_fadeSizeRange = 0.015f;
  m_minScreenSize = 0.0f;
}

void CFxSphereTintVolume::OnScaleChange(bool const i_permanent) {
  if (!transform) return;
  const float* s = transform->scale;
  const bool uniform = s[0] == s[1] && s[1] == s[2];
  // A non-uniform sphere is sized by its greatest scale.
  const float scale = uniform ? s[0] : fmaxf(s[0], fmaxf(s[1], s[2]));
  const float guide = CECSphereLightEffect::guideSphere;
  if (i_permanent) {
    m_uniformScale = uniform;
    // A uniformly scaled sphere looks the same however it is turned, so its orientation flag is
    // cleared; a stretched one needs it.
    transform->SetFlags(uniform ? 0u : FTRANSFORMFLAG_ORIENTATION, FTRANSFORMFLAG_ORIENTATION);
    boundingRadius = guide * scale;
  }
  const CECTintVolumeEffect* t = Tuning();
  if (t && t->handleViewpointInside) {
    // With scales of 1, 2 and 3 the radius is three times the guide sphere's, so the check errs
    // towards counting the viewpoint as inside. A temporary change updates this radius but leaves
    // boundingRadius alone.
    m_radius = guide * scale;
    m_squaredRadius = m_radius * m_radius;
  }
}

void CFxSphereTintVolume::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                  unsigned int localPackageCRC) {
  if (const CECTintVolumeEffect* t = Tuning()) {
    if (!s_backMesh)
      s_backMesh = NewSphereMesh(worldPtr, globalPackageCRC, t->backMesh.resourceCrc,
                                 FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPALWAYS | FACTORFLAG_DOALPHAPASS);
    if (!s_frontMesh)
      s_frontMesh = NewSphereMesh(worldPtr, globalPackageCRC, t->frontMesh.resourceCrc,
                                  FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPALWAYS | FACTORFLAG_DOSOLIDPASS);
  }
  m_backMesh = s_backMesh;
  m_frontMesh = s_frontMesh;
  // The tint volume's registration adds this volume's reference to each.
  CFxTintVolume::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
}

void CFxSphereTintVolume::UnregisterResourceClients() {
  CFxTintVolume::UnregisterResourceClients();
  // The first sphere volume to let go also drops the level's own reference.
  if (s_backMesh) s_backMesh->Release();
  if (s_frontMesh) s_frontMesh->Release();
  // Clearing both pointers keeps later volumes from releasing them again and lets the next
  // registration create fresh meshes.
  s_backMesh = s_frontMesh = nullptr;
}

void CFxSphereTintVolume::CheckAndHandleViewpointInside() {
  CGameDisplay* display = g_globalData.m_pxGameDisplay;
  if (!display || !transform) return;
  const float* p = nullptr;
  float rn = 0.0f;
  display->GetNearClipPositionPtr(&p);
  display->GetNearClipRadius(&rn);
  const float rn2 = rn + SPHERE_NEAR_CLIP_MARGIN * m_radius;
  const float dx = transform->position[0] - p[0], dy = transform->position[1] - p[1], dz = transform->position[2] - p[2];
  const float d2 = dx * dx + dy * dy + dz * dz;
  // Comparing squares spares the root for distant viewpoints. With a radius of 10 and a near clip
  // radius of 0.5, rn2 is 0.62 and the check passes below 10.62. Returning here leaves m_vpInside
  // and m_overrideScale as they were.
  if (d2 >= (m_radius + rn2) * (m_radius + rn2)) return;
  m_vpInside = 1;
  const float d = sqrtf(d2);
  // Drawn just large enough to contain the whole near clip rectangle.
  if (d + rn2 > m_radius) m_overrideScale = (d + rn2) / CECSphereLightEffect::guideSphere;
}
