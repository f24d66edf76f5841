// A raw file of a package: the file's bytes inside the in-memory package and its size.
#pragma once
#include "feCore/CFResourceClient.h"

class CFDataResource : public CFResourceClient {
 public:
  CFDataResource(unsigned int pakNameCRC, const char* resourceName);
  CFDataResource(unsigned int pakNameCRC, unsigned int resourceCRC);
  ~CFDataResource() override;
  /// Takes the file nameCRC of the package in place (no copy); 0 when it is absent.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  char* dataPtr;   // inside the package's image; NULL while unloaded
  int dataLength;  // its size in bytes
};
