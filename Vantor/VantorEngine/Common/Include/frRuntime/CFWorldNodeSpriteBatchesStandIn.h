// STAND-IN for the sprite-batches node kind, until it is built: the batches a sector block reads
// into the world's sprite block, and the node that holds them. Replaced by CFWorldNodeSpriteBatches.h.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFTextureResource;

struct TFSpriteEntry {
  float position[4];
  float width, height, angle;
  unsigned char uFlip, vFlip;
  unsigned char colour[4];
  float zBias;
  unsigned int crc;
};

struct TFSpriteBatch {
  int noofSprites;
  unsigned int textureCRC;
  int textureDeployLocation;
  int alphaBlendMode;
  TFSpriteEntry* sprites;
  CFTextureResource* texture;
};

class CFWorldNodeSpriteBatches : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeSpriteBatches()
      : CFWorldNodeAdvanced(EFWORLDNODETYPE_SPRITEBATCHES, EFWORLDNODESUBTYPE_FIRST), noofBatches(0), batches(nullptr) {}
  int noofBatches;
  TFSpriteBatch* batches;  // in the world's sprite block
};
