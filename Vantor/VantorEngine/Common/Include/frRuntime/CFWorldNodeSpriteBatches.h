// The camera-facing sprites of a sector (distant lights, glows, foliage cards), one batch per texture,
// drawn in the foreground pass. The sector reader fills the batches into the world's sprite block and
// makes one such node for each sector that has sprites.
#pragma once
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFTextureResource;

struct TFSpriteEntry {
  float worldPos[4];  // centre, w = 1
  float width, height;  // full size, world units
  float angleRadians;   // turn in the screen plane
  unsigned char uFlip, vFlip;
  unsigned char r, g, b, a;  // 0..127
  float zBias;
  unsigned int crc;
};

struct TFSpriteBatch {
  TFSpriteEntry* sprites;
  int noofSprites;
  CFTextureResource* texture;  // made at registration; NULL untextured
  EFDeployLocation textureDeployLocation;
  unsigned int textureCrc;  // 0 = untextured
  int alphaBlendMode;       // render state 10; 4 = opaque with depth writes
};

class CFWorldNodeSpriteBatches : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeSpriteBatches();
  ~CFWorldNodeSpriteBatches() override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  /// The box enclosing every sprite's centre give or take its full size; 0 (nothing done) with the
  /// node's custom bounding box.
  int CalculateBounds() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  TFSpriteBatch* batches;  // in the world's sprite block
  int noofBatches;
};
