// A raw file of a package (see the header).
#include "feCore/CFDataResource.h"

#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"

CFDataResource::CFDataResource(unsigned int pakNameCRC, const char* resourceName)
    : CFResourceClient(pakNameCRC, resourceName, EFRESCLIENT_DATA), dataPtr(nullptr), dataLength(0) {}

CFDataResource::CFDataResource(unsigned int pakNameCRC, unsigned int resourceCRC)
    : CFResourceClient(pakNameCRC, resourceCRC, EFRESCLIENT_DATA), dataPtr(nullptr), dataLength(0) {}

CFDataResource::~CFDataResource() {}

int CFDataResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  // The file is taken where it lies in the in-memory package. A package read from the disc on demand
  // would hand back a copy that nothing frees, so its files are not taken.
  if (!pakIndexIn || !pakIndexIn->id.loaded) return 0;
  int size = 0;
  dataPtr = (char*)bkLoadFileByCRC(pakIndexIn, nameCRC, nullptr, &size, nullptr, 0);
  dataLength = dataPtr ? size : 0;
  return dataPtr != nullptr;
}

void CFDataResource::Unload() {
  dataPtr = nullptr;
  dataLength = 0;
  CFResourceClient::Unload();
}

CFResourceClient* CFDataResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFDataResource(0, 0u);
  return CFResourceClient::ReplicateResourceClient(dest, modePtr);
}
