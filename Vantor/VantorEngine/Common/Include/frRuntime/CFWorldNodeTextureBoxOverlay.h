// A frame or panel of any size drawn from one texture as nine pieces: the four corners keep their
// size (outlineThickness overlay units, outlineUV of the texture each), the edges and the centre
// stretch.
#pragma once
#include "bDisplay/primitive.h"
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeOverlay.h"

class CFTextureResource;

class CFWorldNodeTextureBoxOverlay : public CFWorldNodeOverlay {
 public:
  CFWorldNodeTextureBoxOverlay();
  ~CFWorldNodeTextureBoxOverlay() override;
  void ParseNode(CFMode_World* world) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void Render() override;

  CFTextureResource* textureResource;
  unsigned int textureCRC;
  EFDeployLocation textureDeployLocation;
  int blendMode;
  _TBPrimVertex v[36];  // piece 3i + j (i along x, j along y), four vertices each
  char dirty;           // texture coordinates and geometry must be rebuilt
  float outlineThickness;
  float outlineUV;
  float textureTime;
  int textureFixedFrame;
};
