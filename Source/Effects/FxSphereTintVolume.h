// The sphere tint volume: a tint volume whose meshes are one sphere shared by every sphere volume of
// the level, scaled per node, which knows when the camera is inside it.
#pragma once
#include "FxTintVolume.h"

class CFxSphereTintVolume : public CFxTintVolume {
 public:
  CFxSphereTintVolume();
  ~CFxSphereTintVolume() override {}
  /// Pass 0 after the tint volume's: the scale taken into matrices, the derived sizes, the size test.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The shared sphere meshes made once for the level, then the tint volume's registration.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  /// Inside when the near clip rectangle touches the sphere; the back faces then grow to enclose it.
  void CheckAndHandleViewpointInside() override;
  /// The derived sizes after the node's scale changed.
  void OnScaleChange(bool const i_permanent);
  /// Called when a level ends; nothing is kept from one level to the next.
  static void GlobalShutdownAtLevelEnd() {}

  bool m_uniformScale;
  float m_radius;
  float m_squaredRadius;

  static CFActorResource* s_frontMesh;
  static CFActorResource* s_backMesh;
  static float s_squaredMeshRadius;
};
