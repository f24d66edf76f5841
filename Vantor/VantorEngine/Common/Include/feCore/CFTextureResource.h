// A texture of a package with its size, format and animation frames.
#pragma once
#include "bDisplay/texture.h"
#include "feCore/CFResourceClient.h"

class CFTextureResource : public CFResourceClient {
 public:
  CFTextureResource(unsigned int pakNameCRC, const char* resourceName);
  CFTextureResource(unsigned int pakNameCRC, unsigned int resourceCRC);
  ~CFTextureResource() override;
  /// Finds the texture and reads its size, format and frame count; 0 when it is absent.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  /// The frame selected (bdSetTextureFrame), -1 when not loaded.
  int SetFrame(int frame);
  /// The frame selected for a time into the animation, in whole milliseconds (truncated); -1 when
  /// not loaded.
  int SetFrameByTime(float seconds);

  short width;
  short height;
  int noofFrames;
  EBTextureFormat format;
  _TBTexture* texturePtr;  // NULL while unloaded
};
