// Picture overlays: a textured, tinted rectangle of an overlay set (icons, bars, backgrounds), which
// can step through the frames of an animated texture by its TIME property, and the pie chart, which
// draws only a clockwise sector of its picture (gauges, timers).
#pragma once
#include "bDisplay/primitive.h"
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeOverlay.h"

struct _TBTexture;
class CFTextureResource;

/// What InitialiseFromStructure takes: the set receiving the new overlay and its texture.
struct _TTextureOverlayParams {
  CFWorldNode* parentOverlay;  // the overlay set (or an overlay of it)
  CFTextureResource* textureResource;
  float cameraFOV;
  float cameraDistance;
};

/// The packed vertex colour of overlay colour bytes.
void frOverlayVertexColour(_TBPrimVertex* v, const TFOverlayColour& c);
/// The TIME property composed with the parent overlay's (a root overlay uses its own).
float frOverlayComposedTime(CFWorldNodeOverlay* overlay);
/// Shares a client that allows sharing (a new reference), else replicates it; NULL for NULL.
CFResourceClient* frShareOrReplicateClient(CFResourceClient* client);
/// The overlay's texture client: an existing shareable one taken, else a new one registered.
CFTextureResource* frRegisterOverlayTexture(CFWorldNode* node, CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                            unsigned int localPackageCRC, unsigned int textureCRC,
                                            EFDeployLocation location);

class CFWorldNodeTextureOverlay : public CFWorldNodeOverlay {
 public:
  CFWorldNodeTextureOverlay();
  ~CFWorldNodeTextureOverlay() override;
  void ParseNode(CFMode_World* world) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  void Render() override;

  void SetUVs(float u1, float v1, float u2, float v2);
  /// Takes a texture client in place of the current one (a new reference); clears a direct texture.
  void SetTexture(CFTextureResource* texRes);
  /// A texture drawn in place of the client's.
  void SetTexture(_TBTexture* tex) { texture = tex; }

  CFTextureResource* textureResource;
  _TBTexture* texture;
  unsigned int textureCRC;
  EFDeployLocation textureDeployLocation;
  int blendMode;
  _TBPrimVertex v[4];  // top-left, bottom-left, top-right, bottom-right (strip order)
  float uMin, uMax, vMin, vMax;
  char dirtyUVs;
  float textureTime;
  int textureFixedFrame;  // negative: the frame follows the time
};

/// A sector of the texture overlay's picture, clockwise from minAngle to maxAngle (degrees from
/// straight up, given by the entity class), one triangle per quadrant.
class CFWorldNodePieChartOverlay : public CFWorldNodeTextureOverlay {
 public:
  CFWorldNodePieChartOverlay() {}
  ~CFWorldNodePieChartOverlay() override {}
  void Render() override;
};
