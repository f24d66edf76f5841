// The render-state block: an entity class whose values are render states, each applied only when
// its enable flag is set. Its descriptor and record belong to the generated entity classes.
#pragma once
#include "frRuntime/CFEntityClass.h"

/// Which states a block sets (flag n at 0x80000000 >> n).
union TFEnableFlagsBitfield {
  unsigned int allFlags;
  struct {
    unsigned int : 17;
    unsigned int setForceClip : 1;       // 14
    unsigned int setTextureEnable : 1;   // 13
    unsigned int setWorldMatrix2D : 1;   // 12
    unsigned int setDistanceFog : 1;     // 11
    unsigned int setAlphaEnable : 1;     // 10
    unsigned int setFrameWrite : 1;      // 9
    unsigned int setZWrite : 1;          // 8
    unsigned int setAntiAlias : 1;       // 7
    unsigned int setLighting : 1;        // 6
    unsigned int setAlphaTestMode : 1;   // 5
    unsigned int setAlphaBlendMode : 1;  // 4
    unsigned int setZTest : 1;           // 3
    unsigned int setBackFaceCull : 1;    // 2
    unsigned int setTextureWrap : 1;     // 1
    unsigned int setTextureFilter : 1;   // 0: 0x80000000
  };
};
static_assert(sizeof(TFEnableFlagsBitfield) == 4, "a flag word is 32 bits");

class CECBaseRenderStateBlock : public CFEntityClass {
 public:
  CECBaseRenderStateBlock() { enableFlags.allFlags = 0; }
  TFEnableFlagsBitfield enableFlags;
  int textureFilter = 0, textureWrap = 0, backFaceCull = 0, zTest = 0, alphaBlendMode = 0, alphaTestMode = 0;
  unsigned char lighting = 0, antiAlias = 0, zWrite = 0, frameWrite = 0, alphaEnable = 0, distanceFog = 0,
                worldMatrix2D = 0, textureEnable = 0, forceClip = 0;
};
