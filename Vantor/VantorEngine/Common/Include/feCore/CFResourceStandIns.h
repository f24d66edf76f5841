// The least of the plain resource client that the resource handler creates for callbacks on named
// resources, until the plain resource kinds are built: it finds its own type's resource by name in
// the package it is given and keeps a pointer to it.
#pragma once
#include "feCore/CFResourceClient.h"

struct _TBResourceInfo;

class CFResource : public CFResourceClient {
 public:
  CFResource(unsigned int pakNameCRC, const char* resourceName, EFResourceClientType vClientType);
  CFResource(unsigned int pakNameCRC, unsigned int resourceCRC, EFResourceClientType vClientType);
  ~CFResource() override;
  /// Finds the resource of its type and name in that package only; 0 when absent.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  _TBResourceInfo* resourcePtr;
};
