// The game's decal system: the engine's decal system (one vertex buffer of flat marks drawn as one
// strip) with a way to re-place an existing square decal every frame (the blob shadows of props and
// pickups), a rule for decals that a caller renews every frame, and the world's ambient light on the
// decals when they are lit. A level's shadow decal system is one of these.
#pragma once
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"

class CDecalSystemBase : public TGameNode<CFWorldNodeDecalSystem> {
 public:
  CDecalSystemBase();
  ~CDecalSystemBase() override;
  /// The engine's ageing, then every decal still marked to be spared this frame loses that mark and
  /// its permanence: it ages from the next frame unless it is renewed.
  void Update() override;
  /// The world's ambient light for the node when the decals are lit, then the engine's strip.
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Makes the decal (a run of four quad vertices framed by a stitching vertex each side) a square of
  /// edge i_fSize centred on i_vPos in the plane of the unit normal i_vNorm; colours, UVs, life and
  /// flags stay. Nothing changes when the vertex buffer cannot be locked or the run is not inside it.
  void SetDecalInfo(_TFDecalInfo* i_pxDecal, float const* i_vPos, float const* i_vNorm, float i_fSize);
};
