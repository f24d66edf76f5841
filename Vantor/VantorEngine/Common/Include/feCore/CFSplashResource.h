// A splash screen of a package.
#pragma once
#include "feCore/CFResourceClient.h"

struct _TBSplash;

class CFSplashResource : public CFResourceClient {
 public:
  CFSplashResource(unsigned int pakNameCRC, const char* resourceName);
  CFSplashResource(unsigned int pakNameCRC, unsigned int resourceCRC);
  ~CFSplashResource() override;
  /// Finds the splash stored for its name; 0 when it is absent.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  _TBSplash* splashPtr;  // NULL while unloaded
};
