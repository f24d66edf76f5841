// The tint volume: tints everything seen through a closed mesh (a volume of coloured fog or light). Its
// back faces mark the frame buffer's alpha channel, then its front faces draw with a blend weighed by
// that mark, so that only what lies inside the volume takes the tint; with the camera inside, the
// whole screen is tinted instead. Volumes draw at foreground priority 72, between the batch callbacks
// the game's world mode registers there.
#pragma once
#include "Game/GameNode.h"
#include "LODRes.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECTintVolumeEffect;
class CFActorResource;

class CFxTintVolume : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxTintVolume();
  ~CFxTintVolume() override;
  /// Pass 0: priority 72 and the class's colour converted for its blend type (once per class).
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The node's own clients, then the back and front meshes (a held mesh gains a reference).
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  /// The node's own clients, then one release of each mesh, which the node then forgets.
  void UnregisterResourceClients() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// The first test after the front mesh arrived takes the bounds and starts the size test.
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;
  /// Sets m_vpInside (and possibly m_overrideScale) for this frame; the plain volume does nothing.
  virtual void CheckAndHandleViewpointInside() {}

  /// Before the priority's volumes: the shared states, and until the first batch has ended the alpha
  /// channel cleared to 127.
  static void RenderCallback_StartBatch(CFMode_World* worldPtr, void* context);
  /// After them: the states put back for what follows, the level's lighting again.
  static void RenderCallback_EndBatch(CFMode_World* worldPtr, void* context);
  /// The colour as the volume draws it, converted from the class's 0..255 bytes for the blend type.
  static TFColour ConvertedColour(const TFColour& colour, int blendType);

  unsigned int m_drawBackfaces : 1;
  unsigned int m_clearAlphaChannel : 1;
  unsigned int m_removeVolumeFromAlphaChannel : 1;
  unsigned int m_vpInside : 1;
  TFColour m_colour2;
  CFActorResource* m_frontMesh;
  CFActorResource* m_backMesh;
  CLODRes m_lod;
  int m_strength256;
  float m_scaleCopy;
  float m_overrideScale;
  float m_minScreenSize;
  float m_fadeSizeRange;
  int m_meshesLoaded;

  static int s_drawnBatch;

 protected:
  CECTintVolumeEffect* Tuning() const;
  /// Draws the mesh through the node's transform and visibility: its solid pass when asked and it has
  /// one, else its alpha pass when it has one.
  void DrawMesh(CFActorResource* mesh, bool solidFirst);
  /// Tints the whole screen: one quad of the colour (doubled for the blend types other than BLEND).
  void DrawFullScreen(const TFColour& c, int blendType);
};
